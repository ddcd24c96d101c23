// The remaining older boards: simple latches (34, 71, 79, 156, 193, 241, 244, 246), the VS
// UniSystem board 99, Namco 3446 (76), 91 with its line counter, the Oeka Kids board 96 and the
// Cony board 83.
//
//   board  registers                       effect
//   34     $7FFD, $8000-$FFFF / $7FFE / $7FFF   32K V / 4K CHR at $0000 / 4K CHR at $1000
//   71     $C000-$FFFF / $9000             16K V at $8000 / one-screen V bit 4 (CHR RAM)
//   76     $8000 command (A & 0xE001), $8001: commands 2-5 2K CHR at (cmd - 2) * 2K, 6 8K at
//          $8000 ($C000 with cmd bit 6), 7 8K at $A000; $A000 mirroring bit 0
//   79     $4100: 32K (V >> 3) & 1; any write at $4020-$5FFF or $8000-$FFFF: 8K CHR V
//   83     see the Cony section below
//   91     $6000-$6003 2K CHR (A & 0xF007); $7000/$7001 8K at $8000/$A000; $7002 counter off
//          and cleared, $7003 on; the line rises on the eighth line after enabling
//   96     $8000-$FFFF: latche = V, 32K V & 3; the PPU's name-table fetches pick the 4K CHR RAM
//          bank at $0000 (row (A >> 8) & 3), $1000 shows bank (latche & 4) | 3
//   99     $4016 writes (passed on to the pads): 8K CHR and the PRG at $8000 from V bit 2
//   156    $C000-$C003 / $C008-$C00B 1K CHR pages 0-3 / 4-7; $C010 16K at $8000
//   193    $4018-$7FFF by A & 3: 0 4K CHR at $0000, 1/2 2K CHR at $1000/$1800, 3 8K at $8000
//   241    $8000-$FFFF 32K V; $4020-$5FFF read $50
//   244    $8065-$80A4 32K (A - 1) & 3; $80A5-$80E4 8K CHR (A + 3) & 7
//   246    $6000-$6003 8K at $8000-$E000, $6004-$6007 2K CHR (A & 0xF007)
#include "boards/datalatch.h"
#include "boards/oldinits.h"
#include "boards/oldregs.h"
#include "bus.h"
#include "cart.h"
#include "ines.h"
#include "oldboards.h"
#include "ppu.h"
#include "state.h"
#include "x6502.h"
#include "zorv.h"

