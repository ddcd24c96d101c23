// Multicarts built on the MMC3: FK23C, Street Heroes (SHERO) and Super 24-in-1.
//
//   FK23C   $5xxx with address bit (4 + DIP switch) set: E[A & 3]
//           E0 mode: & 7 = 4 32 KiB bank E1 >> 1; = 3 16 KiB bank E1 at both halves; else MMC3
//              banks (bit 1: masked by $3F >> (E0 & 3) and based at E1 << 1); bit 6 UNROM-style
//              8 KiB CHR (unromchr | E2) set by $8000-$FFFF writes (bit 5: writes clear it)
//           E2 CHR base (<< 3), E3 bit 1: $8001 with command bit 3 writes E4-E7, the fixed
//              banks at $C000/$E000 and CHR $0400/$0C00
//           each reset moves the register window to the next address bit
//   SHERO   $4100 E0: CHR bit 8 per quarter (bits 3, 2, 0, 1 for $0000, $0800, $1000, $1800);
//           bit 6 the board's 8 KiB CHR RAM. $4100 reads 0, then $FF after every other reset
//   Super24 $5FF0 E0: PRG mask (masko8[E0 & 7]), bit 5 CHR RAM; $5FF1 E1 PRG base (<< 1);
//           $5FF2 E2 CHR base (<< 3). Banks past a chip's end go to the next chips
//           (PRG chip bank >> 6, CHR chip bank >> 9); a chip that is absent reads open bus
#include <cstring>
#include "boards/mmc3.h"
#include "bus.h"
#include "memory.h"
#include "state.h"

static void FixBoth(void) {
  FixMMC3PRG(MMC3_cmd);
  FixMMC3CHR(MMC3_cmd);
}

// ---- FK23C ----

static uint8 unromchr, dipswitch;

static void FK23CPW(uint32 A, uint8 V) {
  const uint8 mode = EXPREGS[0] & 7;
  if (mode == 4) {
    setprg32(0x8000, EXPREGS[1] >> 1);
  } else if (mode == 3) {
    setprg16(0x8000, EXPREGS[1]);
    setprg16(0xC000, EXPREGS[1]);
  } else {
    if (EXPREGS[0] & 2)
      setprg8(A, (V & (0x3F >> (EXPREGS[0] & 3))) | (EXPREGS[1] << 1));
    else
      setprg8(A, V);
    if (EXPREGS[3] & 2) {
      setprg8(0xC000, EXPREGS[4]);
      setprg8(0xE000, EXPREGS[5]);
    }
  }
}
static void FK23CCW(uint32 A, uint8 V) {
  if (EXPREGS[0] & 0x40) {
    setchr8(unromchr | EXPREGS[2]);
    return;
  }
  const uint32 base = (EXPREGS[2] & 0x7F) << 3;
  setchr1(A, V | base);
  if (EXPREGS[3] & 2) {
    setchr1(0x0400, base | EXPREGS[6]);
    setchr1(0x0C00, base | EXPREGS[7]);
  }
}
static void FK23CExWrite(uint32 A, uint8 V) {
  if (!(A & (0x10u << dipswitch))) return;
  EXPREGS[A & 3] = V;
  FixBoth();
}
static void FK23CWrite(uint32 A, uint8 V) {
  if (EXPREGS[0] & 0x40) {
    // UNROM-style CHR: the MMC3 registers are not touched.
    if (EXPREGS[0] & 0x20) {
      unromchr = 0;
    } else {
      unromchr = V & 3;
      FixMMC3CHR(MMC3_cmd);
    }
  } else if (A == 0x8001 && (EXPREGS[3] & 2) && (MMC3_cmd & 8)) {
    EXPREGS[4 + (MMC3_cmd & 3)] = V;
    FixBoth();
  } else {
    MMC3_Write(A, V);
  }
}
// Each reset steps the DIP switch, then runs the register reset MMC3_Reset made.
static void (*FK23CRegReset)(void);
static void FK23CReset(void) {
  dipswitch = (dipswitch + 1) & 7;
  FK23CRegReset();
}
static void FK23CRestore(int version) {
  dipswitch &= 7;  // a shift count
  GenMMC3Restore(version);
}
void BMCFK23C_Init(CartInfo *info) {
  GenMMC3_Init(info, 512, 256, 8, 0);
  pwrap = FK23CPW;
  cwrap = FK23CCW;
  MMC3_Power(info, {0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF},
             {{0x5001, 0x5FFF, FK23CExWrite}, {0x8000, 0xFFFF, FK23CWrite}});
  MMC3_Reset(info, {0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF});
  FK23CRegReset = info->Reset;
  info->Reset = FK23CReset;
  GameStateRestore = FK23CRestore;
  unromchr = dipswitch = 0;
  MMC3_SaveExtra(8);
  AddExState(&unromchr, 1, 0, "UNCHR");
  AddExState(&dipswitch, 1, 0, "DIPSW");
}

