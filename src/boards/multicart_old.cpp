// Multicart boards (older boards): a menu picks a game by writing a register, most often with
// the banks in the address of the write. A is the write address, V the value; PRG16 b puts the
// 16 KiB bank b at both $8000 and $C000.
//
//   board  write range         PRG                                 CHR 8 KiB            mirroring
//   41     $6000-$67FF by A    32K A & 7                           outer (A >> 3) & 3,  A bit 5
//          $8000-$FFFF by A                                        inner A & 3 while
//                                                                  outer bit 2 (byte 0 A, byte 1)
//   46     $6000-$7FFF outer,  32K (outer & 15) << 1 | inner & 1   inner >> 4 & 7 |
//          $8000-$FFFF inner                                       outer >> 4 << 3
//   51     $6000-$FFFF         bank (byte 1) and mode (byte 0) give every 8 KiB window,
//                              $6000 included                                           mode 3: H
//   59     $8000-$FFFF by A    32K (A >> 4) & 7                    A & 7                A bit 3
//          (while the last address has bit 8 set, $8000-$FFFF read 0)
//   61     by A                A & 0x30 = 0/0x30: 32K A & 15; else PRG16 (A & 15) << 1 |
//                              A bit 5                                                  A bit 7
//   62     by A and V          b = A & 0x40 | (A >> 8) & 0x3F: A bit 5 PRG16 b, else
//                              32K b >> 1                          (A & 31) << 2 | V & 3 A bit 7
//   201    by A                32K A & 3 when A bit 3, else 0      the same
//   202    by A                b = (A >> 1) & 7 at $8000, b + 1 at $C000 when (A >> 2) & 3 = 3
//                                                                  b                    A bit 0
//   203    by V                PRG16 (V >> 2) & 3                  V & 3
//   204    by A                (A >> 1) & 3 = 3: 16K 6, 7; else PRG16 A & 7; CHR the same A bit 4
//   212    by A                A bit 14: 32K (A >> 1) & 3, else PRG16 A & 7; CHR A & 7  A bit 3
//   213    by A                32K (A >> 1) & 3                    (A >> 3) & 7
//   214    by A                PRG16 (A >> 2) & 3                  A & 3
//   225    by A                h = A bit 14; A bit 12: PRG16 (A >> 6) & 63 | h << 6, else 32K
//                              (A >> 7) & 31 | h << 5              A & 63 | h << 6      A bit 13
//   255    as 225, 32K b = (A >> 7) & 31 | h << 5, 16K (b << 1) | A bit 6
//          (225, 255: four 4-bit registers at $5800-$5FFF, address & 3)
//   227    $6000-$FFFF by A    see M227Sync; CHR RAM, read-only while A bit 7    A bit 1
//   228    by A and V          page = (A >> 7) & 63 (the fourth chip answers for the third)
//                                                                  (A & 15) << 2 | V & 3 A bit 13
//   229    by A                A & 0x1E: PRG16 A & 31, else 32K 0  A                    A bit 5
//   230    by V                mode 1: 16K V & 7 at $8000; mode 0: PRG16 (V & 31) + 8 or
//                              32K ((V >> 1) & 15) + 4; soft reset flips the mode       V bit 6
//   231    by A                b = (A >> 1) & 15: A bit 5 32K b, else PRG16 b << 1      A bit 7
//   232    $6000-$FFFF by V    below $A000 the block, from $A000 the page
//   234    reads and writes at $FF80-$FF9F (register 1, locked once nonzero) and
//          $FFE8-$FFF7 (register 2)
//   242    by A and V          32K (A >> 3) & 15                                        V & 3
#include "boards/mmc3.h"
#include "boards/oldinits.h"
#include "bus.h"
#include "cart.h"
#include "ines.h"
#include "oldboards.h"
#include "ppu.h"
#include "state.h"
#include "zorv.h"

