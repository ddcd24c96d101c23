// Front Fareast copier formats (6, 8, 17) and cartridge conversions of Disk System games (40,
// 42, 50). Older boards.
//
//   17 ($4020-$5FFF, exact)  $42FE one-screen page V bit 4; $42FF MIRROR_SET(V bit 4);
//                            $4501 IRQ off, line dropped; $4502/$4503 counter low/high byte
//                            ($4503 enables); $4504-$4507 8 KiB at $8000-$E000; $4510-$4517
//                            1 KiB CHR page A & 7. The counter runs up with CPU cycles and
//                            raises the line (disabling itself) past $FFFF.
//   6                        $42FE also sets FFEmode (V bit 7); $42FF, $4501-$4503 as 17;
//                            $8000-$FFFF: normal mode 16 KiB V >> 2 at $8000 and 8 KiB CHR RAM
//                            bank V & 3 (0 the framework's CHR RAM, 1-3 in BoardExRAM; byte 1);
//                            CHR-ROM mode (FFEmode) 8 KiB CHR ROM bank V
//   8 ($8000-$FFFF)          16 KiB (V >> 3) & 31 at $8000, 8 KiB CHR V & 7
//   40 ($8000-$FFFF)         ROM at $6000 (bank -2); $8000-$9FFF timer off and cleared,
//                            $A000-$BFFF on, $E000-$FFFF 8 KiB V & 7 at $C000; the timer raises
//                            the line once it passed 4095 cycles
//   42 ($6000-$FFFF, A & 0xE003)  $8000 8 KiB CHR; $E000 8 KiB ROM V & 15 at $6000 (byte 0);
//                            $E001 MIRROR_SET(V bit 3); $E002 timer on (V bit 1), cleared when
//                            off; the line is up while the 15-bit timer is above $5FFF
//   50 ($4020-$5FFF where (A & 0xD060) = $4020)  A bit 8 clear: 8 KiB at $C000 from the
//                            scrambled bits of V (byte 0); set: timer on (V bit 0) as 40
#include "boards/mmc3.h"
#include "boards/oldinits.h"
#include "bus.h"
#include "cart.h"
#include "ines.h"
#include "oldboards.h"
#include "state.h"
#include "x6502.h"

