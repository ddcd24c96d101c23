// Konami Q-tai (UNIF KONAMI-QTAI): sixteen registers at $8000-$FFFF, number = A bits 8-11.
//
//   r2-r4   8 KiB PRG at $8000/$A000/$C000: bits 0-5 bank, bit 6 chip; $E000 the last of chip 1
//   r5      bit 6: 4 KiB CHR ROM bank r5&$3F at $1000 (the lower half stays);
//           else 4 KiB CHR RAM banks r5 at $0000 and r5^1 at $1000
//   r10     mirroring (0 horizontal, 1 vertical, 2/3 one page)
//   r12/r13 read back at $DC00/$DD00
// RAM: 4 KiB at $6000-$6FFF (battery-backed with a battery), 4 KiB at $7000-$7FFF, 8 KiB CHR RAM.
#include <cstring>
#include "boards/boards.h"
#include "bus.h"
#include "memory.h"
#include "state.h"
#include "zorv.h"

static uint8 regs[16];
static uint8 SWRAM[4096];
static uint8 WRAM[4096];
static uint8 *CHRRAM;

static void M190Sync(void) {
  if (regs[5] & 0x40) {
    setchr4r(0, 0x1000, regs[5] & 0x3F);
  } else {
    setchr4r(0x10, 0x0000, regs[5]);
    setchr4r(0x10, 0x1000, regs[5] ^ 1);
  }
  for (uint32 i = 0; i < 3; i++) setprg8r((regs[2 + i] >> 6) & 1, 0x8000 + 0x2000 * i, regs[2 + i] & 0x3F);
  setprg8r(1, 0xE000, ~0u);  // open bus without chip 1
  setmirror(regs[10] & 3);
}
static void M190Write(uint32 A, uint8 V) {
  regs[(A >> 8) & 0x0F] = V;
  M190Sync();
}
static uint8 M190Read(uint32 A) { return regs[(A >> 8) & 0x0F]; }
static uint8 ASWRAM(uint32 A) { return SWRAM[A - 0x6000]; }
static void BSWRAM(uint32 A, uint8 V) { SWRAM[A - 0x6000] = V; }
static uint8 AWRAM7(uint32 A) { return WRAM[A - 0x7000]; }
static void BWRAM7(uint32 A, uint8 V) { WRAM[A - 0x7000] = V; }

static void M190Power(void) {
  setvram8(CHRRAM);
  SetReadHandler(0x8000, 0xFFFF, CartBR);
  SetReadHandler(0xDC00, 0xDC00, M190Read);
  SetReadHandler(0xDD00, 0xDD00, M190Read);
  SetReadHandler(0x7000, 0x7FFF, AWRAM7);
  SetWriteHandler(0x7000, 0x7FFF, BWRAM7);
  SetReadHandler(0x6000, 0x6FFF, ASWRAM);
  SetWriteHandler(0x6000, 0x6FFF, BSWRAM);
  SetWriteHandler(0x8000, 0xFFFF, M190Write);
  M190Sync();
}
static void M190Close(void) {
  if (CHRRAM) ZORV_gfree(CHRRAM);
  CHRRAM = nullptr;
}
static void StateRestore(int version) { M190Sync(); }

// Both RAMs are saved, the battery-backed one too.
void Mapper190_Init(CartInfo *info) {
  info->Power = M190Power;
  info->Close = M190Close;
  GameStateRestore = StateRestore;
  std::memset(regs, 0, sizeof regs);
  std::memset(SWRAM, 0, sizeof SWRAM);
  std::memset(WRAM, 0, sizeof WRAM);
  if (info->battery) {
    info->SaveGame[0] = SWRAM;
    info->SaveGameLen[0] = sizeof SWRAM;
  }
  CHRRAM = static_cast<uint8 *>(ZORV_gmalloc(8192));
  std::memset(CHRRAM, 0, 8192);
  SetupCartCHRMapping(0x10, CHRRAM, 8192, 1);
  AddExState(CHRRAM, 8192, 0, "CHRRAM");
  AddExState(regs, 16, 0, "REGS");
  AddExState(WRAM, sizeof WRAM, 0, "WRAM");
  AddExState(SWRAM, sizeof SWRAM, 0, "SWRAM");
}
