// Sunsoft FME-7 (mapper 69), an older board, with the 5B sound (mappers/s5bsnd.h).
//
//   $8000-$9FFF   command (low four bits)
//   $A000-$BFFF   parameter of the command:
//     0-7    1 KiB CHR bank c
//     8      $6000: bit 6 RAM (1) or ROM (0), bit 7 RAM enabled, the rest the ROM bank
//     9-11   8 KiB PRG bank at $8000, $A000, $C000 ($E000 keeps the last bank)
//     12     mirroring by V & 3: vertical, horizontal, page 0, page 1
//     13     IRQ counting (any nonzero value)
//     14/15  IRQ counter low/high byte
//   $C000-$FFFF   sound register select and data
//   $6000-$7FFF   8 KiB work RAM (BoardWRAM) or a PRG ROM bank
// MapperBytes[0] holds the command, MapperBytes[1] the $6000 control.
#include "boards/oldinits.h"
#include "bus.h"
#include "cart.h"
#include "mappers/s5bsnd.h"
#include "oldboards.h"
#include "x6502.h"

static void Map6000(uint8 V) {
  if (!(V & 0x40))
    setprg8(0x6000, V);
  else if (V & 0x80)
    setprg8r(0x10, 0x6000, 0);
}

static void Mapper69_write(uint32 A, uint8 V) {
  if (A < 0xA000) {
    MapperBytes[0] = V;
    return;
  }
  const uint8 c = MapperBytes[0] & 15;
  MapperBytes[0] = c;
  switch (c) {
    case 0: case 1: case 2: case 3: case 4: case 5: case 6: case 7:
      VROM_BANK1(static_cast<uint32>(c) << 10, V);
      break;
    case 8:
      MapperBytes[1] = V;
      Map6000(V);
      break;
    case 9: case 10: case 11:
      ROM_BANK8(0x8000 + (c - 9) * 0x2000, V);
      break;
    case 12:
      switch (V & 3) {
        case 0: MIRROR_SET2(1); break;
        case 1: MIRROR_SET2(0); break;
        case 2: onemir(0); break;
        case 3: onemir(1); break;
      }
      break;
    case 13:
      iNESIRQa = V;
      X6502_IRQEnd(ZORV_IQEXT);
      break;
    case 14:
      iNESIRQCount = (iNESIRQCount & 0xFF00) | V;
      X6502_IRQEnd(ZORV_IQEXT);
      break;
    case 15:
      iNESIRQCount = (iNESIRQCount & 0x00FF) | (V << 8);
      X6502_IRQEnd(ZORV_IQEXT);
      break;
  }
}

// RAM selected but disabled reads open bus; writes land only with RAM selected and enabled.
static uint8 SUN5AWRAM(uint32 A) {
  if ((MapperBytes[1] & 0xC0) == 0x40) return X.DB;
  return CartBR(A);
}

static void SUN5BWRAM(uint32 A, uint8 V) {
  if (MapperBytes[1] >= 0xC0) CartBW(A, V);
}

static void SunIRQHook(int cycles) {
  if (!iNESIRQa) return;
  iNESIRQCount -= cycles;
  if (iNESIRQCount <= 0) {
    X6502_IRQBegin(ZORV_IQEXT);
    iNESIRQa = 0;
    iNESIRQCount = 0xFFFF;
  }
}

static void Mapper69_StateRestore(int) {
  iNESIRQCount &= 0xFFFF;
  Map6000(MapperBytes[1]);
  S5BSound_Restore();
}

void Mapper69_init(void) {
  SetupCartPRGMapping(0x10, BoardWRAM, 8192, 1);
  SetWriteHandler(0x8000, 0xBFFF, Mapper69_write);
  SetWriteHandler(0xC000, 0xDFFF, Mapper69_SWL);
  SetWriteHandler(0xE000, 0xFFFF, Mapper69_SWH);
  SetReadHandler(0x6000, 0x7FFF, SUN5AWRAM);
  SetWriteHandler(0x6000, 0x7FFF, SUN5BWRAM);
  S5BSound_Init();
  S5BSound_AddState();
  MapIRQHook = SunIRQHook;
  MapStateRestore = Mapper69_StateRestore;
}
