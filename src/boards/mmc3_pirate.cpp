// MMC3 clones and pirate boards with extra bank registers and protection registers the game
// reads back. E0-E7 are EXPREGS[0-7].
//
//   121       $8003 $AB/$FF: bank 7/9 at $E000 until the next PRG re-map; $8000-$9FFF other
//             writes re-map PRG first; $5000-$5FFF reads $9F
//   187       $5000 E0 PRG mode (bit 7: 16/32 KiB; bit 5: 32 KiB), $5000-$5FFF E1 protection
//             index (reads prot_data); $8000 arms $8001; $8003 disarms ($28: $C000 = $17,
//             $2A: $A000 = $0F); CHR of the R0/R1 half + $100
//   189       $4120-$7FFF E0 = V | V >> 4: 32 KiB bank
//   199       $8001 with command bit 3: E0 $C000, E1 $E000, E2 CHR $0400, E3 CHR $0C00;
//             CHR banks below 8 are the 8 KiB RAM; $A000 & 3: V, H, one-screen 0, 1
//   208       $4800-$4FFF E5 32 KiB bank; $5000-$57FF E4 table index;
//             $5800-$5FFF E[A & 3] = V ^ lut[E4], read back plain
//   8237      $5000 E0 PRG mode as 187 (32 KiB bank E0 >> 1), $5001 E1 bit 2 CHR + $100;
//             $8000 mirroring  $A000 command (UNL8237_perm)  $C000 data  $E000 acknowledge
//             $F000 count; the IRQ is always enabled
//   603-5052  $4020-$7FFF E0 = lut[V & 3], read back
//   218 A9711 $5000-$5FFF logged, stored in E0
//   219 A9746 writes logged; $5000 reads $BF, $5800 $3C, the rest of $4020-$7FFF $60
#include "boards/mmc3.h"
#include "bus.h"
#include "message.h"
#include "sound.h"
#include "x6502.h"

static void FixBoth(void) {
  FixMMC3PRG(MMC3_cmd);
  FixMMC3CHR(MMC3_cmd);
}

// The PRG modes of 187 and 8237: E0 bit 7 replaces the MMC3 banks with a 32 KiB bank (bit 5
// set) or a 16 KiB bank at both halves.
static void PRGModes(uint32 A, uint8 V, uint32 bank32) {
  const uint8 e = EXPREGS[0];
  if (!(e & 0x80)) {
    setprg8(A, V & 0x3F);
  } else if (e & 0x20) {
    setprg32(0x8000, bank32);
  } else {
    setprg16(0x8000, e & 0x1F);
    setprg16(0xC000, e & 0x1F);
  }
}

// ---- 121 ----

static void M121Write(uint32 A, uint8 V) {
  if ((A & 0xF003) == 0x8003 && (V == 0xAB || V == 0xFF)) {
    setprg8(0xE000, V == 0xAB ? 7 : 9);
    return;
  }
  FixMMC3PRG(MMC3_cmd);
  MMC3_CMDWrite(A, V);
}
static uint8 M121Read(uint32 A) { return 0x9F; }
void Mapper121_Init(CartInfo *info) {
  GenMMC3_Init(info, 256, 256, 0, 0);
  MMC3_Power(info, {}, {{0x8000, 0x9FFF, M121Write}, {0x5000, 0x5FFF, nullptr, M121Read}});
}

// ---- 187 ----

static const uint8 prot_data[4] = {0x83, 0x83, 0x42, 0x00};

static void M187PW(uint32 A, uint8 V) { PRGModes(A, V, (EXPREGS[0] >> 2) & 7); }
static void M187CW(uint32 A, uint8 V) {
  if ((A & 0x1000) == static_cast<uint32>((MMC3_cmd & 0x80) << 5))
    setchr1(A, V | 0x100);
  else
    setchr1(A, V);
}
static void M187ExWrite(uint32 A, uint8 V) {
  EXPREGS[1] = V;
  if (A == 0x5000) {
    EXPREGS[0] = V;
    FixMMC3PRG(MMC3_cmd);
  }
}
static uint8 M187Read(uint32 A) { return prot_data[EXPREGS[1] & 3]; }
// A data write at $8001 counts only after a command write at $8000 itself (E2).
static void M187Write(uint32 A, uint8 V) {
  switch (A) {
    case 0x8000:
      EXPREGS[2] = 1;
      MMC3_CMDWrite(A, V);
      break;
    case 0x8001:
      if (EXPREGS[2]) MMC3_CMDWrite(A, V);
      break;
    case 0x8003:
      EXPREGS[2] = 0;
      if (V == 0x28) setprg8(0xC000, 0x17);
      if (V == 0x2A) setprg8(0xA000, 0x0F);
      break;
    default:
      MMC3_CMDWrite(A, V);
      break;
  }
}
static void M187AfterPower(void) { Write_IRQFM(0x4017, 0x40); }
void Mapper187_Init(CartInfo *info) {
  GenMMC3_Init(info, 256, 256, 0, 0);
  pwrap = M187PW;
  cwrap = M187CW;
  MMC3_Power(info, {0, 0, 0},
             {{0x5000, 0x5FFF, M187ExWrite, M187Read}, {0x8000, 0x8003, M187Write}},
             M187AfterPower);
  MMC3_SaveExtra(3);
}