namespace {

void PRG16(uint32 b) {
  ROM_BANK16(0x8000, b);
  ROM_BANK16(0xC000, b);
}

void LastBanks(void) {
  ROM_BANK32(~0u);
  VROM_BANK8(~0u);
}

void FirstBanks16(void) {
  PRG16(0);
  VROM_BANK8(0);
}

// ---- 41 ----

void M41Chr(void) { VROM_BANK8(((MapperBytes[0] >> 3) & 3) << 2 | (MapperBytes[1] & 3)); }

void M41Low(uint32 A, uint8 V) {
  MapperBytes[0] = static_cast<uint8>(A);
  ROM_BANK32(A & 7);
  MIRROR_SET((A >> 5) & 1);
  M41Chr();
}

void M41High(uint32 A, uint8 V) {
  if (!(MapperBytes[0] & 4)) return;
  MapperBytes[1] = A & 3;
  M41Chr();
}

void M41Reset(void) { MapperBytes[0] = MapperBytes[1] = 0; }

// ---- 46 ----

void M46Sync(void) {
  const uint8 outer = MapperBytes[0], inner = MapperBytes[1];
  ROM_BANK32(((outer & 0x0F) << 1) | (inner & 1));
  VROM_BANK8(((inner >> 4) & 7) | ((outer >> 4) << 3));
}

void M46Write(uint32 A, uint8 V) {
  MapperBytes[A >= 0x8000 ? 1 : 0] = V;
  M46Sync();
}

// ---- 51 ----

void M51Sync(void) {
  const uint8 mode = MapperBytes[0] & 3, bank = MapperBytes[1] & 0x0F;
  for (uint32 w = 0x6000; w <= 0xE000; w += 0x2000) {
    uint32 b = (bank << 2) | ((w >> 13) & 1);
    if ((w == 0xC000 || w == 0xE000) && !(mode & 1)) b |= 0x0C;
    if (w == 0x6000) b |= 0x20;
    b = mode == 2 ? (b | 2) : (b | ((w >> 13) & 2));
    if (w == 0x6000)
      setprg8(w, b);
    else
      ROM_BANK8(w, b);
  }
  MIRROR_SET2(mode == 3 ? 0 : 1);
}

void M51Write(uint32 A, uint8 V) {
  if (A >= 0x8000)
    MapperBytes[1] = V & 0x0F;
  else
    MapperBytes[0] = (MapperBytes[0] & ~1) | ((V >> 1) & 1);
  if (A & 0x4000) MapperBytes[0] = (MapperBytes[0] & ~2) | ((V >> 3) & 2);
  M51Sync();
}

void M51Restore(int version) { M51Sync(); }

// ---- 59 ----

uint16 ay;  // the last address written

void M59Write(uint32 A, uint8 V) {
  ay = static_cast<uint16>(A);
  ROM_BANK32((A >> 4) & 7);
  VROM_BANK8(A & 7);
  MIRROR_SET2((A >> 3) & 1);
}

uint8 M59Read(uint32 A) { return (ay & 0x100) ? 0 : CartBR(A); }

// ---- Boards that take the address (and sometimes the value) ----

void M61Write(uint32 A, uint8 V) {
  switch (A & 0x30) {
    case 0x00: case 0x30: ROM_BANK32(A & 0x0F); break;
    default: PRG16(((A & 0x0F) << 1) | ((A & 0x20) >> 4)); break;
  }
  MIRROR_SET((A >> 7) & 1);
}

void M62Write(uint32 A, uint8 V) {
  const uint32 b = (A & 0x40) | ((A >> 8) & 0x3F);
  if (A & 0x20)
    PRG16(b);
  else
    ROM_BANK32(b >> 1);
  VROM_BANK8(((A & 0x1F) << 2) | (V & 3));
  MIRROR_SET((A >> 7) & 1);
}

void M201Write(uint32 A, uint8 V) {
  const uint32 b = (A & 8) ? (A & 3) : 0;
  ROM_BANK32(b);
  VROM_BANK8(b);
}

void M202Write(uint32 A, uint8 V) {
  const uint32 b = (A >> 1) & 7;
  ROM_BANK16(0x8000, b);
  ROM_BANK16(0xC000, ((A >> 2) & 3) == 3 ? b + 1 : b);
  VROM_BANK8(b);
  MIRROR_SET(A & 1);
}

void M203Write(uint32 A, uint8 V) {
  PRG16((V >> 2) & 3);
  VROM_BANK8(V & 3);
}

void M204Write(uint32 A, uint8 V) {
  const uint32 b = ((A >> 1) & 3) == 3 ? 6 : (A & 7);
  ROM_BANK16(0x8000, b);
  ROM_BANK16(0xC000, ((A >> 1) & 3) == 3 ? 7 : b);
  VROM_BANK8(b);
  MIRROR_SET((A >> 4) & 1);
}

void M212Write(uint32 A, uint8 V) {
  if (A & 0x4000)
    ROM_BANK32((A >> 1) & 3);
  else
    PRG16(A & 7);
  VROM_BANK8(A & 7);
  MIRROR_SET((A >> 3) & 1);
}

void M213Write(uint32 A, uint8 V) {
  ROM_BANK32((A >> 1) & 3);
  VROM_BANK8((A >> 3) & 7);
}

void M214Write(uint32 A, uint8 V) {
  PRG16((A >> 2) & 3);
  VROM_BANK8(A & 3);
}

// ---- 225 and 255 ----

bool is255;

void M225Write(uint32 A, uint8 V) {
  const uint32 h = (A >> 14) & 1;
  if (is255) {
    const uint32 b = ((A >> 7) & 0x1F) | (h << 5);
    if (A & 0x1000)
      PRG16((b << 1) | ((A >> 6) & 1));
    else
      ROM_BANK32(b);
  } else if (A & 0x1000) {
    PRG16(((A >> 6) & 0x3F) | (h << 6));
  } else {
    ROM_BANK32(((A >> 7) & 0x1F) | (h << 5));
  }
  VROM_BANK8((A & 0x3F) | (h << 6));
  MIRROR_SET((A >> 13) & 1);
}

void M225RegWrite(uint32 A, uint8 V) { MapperBytes[A & 3] = V & 0x0F; }
uint8 M225RegRead(uint32 A) { return MapperBytes[A & 3] & 0x0F; }

void Init225(bool b255) {
  is255 = b255;
  SetWriteHandler(0x8000, 0xFFFF, M225Write);
  SetWriteHandler(0x5800, b255 ? 0x5FEF : 0x5FFF, M225RegWrite);
  SetReadHandler(0x5800, 0x5FFF, M225RegRead);
}

// ---- 227 ----

void M227Sync(void) {
  const uint32 A = MapperBytes[0] | (MapperBytes[1] << 8);
  const uint32 b = ((A >> 3) & 0x0F) | ((A >> 4) & 0x10);
  if (A & 1)
    ROM_BANK32(b);
  else
    PRG16((b << 1) | ((A >> 2) & 1));
  if (!(A & 0x80)) ROM_BANK16(0xC000, (A & 0x200) ? ((b << 1) | 7) : ((b << 1) & ~7u));
  // The CHR RAM is write-protected while A bit 7 is set (a cartridge with CHR ROM never writes).
  if (!VROM_size) PPUCHRRAM = (A & 0x80) ? 0 : 0xFF;
  MIRROR_SET((A >> 1) & 1);
}

void M227Write(uint32 A, uint8 V) {
  MapperBytes[0] = static_cast<uint8>(A);
  MapperBytes[1] = static_cast<uint8>(A >> 8);
  M227Sync();
}

void M227Reset(void) {
  MapperBytes[0] = MapperBytes[1] = 0;
  MIRROR_SET(0);
  PRG16(0);
  if (!VROM_size) PPUCHRRAM = 0xFF;
}

void M227Restore(int version) {
  iNESStateRestore(version);
  M227Sync();
}

// ---- 228 ----

void M228Write(uint32 A, uint8 V) {
  uint32 page = (A >> 7) & 0x3F;
  if ((page & 0x30) == 0x30) page -= 0x10;
  const uint32 lo = page * 2 + (((A >> 6) & (A >> 5)) & 1);
  ROM_BANK16(0x8000, lo);
  ROM_BANK16(0xC000, (A & 0x20) ? lo : lo + 1);
  VROM_BANK8(((A & 0x0F) << 2) | (V & 3));
  MIRROR_SET((A >> 13) & 1);
}

void M228Reset(void) {
  MIRROR_SET(0);
  ROM_BANK16(0x8000, 0);
  ROM_BANK16(0xC000, 1);
  VROM_BANK8(0);
}

void M229Write(uint32 A, uint8 V) {
  if (A & 0x1E)
    PRG16(A & 0x1F);
  else
    ROM_BANK32(0);
  VROM_BANK8(A);
  MIRROR_SET((A >> 5) & 1);
}

// ---- 230 ----

void M230Write(uint32 A, uint8 V) {
  if (MapperBytes[0]) {
    ROM_BANK16(0x8000, V & 7);
    return;
  }
  if (V & 0x20)
    PRG16((V & 0x1F) + 8);
  else
    ROM_BANK32(((V >> 1) & 0x0F) + 4);
  MIRROR_SET2((V >> 6) & 1);
}

void M230Reset(void) {
  MapperBytes[0] ^= 1;
  if (MapperBytes[0]) {
    ROM_BANK16(0x8000, 0);
    ROM_BANK16(0xC000, 7);
  } else {
    ROM_BANK16(0x8000, 8);
    ROM_BANK16(0xC000, 39);
  }
  MIRROR_SET2(1);
}

void M231Write(uint32 A, uint8 V) {
  const uint32 b = (A >> 1) & 0x0F;
  if (A & 0x20)
    ROM_BANK32(b);
  else
    PRG16(b << 1);
  MIRROR_SET((A >> 7) & 1);
}

// ---- 232 ----

void M232Sync(void) {
  const uint32 block = (MapperBytes[0] & 0x18) >> 1;
  ROM_BANK16(0x8000, (MapperBytes[1] & 3) | block);
  ROM_BANK16(0xC000, block | 3);
}

void M232Write(uint32 A, uint8 V) {
  MapperBytes[A < 0xA000 ? 0 : 1] = V;
  M232Sync();
}

void M232Reset(void) {
  MapperBytes[0] = 0x18;
  M232Sync();
}

// ---- 234 ----

void M234Sync(void) {
  const uint8 r1 = MapperBytes[0], r2 = MapperBytes[1];
  if (r1 & 0x40) {
    ROM_BANK32((r1 & 0x0E) | (r2 & 1));
    VROM_BANK8((((r1 >> 1) & 7) << 3) | ((r2 >> 4) & 7));
  } else {
    ROM_BANK32(r1 & 0x0F);
    VROM_BANK8(((r1 & 0x0F) << 2) | ((r2 >> 4) & 3));
  }
}

void M234Take(uint32 A, uint8 V) {
  if (A >= 0xFF80 && A <= 0xFF9F) {
    if (MapperBytes[0]) return;  // locked until reset
    MapperBytes[0] = V;
    MIRROR_SET(V >> 7);
  } else {
    MapperBytes[1] = V;
  }
  M234Sync();
}

uint8 M234Read(uint32 A) {
  const uint8 v = CartBR(A);
  if (!zorvindbg) M234Take(A, v);
  return v;
}

void M234Reset(void) {
  MapperBytes[0] = MapperBytes[1] = 0;
  ROM_BANK32(0);
  VROM_BANK8(0);
  MIRROR_SET(0);
}

void M234Restore(int version) {
  iNESStateRestore(version);
  M234Sync();
  MIRROR_SET(MapperBytes[0] >> 7);
}

void M242Write(uint32 A, uint8 V) {
  ROM_BANK32((A >> 3) & 0x0F);
  switch (V & 3) {
    case 0: MIRROR_SET(0); break;
    case 1: MIRROR_SET(1); break;
    default: onemir(V & 1); break;
  }
}

}  // namespace

