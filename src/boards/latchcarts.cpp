// Multicarts and simple latch boards.
//
//   board                   registers                        mapping
//   NovelDiamond9999999in1  $8000-$FFFF: L = A&$FF           32K A&3, CHR 8K A&7
//   Supervision16in1        $6000-$7FFF: C0 (locked by C0.4)  chip c = (C0>>2)&3; $6000 8K (C0&3)*16+15
//                           $8000-$FFFF: C1                   C0.4: 16K ((C0&3)<<3)|(C1&7), ((C0&3)<<3)+7
//                                                            else 32K 0 of chip 4; C0.5 H, else V
//   166, 167 (older style)  $8000-$FFFF: D[(A>>13)&3]        16K pairs from (D0^D1).4 and (D2^D3)&$1F
//   8157                    $8000-$FFFF: R = A               chip (R>>5)&3: 16K (R>>2)&7, R.9: last else 0
//                                                            R.1 H, else V; reads $FF while R.8 and the
//                                                            reset toggle are set
//   181, 185                $8000-$FFFF: D                   CHR shown or a chip of $FF (protection)
//   188                     $8000-$FFFF: L                   16K at $8000 from L, 7 at $C000; $6000-$7FFF read 3
//   MARIO1-MALEE2           none                             $6000 2K of chip 1, $7000 2K RAM, 32K 0
//   EDU2000                 $8000-$FFFF: R                   $6000 8K RAM page R>>6, 32K R&$1F; 1scr 0
#include <cstring>
#include "boards/boards.h"
#include "boards/oldinits.h"
#include "bus.h"
#include "ines.h"
#include "memory.h"
#include "oldboards.h"
#include "state.h"
#include "zorv.h"

// ---- Novel ----

static uint8 novel_latch;

static void NovelSync(void) {
  setprg32(0x8000, novel_latch & 3);
  setchr8(novel_latch & 7);
}
static void NovelWrite(uint32 A, uint8 V) {
  novel_latch = static_cast<uint8>(A);
  NovelSync();
}
static void NovelReset(void) {
  SetReadHandler(0x8000, 0xFFFF, CartBR);
  SetWriteHandler(0x8000, 0xFFFF, NovelWrite);
  setprg32(0x8000, 0);
  setchr8(0);
}
static void NovelRestore(int version) { NovelSync(); }

void Novel_Init(CartInfo *info) {
  novel_latch = 0;
  info->Power = NovelReset;
  GameStateRestore = NovelRestore;
  AddExState(&novel_latch, 1, 0, "L1");
}

// ---- Supervision16in1 ----

static uint8 cmd0, cmd1;

static void SuperSync(void) {
  const int chip = (cmd0 >> 2) & 3;
  const uint32 outer = cmd0 & 3;
  setprg8r(chip, 0x6000, outer * 16 + 15);
  if (cmd0 & 0x10) {
    setprg16r(chip, 0x8000, (outer << 3) | (cmd1 & 7));
    setprg16r(chip, 0xC000, (outer << 3) + 7);
  } else {
    setprg32r(4, 0x8000, 0);
  }
  setmirror((cmd0 & 0x20) ? MI_H : MI_V);
}
static void SuperWrite(uint32 A, uint8 V) {
  if (cmd0 & 0x10) return;  // the game is chosen: the menu register is locked
  cmd0 = V;
  SuperSync();
}
static void SuperHi(uint32 A, uint8 V) {
  cmd1 = V;
  SuperSync();
}
static void SuperReset(void) {
  SetWriteHandler(0x6000, 0x7FFF, SuperWrite);
  SetWriteHandler(0x8000, 0xFFFF, SuperHi);
  SetReadHandler(0x6000, 0xFFFF, CartBR);
  cmd0 = cmd1 = 0;
  SuperSync();
  setchr8(0);
}
static void SuperRestore(int version) { SuperSync(); }

void Supervision16_Init(CartInfo *info) {
  info->Power = SuperReset;
  GameStateRestore = SuperRestore;
  AddExState(&cmd0, 1, 0, "L1");
  AddExState(&cmd1, 1, 0, "L2");
}

// ---- 166, 167: older-style boards ----

static uint8 DRegs166[4];
static uint8 mode166;  // 1 on 166, 0 on 167

