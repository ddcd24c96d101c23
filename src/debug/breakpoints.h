// Breakpoints and memory access for the debugging tools.
//
// Breakpoints form a list the processor's debug core checks in its trial pass of every
// instruction, before the instruction changes anything: a handler gets the processor state at
// the start of that instruction (edits to it take effect) and may block. Breakpoints are
// numbered from 0 in list order; deleting one renumbers those behind it.
//
// Memory access for tools reads with side effects suppressed (`zorvindbg`), so register
// handlers (picture status, controller ports, board latches) are left as they were.
#pragma once
#include "x6502struct.h"

// Breakpoint types, bits: 1 reads, 2 writes, 4 only an access at the PC of the instruction
// being tried (read + PC: execution).
enum BreakpointType : int { BPT_READ = 1, BPT_WRITE = 2, BPT_PC = 4, BPT_EXEC = 5 };

typedef void (*BPHandler)(X6502 *X, int type, uint32 A);

struct BPOINT {
  BPOINT *next;
  BPHandler Handler;
  uint32 A[2];  // first and last address, inclusive
  int type;
};

int ZORVI_AddBreakPoint(int type, uint32 A1, uint32 A2, BPHandler handler);
int ZORVI_SetBreakPoint(int w, int type, uint32 A1, uint32 A2, BPHandler handler);
int ZORVI_GetBreakPoint(int w, int *type, uint32 *A1, uint32 *A2, BPHandler *handler);
int ZORVI_ListBreakPoints(void (*callb)(int type, uint32 A1, uint32 A2, BPHandler handler));
int ZORVI_DeleteBreakPoint(int w);
// The debugger's call before every instruction (null removes it).
void ZORVI_SetCPUCallback(void (*callb)(X6502 *X));

// Reads len bytes from a upward (wrapping at $FFFF) and hands each to callb.
void ZORVI_MemDump(uint16 a, int len, void (*callb)(uint16 a, uint8 v));
uint8 ZORVI_MemSafePeek(uint16 A);
// hl 0: a bus write, with its effects; otherwise a store into the chip memory mapped at A (ROM
// included), nothing where no chip is mapped.
void ZORVI_MemPoke(uint16 a, uint8 v, int hl);
// Writes CPU addresses start..end (raw bytes, ".dmp") or pattern addresses start..end reduced
// to $0000-$1FFF (".chr") to a file; loads a file's bytes from start upward, not past $FFFF.
// Files that cannot be opened change nothing.
void ZORVI_DumpMem(const char *fname, uint32 start, uint32 end);
void ZORVI_DumpVid(const char *fname, uint32 start, uint32 end);
void ZORVI_LoadMem(const char *fname, uint32 start, int hl);
// The byte the picture unit sees at pattern address A ($0000-$1FFF) through the current CHR
// mapping.
uint8 ZORVI_VidSafePeek(uint32 A);