void Mapper41_init(void) {
  ROM_BANK32(0);
  SetWriteHandler(0x6000, 0x67FF, M41Low);
  SetWriteHandler(0x8000, 0xFFFF, M41High);
  MapperReset = M41Reset;
}

void Mapper46_init(void) {
  MIRROR_SET(0);
  ROM_BANK32(0);
  SetWriteHandler(0x6000, 0xFFFF, M46Write);
}

void Mapper51_init(void) {
  MapperBytes[0] = 1;
  MapperBytes[1] = 0;
  SetReadHandler(0x6000, 0xFFFF, CartBR);
  SetWriteHandler(0x6000, 0xFFFF, M51Write);
  MapStateRestore = M51Restore;
  M51Sync();
}

void Mapper59_init(void) {
  ay = 0;
  ROM_BANK32(0);
  SetWriteHandler(0x8000, 0xFFFF, M59Write);
  SetReadHandler(0x8000, 0xFFFF, M59Read);
  AddExState(&ay, 2, 1, "AY");
}

void Mapper61_init(void) { SetWriteHandler(0x8000, 0xFFFF, M61Write); }

void Mapper62_init(void) {
  ROM_BANK32(0);
  SetWriteHandler(0x8000, 0xFFFF, M62Write);
}

void Mapper201_init(void) {
  LastBanks();
  SetWriteHandler(0x8000, 0xFFFF, M201Write);
}