// ---- 189 ----

static void M189PW(uint32 A, uint8 V) { setprg32(0x8000, EXPREGS[0] & 3); }
static void M189Write(uint32 A, uint8 V) {
  EXPREGS[0] = V | (V >> 4);
  FixMMC3PRG(MMC3_cmd);
}
void Mapper189_Init(CartInfo *info) {
  GenMMC3_Init(info, 256, 256, 0, 0);
  pwrap = M189PW;
  MMC3_Power(info, {0, 0}, {{0x4120, 0x7FFF, M189Write}});
  MMC3_SaveExtra(2);
}

// ---- 199 ----

static void M199PW(uint32 A, uint8 V) {
  setprg8(A, V);
  setprg8(0xC000, EXPREGS[0]);
  setprg8(0xE000, EXPREGS[1]);
}
static void M199Bank(uint32 A, uint8 V) {
  if (V < 8)
    setchr1r(0x10, A, V);
  else
    setchr1(A, V);
}
static void M199CW(uint32 A, uint8 V) {
  M199Bank(A, V);
  M199Bank(0x0000, DRegBuf[0]);
  M199Bank(0x0400, EXPREGS[2]);
  M199Bank(0x0800, DRegBuf[1]);
  M199Bank(0x0C00, EXPREGS[3]);
}
static void M199MW(uint8 V) {
  static const int kMirror[4] = {MI_V, MI_H, MI_0, MI_1};
  A000B = V;
  setmirror(kMirror[V & 3]);
}
static void M199Write(uint32 A, uint8 V) {
  if (A == 0x8001 && (MMC3_cmd & 8)) {
    EXPREGS[MMC3_cmd & 3] = V;
    FixBoth();
  } else {
    MMC3_Write(A, V);
  }
}
void Mapper199_Init(CartInfo *info) {
  GenMMC3_Init(info, 512, 256, 8, info->battery);
  pwrap = M199PW;
  cwrap = M199CW;
  mwrap = M199MW;
  MMC3_Power(info, {0xFE, 0xFF, 1, 3}, {{0x8000, 0xFFFF, M199Write}});
  MMC3_AddCHRRAM(8192);
  MMC3_SaveExtra(4);
}

// ---- 208 ----

// The protection's XOR table, by the last value written to $5000-$57FF, built from its known
// first 32 entries: $59, except where index bit 3 is set, where bit 0 clears $10, bit 1 $40
// and bit 4 $08 (bit 2 does not matter). Index bits 5-7 are taken as not decoded, so the
// table repeats every 32 entries.
static constexpr uint8 Lut208(int i) {
  if (!(i & 8)) return 0x59;
  uint8 clear = 0;
  if (i & 1) clear |= 0x10;
  if (i & 2) clear |= 0x40;
  if (i & 0x10) clear |= 0x08;
  return static_cast<uint8>(0x59 & ~clear);
}
static constexpr auto BuildLut208() {
  struct T {
    uint8 v[256];
  } t{};
  for (int i = 0; i < 256; i++) t.v[i] = Lut208(i);
  return t;
}
static constexpr auto lut208 = BuildLut208();

