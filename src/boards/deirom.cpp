// The DEIROM core and its variants: even addresses are the command register (which of eight
// bank registers the next data write fills), odd addresses the data register. Registers 0-1 are
// 2 KiB CHR banks at $0000/$0800, 2-5 1 KiB CHR banks at $1000-$1C00, 6-7 8 KiB PRG banks at
// $8000/$A000; the last 16 KiB are fixed. Variants differ by a small table and two hooks.
//
//   board    decode  data kept                     CHR 1K      masks  mirroring
//   206      $8001   PRG V&$0F, CHR V&$3F (0-1 >>1) as is       -      header
//   88, 154  $8001   V (0-1 >>1 when mapped)         | $40       -      154: one-screen from cmd bit 6
//   95       $F001   V&$3F (0-1 >>1)                 as is       $1F    one-screen page per CHR slot:
//            ($8000-$8FFF only)                                         bit 4 of regs 0-1, bit 5 of 2-5,
//                                                                       switched by the pattern fetches
#include <cstring>
#include "boards/boards.h"
#include "bus.h"
#include "oldboards.h"
#include "ppu.h"
#include "state.h"
#include "zorv.h"

namespace {

struct DEIBoard {
  uint16 decode;      // address bits that tell command ($8000) from data ($8001)
  uint8 prgkeep;      // bits of a data write kept in registers 6-7
  uint8 chrkeep;      // and in registers 0-5
  uint8 storeshift;   // registers 0-1 stored in 2 KiB units
  uint8 mapshift;     // registers 0-1 shifted when mapped
  uint8 chrhigh;      // ORed into the 1 KiB banks
  uint8 bankmask;     // every bank masked when mapped
  void (*command)(uint8 V);  // the board's own use of a command byte
  void (*after)(void);       // after the banks are mapped
};

uint8 cmd, DRegs[8];
const DEIBoard *board;

void DEIRemap(void) {
  const uint8 m = board->bankmask;
  setchr2(0x0000, (DRegs[0] >> board->mapshift) & m);
  setchr2(0x0800, (DRegs[1] >> board->mapshift) & m);
  for (uint32 i = 0; i < 4; i++) setchr1(0x1000 + 0x400 * i, (DRegs[2 + i] & m) | board->chrhigh);
  setprg8(0x8000, DRegs[6] & m);
  setprg8(0xA000, DRegs[7] & m);
  if (board->after) board->after();
}

void DEIWrite(uint32 A, uint8 V) {
  switch (A & board->decode) {
    case 0x8000:
      cmd = V;
      if (board->command) board->command(V);
      break;
    case 0x8001: {
      const int index = cmd & 7;
      uint8 v = V & (index >= 6 ? board->prgkeep : board->chrkeep);
      if (index < 2) v >>= board->storeshift;
      DRegs[index] = v;
      DEIRemap();
      break;
    }
  }
}

void DEIHandlers(void) {
  SetReadHandler(0x8000, 0xFFFF, CartBR);
  SetWriteHandler(0x8000, 0xFFFF, DEIWrite);
}

void DEIRestore(int version) {
  cmd &= 7;
  DEIRemap();
}

void DEIInit(CartInfo *info, const DEIBoard *b, void (*power)(void)) {
  board = b;
  cmd = 0;
  std::memset(DRegs, 0, sizeof DRegs);
  info->Power = power;
  GameStateRestore = DEIRestore;
}

// ---- 206 ----

void CommandMask(uint8 V) { cmd = V & 7; }

constexpr DEIBoard k206 = {0x8001, 0x0F, 0x3F, 1, 0, 0, 0xFF, CommandMask, nullptr};

void DEIPower(void) {
  setprg8(0xC000, 14);
  setprg8(0xE000, 15);
  std::memset(DRegs, 0, sizeof DRegs);
  cmd = 0;
  DEIRemap();
  DEIHandlers();
}

// ---- 88, 154 ----

uint8 mirror88;
bool is154;

void Command88(uint8 V) {
  cmd = V & 7;
  mirror88 = V >> 6;
  if (is154) setmirror(MI_0 + ((V >> 6) & 1));
}

constexpr DEIBoard k88 = {0x8001, 0xFF, 0xFF, 0, 1, 0x40, 0xFF, Command88, nullptr};

void M88Power(void) {
  setprg16(0xC000, ~0u);
  DEIHandlers();
}
void M88Restore(int version) {
  DEIRestore(version);
  if (is154) setmirror(MI_0 + (mirror88 & 1));
}

void Init88(CartInfo *info, bool m154) {
  is154 = m154;
  mirror88 = 0;
  DEIInit(info, &k88, M88Power);
  GameStateRestore = M88Restore;
  AddExState(&cmd, 1, 0, "CMD");
  AddExState(&mirror88, 1, 0, "MIRR");
  AddExState(DRegs, 8, 0, "REGS");
}

// ---- 95 ----

uint8 MirCache[8], lastA;
int last = -1;  // the page last applied

void Apply95(uint8 z) {
  onemir(z);
  last = z;
}
void After95(void) {
  MirCache[0] = MirCache[1] = (DRegs[0] >> 4) & 1;
  MirCache[2] = MirCache[3] = (DRegs[1] >> 4) & 1;
  for (int i = 0; i < 4; i++) MirCache[4 + i] = (DRegs[2 + i] >> 5) & 1;
  lastA &= 7;
  Apply95(MirCache[lastA]);
}

constexpr DEIBoard k95 = {0xF001, 0x3F, 0x3F, 1, 0, 0, 0x1F, nullptr, After95};

void dragonbust_ppu(uint32 A) {
  if (A >= 0x2000) return;
  lastA = static_cast<uint8>(A >> 10);
  const uint8 z = MirCache[lastA];
  if (z != last) Apply95(z);
}
void DBPower(void) {
  static constexpr uint8 kPower[8] = {0x1F, 0x1F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F};
  std::memcpy(DRegs, kPower, sizeof DRegs);
  DEIRemap();
  setprg8(0xC000, 62);
  setprg8(0xE000, 63);
  DEIHandlers();
}

}  // namespace

void DEIROM_Init(CartInfo *info) {
  DEIInit(info, &k206, DEIPower);
  AddExState(&cmd, 1, 0, "CMD");
  AddExState(DRegs, 8, 0, "DREG");
}

void Mapper88_Init(CartInfo *info) { Init88(info, false); }
void Mapper154_Init(CartInfo *info) { Init88(info, true); }

void Mapper95_Init(CartInfo *info) {
  DEIInit(info, &k95, DBPower);
  lastA = 0;
  last = -1;
  PPU_hook = dragonbust_ppu;
  AddExState(DRegs, 8, 0, "DREG");
  AddExState(&cmd, 1, 0, "CMD");
  AddExState(&lastA, 1, 0, "LAST");
}