static void Sync166(void) {
  const uint32 outer = ((DRegs166[0] ^ DRegs166[1]) & 0x10) << 1;
  const uint32 inner = (DRegs166[2] ^ DRegs166[3]) & 0x1F;
  if (DRegs166[1] & 8) {
    const uint32 b = (inner & 0x1E) + outer;
    ROM_BANK16(0x8000, mode166 ? b : b + 1);
    ROM_BANK16(0xC000, mode166 ? b + 1 : b);
  } else if (DRegs166[1] & 4) {
    ROM_BANK16(0x8000, 0x1F);
    ROM_BANK16(0xC000, inner + outer);
  } else {
    ROM_BANK16(0x8000, inner + outer);
    ROM_BANK16(0xC000, mode166 ? 7 : 0x20);
  }
}
static void Mapper167_write(uint32 A, uint8 V) {
  DRegs166[(A >> 13) & 3] = V;
  Sync166();
}
static void Restore166(int version) { Sync166(); }
static void Init166(uint8 mode) {
  mode166 = mode;
  std::memset(DRegs166, 0, sizeof DRegs166);
  Sync166();
  SetWriteHandler(0x8000, 0xFFFF, Mapper167_write);
  MapStateRestore = Restore166;
  AddExState(DRegs166, 4, 0, "DREG");
}
void Mapper166_init(void) { Init166(1); }
void Mapper167_init(void) { Init166(0); }

// ---- 8157 ----

static uint16 cmdreg8157;
static uint8 invalid_data;

static void Sync8157(void) {
  const int chip = (cmdreg8157 >> 5) & 3;
  setprg16r(chip, 0x8000, (cmdreg8157 >> 2) & 7);
  setprg16r(chip, 0xC000, (cmdreg8157 & 0x200) ? ~0u : 0);
  setmirror((cmdreg8157 & 2) ? MI_H : MI_V);
}
static void UNL8157Write(uint32 A, uint8 V) {
  cmdreg8157 = static_cast<uint16>(A);
  Sync8157();
}
static uint8 UNL8157Read(uint32 A) {
  if (invalid_data && (cmdreg8157 & 0x100)) return 0xFF;
  return CartBR(A);
}
static void UNL8157Power(void) {
  setchr8(0);
  SetWriteHandler(0x8000, 0xFFFF, UNL8157Write);
  SetReadHandler(0x8000, 0xFFFF, UNL8157Read);
  cmdreg8157 = 0x200;  // bank 0 and the last of chip 0, vertical
  invalid_data = 1;
  Sync8157();
}
static void UNL8157Reset(void) {
  invalid_data ^= 1;
  cmdreg8157 = 0;
  Sync8157();
}
static void UNL8157Restore(int version) { Sync8157(); }

void UNL8157_Init(CartInfo *info) {
  info->Power = UNL8157Power;
  info->Reset = UNL8157Reset;
  GameStateRestore = UNL8157Restore;
  AddExState(&invalid_data, 1, 0, "INVD");
  AddExState(&cmdreg8157, 2, 1, "CMDREG");
}

// ---- 181, 185: CHR hidden behind a chip that reads $FF until the right value is written ----

static uint8 datareg;
static uint8 *DummyCHR;
static bool is181;

static void Sync185(void) {
  bool shown = is181 ? !(datareg & 1) : ((datareg & 3) && datareg != 0x13);
  if (shown)
    setchr8(0);
  else
    setchr8r(0x10, 0);
}
static void MWrite185(uint32 A, uint8 V) {
  datareg = V;
  Sync185();
}
static void MPower185(void) {
  datareg = 0;
  Sync185();
  setprg16(0x8000, 0);
  setprg16(0xC000, ~0u);
  SetReadHandler(0x8000, 0xFFFF, CartBR);
  SetWriteHandler(0x8000, 0xFFFF, MWrite185);
}
static void MClose185(void) {
  if (DummyCHR) ZORV_gfree(DummyCHR);
  DummyCHR = nullptr;
}
static void Restore185(int version) { Sync185(); }
static void Init185(CartInfo *info, bool m181) {
  is181 = m181;
  info->Power = MPower185;
  info->Close = MClose185;
  GameStateRestore = Restore185;
  DummyCHR = static_cast<uint8 *>(ZORV_gmalloc(8192));
  if (DummyCHR) {
    std::memset(DummyCHR, 0xFF, 8192);
    SetupCartCHRMapping(0x10, DummyCHR, 8192, 0);
  }
  AddExState(&datareg, 1, 0, "DREG");
}
void Mapper185_Init(CartInfo *info) { Init185(info, false); }
void Mapper181_Init(CartInfo *info) { Init185(info, true); }

