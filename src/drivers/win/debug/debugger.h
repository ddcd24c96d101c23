// The debugger window: stops the running game before an instruction, shows the listing, the
// registers, flags, vectors and the frame's cycle counter, edits them, steps, runs, raises
// interrupts and resets, and keeps the breakpoint list. While it is open the processor calls it
// before every instruction; a stop is a wait inside that call that keeps every window alive.
#pragma once
#include <string>
#include <vector>
#include "types.h"
#include "x6502struct.h"

enum DebugId {
  DBG_LISTING = 100, DBG_SCROLL = 101,
  DBG_PC = 200, DBG_SP = 201, DBG_P = 202, DBG_A = 210, DBG_X = 211, DBG_Y = 212,
  DBG_IRQV = 220, DBG_NMIV = 221, DBG_RESETV = 222, DBG_CYCLES = 223,
  DBG_STEP = 300, DBG_RUN = 301, DBG_NMI = 302, DBG_IRQ = 303, DBG_RESET = 310, DBG_MEMORY = 311,
  DBG_FLAG0 = 400,  // 400-407: flag bit id - 400 (bits 4 and 5 have no box)
  DBG_BPLIST = 510, DBG_BPFIRST = 520, DBG_BPLAST = 521,
  DBG_BPREAD = 530, DBG_BPWRITE = 531, DBG_BPPC = 532, DBG_BPDELETE = 540, DBG_BPADD = 541,
  DBG_CLOSE = 1,
};

constexpr int kListingLines = 25;

// The menu command: opens the window, or brings it to the front.
void BeginDSeq(void);
// Before the game closes: the memory viewer and the debugger go, the processor runs free.
void KillDebugger(void);
// Every pass of the main loop and every frame: the memory viewer follows the game.
void UpdateDebugger(void);
// True while the processor waits at a stop: nothing may close, replace or power the game.
bool DebuggerHoldsGame(void);
// Around a state saved or loaded at a stop: the state holds the processor as the window shows
// it (at a breakpoint, the instruction's start, not the trial pass half way through it), and a
// loaded one is what the stopped instruction starts from.
void DebugStateBegin(void);
void DebugStateEnd(void);
// Refuses, with a message, what would close, replace or power the game at a stop; true then.
bool DebugRefuseAtStop(void);
// The listing rebuilt from the scroll position when the window is open and stopped (memory
// under it may have changed).
void DebugRelist(void);

// The window, 0 when closed; the run state (-1 running, 0 stopped, n > 0: n instructions to go).
int DebugWindow(void);
int DebugInStep(void);
// The record shown and edited at the stop.
X6502 *DebugRecord(void);
// Called at every turn of the wait, before the window's events are handled (tests act here).
extern void (*debug_pausehook)(void);

// Texts of the window.
// 25 listing lines from a (not aligned to instructions); addrs[i] the address of line i, *sel
// the line at the PC of X or -1.
std::vector<std::string> DebugListing(X6502 *X, uint16 a, uint16 addrs[kListingLines], int *sel);
std::string BreakpointLine(int type, uint32 a1, uint32 a2);
