// MMC2 (9) and MMC4 (10): each 4 KiB half of pattern space has two candidate banks, and a latch
// that the PPU flips by fetching tiles from $xFD0-$xFDF (0xFD) or $xFE0-$xFEF (0xFE). Older
// boards.
//
//   $A000-$AFFF  PRG: 9 8 KiB at $8000, 10 16 KiB at $8000
//   $B000 $C000  lower-half banks for latch 0xFD, 0xFE (bytes 0, 1)
//   $D000 $E000  upper-half banks for latch 0xFD, 0xFE (bytes 2, 3)
//   $F000-$FFFF  mirroring bit 0 (0 vertical, 1 horizontal)
//   latches: byte 8 lower, byte 9 upper
#include "boards/oldinits.h"
#include "bus.h"
#include "ines.h"
#include "oldboards.h"
#include "ppu.h"

namespace {

bool isMMC4;

void PRGWrite(uint32 A, uint8 V) {
  if (isMMC4)
    ROM_BANK16(0x8000, V);
  else
    ROM_BANK8(0x8000, V);
}

void CHRWrite(uint32 A, uint8 V) {
  if (A >= 0xF000) {
    MIRROR_SET(V & 1);
    return;
  }
  const uint32 r = (A >> 12) - 0xB;  // 0-3
  MapperBytes[r] = V;
  const uint8 latch = MapperBytes[8 + (r >> 1)];
  if (latch == ((r & 1) ? 0xFE : 0xFD)) VROM_BANK4((r >> 1) * 0x1000, V);
}

void LatchCheck(uint32 A) {
  if (A >= 0x2000 || (A & 0x0F00) != 0x0F00) return;
  const uint32 l = (A >> 4) & 0xF;
  if (l != 0xD && l != 0xE) return;
  const uint32 half = A >> 12;
  const uint8 value = l == 0xD ? 0xFD : 0xFE;
  VROM_BANK4(half * 0x1000, MapperBytes[half * 2 + (l == 0xE ? 1 : 0)]);
  MapperBytes[8 + half] = value;
}

void Init(bool mmc4) {
  isMMC4 = mmc4;
  MapperBytes[8] = MapperBytes[9] = 0xFE;
  SetWriteHandler(0xA000, 0xAFFF, PRGWrite);
  SetWriteHandler(0xB000, 0xFFFF, CHRWrite);
  PPU_hook = LatchCheck;
}

}  // namespace

void Mapper9_init(void) {
  Init(false);
  ROM_BANK8(0x8000, 0);
  ROM_BANK8(0xA000, ~2u);
}

void Mapper10_init(void) { Init(true); }
