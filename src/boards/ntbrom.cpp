// Board 68 (UNIF NTBROM): four 2 KiB CHR banks, a 16 KiB PRG window, 8 KiB work RAM, name
// tables from CHR ROM, and a plug-in sub-cartridge (a second PRG chip) that the window falls
// back from after a fixed number of program reads.
//
//   $6000         V = 0: restart the read count and show the selected chip again (the RAM byte
//                 at $6000 cannot be written)
//   $8000-$BFFF   2 KiB CHR bank (A>>12)&3
//   $C000, $D000  CHR ROM pages for the name tables (ORed with $80)
//   $E000         bits 0-1 arrangement, bit 4 name tables from CHR ROM
//   $F000         16 KiB bank V&7 at $8000; bit 3 clear: from the sub-cartridge
#include <cstring>
#include "boards/boards.h"
#include "bus.h"
#include "memory.h"
#include "ppu.h"
#include "state.h"
#include "zorv.h"

static uint8 chr_reg[4], prg_reg, kogame, nt1, nt2, mirr;
static uint32 count;
static uint8 *WRAM;
static constexpr uint32 WRAMSIZE = 8192;
static constexpr uint32 kSubReads = 1784;  // program reads the sub-cartridge stays mapped

static void M68Window(int chip) { setprg16r(chip, 0x8000, prg_reg); }
static int SelectedChip(void) { return (PRGptr[1] && kogame) ? 1 : 0; }

static void M68Sync(void) {
  for (uint32 i = 0; i < 4; i++) setchr2(i * 0x800, chr_reg[i]);
  setprg8r(0x10, 0x6000, 0);
  M68Window(SelectedChip());
  setprg16(0xC000, ~0u);
}

static void M68NTfix(void) {
  if (!UNIFchrrama && (mirr & 0x10) && CHRptr[0]) {
    uint8 *p1 = CHRptr[0] + 0x400 * ((nt1 | 0x80) & CHRmask1[0]);
    uint8 *p2 = CHRptr[0] + 0x400 * ((nt2 | 0x80) & CHRmask1[0]);
    static constexpr uint8 kSecond[4] = {0b1010, 0b1100, 0b0000, 0b1111};  // slots on P2
    for (uint32 i = 0; i < 4; i++) setntamem((kSecond[mirr & 3] >> i) & 1 ? p2 : p1, 0, i);
  } else {
    static constexpr int kMirror[4] = {MI_V, MI_H, MI_0, MI_1};
    setmirror(kMirror[mirr & 3]);
  }
}

static void M68WriteCHR(uint32 A, uint8 V) {
  chr_reg[(A >> 12) & 3] = V;
  M68Sync();
}
static void M68WriteNT1(uint32 A, uint8 V) {
  nt1 = V;
  M68NTfix();
}
static void M68WriteNT2(uint32 A, uint8 V) {
  nt2 = V;
  M68NTfix();
}
static void M68WriteMIR(uint32 A, uint8 V) {
  mirr = V;
  M68NTfix();
}
static void M68WriteROM(uint32 A, uint8 V) {
  prg_reg = V & 7;
  kogame = (V & 8) ? 0 : 1;
  M68Sync();
}
static void M68WriteLo(uint32 A, uint8 V) {
  if (V) return;
  count = 0;
  M68Window(SelectedChip());
}
static uint8 M68Read(uint32 A) {
  if (!zorvindbg && ++count == kSubReads) M68Window(0);
  return CartBR(A);
}

static void M68Power(void) {
  prg_reg = 0;
  kogame = 0;
  M68Sync();
  M68NTfix();
  SetReadHandler(0x6000, 0x7FFF, CartBR);
  SetReadHandler(0xC000, 0xFFFF, CartBR);
  SetReadHandler(0x8000, 0xBFFF, M68Read);
  SetWriteHandler(0x8000, 0xBFFF, M68WriteCHR);
  SetWriteHandler(0xC000, 0xCFFF, M68WriteNT1);
  SetWriteHandler(0xD000, 0xDFFF, M68WriteNT2);
  SetWriteHandler(0xE000, 0xEFFF, M68WriteMIR);
  SetWriteHandler(0xF000, 0xFFFF, M68WriteROM);
  SetWriteHandler(0x6000, 0x6000, M68WriteLo);
  SetWriteHandler(0x6001, 0x7FFF, CartBW);
}
static void M68Close(void) {
  if (WRAM) ZORV_gfree(WRAM);
  WRAM = nullptr;
}
// A state saved after the sub-cartridge timed out comes back on the main ROM.
static void StateRestore(int version) {
  M68Sync();
  if (count >= kSubReads) M68Window(0);
  M68NTfix();
}

void Mapper68_Init(CartInfo *info) {
  GameStateRestore = StateRestore;
  info->Power = M68Power;
  info->Close = M68Close;
  std::memset(chr_reg, 0, sizeof chr_reg);
  nt1 = nt2 = mirr = 0;
  count = 0;
  WRAM = static_cast<uint8 *>(ZORV_gmalloc(WRAMSIZE));
  std::memset(WRAM, 0, WRAMSIZE);
  SetupCartPRGMapping(0x10, WRAM, WRAMSIZE, 1);
  if (info->battery) {
    info->SaveGame[0] = WRAM;
    info->SaveGameLen[0] = WRAMSIZE;
  }
  AddExState(WRAM, WRAMSIZE, 0, "WRAM");
  AddExState(&nt1, 1, 0, "NT1");
  AddExState(&nt2, 1, 0, "NT2");
  AddExState(&mirr, 1, 0, "MIRR");
  AddExState(&prg_reg, 1, 0, "PRG");
  AddExState(&kogame, 1, 0, "KOGAME");
  AddExState(&count, 4, 1, "COUNT");
  AddExState(chr_reg, 4, 0, "CHR");
}
