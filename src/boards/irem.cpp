// Irem boards: G-101 (32), H3001 (65), 77 and TAM-S1 (97). Older boards.
//
//   board  register            effect
//   32     $8xxx               PRG R0 (byte 1): 8 KiB at $8000, or at $C000 in mode 1, the
//                              second-last bank at the other window
//          $9xxx               mode = V bit 1 (byte 0), bit 0 mirroring (MIRROR_SET)
//          $Axxx               8 KiB at $A000
//          $Bxxx               1 KiB CHR at page A & 7
//   65     $8000 $A000 $C000   8 KiB PRG
//          $B000-$B007         1 KiB CHR pages 0-7
//          $9001               bit 7 mirroring (MIRROR_SET)
//          $9003 $9004         IRQ enable (bit 7, drops the line); counter = latch
//          $9005 $9006         latch high, low byte
//          (the enabled counter runs down with CPU cycles; past -4 it raises the line and stops)
//   77     $6000-$FFFF         byte 0 = V: 32 KiB V & 7, 2 KiB CHR ROM (V >> 4) at $0000;
//                              pattern pages 2-7 are the framework's CHR RAM
//   97     $8000-$FFFF         16 KiB V & 15 at $C000 (the last bank fixed at $8000); bits 7-6:
//                              01 horizontal, 10 vertical
#include "boards/oldinits.h"
#include "boards/oldregs.h"
#include "bus.h"
#include "ines.h"
#include "oldboards.h"
#include "x6502.h"

namespace {

void M32Prg(void) {
  const bool mode1 = MapperBytes[0] & 2;
  ROM_BANK8(mode1 ? 0xC000 : 0x8000, MapperBytes[1]);
  ROM_BANK8(mode1 ? 0x8000 : 0xC000, ~1u);
}

void M32Write(uint32 A, uint8 V) {
  switch (A >> 12) {
    case 0x8: MapperBytes[1] = V; M32Prg(); break;
    case 0x9:
      MapperBytes[0] = V & 2;
      M32Prg();
      MIRROR_SET(V & 1);
      break;
    case 0xA: ROM_BANK8(0xA000, V); break;
    case 0xB: VROM_BANK1((A & 7) * 0x400, V); break;
  }
}

void M65Write(uint32 A, uint8 V) {
  if (A >= 0xB000 && A <= 0xB007) {
    VROM_BANK1((A & 7) * 0x400, V);
    return;
  }
  switch (A) {
    case 0x8000: ROM_BANK8(0x8000, V); break;
    case 0xA000: ROM_BANK8(0xA000, V); break;
    case 0xC000: ROM_BANK8(0xC000, V); break;
    case 0x9001: MIRROR_SET(V >> 7); break;
    case 0x9003:
      iNESIRQa = V & 0x80;
      X6502_IRQEnd(ZORV_IQEXT);
      break;
    case 0x9004: iNESIRQCount = iNESIRQLatch; break;
    case 0x9005: iNESIRQLatch = (iNESIRQLatch & 0x00FF) | (V << 8); break;
    case 0x9006: iNESIRQLatch = (iNESIRQLatch & 0xFF00) | V; break;
  }
}

void M65Cycles(int c) { OldCountDown(c, -4, 0xFFFF); }

void M77RAMPages(void) {
  for (uint32 p = 2; p < 8; p++) VRAM_BANK1(p * 0x400, static_cast<uint8>(p));
}

void M77Sync(void) {
  ROM_BANK32(MapperBytes[0] & 7);
  VROM_BANK2(0x0000, (MapperBytes[0] >> 4) & 0xF);
  M77RAMPages();
}

void M77Write(uint32 A, uint8 V) {
  MapperBytes[0] = V;
  M77Sync();
}

void M77Restore(int version) {
  if (version > 7199)
    M77Sync();
  else
    M77RAMPages();
}

void M97Write(uint32 A, uint8 V) {
  ROM_BANK16(0xC000, V & 0x0F);
  switch (V >> 6) {
    case 1: MIRROR_SET2(0); break;
    case 2: MIRROR_SET2(1); break;
    default: break;
  }
}

}  // namespace

void Mapper32_init(void) { SetWriteHandler(0x8000, 0xFFFF, M32Write); }

void Mapper65_init(void) {
  SetWriteHandler(0x8000, 0xFFFF, M65Write);
  MapIRQHook = M65Cycles;
}

void Mapper77_init(void) {
  M77RAMPages();
  SetWriteHandler(0x6000, 0xFFFF, M77Write);
  MapStateRestore = M77Restore;
}

void Mapper97_init(void) {
  ROM_BANK16(0x8000, ~0u);
  SetWriteHandler(0x8000, 0xFFFF, M97Write);
}
