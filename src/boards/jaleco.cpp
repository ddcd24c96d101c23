// Jaleco boards: SS88006 (18), 72, 86 and 92. Older boards.
//
//   18 (A & 0xF003)  $8000/$8001, $8002/$8003, $9000/$9001: low/high nibble of PRG register
//                    0-2 (bytes 16-18), 8 KiB at $8000 + n * $2000
//                    $A000-$D003: CHR register ((A >> 12) - 10) * 2 + A bit 1 (bytes 8-15),
//                    nibble by A bit 0 (1 high), 1 KiB banks
//                    $E000-$E003: nibbles 0-3 of the 16-bit latch; $F000 counter = latch;
//                    $F001 enable (bit 0), drops the line; $F002 mirroring: bit 0 (0
//                    horizontal, 1 vertical), bit 1 one-screen 0
//                    (the enabled counter runs down with CPU cycles; at 0 it raises the line)
//   72 ($6000-$FFFF) bit 7: 16 KiB V & 15 at $8000; bit 6: 8 KiB CHR V & 15 (byte 0 = V)
//   86 ($6000-$6FFF) 32 KiB (V >> 4) & 3; 8 KiB CHR (V & 3) | ((V >> 4) & 4)
//   92 ($8000-$FFFF) by the address: (A >> 4) & 15 = 11 below $9000 or 13 from $9000: 16 KiB
//                    A & 15 at $C000; = 7 below $9000 or 14 from $9000: 8 KiB CHR A & 15
#include "boards/oldinits.h"
#include "boards/oldregs.h"
#include "bus.h"
#include "ines.h"
#include "oldboards.h"
#include "x6502.h"

namespace {

void M18Write(uint32 A, uint8 V) {
  A &= 0xF003;
  if (A >= 0xA000 && A <= 0xD003) {
    const int i = static_cast<int>(((A >> 12) - 10) * 2 + ((A >> 1) & 1));
    MapperBytes[8 + i] = Nibble(MapperBytes[8 + i], V, A & 1);
    VROM_BANK1(i * 0x400, MapperBytes[8 + i]);
    return;
  }
  switch (A) {
    case 0x8000: case 0x8001: case 0x8002: case 0x8003: case 0x9000: case 0x9001: {
      const int n = static_cast<int>(((A >> 1) & 1) | ((A >> 11) & 2));
      MapperBytes[16 + n] = Nibble(MapperBytes[16 + n], V, A & 1);
      ROM_BANK8(0x8000 + n * 0x2000, MapperBytes[16 + n]);
      break;
    }
    case 0xE000: case 0xE001: case 0xE002: case 0xE003: {
      const int shift = static_cast<int>((A & 3) * 4);
      iNESIRQLatch = (iNESIRQLatch & ~(0xF << shift) & 0xFFFF) | ((V & 0xF) << shift);
      break;
    }
    case 0xF000: iNESIRQCount = iNESIRQLatch; break;
    case 0xF001:
      iNESIRQa = V & 1;
      X6502_IRQEnd(ZORV_IQEXT);
      break;
    case 0xF002:
      MIRROR_SET2(V & 1);
      if (V & 2) onemir(0);
      break;
  }
}

// A counter at 0 stays there; at or below 0 it raises the line.
void M18Cycles(int c) {
  if (iNESIRQCount) OldCountDown(c, 1, 0);
}

void M72Write(uint32 A, uint8 V) {
  MapperBytes[0] = V;
  if (V & 0x80) ROM_BANK16(0x8000, V & 0x0F);
  if (V & 0x40) VROM_BANK8(V & 0x0F);
}

void M86Write(uint32 A, uint8 V) {
  if (A < 0x6000 || A > 0x6FFF) return;
  ROM_BANK32((V >> 4) & 3);
  VROM_BANK8((V & 3) | ((V >> 4) & 4));
}

void M92Write(uint32 A, uint8 V) {
  const uint32 op = (A >> 4) & 0x0F;
  const bool low = A < 0x9000;
  if (op == (low ? 0x0Bu : 0x0Du)) ROM_BANK16(0xC000, A & 0x0F);
  if (op == (low ? 0x07u : 0x0Eu)) VROM_BANK8(A & 0x0F);
}

}  // namespace

void Mapper18_init(void) {
  SetWriteHandler(0x8000, 0xFFFF, M18Write);
  MapIRQHook = M18Cycles;
}

void Mapper72_init(void) { SetWriteHandler(0x6000, 0xFFFF, M72Write); }
void Mapper86_init(void) { SetWriteHandler(0x4020, 0xFFFF, M86Write); }
void Mapper92_init(void) { SetWriteHandler(0x8000, 0xFFFF, M92Write); }