void Mapper202_init(void) {
  FirstBanks16();
  SetWriteHandler(0x8000, 0xFFFF, M202Write);
}

void Mapper203_init(void) {
  FirstBanks16();
  SetWriteHandler(0x8000, 0xFFFF, M203Write);
}

void Mapper204_init(void) {
  LastBanks();
  SetWriteHandler(0x8000, 0xFFFF, M204Write);
}

void Mapper212_init(void) {
  LastBanks();
  SetWriteHandler(0x8000, 0xFFFF, M212Write);
}

void Mapper213_init(void) {
  ROM_BANK32(0);
  VROM_BANK8(0);
  SetWriteHandler(0x8000, 0xFFFF, M213Write);
}

void Mapper214_init(void) {
  FirstBanks16();
  SetWriteHandler(0x8000, 0xFFFF, M214Write);
}

void Mapper225_init(void) { Init225(false); }

void Mapper255_init(void) {
  MapperBytes[0] = MapperBytes[1] = 15;
  ROM_BANK32(0);
  VROM_BANK8(0);
  Init225(true);
}

void Mapper227_init(void) {
  M227Reset();
  SetWriteHandler(0x6000, 0xFFFF, M227Write);
  MapperReset = M227Reset;
  GameStateRestore = M227Restore;
}

