// CPU bus handler tables, open bus, console RAM with its mirrors, Game Genie shadow tables.
//
//   $0000-$07FF  console RAM          $0800-$1FFF  three mirrors of it
//   everything else reads open bus (the last byte on the data bus) until someone installs a handler
#include "bus.h"
#include "cart.h"
#include "memory.h"
#include "x6502.h"

readfunc ARead[0x10000];
writefunc BWrite[0x10000];
readfunc *AReadG = nullptr;
writefunc *BWriteG = nullptr;
int RWWrap = 0;
int geniestage = 0;
uint8 RAM[0x800];
int zorvindbg;
uint32 BusGeneration = 0;
uint8 *FastRead[32];
uint8 *FastWrite[32];

// The handler every address of a window has, or null when they differ.
static readfunc uniformread[32];
// Kept so that a bank switch can refresh the fast pages without scanning 2,048 table entries per
// window.
static writefunc uniformwrite[32];

uint8 ANull(uint32 A) { return X.DB; }
void BNull(uint32 A, uint8 V) {}
uint8 ARAML(uint32 A) { return RAM[A]; }
void BRAML(uint32 A, uint8 V) { RAM[A] = V; }
uint8 ARAMH(uint32 A) { return RAM[A & 0x7FF]; }
void BRAMH(uint32 A, uint8 V) { RAM[A & 0x7FF] = V; }

// One differing entry in the 2 KiB rules out the fast path, because a direct pointer would skip
// that handler.
template <typename F>
static F UniformHandler(const F *table, uint32 window) {
  const F *h = table + window * 0x800;
  for (uint32 i = 1; i < 0x800; i++)
    if (h[i] != h[0]) return nullptr;
  return h[0];
}

// Relies on the stored window handlers, so after a handler change RefreshWindows must update those
// first. The pointers also depend on Page and PRGIsRAM, hence a bank change alone needs this call.
void ZORV_RefreshFastPages(uint32 first, uint32 count) {
  for (uint32 w = first; w < first + count && w < 32; w++) {
    const readfunc r = uniformread[w];
    const writefunc wr = uniformwrite[w];
    // The bias folds each mirror onto the same RAM: in window 3 the pointer is RAM - $1800, so
    // address $1805 reaches RAM[5].
    uint8 *ram = w < 4 ? BiasPage(RAM, w * 0x800) : nullptr;  // the mirrors of $0000-$07FF
    if ((r == ARAML && w == 0) || (r == ARAMH && w < 4))
      FastRead[w] = ram;
    else if ((r == CartBR || r == CartBROB) && Page[w])  // an unmapped page floats: keep the call
      FastRead[w] = Page[w];
    else
      FastRead[w] = nullptr;
    if ((wr == BRAML && w == 0) || (wr == BRAMH && w < 4))
      FastWrite[w] = ram;
    else if (wr == CartBW && Page[w] && PRGIsRAM[w])
      FastWrite[w] = Page[w];
    else
      FastWrite[w] = nullptr;
  }
}

// Partly covered windows are rescanned whole: a handler set for $4016 alone rechecks window 8,
// $4000-$47FF.
static void RefreshWindows(int32 start, int32 end, bool reads) {
  const uint32 first = uint32(start) >> 11, last = uint32(end) >> 11;
  for (uint32 w = first; w <= last && w < 32; w++) {
    if (reads)
      uniformread[w] = UniformHandler(ARead, w);
    else
      uniformwrite[w] = UniformHandler(BWrite, w);
  }
  ZORV_RefreshFastPages(first, last - first + 1);
}

void SetReadHandler(int32 start, int32 end, readfunc func) {
  if (!func) func = ANull;
  // Counting down needs the signed type: with start 0 the loop ends when x reaches -1.
  for (int32 x = end; x >= start; x--) {
    // While the bus is wrapped, the upper half goes to the shadow table, slot 0 being $8000, and
    // the handlers in ARead stay in place.
    if (RWWrap && x >= 0x8000)
      AReadG[x - 0x8000] = func;
    else
      ARead[x] = func;
  }
  if (start <= end) RefreshWindows(start, end, true);
}

void SetWriteHandler(int32 start, int32 end, writefunc func) {
  if (!func) func = BNull;
  for (int32 x = end; x >= start; x--) {
    if (RWWrap && x >= 0x8000)
      BWriteG[x - 0x8000] = func;
    else
      BWrite[x] = func;
  }
  if (start <= end) RefreshWindows(start, end, false);
}

readfunc GetReadHandler(int32 a) {
  if (RWWrap && a >= 0x8000) return AReadG[a - 0x8000];
  return ARead[a];
}

writefunc GetWriteHandler(int32 a) {
  if (RWWrap && a >= 0x8000) return BWriteG[a - 0x8000];
  return BWrite[a];
}

int AllocGenieRW(void) {
  AReadG = static_cast<readfunc *>(ZORV_malloc(0x8000 * sizeof(readfunc)));
  if (!AReadG) return 0;
  BWriteG = static_cast<writefunc *>(ZORV_malloc(0x8000 * sizeof(writefunc)));
  if (!BWriteG) {
    ZORV_free(AReadG);
    AReadG = nullptr;
    return 0;
  }
  // Until someone installs cartridge handlers, the shadow slots hold the defaults.
  for (int x = 0; x < 0x8000; x++) {
    AReadG[x] = ANull;
    BWriteG[x] = BNull;
  }
  // Set only after both tables are allocated and filled, because from here on the setters and
  // getters index them for $8000 and up.
  RWWrap = 1;
  return 1;
}

void FlushGenieRW(void) {
  if (!RWWrap) return;
  for (int x = 0; x < 0x8000; x++) {
    ARead[x + 0x8000] = AReadG[x];
    BWrite[x + 0x8000] = BWriteG[x];
  }
  // The copy bypassed the setters, so the window handlers and fast pages are stale until both
  // passes have run.
  RefreshWindows(0x8000, 0xFFFF, true);
  RefreshWindows(0x8000, 0xFFFF, false);
  ZORV_free(AReadG);
  ZORV_free(BWriteG);
  AReadG = nullptr;
  BWriteG = nullptr;
  RWWrap = 0;
}

void ZORV_InstallDefaultHandlers(void) {
  BusGeneration++;
  // The open-bus fill comes first because later calls overwrite it; after the RAM handlers it
  // would wipe them out.
  SetReadHandler(0x0000, 0xFFFF, ANull);
  SetWriteHandler(0x0000, 0xFFFF, BNull);
  SetReadHandler(0x0000, 0x07FF, ARAML);
  SetWriteHandler(0x0000, 0x07FF, BRAML);
  SetReadHandler(0x0800, 0x1FFF, ARAMH);
  SetWriteHandler(0x0800, 0x1FFF, BRAMH);
}