// ---- 188 ----

static uint8 latch188;

static void Sync188(void) {
  uint32 bank;
  if (!latch188)
    bank = (ROM_size >> 4) + 7;
  else if (latch188 & 0x10)
    bank = latch188 & 7;
  else
    bank = (latch188 & 7) | 8;
  setprg16(0x8000, bank);
  setprg16(0xC000, 7);
}
static void M188Write(uint32 A, uint8 V) {
  latch188 = V;
  Sync188();
}
static uint8 ExtDev(uint32 A) { return 3; }
static void Power188(void) {
  latch188 = 0;
  Sync188();
  setchr8(0);
  SetReadHandler(0x6000, 0x7FFF, ExtDev);
  SetReadHandler(0x8000, 0xFFFF, CartBR);
  SetWriteHandler(0x8000, 0xFFFF, M188Write);
}
static void Restore188(int version) { Sync188(); }

void Mapper188_Init(CartInfo *info) {
  info->Power = Power188;
  GameStateRestore = Restore188;
  AddExState(&latch188, 1, 0, "LATCH");
}

// ---- MARIO1-MALEE2: ROM of chip 1 and 2 KiB of RAM below $8000 ----

static uint8 MALEEWRAM[2048];

static void MALEEPower(void) {
  setprg2r(0x10, 0x7000, 0);
  SetReadHandler(0x7000, 0x77FF, CartBR);
  SetWriteHandler(0x7000, 0x77FF, CartBW);
  setprg2r(1, 0x6000, 0);  // open bus when the image has no chip 1
  SetReadHandler(0x6000, 0x67FF, CartBR);
  setprg32(0x8000, 0);
  SetReadHandler(0x8000, 0xFFFF, CartBR);
  setchr8(0);
}

void MALEE_Init(CartInfo *info) {
  std::memset(MALEEWRAM, 0, sizeof MALEEWRAM);
  info->Power = MALEEPower;
  SetupCartPRGMapping(0x10, MALEEWRAM, sizeof MALEEWRAM, 1);
  AddExState(MALEEWRAM, sizeof MALEEWRAM, 0, "RAM");
}

// ---- EDU2000: 32 KiB of battery RAM in four pages ----

static uint8 edu_reg;
static uint8 *EDUWRAM;

static void EDUSync(void) {
  setchr8(0);
  setprg8r(0x10, 0x6000, edu_reg >> 6);
  setprg32(0x8000, edu_reg & 0x1F);
}
static void UNLEDU2000HiWrite(uint32 A, uint8 V) {
  edu_reg = V;
  EDUSync();
}
static void UNLEDU2000Power(void) {
  setmirror(MI_0);
  SetReadHandler(0x6000, 0xFFFF, CartBR);
  SetWriteHandler(0x6000, 0xFFFF, CartBW);
  SetWriteHandler(0x8000, 0xFFFF, UNLEDU2000HiWrite);
  edu_reg = 0;
  EDUSync();
}
static void UNLEDU2000Close(void) {
  if (EDUWRAM) ZORV_gfree(EDUWRAM);
  EDUWRAM = nullptr;
}
static void EDURestore(int version) { EDUSync(); }

void UNLEDU2000_Init(CartInfo *info) {
  info->Power = UNLEDU2000Power;
  info->Close = UNLEDU2000Close;
  GameStateRestore = EDURestore;
  EDUWRAM = static_cast<uint8 *>(ZORV_gmalloc(32768));
  std::memset(EDUWRAM, 0, 32768);
  SetupCartPRGMapping(0x10, EDUWRAM, 32768, 1);
  info->SaveGame[0] = EDUWRAM;
  info->SaveGameLen[0] = 32768;
  AddExState(EDUWRAM, 32768, 0, "WRAM");
  AddExState(&edu_reg, 1, 0, "REG");
}