namespace {

// ---- Simple boards ----

void M34Write(uint32 A, uint8 V) {
  switch (A) {
    case 0x7FFE: VROM_BANK4(0x0000, V); break;
    case 0x7FFF: VROM_BANK4(0x1000, V); break;
    default: ROM_BANK32(V); break;
  }
}

void M71Write(uint32 A, uint8 V) {
  switch (A & 0xF000) {
    case 0x9000: onemir((V >> 4) & 1); break;
    case 0xC000: case 0xD000: case 0xE000: case 0xF000: ROM_BANK16(0x8000, V); break;
  }
}

uint8 MMC3_cmd;

void M76Write(uint32 A, uint8 V) {
  switch (A & 0xE001) {
    case 0x8000: MMC3_cmd = V; break;
    case 0x8001:
      switch (MMC3_cmd & 7) {
        case 2: case 3: case 4: case 5: VROM_BANK2(((MMC3_cmd & 7) - 2) * 0x800, V); break;
        case 6: ROM_BANK8((MMC3_cmd & 0x40) ? 0xC000 : 0x8000, V); break;
        case 7: ROM_BANK8(0xA000, V); break;
      }
      break;
    case 0xA000: MIRROR_SET(V & 1); break;
  }
}

void M79Write(uint32 A, uint8 V) {
  if (A == 0x4100) ROM_BANK32((V >> 3) & 1);
  VROM_BANK8(V);
}

void M91Write(uint32 A, uint8 V) {
  switch (A & 0xF007) {
    case 0x6000: case 0x6001: case 0x6002: case 0x6003: VROM_BANK2((A & 3) * 0x800, V); return;
  }
  switch (A & 0xF003) {
    case 0x7000: ROM_BANK8(0x8000, V); break;
    case 0x7001: ROM_BANK8(0xA000, V); break;
    case 0x7002:
      iNESIRQCount = 0;
      iNESIRQa = 0;
      X6502_IRQEnd(ZORV_IQEXT);
      break;
    case 0x7003:
      iNESIRQa = 1;
      X6502_IRQEnd(ZORV_IQEXT);
      break;
  }
}

void M91Line(void) {
  if (!iNESIRQa || iNESIRQCount > 7) return;
  if (++iNESIRQCount == 8) X6502_IRQBegin(ZORV_IQEXT);
}

writefunc old4016;

void M99Write(uint32 A, uint8 V) {
  const uint32 b = (V >> 2) & 1;
  VROM_BANK8(b);
  ROM_BANK8(0x8000, b * 4);
  old4016(A, V);
}

void M156Write(uint32 A, uint8 V) {
  if (A <= 0xC003)
    VROM_BANK1((A & 3) * 0x400, V);
  else if (A >= 0xC008 && A <= 0xC00B)
    VROM_BANK1((4 + (A & 3)) * 0x400, V);
  else if (A == 0xC010)
    ROM_BANK16(0x8000, V);
}

void M193Write(uint32 A, uint8 V) {
  switch (A & 3) {
    case 0: VROM_BANK4(0x0000, (V >> 2) & 0x3F); break;
    case 1: VROM_BANK2(0x1000, (V >> 1) & 0x7F); break;
    case 2: VROM_BANK2(0x1800, (V >> 1) & 0x7F); break;
    case 3: ROM_BANK8(0x8000, V); break;
  }
}

void M241Write(uint32 A, uint8 V) {
  if (A >= 0x8000) ROM_BANK32(V);
}

uint8 M241Read(uint32 A) { return 0x50; }

void M244Write(uint32 A, uint8 V) {
  if (A >= 0x8065 && A <= 0x80A4)
    ROM_BANK32((A - 1) & 3);
  else if (A >= 0x80A5 && A <= 0x80E4)
    VROM_BANK8((A + 3) & 7);
}

void M246Write(uint32 A, uint8 V) {
  switch (A & 0xF007) {
    case 0x6000: case 0x6001: case 0x6002: case 0x6003:
      ROM_BANK8(0x8000 + (A & 3) * 0x2000, V);
      break;
    case 0x6004: case 0x6005: case 0x6006: case 0x6007:
      VROM_BANK2((A & 3) * 0x800, V);
      break;
  }
}

// ---- 96: Oeka Kids ----

uint8 M96LA;  // the name-table row the PPU read last

void M96Sync(void) {
  setchr4r(0x10, 0x0000, (latche & 4) | (M96LA & 3));
  setchr4r(0x10, 0x1000, (latche & 4) | 3);
}

void M96Write(uint32 A, uint8 V) {
  latche = V;
  setprg32(0x8000, V & 3);
  M96Sync();
}

void M96Fetch(uint32 A) {
  if (((A >> 12) & 3) != 2) return;
  M96LA = (A >> 8) & 3;
  setchr4r(0x10, 0x0000, (latche & 4) | M96LA);
}

void M96Restore(int version) {
  setprg32(0x8000, latche & 3);
  M96Sync();
}

// ---- 83: Cony ----
//
// MapperBytes: byte 0 the PRG and CHR-high register, byte 1 the $8318 register, bytes 8-15
// the CHR registers, byte 16 the IRQ enable bit, bytes 24-27 RAM at $5100-$5103.
// 2 KiB CHR mode holds from the first $8000 write until a write to $8312-$8315.
uint8 is2kbank, isnot2kbank, dipreg;

void M83Chr(void) {
  if (is2kbank && !isnot2kbank) {
    static constexpr uint8 kRegs[4] = {0, 1, 6, 7};
    for (uint32 x = 0; x < 4; x++) VROM_BANK2(x * 0x800, MapperBytes[8 + kRegs[x]]);
  } else {
    for (uint32 x = 0; x < 8; x++)
      VROM_BANK1(x * 0x400, MapperBytes[8 + x] | ((MapperBytes[0] & 0x30) << 4));
  }
}

void M83Prg(void) {
  ROM_BANK16(0x8000, MapperBytes[0] & 0x3F);
  ROM_BANK16(0xC000, (MapperBytes[0] & 0x30) | 0x0F);
}

void M83Write(uint32 A, uint8 V) {
  switch (A) {
    case 0x8000: is2kbank = 1; [[fallthrough]];
    case 0xB000: case 0xB0FF: case 0xB1FF:
      MapperBytes[0] = V;
      M83Prg();
      M83Chr();
      return;
    case 0x8100:
      MapperBytes[16] = V & 0x80;
      switch (V & 3) {
        case 0: MIRROR_SET2(1); break;
        case 1: MIRROR_SET2(0); break;
        default: onemir(V & 1); break;
      }
      return;
    case 0x8200:
      iNESIRQCount = (iNESIRQCount & 0xFF00) | V;
      X6502_IRQEnd(ZORV_IQEXT);
      return;
    case 0x8201:
      iNESIRQa = MapperBytes[16];
      iNESIRQCount = (iNESIRQCount & 0x00FF) | (V << 8);
      return;
    case 0x8300: ROM_BANK8(0x8000, V); return;
    case 0x8301: ROM_BANK8(0xA000, V); return;
    case 0x8302: ROM_BANK8(0xC000, V); return;
    case 0x8318:
      MapperBytes[1] = V;
      M83Prg();
      return;
  }
  if (A >= 0x8310 && A <= 0x8317) {
    MapperBytes[8 + (A & 7)] = V;
    if (A >= 0x8312 && A <= 0x8315) isnot2kbank = 1;
    M83Chr();
  }
}

void M83Cycles(int c) { OldCountDown(c, 0, 0xFFFF); }

void M83Reset(void) { dipreg ^= 1; }
uint8 M83Dip(uint32 A) { return dipreg; }
uint8 M83RAMRead(uint32 A) { return MapperBytes[24 + (A & 3)]; }
void M83RAMWrite(uint32 A, uint8 V) { MapperBytes[24 + (A & 3)] = V; }

}  // namespace