namespace {

// ---- 6 and 17 ----

uint8 FFEmode;

void FFECycles(int c) {
  if (!iNESIRQa) return;
  iNESIRQCount += c;
  if (iNESIRQCount > 0xFFFF) {
    X6502_IRQBegin(ZORV_IQEXT);
    iNESIRQa = 0;
    iNESIRQCount = 0;
  }
}

// The registers both copier formats share; false for another address.
bool FFECommon(uint32 A, uint8 V) {
  switch (A) {
    case 0x42FE: onemir((V >> 4) & 1); return true;
    case 0x42FF: MIRROR_SET((V >> 4) & 1); return true;
    case 0x4501:
      iNESIRQa = 0;
      X6502_IRQEnd(ZORV_IQEXT);
      return true;
    case 0x4502: iNESIRQCount = (iNESIRQCount & 0xFF00) | V; return true;
    case 0x4503:
      iNESIRQCount = (iNESIRQCount & 0x00FF) | (V << 8);
      iNESIRQa = 1;
      return true;
  }
  return false;
}

void M17Low(uint32 A, uint8 V) {
  if (FFECommon(A, V)) return;
  if (A >= 0x4504 && A <= 0x4507)
    ROM_BANK8(0x8000 + (A - 0x4504) * 0x2000, V);
  else if (A >= 0x4510 && A <= 0x4517)
    VROM_BANK1((A & 7) * 0x400, V);
}

// 6: the 8 KiB CHR RAM bank b (0-3), every page writable.
void M6RAM(uint32 b) {
  b &= 3;
  setvram8(b ? BoardExRAM + b * 8192 : BoardCHRRAM);
  for (uint32 p = 0; p < 8; p++) iNESCHRBankList[p] = static_cast<uint16>(b * 8 + p);
}

void M6Low(uint32 A, uint8 V) {
  if (A == 0x42FE) FFEmode = V & 0x80;
  FFECommon(A, V);
}

void M6High(uint32 A, uint8 V) {
  if (FFEmode == 0x80) {
    VROM_BANK8(V);
    return;
  }
  ROM_BANK16(0x8000, V >> 2);
  MapperBytes[1] = V & 3;
  M6RAM(V);
}

void M6Restore(int version) {
  FFEmode &= 0x80;
  if (FFEmode != 0x80) M6RAM(MapperBytes[1]);
}

void M8Write(uint32 A, uint8 V) {
  ROM_BANK16(0x8000, (V >> 3) & 0x1F);
  VROM_BANK8(V & 7);
}

// ---- Disk System conversions ----

void M40Cycles(int c) {
  if (!iNESIRQa) return;
  if (iNESIRQCount > 4095) {
    iNESIRQa = 0;
    X6502_IRQBegin(ZORV_IQEXT);
  } else {
    iNESIRQCount += c;
  }
}

void M40Write(uint32 A, uint8 V) {
  switch (A & 0xE000) {
    case 0x8000:
      iNESIRQa = 0;
      iNESIRQCount = 0;
      X6502_IRQEnd(ZORV_IQEXT);
      break;
    case 0xA000: iNESIRQa = 1; break;
    case 0xE000: ROM_BANK8(0xC000, V & 7); break;
  }
}

void M42Cycles(int c) {
  if (!iNESIRQa) return;
  iNESIRQCount += c;
  if (iNESIRQCount > 0x7FFF) iNESIRQCount -= 0x8000;
  if (iNESIRQCount > 0x5FFF)
    X6502_IRQBegin(ZORV_IQEXT);
  else
    X6502_IRQEnd(ZORV_IQEXT);
}

void M42Write(uint32 A, uint8 V) {
  switch (A & 0xE003) {
    case 0x8000: VROM_BANK8(V); break;
    case 0xE000:
      MapperBytes[0] = V;
      setprg8(0x6000, V & 0x0F);
      break;
    case 0xE001: MIRROR_SET((V >> 3) & 1); break;
    case 0xE002:
      iNESIRQa = V & 2;
      if (!iNESIRQa) iNESIRQCount = 0;
      X6502_IRQEnd(ZORV_IQEXT);
      break;
  }
}

void M42Restore(int version) {
  iNESIRQCount &= 0x7FFF;
  setprg8(0x6000, MapperBytes[0] & 0x0F);
}

// The $C000 bank from the scrambled bits of V.
void M50Bank(uint8 V) { ROM_BANK8(0xC000, (V & 8) | ((V & 1) << 2) | ((V >> 1) & 3)); }

void M50Write(uint32 A, uint8 V) {
  if ((A & 0xD060) != 0x4020) return;
  if (A & 0x100) {
    iNESIRQa = V & 1;
    if (!iNESIRQa) iNESIRQCount = 0;
    X6502_IRQEnd(ZORV_IQEXT);
  } else {
    MapperBytes[0] = V;
    M50Bank(V);
  }
}

void M50Restore(int version) { M50Bank(MapperBytes[0]); }

}  // namespace

void Mapper6_init(void) {
  FFEmode = 0;
  ROM_BANK16(0xC000, 7);
  SetWriteHandler(0x4020, 0x5FFF, M6Low);
  SetWriteHandler(0x8000, 0xFFFF, M6High);
  MapIRQHook = FFECycles;
  MapStateRestore = M6Restore;
  AddExState(&FFEmode, 1, 0, "FFEM");
}

void Mapper8_init(void) {
  ROM_BANK32(0);
  SetWriteHandler(0x8000, 0xFFFF, M8Write);
}

void Mapper17_init(void) {
  SetWriteHandler(0x4020, 0x5FFF, M17Low);
  MapIRQHook = FFECycles;
}

void Mapper40_init(void) {
  setprg8(0x6000, ~1u);
  SetReadHandler(0x6000, 0x7FFF, CartBR);
  ROM_BANK8(0x8000, ~3u);
  ROM_BANK8(0xA000, ~2u);
  SetWriteHandler(0x8000, 0xFFFF, M40Write);
  MapIRQHook = M40Cycles;
}

void Mapper42_init(void) {
  setprg8(0x6000, 0);
  SetReadHandler(0x6000, 0x7FFF, CartBR);
  ROM_BANK32(~0u);
  SetWriteHandler(0x6000, 0xFFFF, M42Write);
  MapIRQHook = M42Cycles;
  MapStateRestore = M42Restore;
}

void Mapper50_init(void) {
  setprg8(0x6000, 15);
  ROM_BANK8(0x8000, 8);
  ROM_BANK8(0xA000, 9);
  ROM_BANK8(0xC000, 0);
  ROM_BANK8(0xE000, 11);
  SetReadHandler(0x6000, 0xFFFF, CartBR);
  SetWriteHandler(0x4020, 0x5FFF, M50Write);
  MapIRQHook = M40Cycles;
  MapStateRestore = M50Restore;
}
