// Taito boards: TC0190 (33), TC0690 (48), X1-005 (80, and 207 with its name-table wiring) and
// X1-017 (82). Older boards.
//
//   33/48 (A & 0xF003)  $8000 8 KiB at $8000 (33: bit 6 mirroring), $8001 8 KiB at $A000,
//                       $8002/$8003 2 KiB CHR at $0000/$0800, $A000-$A003 1 KiB CHR at
//                       $1000 + n KiB, $E000 bit 6 mirroring (MIRROR_SET)
//   48 only             $C000 latch, $C001 counter = latch, $C002 enable, $C003 disable and
//                       drop the line; the counter runs up once per line and raises the line
//                       after 255
//   80/207 (exact)      $7EF0/$7EF1 2 KiB CHR (V >> 1), $7EF2-$7EF5 1 KiB CHR at $1000-$1C00
//                       (bytes 8-13), $7EF6 mirroring (byte 0; 207 only stores it),
//                       $7EFA/B, $7EFC/D, $7EFE/F 8 KiB at $8000, $A000, $C000
//   207                 each pattern page shows one-screen page = bit 7 of its CHR register,
//                       switched as the PPU fetches from that page
//   82 ($7EF0-$7EFC)    $7EF0-$7EF5 CHR bytes 0-5 (two 2 KiB, four 1 KiB, halves swapped by
//                       byte 6 bit 1), $7EF6 byte 6 and mirroring, $7EFA-$7EFC 8 KiB V >> 2 at
//                       $8000, $A000, $C000 (bytes 8-10)
#include "boards/oldinits.h"
#include "bus.h"
#include "ines.h"
#include "oldboards.h"
#include "ppu.h"
#include "x6502.h"

namespace {

bool is48;

void TaitoWrite(uint32 A, uint8 V) {
  switch (A & 0xF003) {
    case 0x8000:
      if (!is48) MIRROR_SET((V >> 6) & 1);
      ROM_BANK8(0x8000, V);
      break;
    case 0x8001: ROM_BANK8(0xA000, V); break;
    case 0x8002: VROM_BANK2(0x0000, V); break;
    case 0x8003: VROM_BANK2(0x0800, V); break;
    case 0xA000: case 0xA001: case 0xA002: case 0xA003:
      VROM_BANK1(0x1000 + (A & 3) * 0x400, V);
      break;
    case 0xC000: if (is48) iNESIRQLatch = V; break;
    case 0xC001: if (is48) iNESIRQCount = iNESIRQLatch; break;
    case 0xC002: if (is48) iNESIRQa = 1; break;
    case 0xC003:
      if (is48) {
        iNESIRQa = 0;
        X6502_IRQEnd(ZORV_IQEXT);
      }
      break;
    case 0xE000: MIRROR_SET((V >> 6) & 1); break;
  }
}

void M48Line(void) {
  if (!iNESIRQa) return;
  const bool was255 = (iNESIRQCount & 0xFF) == 0xFF;
  iNESIRQCount = (iNESIRQCount + 1) & 0xFF;
  if (was255) {
    X6502_IRQBegin(ZORV_IQEXT);
    iNESIRQa = 0;
  }
}

// ---- X1-005 ----

bool is207;
uint8 pageScreen[8];   // 207: the one-screen page of each pattern page
int lastScreen = -1;   // 207: the one-screen page applied last

void M207Table(void) {
  for (int p = 0; p < 4; p++) pageScreen[p] = MapperBytes[8 + (p >> 1)] >> 7;
  for (int p = 4; p < 8; p++) pageScreen[p] = MapperBytes[8 + p - 2] >> 7;
  lastScreen = -1;
}

void M207Fetch(uint32 A) {
  if (A >= 0x2000) return;
  const int s = pageScreen[A >> 10];
  if (s == lastScreen) return;
  lastScreen = s;
  onemir(static_cast<uint8>(s));
}

void M80Mirror(void) {
  if (!is207) MIRROR_SET2(MapperBytes[0] & 1);
}

void M80Write(uint32 A, uint8 V) {
  switch (A) {
    case 0x7EF0: case 0x7EF1:
      MapperBytes[8 + (A & 1)] = V;
      VROM_BANK2((A & 1) * 0x800, (V >> 1) & 0x3F);
      break;
    case 0x7EF2: case 0x7EF3: case 0x7EF4: case 0x7EF5:
      MapperBytes[8 + (A - 0x7EF0)] = V;
      VROM_BANK1(0x1000 + (A - 0x7EF2) * 0x400, V);
      break;
    case 0x7EF6: MapperBytes[0] = V; break;
    case 0x7EFA: case 0x7EFB: ROM_BANK8(0x8000, V); return;
    case 0x7EFC: case 0x7EFD: ROM_BANK8(0xA000, V); return;
    case 0x7EFE: case 0x7EFF: ROM_BANK8(0xC000, V); return;
    default: return;
  }
  if (is207)
    M207Table();
  else
    M80Mirror();
}

void M80Restore(int version) {
  if (is207)
    M207Table();
  else
    M80Mirror();
}

void X1005Init(bool b207) {
  is207 = b207;
  SetWriteHandler(0x4020, 0x7FFF, M80Write);
  MapStateRestore = M80Restore;
  if (b207) {
    M207Table();
    PPU_hook = M207Fetch;
  }
}

// ---- X1-017 ----

void M82Chr(void) {
  const uint32 swap = MapperBytes[6] & 2;
  for (uint32 n = 0; n < 2; n++) VROM_BANK2((swap | n) * 0x800, MapperBytes[n] >> 1);
  for (uint32 n = 0; n < 4; n++) VROM_BANK1((swap ^ 2) * 0x800 + n * 0x400, MapperBytes[2 + n]);
}

void M82Write(uint32 A, uint8 V) {
  if (A <= 0x7EF5) {
    MapperBytes[A & 7] = V;
    M82Chr();
    return;
  }
  switch (A) {
    case 0x7EF6:
      MapperBytes[6] = V & 3;
      MIRROR_SET2(V & 1);
      M82Chr();
      break;
    case 0x7EFA: case 0x7EFB: case 0x7EFC:
      MapperBytes[8 + A - 0x7EFA] = V;
      ROM_BANK8(0x8000 + (A - 0x7EFA) * 0x2000, V >> 2);
      break;
  }
}

}  // namespace

void Mapper33_init(void) {
  is48 = false;
  SetWriteHandler(0x8000, 0xFFFF, TaitoWrite);
}

void Mapper48_init(void) {
  is48 = true;
  SetWriteHandler(0x8000, 0xFFFF, TaitoWrite);
  GameHBIRQHook = M48Line;
}

void Mapper80_init(void) { X1005Init(false); }
void Mapper207_init(void) { X1005Init(true); }

void Mapper82_init(void) {
  ROM_BANK8(0xE000, ~0u);
  SetWriteHandler(0x7EF0, 0x7EFC, M82Write);
}