void Mapper34_init(void) {
  ROM_BANK32(0);
  SetWriteHandler(0x7FFD, 0xFFFF, M34Write);
}

void Mapper71_init(void) { SetWriteHandler(0x4020, 0xFFFF, M71Write); }

void Mapper76_init(void) {
  MMC3_cmd = 0;
  SetWriteHandler(0x8000, 0xFFFF, M76Write);
  AddExState(&MMC3_cmd, 1, 0, "CMD");
}

void Mapper79_init(void) {
  ROM_BANK32(~0u);
  SetWriteHandler(0x4020, 0x5FFF, M79Write);
  SetWriteHandler(0x8000, 0xFFFF, M79Write);
}

void Mapper83_init(void) {
  is2kbank = isnot2kbank = dipreg = 0;
  ROM_BANK8(0xC000, 30);
  ROM_BANK8(0xE000, 31);
  MapIRQHook = M83Cycles;
  MapperReset = M83Reset;
  SetReadHandler(0x5000, 0x5000, M83Dip);
  SetReadHandler(0x5100, 0x5103, M83RAMRead);
  SetWriteHandler(0x5100, 0x5103, M83RAMWrite);
  MapperBytes[1] = 15;
  SetWriteHandler(0x8000, 0xFFFF, M83Write);
  AddExState(&is2kbank, 1, 0, "IS2K");
  AddExState(&isnot2kbank, 1, 0, "NO2K");
  AddExState(&dipreg, 1, 0, "DIPR");
}

void Mapper91_init(void) {
  SetWriteHandler(0x4020, 0xFFFF, M91Write);
  GameHBIRQHook = M91Line;
}

void Mapper96_init(void) {
  latche = 0;
  M96LA = 0;
  SetupCartCHRMapping(0x10, BoardExRAM, 32768, 1);
  setprg32(0x8000, 0);
  M96Sync();
  setmirror(MI_0);
  SetWriteHandler(0x8000, 0xFFFF, M96Write);
  PPU_hook = M96Fetch;
  GameStateRestore = M96Restore;
  AddExState(&latche, 1, 0, "LATC");
  AddExState(&M96LA, 1, 0, "LAVA");
}

void Mapper99_init(void) {
  ROM_BANK32(0);
  old4016 = GetWriteHandler(0x4016);
  SetWriteHandler(0x4016, 0x4016, M99Write);
}

void Mapper156_init(void) {
  onemir(0);
  SetWriteHandler(0xC000, 0xC010, M156Write);
}

void Mapper193_init(void) {
  ROM_BANK32(~0u);
  SetReadHandler(0x4018, 0x7FFF, ANull);
  SetWriteHandler(0x4018, 0x7FFF, M193Write);
}

void Mapper241_init(void) {
  ROM_BANK32(0);
  SetWriteHandler(0x5000, 0x5FFF, M241Write);
  SetWriteHandler(0x8000, 0xFFFF, M241Write);
  SetReadHandler(0x4020, 0x5FFF, M241Read);
}

void Mapper244_init(void) {
  ROM_BANK32(0);
  SetWriteHandler(0x8065, 0x80E4, M244Write);
}

void Mapper246_init(void) {
  SetWriteHandler(0x4020, 0x67FF, M246Write);
  SetWriteHandler(0x8000, 0xFFFF, M246Write);
}
