// Sunsoft-3 (67) and Sunsoft-2 (89). Older boards.
//
//   67 (A & 0xF800)  $8800 $9800 $A800 $B800  2 KiB CHR at $0000, $0800, $1000, $1800
//                    $C000/$C800  counter byte, high first then low, alternating (toggle in
//                                 byte 0)
//                    $D800        enable = V bit 4, toggle back to the high byte, drop the line
//                    $E800        mirroring: 0 vertical, 1 horizontal, 2/3 one-screen
//                    $F800        16 KiB PRG at $8000
//                    (the enabled counter runs down with CPU cycles; at 0 it raises the line)
//   89 ($8000-$FFFF) 16 KiB (V >> 4) & 7 at $8000, 8 KiB CHR (V & 7) | ((V >> 4) & 8),
//                    one-screen page V bit 3
#include "boards/oldinits.h"
#include "boards/oldregs.h"
#include "bus.h"
#include "ines.h"
#include "oldboards.h"
#include "x6502.h"

namespace {

void M67Write(uint32 A, uint8 V) {
  switch (A & 0xF800) {
    case 0x8800: VROM_BANK2(0x0000, V); break;
    case 0x9800: VROM_BANK2(0x0800, V); break;
    case 0xA800: VROM_BANK2(0x1000, V); break;
    case 0xB800: VROM_BANK2(0x1800, V); break;
    case 0xC000: case 0xC800:
      if (MapperBytes[0])
        iNESIRQCount = (iNESIRQCount & 0xFF00) | V;
      else
        iNESIRQCount = (iNESIRQCount & 0x00FF) | (V << 8);
      MapperBytes[0] ^= 1;
      break;
    case 0xD800:
      iNESIRQa = V & 0x10;
      MapperBytes[0] = 0;
      X6502_IRQEnd(ZORV_IQEXT);
      break;
    case 0xE800:
      switch (V & 3) {
        case 0: MIRROR_SET2(1); break;
        case 1: MIRROR_SET2(0); break;
        default: onemir(V & 1); break;
      }
      break;
    case 0xF800: ROM_BANK16(0x8000, V); break;
  }
}

void M67Cycles(int c) { OldCountDown(c, 1, 0xFFFF); }  // at or below 0

void M89Write(uint32 A, uint8 V) {
  ROM_BANK16(0x8000, (V >> 4) & 7);
  VROM_BANK8((V & 7) | ((V >> 4) & 8));
  onemir((V >> 3) & 1);
}

}  // namespace

void Mapper67_init(void) {
  SetWriteHandler(0x8000, 0xFFFF, M67Write);
  MapIRQHook = M67Cycles;
}

void Mapper89_init(void) {
  iNESMirroring = 0;
  SetWriteHandler(0x8000, 0xFFFF, M89Write);
}
