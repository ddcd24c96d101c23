// The breakpoint list, the processor hooks it installs, and memory access for tools.
#include "debug/breakpoints.h"
#include <cstdio>
#include <cstdlib>
#include "bus.h"
#include "cart.h"
#include "driver.h"
#include "ppu.h"
#include "x6502.h"

namespace {

// Calls tool handlers on chosen memory accesses and gives tools their own ways to read and write
// memory. ReadHandler and WriteHandler are installed only while the list has entries, and in the
// trial pass both ask Check, which walks the list from BreakPoints. LastBP is the tail and is null
// exactly when the list is empty. CPUHook is remembered because each installation passes all three
// hooks together.
BPOINT *BreakPoints = nullptr;
BPOINT *LastBP = nullptr;
void (*CPUHook)(X6502 *) = nullptr;

// Side effects stay off for the duration, and a tool read nested in another (a redraw inside
// a stop) leaves the outer one's setting as it was.
struct ToolAccess {
  int saved = zorvindbg;
  ToolAccess() { zorvindbg = 1; }
  ~ToolAccess() { zorvindbg = saved; }
};

// The first breakpoint in list order that takes this access fires, once.
void Check(int bit, uint32 A) {
  for (BPOINT *bp = BreakPoints; bp; bp = bp->next) {
    if (!(bp->type & bit)) continue;
    // An execution breakpoint on $C000-$C0FF fires for the opcode fetch at PC $C010, but not for
    // the operand read at $C011.
    if ((bp->type & BPT_PC) && A != XSave.PC) continue;
    if (A < bp->A[0] || A > bp->A[1]) continue;
    // bp is not touched after this call, so a handler may delete its own breakpoint.
    bp->Handler(&XSave, bp->type, A);
    return;
  }
}

uint8 ReadHandler(X6502 *X, uint32 A) {
  if (X->preexec) Check(BPT_READ, A);
  return ARead[A](A);
}

void WriteHandler(X6502 *X, uint32 A, uint8 V) {
  // The real pass writes without asking Check, so one store does not fire a breakpoint a second
  // time.
  if (!X->preexec) {
    BWrite[A](A, V);
    return;
  }
  Check(BPT_WRITE, A);  // the trial pass writes nothing
}

void InstallHooks(void) {
  if (BreakPoints)
    X6502_Debug(CPUHook, ReadHandler, WriteHandler);
  else
    X6502_Debug(CPUHook, nullptr, nullptr);
}

BPOINT *Nth(int w) {
  BPOINT *bp = BreakPoints;
  for (int i = 0; bp && i < w; i++) bp = bp->next;
  return w < 0 ? nullptr : bp;
}

}  // namespace

int ZORVI_AddBreakPoint(int type, uint32 A1, uint32 A2, BPHandler handler) {
  BPOINT *bp = static_cast<BPOINT *>(std::malloc(sizeof(BPOINT)));
  if (!bp) return 0;
  *bp = BPOINT{nullptr, handler, {A1, A2}, type};
  if (LastBP)
    LastBP->next = bp;
  else
    BreakPoints = bp;
  LastBP = bp;
  InstallHooks();
  return 1;
}

int ZORVI_SetBreakPoint(int w, int type, uint32 A1, uint32 A2, BPHandler handler) {
  BPOINT *bp = Nth(w);
  if (!bp) return 0;
  // The hooks need no reinstalling here: Check reads type and range afresh on each access.
  bp->type = type;
  bp->A[0] = A1;
  bp->A[1] = A2;
  bp->Handler = handler;
  return 1;
}

int ZORVI_GetBreakPoint(int w, int *type, uint32 *A1, uint32 *A2, BPHandler *handler) {
  const BPOINT *bp = Nth(w);
  if (!bp) return 0;
  *type = bp->type;
  *A1 = bp->A[0];
  *A2 = bp->A[1];
  *handler = bp->Handler;
  return 1;
}

int ZORVI_ListBreakPoints(void (*callb)(int type, uint32 A1, uint32 A2, BPHandler handler)) {
  // bp->next is read after callb returns, so callb must not delete the entry it is shown.
  for (BPOINT *bp = BreakPoints; bp; bp = bp->next) callb(bp->type, bp->A[0], bp->A[1], bp->Handler);
  return 1;
}

int ZORVI_DeleteBreakPoint(int w) {
  // A negative w would skip the counting loop below and delete the first breakpoint.
  if (w < 0 || !BreakPoints) return 0;
  BPOINT *prev = nullptr, *bp = BreakPoints;
  for (int i = 0; bp && i < w; i++) {
    prev = bp;
    bp = bp->next;
  }
  if (!bp) return 0;
  (prev ? prev->next : BreakPoints) = bp->next;
  if (LastBP == bp) LastBP = prev;
  std::free(bp);
  if (!BreakPoints) InstallHooks();
  return 1;
}

void ZORVI_SetCPUCallback(void (*callb)(X6502 *X)) {
  CPUHook = callb;
  InstallHooks();
}

void ZORVI_MemDump(uint16 a, int len, void (*callb)(uint16 a, uint8 v)) {
  ToolAccess tool;
  for (int i = 0; i < len; i++, a++) callb(a, ARead[a](a));
}

uint8 ZORVI_MemSafePeek(uint16 A) {
  ToolAccess tool;
  return ARead[A](A);
}

void ZORVI_MemPoke(uint16 a, uint8 v, int hl) {
  if (!hl) {
    BWrite[a](a, v);
    return;
  }
  if (uint8 *b = ZORV_CartPageByte(a)) *b = v;
}

void ZORVI_DumpMem(const char *fname, uint32 start, uint32 end) {
  FILE *fp = ZORVD_UTF8fopen(fname, "wb");
  if (!fp) return;
  ToolAccess tool;
  // The 32-bit counter can step past $FFFF and end the loop; a 16-bit one would wrap to 0 and
  // never finish when end is $FFFF.
  for (uint32 a = start; a <= end && a <= 0xFFFF; a++) std::fputc(ARead[a](a), fp);
  std::fclose(fp);
}

uint8 ZORVI_VidSafePeek(uint32 A) {
  A &= 0x1FFF;
  const uint8 *p = VPage[A >> 10];
  // The index is the whole address, not the offset within the 1 KiB page, so each VPage pointer
  // has to be biased by its page's start.
  return p ? p[A] : 0;
}

void ZORVI_DumpVid(const char *fname, uint32 start, uint32 end) {
  FILE *fp = ZORVD_UTF8fopen(fname, "wb");
  if (!fp) return;
  start &= 0x1FFF;
  end &= 0x1FFF;
  for (uint32 a = start; a <= end; a++) std::fputc(ZORVI_VidSafePeek(a), fp);
  std::fclose(fp);
}

void ZORVI_LoadMem(const char *fname, uint32 start, int hl) {
  FILE *fp = ZORVD_UTF8fopen(fname, "rb");
  if (!fp) return;
  for (uint32 a = start; a <= 0xFFFF; a++) {
    // Kept as an int so that a $FF byte in the file differs from EOF.
    const int c = std::fgetc(fp);
    if (c == EOF) break;
    ZORVI_MemPoke(static_cast<uint16>(a), static_cast<uint8>(c), hl);
  }
  std::fclose(fp);
}
