// Multicart boards of the older table: banks after writes (most by the address), locks, read
// side effects and the soft resets that switch games.
#include <gtest/gtest.h>
#include "boards/mmc3bench.h"
#include "ppu.h"

using namespace mmc3bench;

namespace {

// 8 KiB CHR bank b as the eight 1 KiB pages.
std::string C8(int b) {
  // Page x of the bank is b * 8 + x, so C8(5) gives 40 to 47. Nothing wraps here: a test has to
  // pass the bank number after it has been reduced to the size of the ROM.
  std::string s;
  for (int x = 0; x < 8; x++) s += (x ? "," : "") + std::to_string(b * 8 + x);
  return s;
}
// 32 KiB bank b as four 8 KiB banks; 16 KiB banks a and b.
std::string P32(int b) {
  // P32(5) gives 20,21,22,23, the text for $8000-$FFFF. Callers put the $6000 entry in front
  // themselves: "0," where the window reads 0, "-," where nothing is mapped.
  return std::to_string(b * 4) + "," + std::to_string(b * 4 + 1) + "," + std::to_string(b * 4 + 2) +
         "," + std::to_string(b * 4 + 3);
}
std::string P16(int a, int b) {
  // Each 16 KiB bank becomes two 8 KiB ones, so P16(6, 7) gives 12,13,14,15. Passing the same bank
  // twice describes the modes that repeat one bank in both halves.
  return std::to_string(a * 2) + "," + std::to_string(a * 2 + 1) + "," + std::to_string(b * 2) + "," +
         std::to_string(b * 2 + 1);
}

// Many of these boards decode the address and ignore the value, hence the many zero values. For
// mapper 41, $3D is 111101 in binary: bits 0-2 give PRG bank 5, bits 3-4 give CHR group 3, so bank
// 3 * 4 = 12, and bit 5 gives horizontal mirroring. For mapper 46, $13 then $21 gives PRG 3 * 2 +
// 1 = 7 and CHR 1 * 8 + 2 = 10.
TEST(Multicarts, BanksAfterWrites) {
  // Some rows check that a write is ignored or that a number wraps. For mapper 41, $6008 clears
  // outer bit 2, so the later $8001 leaves CHR at 4 + 3 = 7. For mapper 62, address bits 5 and
  // value 2 give 5 * 4 + 2 = 22, which wraps to 6 in 16 banks. For mapper 234, the second write to
  // register 1 changes nothing; the read at $FF80 lies in the last 8 KiB of 32 KiB bank 3, hence
  // $0F.
  RunTable({
      {"41: outer at $6000-$67FF by the address", B(41, 16, 16), {{0x6000 | 0x3D, 0}},
       V("0," + P32(5), C8(12), "0011")},
      {"41: inner only while outer bit 2", B(41, 16, 16),
       {{0x6000 | 0x0C, 0}, {0x8003, 0}, {0x6000 | 0x08, 0}, {0x8001, 0}},
       V("0," + P32(0), C8(7), "0101")},
      {"46: outer and inner by the value", B(46, 16, 16), {{0x6000, 0x13}, {0x8000, 0x21}},
       V("0," + P32(7), C8(10), "0101")},
      {"51 power: mode 1, bank 0", B(51, 32, 16), {}, V("35,0,1,2,3", C8(0), "0101")},
      {"51: bank 3 in mode 0", B(51, 32, 16), {{0x6000, 0}, {0x8000, 3}},
       V("47,12,13,14,15", C8(0), "0101")},
      {"51: mode 2", B(51, 32, 16), {{0x6000, 0x10}, {0x8000, 1}},
       V("39,6,7,14,15", C8(0), "0101")},
      {"51: mode 3 horizontal", B(51, 32, 16), {{0xC000, 0x12}}, V("43,8,9,10,11", C8(0), "0011")},
      {"59: 32 KiB, CHR and mirroring by the address", B(59, 16, 16), {{0x8000 | 0x3D, 0}},
       V("0," + P32(3), C8(5), "0101")},
      {"61: 32 KiB mode", B(61, 16, 16), {{0x8000 | 0x35, 0}}, V("0," + P32(5), C8(0), "0101")},
      {"61: 16 KiB mode", B(61, 16, 16), {{0x8000 | 0xA3, 0}}, V("0," + P16(6, 6), C8(0), "0011")},
      {"62: 16 KiB mode and CHR from address and value", B(62, 16, 16), {{0x8000 | 0x0325, 2}},
       V("0," + P16(3, 3), C8(6), "0101")},
      {"62: 32 KiB mode", B(62, 16, 16), {{0x8000 | 0x0401, 1}}, V("0," + P32(2), C8(5), "0101")},
      {"201 power: last banks", B(201, 16, 16), {}, V("0," + P32(7), C8(15), "0011")},
      {"201: A bit 3 enables the bank", B(201, 16, 16), {{0x800A, 0}}, V("0," + P32(2), C8(2), "0011")},
      {"201: without bit 3 bank 0", B(201, 16, 16), {{0x8002, 0}}, V("0," + P32(0), C8(0), "0011")},
      {"202: 16 KiB b twice", B(202, 16, 16), {{0x8006, 0}}, V("0," + P16(3, 3), C8(3), "0101")},
      {"202: b + 1 at $C000", B(202, 16, 16), {{0x800D, 0}}, V("0," + P16(6, 7), C8(6), "0011")},
      {"203: by the value", B(203, 16, 16), {{0x8000, 0x0E}}, V("0," + P16(3, 3), C8(2), "0011")},
      {"204: 16 KiB 6 and 7", B(204, 16, 16), {{0x8016, 0}}, V("0," + P16(6, 7), C8(6), "0011")},
      {"204: PRG16 A & 7", B(204, 16, 16), {{0x8005, 0}}, V("0," + P16(5, 5), C8(5), "0101")},
      {"212: A bit 14 32 KiB", B(212, 16, 16), {{0xC00E, 0}}, V("0," + P32(3), C8(6), "0011")},
      {"212: PRG16", B(212, 16, 16), {{0x8005, 0}}, V("0," + P16(5, 5), C8(5), "0101")},
      {"213", B(213, 16, 16), {{0x802E, 0}}, V("0," + P32(3), C8(5), "0011")},
      {"214", B(214, 16, 16), {{0x800E, 0}}, V("0," + P16(3, 3), C8(2), "0011")},
      {"225: 16 KiB mode with the high bit", B(225, 128, 128), {{0xD000 | 0x0145, 0}},
       V("0," + P16(69, 69), C8(69), "0101")},
      {"225: 32 KiB mode, mirroring bit 13", B(225, 128, 128), {{0xA000 | 0x0185, 0}},
       V("0," + P32(3), C8(5), "0011")},
      {"255: 16 KiB from (b << 1) | A bit 6", B(255, 128, 128), {{0x9000 | 0x00C7, 0}},
       V("0," + P16(3, 3), C8(7), "0101")},
      {"228: page bits 0x30 select what 0x20 selects", B(228, 128, 64), {{0x8000 | (0x30 << 7) | 0x22, 1}},
       V("0," + P16(64, 64), C8(9), "0101")},
      {"228: the same with page bits 0x20", B(228, 128, 64), {{0x8000 | (0x20 << 7) | 0x22, 1}},
       V("0," + P16(64, 64), C8(9), "0101")},
      {"228: two banks when A bit 5 is clear", B(228, 64, 64), {{0xA000 | (0x03 << 7) | 0x41, 2}},
       V("0," + P16(6, 7), C8(6), "0011")},
      {"229: 16 KiB when A & 0x1E", B(229, 16, 16), {{0x8023, 0}}, V("0," + P16(3, 3), C8(3), "0011")},
      {"229: else 32 KiB 0", B(229, 16, 16), {{0x8001, 0}}, V("0," + P32(0), C8(1), "0101")},
      {"230: first game, 16 KiB at $8000 only", B(230, 32, 0), {{0x8000, 0x25}},
       V("0," + P16(5, 7), kRAM, "0011")},
      {"231: 32 KiB when A bit 5", B(231, 16, 16), {{0x8026, 0}}, V("0," + P32(3), C8(0), "0101")},
      {"231: 16 KiB b << 1", B(231, 16, 16), {{0x8086, 0}}, V("0," + P16(6, 6), C8(0), "0011")},
      {"232 power: block 0x18", B(232, 16, 0), {}, V("0," + P16(12, 15), kRAM, "0011")},
      {"232: block, then page", B(232, 16, 0), {{0x8000, 0x08}, {0xC000, 2}},
       V("0," + P16(6, 7), kRAM, "0011")},
      {"242: 32 KiB, mirroring by the value", B(242, 16, 16), {{0x8000 | 0x28, 3}},
       V("0," + P32(5), C8(0), "1111")},
      {"234: open bus at $6000; register 1 and 2", B(234, 32, 32), {{0xFF80, 0x42}, {0xFFE8, 0x31}},
       V("-," + P32(3), C8(11), "0101")},
      {"234: register 1 locked once nonzero", B(234, 32, 32),
       {{0xFF80, 0x03}, {0xFF9F, 0x05}, R(0xFF80)},
       V("-," + P32(3), C8(12), "0101"), "[0f]"},
  });
}

// Order matters in these rows, because a reset or a read changes what later steps mean. On mapper
// 230 each soft reset swaps between the first game and the menu, so $27 selects 16 KiB bank 7 + 8
// = 15 only after an odd number of resets. On mapper 234 the read at $FF85 returns $03 from the
// old bank, and that same byte then becomes register 1 and moves PRG to bank 3.
TEST(Multicarts, ResetsAndReads) {
  // Traces are compared as well as banks. For mapper 225, $5FFF and $5FFC reach registers 3 and 0
  // because the low two address bits choose, and only the low four bits of $F7 are kept. For
  // mapper 255, $5FF1 is ignored, so register 1 still reads $0F. For mapper 41, $8003 after the
  // reset leaves CHR at 4; had it been taken, the bank would be 4 + 3 = 7. For mapper 227, $0048
  // selects bank 18, whose block of eight runs from 16 to 23.
  RunTable({
      {"230: the first soft reset starts the menu with 8 and 39", B(230, 64, 0),
       {RESET}, V("0," + P16(8, 39), kRAM, "0101")},
      {"230: the menu's own register", B(230, 64, 0), {RESET, {0x8000, 0x45}, {0x8000, 0x27}},
       V("0," + P16(15, 15), kRAM, "0011")},
      {"230: the next reset returns to the first game", B(230, 64, 0),
       {RESET, {0x8000, 0x05}, RESET}, V("0," + P16(0, 7), kRAM, "0101")},
      {"234: soft reset unlocks register 1", B(234, 32, 32),
       {{0xFF80, 0x03}, RESET, {0xFF80, 0x05}}, V("-," + P32(5), C8(20), "0101")},
      {"234: a read takes the ROM byte as written", B(234, 32, 32), {R(0xFF85)},
       V("-," + P32(3), C8(12), "0101"), "[03]"},
      {"232: soft reset sets the block again", B(232, 16, 0), {{0x8000, 0}, RESET},
       V("0," + P16(12, 15), kRAM, "0011")},
      {"227 power: CHR RAM writable, 16 KiB 0 twice", B(227, 32, 0), {},
       V("0," + P16(0, 0), kRAM, "0101")},
      {"227: bit 7 and 9 clear: the first bank of the 128 KiB block at $C000", B(227, 32, 0),
       {{0x8000 | 0x0048, 0}}, V("0," + P16(18, 16), kRAM, "0101")},
      {"227: bit 9 set: the last bank of the block", B(227, 32, 0), {{0x8000 | 0x0248, 0}},
       V("0," + P16(18, 23), kRAM, "0101")},
      {"227: 32 KiB and read-only CHR RAM", B(227, 32, 0), {{0x8000 | 0x00C3, 0}},
       V("0," + P32(8), kRAM, "0011")},
      {"59: address bit 8 makes the ROM read 0 until the next write", B(59, 16, 16),
       {{0x8100, 0}, R(0x8000), R(0xFFFF), {0x8010, 0}, R(0x8000)}, V("0," + P32(1), C8(0), "0011"),
       "[00][00][04]"},
      {"225: four 4-bit registers at $5800-$5FFF", B(225, 16, 16),
       {{0x5800, 0xF7}, {0x5FFF, 0x3C}, R(0x5800), R(0x5803), R(0x5FFC)},
       V("0,0,1,30,31", C8(0), "0011"), "[07][0c][07]"},
      {"255: written only below $5FF0", B(255, 16, 16), {{0x5FF1, 0x03}, R(0x5801), {0x5FEF, 1}, R(0x5803)},
       V("0," + P32(0), C8(0), "0011"), "[0f][01]"},
      {"41: soft reset clears both registers", B(41, 16, 16),
       {{0x6000 | 0x0C, 0}, RESET, {0x8003, 0}}, V("0," + P32(4), C8(4), "0101")},
  });
}

// Board 227: address bit 7 write-protects the CHR RAM.
TEST(Multicarts, Board227ProtectsCHRRAM) {
  ASSERT_TRUE(Start(B(227, 32, 0)));
  // PPUCHRRAM has one bit per 1 KiB pattern page, so $FF means that all eight pages can be
  // written. View() prints "r" pages with or without protection, which is why the mask is checked
  // directly.
  EXPECT_EQ(PPUCHRRAM, 0xFF);
  boardbench::Write(0x8080, 0);
  EXPECT_EQ(PPUCHRRAM, 0);
  // An address with bit 7 clear has to lift the protection again. The value is 0 in both writes,
  // so only the address can make the difference.
  boardbench::Write(0x8000, 0);
  EXPECT_EQ(PPUCHRRAM, 0xFF);
  boardbench::Close();
}

}  // namespace