void Mapper228_init(void) {
  M228Reset();
  SetWriteHandler(0x8000, 0xFFFF, M228Write);
  MapperReset = M228Reset;
}

void Mapper229_init(void) { SetWriteHandler(0x8000, 0xFFFF, M229Write); }

void Mapper230_init(void) {
  MapperBytes[0] = 1;
  ROM_BANK16(0x8000, 0);
  ROM_BANK16(0xC000, 7);
  SetWriteHandler(0x8000, 0xFFFF, M230Write);
  MapperReset = M230Reset;
}

void Mapper231_init(void) {
  PRG16(0);
  SetWriteHandler(0x8000, 0xFFFF, M231Write);
}

void Mapper232_init(void) {
  M232Reset();
  SetWriteHandler(0x6000, 0xFFFF, M232Write);
  MapperReset = M232Reset;
}

void Mapper234_init(void) {
  M234Reset();
  SetReadHandler(0x6000, 0x7FFF, ANull);
  SetWriteHandler(0x6000, 0x7FFF, BNull);
  SetWriteHandler(0xFF80, 0xFF9F, M234Take);
  SetWriteHandler(0xFFE8, 0xFFF7, M234Take);
  SetReadHandler(0xFF80, 0xFF9F, M234Read);
  SetReadHandler(0xFFE8, 0xFFF7, M234Read);
  MapperReset = M234Reset;
  GameStateRestore = M234Restore;
}

void Mapper242_init(void) {
  ROM_BANK32(0);
  SetWriteHandler(0x8000, 0xFFFF, M242Write);
}