static void M208PW(uint32 A, uint8 V) { setprg32(0x8000, EXPREGS[5]); }
static void M208BankWrite(uint32 A, uint8 V) {
  EXPREGS[5] = ((V >> 3) & 2) | (V & 1);
  FixMMC3PRG(MMC3_cmd);
}
static void M208ProtWrite(uint32 A, uint8 V) {
  if (A < 0x5800)
    EXPREGS[4] = V;
  else
    EXPREGS[A & 3] = V ^ lut208.v[EXPREGS[4]];
}
static uint8 M208ProtRead(uint32 A) { return EXPREGS[A & 3]; }
static void M208Power(void) {
  EXPREGS[5] = 3;
  GenMMC3Power();
  SetWriteHandler(0x4800, 0x4FFF, M208BankWrite);
  SetWriteHandler(0x5000, 0x5FFF, M208ProtWrite);
  SetReadHandler(0x5800, 0x5FFF, M208ProtRead);
}
void Mapper208_Init(CartInfo *info) {
  GenMMC3_Init(info, 128, 256, 0, 0);
  pwrap = M208PW;
  info->Power = M208Power;
  MMC3_SaveExtra(6);
}

// ---- 8237 ----

static const uint8 UNL8237_perm[8] = {0, 2, 6, 1, 7, 3, 4, 5};

static void M8237PW(uint32 A, uint8 V) { PRGModes(A, V, (EXPREGS[0] >> 1) & 7); }
static void M8237CW(uint32 A, uint8 V) { setchr1(A, ((EXPREGS[1] & 4) << 6) | V); }
static void M8237ExWrite(uint32 A, uint8 V) {
  if (A == 0x5000) {
    EXPREGS[0] = V;
    FixMMC3PRG(MMC3_cmd);
  } else if (A == 0x5001) {
    EXPREGS[1] = V;
    FixMMC3CHR(MMC3_cmd);
  }
}
static void M8237Write(uint32 A, uint8 V) {
  if ((A & 0xF000) == 0xF000) {
    IRQCount = V;
  } else if ((A & 0xF000) == 0xE000) {
    X6502_IRQEnd(ZORV_IQEXT);
  } else {
    switch (A & 0xE001) {
      case 0x8000: MMC3_MirrorBit0or7(V); break;
      case 0xA000: MMC3_ScrambledCommand(V, UNL8237_perm); break;
      case 0xC000: MMC3_ScrambledData(V); break;
    }
  }
}
static void M8237AfterPower(void) { IRQa = 1; }  // the board has no enable register
void UNL8237_Init(CartInfo *info) {
  GenMMC3_Init(info, 256, 256, 0, 0);
  pwrap = M8237PW;
  cwrap = M8237CW;
  MMC3_Power(info, {0, 0}, {{0x5000, 0x5FFF, M8237ExWrite}, {0x8000, 0xFFFF, M8237Write}},
             M8237AfterPower);
  MMC3_SaveExtra(3);
  AddExState(&cmdin, 1, 0, "CMDIN");
}

// ---- 603-5052 ----

static const uint8 lut6035052[4] = {0, 2, 2, 3};
static void M6035052Write(uint32 A, uint8 V) { EXPREGS[0] = lut6035052[V & 3]; }
static uint8 M6035052Read(uint32 A) { return EXPREGS[0]; }
void UNL6035052_Init(CartInfo *info) {
  GenMMC3_Init(info, 128, 256, 0, 0);
  MMC3_Power(info, {}, {{0x4020, 0x7FFF, M6035052Write, M6035052Read}});
  MMC3_SaveExtra(6);
}

// ---- 218 (A9711) ----

static void A9711Write(uint32 A, uint8 V) {
  ZORV_BoardLog("bs %04x %02x\n", A, V);
  EXPREGS[0] = V;
  FixMMC3PRG(MMC3_cmd);
}
void UNLA9711_Init(CartInfo *info) {
  GenMMC3_Init(info, 256, 256, 0, 0);
  MMC3_Power(info, {0, 0, 0}, {{0x5000, 0x5FFF, A9711Write}});
  MMC3_SaveExtra(3);
}

// ---- 219 (A9746) ----

static void A9746Log(uint32 A, uint8 V) {
  ZORV_BoardLog("bs %04x %02x\n", A, V);
  ZORV_BoardLog("gp\n");
  ZORV_BoardLog("gc\n");
}
static void A9746Write(uint32 A, uint8 V) {
  A9746Log(A, V);
  MMC3_Write(A, V);
}
static uint8 A9746Read(uint32 A) {
  if (A == 0x5000) return 0xBF;
  if (A == 0x5800) return 0x3C;
  return 0x60;
}
void UNLA9746_Init(CartInfo *info) {
  GenMMC3_Init(info, 128, 256, 0, 0);
  MMC3_Power(info, {}, {{0x8000, 0xFFFF, A9746Write}, {0x4020, 0x7FFF, A9746Log, A9746Read}});
  MMC3_SaveExtra(6);
}
