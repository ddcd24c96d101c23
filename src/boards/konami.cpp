// Konami VRC1 (75, and the VS UniSystem board 151) and VRC3 (73): older boards.
//
//   board  register (A & 0xF000)  effect
//   73     $8000 $9000 $A000 $B000  IRQ counter nibbles 0-3, written directly (no latch)
//          $C000                    enable = V bit 1
//          $F000                    16 KiB PRG at $8000; CHR is the framework's 8 KiB RAM
//          (every write first drops the IRQ line; the counter runs up with CPU cycles and
//          raises the line, disabling itself, when it passes $FFFE)
//   75     $8000 $A000 $C000        8 KiB PRG
//          $9000                    bit 0 mirroring (MIRROR_SET), bits 1/2 CHR bit 4 of $0000/$1000
//          $E000 $F000              4 KiB CHR at $0000/$1000, low 4 bits (bytes 8, 9)
//   151    as 75 without $9000 (header mirroring, 4 KiB CHR banks as written)
#include "boards/oldinits.h"
#include "bus.h"
#include "ines.h"
#include "oldboards.h"
#include "x6502.h"

namespace {

void M73Write(uint32 A, uint8 V) {
  X6502_IRQEnd(ZORV_IQEXT);
  switch (A & 0xF000) {
    case 0x8000: case 0x9000: case 0xA000: case 0xB000: {
      const int shift = static_cast<int>(((A >> 12) - 8) * 4);
      iNESIRQCount = (iNESIRQCount & ~(0xF << shift) & 0xFFFF) | ((V & 0xF) << shift);
      break;
    }
    case 0xC000: iNESIRQa = V & 2; break;
    case 0xF000: ROM_BANK16(0x8000, V); break;
  }
}

void M73Cycles(int c) {
  if (!iNESIRQa) return;
  iNESIRQCount += c;
  if (iNESIRQCount > 0xFFFE) {
    iNESIRQCount &= 0xFFFF;
    iNESIRQa = 0;
    X6502_IRQBegin(ZORV_IQEXT);
  }
}

void M75Chr(void) {
  VROM_BANK4(0x0000, (MapperBytes[8] & 0xF) | ((MapperBytes[0] & 2) << 3));
  VROM_BANK4(0x1000, (MapperBytes[9] & 0xF) | ((MapperBytes[0] & 4) << 2));
}

void M75Write(uint32 A, uint8 V) {
  switch (A & 0xF000) {
    case 0x8000: ROM_BANK8(0x8000, V); break;
    case 0xA000: ROM_BANK8(0xA000, V); break;
    case 0xC000: ROM_BANK8(0xC000, V); break;
    case 0x9000:
      MapperBytes[0] = V;
      MIRROR_SET(V & 1);
      M75Chr();
      break;
    case 0xE000: MapperBytes[8] = V; M75Chr(); break;
    case 0xF000: MapperBytes[9] = V; M75Chr(); break;
  }
}

void M151Write(uint32 A, uint8 V) {
  switch (A & 0xF000) {
    case 0x8000: ROM_BANK8(0x8000, V); break;
    case 0xA000: ROM_BANK8(0xA000, V); break;
    case 0xC000: ROM_BANK8(0xC000, V); break;
    case 0xE000: VROM_BANK4(0x0000, V); break;
    case 0xF000: VROM_BANK4(0x1000, V); break;
  }
}

}  // namespace

void Mapper73_init(void) {
  SetWriteHandler(0x8000, 0xFFFF, M73Write);
  MapIRQHook = M73Cycles;
}

void Mapper75_init(void) { SetWriteHandler(0x8000, 0xFFFF, M75Write); }
void Mapper151_init(void) { SetWriteHandler(0x8000, 0xFFFF, M151Write); }
