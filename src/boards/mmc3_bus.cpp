// MMC3 variants with another register interface: scrambled register indexes, moved or
// re-decoded register addresses. Everything ends in the core's register writes.
//
//   114  $8000 mirroring  $A000 command (m114_perm)  $C000 data  $E002 IRQ off  $E003 latch+on
//        $5000-$7FFF E0: bit 7 16 KiB mode, bank E0 & 15
//   182  (A & F003) $8001 mirroring  $A000 command (m114_perm, modes 0)  $C000 data
//        $E003 latch+reload+on when nonzero, always acknowledge
//   196  address bits 2 and 3 folded into bit 0, then the core
//   215  $5000 E0 PRG  $5001 E1 outer  $5007 E2 (nonzero: scrambled interface) + register reset
//        scrambled: $8001 data  $A000 command (m215_perm)  $A001 reload  $C000 mirroring
//                   $C001 latch  $E000 off  $E001 on
//   217  $5000 E0  $5001 E1  $5007 E2 (nonzero: scrambled)
//        scrambled: $8000 count  $8001 command (m217_perm)  $A000 data  $A001 mirroring
//                   $C001 on  $E000 off
//   250  the address is the register: (A & E000) | A.10, value A & FF
//   254  $8000 E0=FF (work RAM reads plain from then on)  $A001 E1: XOR of work RAM reads before
#include "boards/mmc3.h"
#include "bus.h"
#include "x6502.h"

// ---- 114 ----

static void M114PW(uint32 A, uint8 V) {
  if (EXPREGS[0] & 0x80) {
    setprg16(0x8000, EXPREGS[0] & 0x0F);
    setprg16(0xC000, EXPREGS[0] & 0x0F);
  } else {
    setprg8(A, V & 0x3F);
  }
}
static void M114Write(uint32 A, uint8 V) {
  if (A == 0xE003) {
    IRQa = 1;
    IRQLatch = V;
    IRQReload = 1;
  } else if (A == 0xE002) {
    IRQa = 0;
    X6502_IRQEnd(ZORV_IQEXT);
  } else {
    switch (A & 0xE000) {
      case 0x8000: MMC3_CMDWrite(0xA000, V); break;
      case 0xA000: MMC3_ScrambledCommand(V, m114_perm); break;
      case 0xC000: MMC3_ScrambledData(V); break;
    }
  }
}
static void M114ExWrite(uint32 A, uint8 V) {
  EXPREGS[0] = V;
  FixMMC3PRG(MMC3_cmd);
}
void Mapper114_Init(CartInfo *info) {
  GenMMC3_Init(info, 256, 256, 0, 0);
  pwrap = M114PW;
  MMC3_Power(info, {0}, {{0x8000, 0xFFFF, M114Write}, {0x5000, 0x7FFF, M114ExWrite}});
  MMC3_Reset(info, {0});
  MMC3_SaveExtra(1);
  AddExState(&cmdin, 1, 0, "CMDIN");
}

// ---- 182 ----

static void M182Write(uint32 A, uint8 V) {
  switch (A & 0xF003) {
    case 0x8001: MMC3_CMDWrite(0xA000, V); break;
    case 0xA000: MMC3_CMDWrite(0x8000, m114_perm[V & 7]); break;
    case 0xC000: MMC3_CMDWrite(0x8001, V); break;
    case 0xE003:
      if (V) {
        IRQLatch = V;
        IRQReload = 1;
        IRQa = 1;
      }
      X6502_IRQEnd(ZORV_IQEXT);
      break;
  }
}
void Mapper182_Init(CartInfo *info) {
  GenMMC3_Init(info, 256, 256, 0, 0);
  MMC3_Power(info, {}, {{0x8000, 0xFFFF, M182Write}});
}

// ---- 196 ----

static void M196Write(uint32 A, uint8 V) {
  MMC3_Write((A & 0xFFFE) | ((A >> 2) & 1) | ((A >> 3) & 1), V);
}
void Mapper196_Init(CartInfo *info) {
  GenMMC3_Init(info, 128, 128, 0, 0);
  MMC3_Power(info, {}, {{0x8000, 0xFFFF, M196Write}});
}

// ---- 215 and 217: E2 = 0 is the plain MMC3, anything else their scrambled interface ----