// ---- A board's own 8 KiB CHR RAM (SHERO, Super24): CHR chip 16, not cleared at power ----

static uint8 *boardchr;

static void AddBoardCHRRAM(void) {
  boardchr = static_cast<uint8 *>(ZORV_gmalloc(8192));
  std::memset(boardchr, 0, 8192);
  SetupCartCHRMapping(0x10, boardchr, 8192, 1);
  AddExState(boardchr, 8192, 0, "CHRR");
}
static void BoardCHRClose(void) {
  if (boardchr) ZORV_gfree(boardchr);
  boardchr = nullptr;
  GenMMC3Close();
}

// ---- SHERO ----

static uint8 tekker;

static void SHeroesCW(uint32 A, uint8 V) {
  if (EXPREGS[0] & 0x40) {
    setchr8r(0x10, 0);
    return;
  }
  static const uint8 kBit[4] = {3, 2, 0, 1};  // per 2 KiB quarter
  const uint32 hi = (EXPREGS[0] >> kBit[(A >> 11) & 3]) & 1;
  setchr1(A, V | (hi << 8));
}
static void SHeroesWrite(uint32 A, uint8 V) {
  EXPREGS[0] = V;
  FixMMC3CHR(MMC3_cmd);
}
static uint8 SHeroesRead(uint32 A) { return tekker; }
static void SHeroesAfterPower(void) { tekker = 0; }
static void SHeroesReset(void) {
  MMC3RegReset();
  tekker = static_cast<uint8>(~tekker);
}
void UNLSHeroes_Init(CartInfo *info) {
  GenMMC3_Init(info, 256, 512, 0, 0);
  cwrap = SHeroesCW;
  MMC3_Power(info, {}, {{0x4100, 0x4100, SHeroesWrite, SHeroesRead}}, SHeroesAfterPower);
  info->Reset = SHeroesReset;
  info->Close = BoardCHRClose;
  AddBoardCHRRAM();
  MMC3_SaveExtra(4);
  AddExState(&tekker, 1, 0, "DIPSW");
}

// ---- Super24 ----

static const int masko8[8] = {63, 31, 15, 1, 3, 0, 0, 0};

static void Super24PW(uint32 A, uint8 V) {
  const uint32 bank = (V & masko8[EXPREGS[0] & 7]) | (EXPREGS[1] << 1);
  setprg8r(bank >> 6, A, bank);
}
static void Super24CW(uint32 A, uint8 V) {
  if (EXPREGS[0] & 0x20) {
    setchr1r(0x10, A, V);
  } else {
    const uint32 bank = V | (EXPREGS[2] << 3);
    setchr1r(bank >> 9, A, bank);
  }
}
static void Super24Write(uint32 A, uint8 V) {
  switch (A) {
    case 0x5FF0:
      EXPREGS[0] = V;
      FixBoth();
      break;
    case 0x5FF1:
      EXPREGS[1] = V;
      FixMMC3PRG(MMC3_cmd);
      break;
    case 0x5FF2:
      EXPREGS[2] = V;
      FixMMC3CHR(MMC3_cmd);
      break;
  }
}
void Super24_Init(CartInfo *info) {
  GenMMC3_Init(info, 128, 256, 0, 0);
  pwrap = Super24PW;
  cwrap = Super24CW;
  MMC3_Power(info, {0x24, 0x9F, 0}, {{0x5FF0, 0x5FF2, Super24Write}});
  MMC3_Reset(info, {0x24, 0x9F, 0});
  info->Close = BoardCHRClose;
  AddBoardCHRRAM();
  AddExState(EXPREGS, 3, 0, "BIG2");
}