static void M215PW(uint32 A, uint8 V) {
  if (EXPREGS[0] & 0x80) {
    const uint32 bank = (EXPREGS[0] & 0x0F) | (EXPREGS[1] & 0x10);
    setprg16(0x8000, bank);
    setprg16(0xC000, bank);
  } else if (EXPREGS[1] & 8) {
    setprg8(A, (V & 0x3F) | 0x20);
  } else {
    setprg8(A, (V & 0x0F) | (EXPREGS[1] & 0x10));
  }
}
static void M215CW(uint32 A, uint8 V) {
  if (EXPREGS[1] & 4)
    setchr1(A, V | 0x100);
  else
    setchr1(A, (V & 0x7F) | ((EXPREGS[1] & 0x10) << 3));
}
static void M215ExWrite(uint32 A, uint8 V) {
  switch (A) {
    case 0x5000:
      EXPREGS[0] = V;
      FixMMC3PRG(MMC3_cmd);
      break;
    case 0x5001:
      EXPREGS[1] = V;
      FixMMC3CHR(MMC3_cmd);
      break;
    case 0x5007:
      EXPREGS[2] = V;
      MMC3RegReset();
      break;
  }
}
static void M215Write(uint32 A, uint8 V) {
  if (!EXPREGS[2]) {
    MMC3_Write(A, V);
    return;
  }
  switch (A & 0xE001) {
    case 0x8001: MMC3_ScrambledData(V); break;
    case 0xA000: MMC3_ScrambledCommand(V, m215_perm); break;
    case 0xA001: MMC3_IRQWrite(0xC001, V); break;
    case 0xC000: MMC3_MirrorBit0or7(V); break;
    case 0xC001: MMC3_IRQWrite(0xC000, V); break;
    case 0xE000: MMC3_IRQWrite(0xE000, V); break;
    case 0xE001: MMC3_IRQWrite(0xE001, V); break;
  }
}

static void M217PW(uint32 A, uint8 V) {
  const uint8 e0 = EXPREGS[0], e1 = EXPREGS[1];
  if (e0 & 0x80) {
    const uint32 bank = ((e1 & 3) << 4) | (e0 & 0x0F);
    setprg16(0x8000, bank);
    setprg16(0xC000, bank);
  } else {
    const uint32 outer = (e1 & 3) << 5;
    if (e1 & 8)
      setprg8(A, (V & 0x1F) | outer);
    else
      setprg8(A, (V & 0x0F) | outer | (e1 & 0x10));
  }
}
static void M217CW(uint32 A, uint8 V) {
  const uint8 e1 = EXPREGS[1];
  if (e1 & 8)
    setchr1(A, V | ((e1 & 3) << 8));
  else
    setchr1(A, (V & 0x7F) | ((e1 & 3) << 8) | ((e1 & 0x10) << 3));
}
// A new outer CHR block waits for the next CHR update.
static void M217ExWrite(uint32 A, uint8 V) {
  switch (A) {
    case 0x5000:
      EXPREGS[0] = V;
      FixMMC3PRG(MMC3_cmd);
      break;
    case 0x5001:
      EXPREGS[1] = V;
      FixMMC3PRG(MMC3_cmd);
      break;
    case 0x5007: EXPREGS[2] = V; break;
  }
}
static void M217Write(uint32 A, uint8 V) {
  if (!EXPREGS[2]) {
    MMC3_Write(A, V);
    return;
  }
  switch (A & 0xE001) {
    case 0x8000: IRQCount = V; break;
    case 0x8001: MMC3_ScrambledCommand(V, m217_perm); break;
    case 0xA000: MMC3_ScrambledData(V); break;
    case 0xA001: MMC3_CMDWrite(0xA000, V); break;
    case 0xC001: MMC3_IRQWrite(0xE001, V); break;
    case 0xE000: MMC3_IRQWrite(0xE000, V); break;
  }
}

// e2 is the interface selected at power.
static void Init215Like(CartInfo *info, void (*pw)(uint32, uint8), void (*cw)(uint32, uint8),
                        writefunc ex, writefunc main, uint8 e2) {
  GenMMC3_Init(info, 256, 256, 0, 0);
  pwrap = pw;
  cwrap = cw;
  MMC3_Power(info, {0, 0xFF, e2}, {{0x5000, 0x5FFF, ex}, {0x8000, 0xFFFF, main}});
  MMC3_SaveExtra(3);
  AddExState(&cmdin, 1, 0, "CMDIN");
}
void Mapper215_Init(CartInfo *info) { Init215Like(info, M215PW, M215CW, M215ExWrite, M215Write, 4); }
void Mapper217_Init(CartInfo *info) { Init215Like(info, M217PW, M217CW, M217ExWrite, M217Write, 3); }

// ---- 250 ----

static void M250Write(uint32 A, uint8 V) { MMC3_Write((A & 0xE000) | ((A >> 10) & 1), A & 0xFF); }
void Mapper250_Init(CartInfo *info) {
  GenMMC3_Init(info, 512, 256, 8, info->battery);
  MMC3_Power(info, {}, {{0x8000, 0xFFFF, M250Write}});
}

// ---- 254 ----

static uint8 M254Read(uint32 A) {
  const uint8 v = WRAM[A - 0x6000];
  return EXPREGS[0] ? v : v ^ EXPREGS[1];
}
static void M254Write(uint32 A, uint8 V) {
  if (A == 0x8000) EXPREGS[0] = 0xFF;
  if (A == 0xA001) EXPREGS[1] = V;
  MMC3_CMDWrite(A, V);
}
void Mapper254_Init(CartInfo *info) {
  GenMMC3_Init(info, 128, 128, 8, info->battery);
  MMC3_Power(info, {}, {{0x6000, 0x7FFF, nullptr, M254Read}, {0x8000, 0xBFFF, M254Write}});
  MMC3_SaveExtra(2);
}
