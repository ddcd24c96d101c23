// Irem (32, 65, 77, 97), Taito (33, 48, 80, 82, 207), Jaleco (18, 72, 86, 92) and Sunsoft
// (67, 89) boards: banks after writes, IRQ lines after cycles or lines.
#include <gtest/gtest.h>
#include "boards/mmc3bench.h"

using namespace mmc3bench;

namespace {

// Order of a PRG view: what $6000 reads, then the 8 KiB bank numbers at $8000, $A000, $C000 and
// $E000, all in decimal. The second argument of B counts 16 KiB units, so 8 gives banks 0 to 15
// and the last 16 KiB shows as 14,15. A row on another PRG size needs its own string: board 18
// with 16 units ends in 31.
const std::string kPow = "0,0,1,14,15";  // the framework's power-on banks of 128 KiB PRG

// Rows expect CHR in 1 KiB pages, whatever unit the register counts in. Board 33 takes 2 KiB
// units, so 2 at $8002 shows as 4,5, while board 80 takes 1 KiB units, so 6 at $7EF0 shows as 6,7.
// Board 89 splits one byte: 0xBD has 3 in bits 4-6 (PRG 6,7), bit 7 and the low 5 make CHR bank 13
// (pages from 104), and bit 3 picks screen page 1. Several rows end with writes that must change
// nothing, such as 0x80D6 on board 92, so keep these after the effective writes.
TEST(Makers, BanksAfterWrites) {
  RunTable({
      {"32: R0 at $8000 in mode 0", B(32, 8, 16), {{0x8000, 3}, {0xA000, 5}, {0xB003, 9}},
       V("0,3,5,14,15", "0,1,2,9,4,5,6,7", "0011")},
      {"32: mode 1 moves R0 to $C000, bit 0 mirroring",
       B(32, 8, 16),
       {{0x8000, 3}, {0x9000, 3}},
       V("0,14,1,3,15", kChr0, "0011")},
      {"32: mirroring bit 0 clear is vertical", B(32, 8, 16), {{0x9000, 0}},
       V("0,0,1,14,15", kChr0, "0101")},
      {"65: exact addresses", B(65, 8, 16),
       {{0x8000, 1}, {0xA000, 2}, {0xC000, 3}, {0xB007, 9}, {0x8001, 7}, {0xB008, 5}, {0x9001, 0x80}},
       V("0,1,2,3,15", "0,1,2,3,4,5,6,9", "0011")},
      {"65: bit 7 clear vertical", B(65, 8, 16), {{0x9001, 0x7F}}, V(kPow, kChr0, "0101")},
      {"77: 32 KiB, 2 KiB CHR ROM, CHR RAM for pages 2-7", B(77, 8, 16), {{0x6000, 0x31}},
       V("0,4,5,6,7", "6,7,r2,r3,r4,r5,r6,r7", "0011")},
      {"97: last bank fixed at $8000, 16 KiB at $C000", B(97, 8, 16), {{0x8000, 0x82}},
       V("0,14,15,4,5", kChr0, "0101")},
      {"97: bits 01 horizontal, 00 unchanged", B(97, 8, 16), {{0x8000, 0x80}, {0x8000, 0x41}, {0x8000, 0x03}},
       V("0,14,15,6,7", kChr0, "0011")},
      {"33: 8 KiB, 2 KiB and 1 KiB banks, $8000 bit 6 mirroring",
       B(33, 8, 16),
       {{0x8000, 0x43}, {0x8001, 5}, {0x8002, 2}, {0x8003, 3}, {0xA000, 9}, {0xA003, 10}},
       V("0,3,5,14,15", "4,5,6,7,9,5,6,10", "0011")},
      {"33: $E000 bit 6 too", B(33, 8, 16), {{0x8000, 0x40}, {0xE000, 0}},
       V("0,0,1,14,15", kChr0, "0101")},
      {"48: $8000 leaves the mirroring", B(48, 8, 16), {{0x8000, 0x43}},
       V("0,3,1,14,15", kChr0, "0011")},
      {"48: $E000 bit 6 horizontal", B(48, 8, 16), {{0xE000, 0x40}}, V(kPow, kChr0, "0011")},
      {"80: exact addresses at $7EF0-$7EFF", B(80, 8, 16),
       {{0x7EF0, 6}, {0x7EF1, 0x0A}, {0x7EF2, 9}, {0x7EF5, 11}, {0x7EFB, 3}, {0x7EFC, 4},
        {0x7EFF, 5}, {0x7EF6, 1}, {0x7EF7, 9}},
       V("0,3,4,5,15", "6,7,10,11,9,5,6,11", "0101")},
      {"80: every CHR write re-applies the mirroring", B(80, 8, 16),
       {{0x7EF6, 0}, {0x7EF2, 1}}, V(kPow, "0,1,2,3,1,5,6,7", "0011")},
      {"207: $7EF6 only stores", B(207, 8, 16), {{0x7EF6, 1}}, V(kPow, kChr0, "0011")},
      {"82: CHR halves swapped by byte 6 bit 1", B(82, 8, 16),
       {{0x7EF0, 4}, {0x7EF1, 6}, {0x7EF2, 9}, {0x7EF5, 12}, {0x7EF6, 3}, {0x7EFA, 8}, {0x7EFB, 12},
        {0x7EFC, 16}},
       V("0,2,3,4,15", "9,0,0,12,4,5,6,7", "0101")},
      {"82: unswapped", B(82, 8, 16), {{0x7EF0, 4}, {0x7EF2, 9}, {0x7EF6, 0}},
       V(kPow, "4,5,0,1,9,0,0,0", "0011")},
      {"18: 5 to $8000 and 1 to $8001 maps 8 KiB bank 0x15", B(18, 16, 16),
       {{0x8000, 5}, {0x8001, 1}, {0x8002, 3}, {0x9000, 7}, {0x9001, 1}},
       V("0,21,3,23,31", kChr0, "0011")},
      {"18: CHR nibbles", B(18, 8, 16),
       {{0xA000, 5}, {0xA001, 1}, {0xA002, 7}, {0xD003, 2}, {0xD002, 0}},
       V(kPow, "21,7,2,3,4,5,6,32", "0011")},
      {"18: 3 at $F002 is one-screen 0", B(18, 8, 16), {{0xF002, 3}}, V(kPow, kChr0, "0000")},
      {"18: 1 at $F002 vertical", B(18, 8, 16), {{0xF002, 1}}, V(kPow, kChr0, "0101")},
      {"72: bits 7 and 6 select what the value switches", B(72, 8, 16),
       {{0x8000, 0x83}, {0x6000, 0x45}, {0xFFFF, 0x06}},
       V("0,6,7,14,15", "40,41,42,43,44,45,46,47", "0011")},
      {"86: only $6000-$6FFF", B(86, 8, 16), {{0x6000, 0x35}, {0x7000, 0x00}, {0x8000, 0}},
       V("0,12,13,14,15", "8,9,10,11,12,13,14,15", "0011")},
      {"92: the address switches, below and from $9000", B(92, 8, 16),
       {{0x80B5, 0}, {0x8073, 0}, {0x90D2, 0}, {0x90E4, 0}, {0x80D6, 0}},
       V("0,0,1,4,5", "32,33,34,35,36,37,38,39", "0011")},
      {"67: 2 KiB CHR, 16 KiB PRG, mirroring", B(67, 8, 16),
       {{0x8800, 3}, {0xB800, 5}, {0xF800, 2}, {0xE800, 0}},
       V("0,4,5,14,15", "6,7,2,3,4,5,10,11", "0101")},
      {"67: one-screen", B(67, 8, 16), {{0xE800, 3}}, V(kPow, kChr0, "1111")},
      {"89: one register for everything", B(89, 8, 16), {{0x8000, 0xBD}},
       V("0,6,7,14,15", "104,105,106,107,108,109,110,111", "1111")},
  });
}

// The last string holds one digit per Cy, C or S step, the line's state after that step; plain
// writes add none. Splitting a run into Cy(n) and Cy(1) pins the exact cycle: latch 0x10 on board
// 65 is quiet for 20 cycles and raises on the 21st. Board 48 counts 0xFD up and raises on the
// third line. In the first row of board 67, $D800 makes the next byte the high one again, so 0x00
// and 0x20 give 32 cycles; without that restart 0x20 would land in the high byte.
TEST(Makers, IrqLine) {
  RunTable({
      {"65: latch 0, the line comes once the counter passes -4", B(65, 8, 16),
       {{0x9005, 0}, {0x9006, 0}, {0x9004, 0}, {0x9003, 0x80}, Cy(4), Cy(1), {0x9003, 0}, S},
       V(kPow, kChr0, "0011"), "010"},
      {"65: counts only while enabled", B(65, 8, 16),
       {{0x9005, 0}, {0x9006, 0x10}, {0x9004, 0}, Cy(100), {0x9003, 0x80}, Cy(20), Cy(1)},
       V(kPow, kChr0, "0011"), "001"},
      {"48: per line, raises after 255", B(48, 8, 16),
       {{0xC000, 0xFD}, {0xC001, 0}, {0xC002, 0}, C, C, C, C, {0xC003, 0}, S},
       V(kPow, kChr0, "0011"), "00110"},
      {"18: 16-bit latch by nibbles, counts down while enabled", B(18, 8, 16),
       {{0xE000, 4}, {0xE001, 1}, {0xE002, 0}, {0xE003, 0}, {0xF000, 0}, {0xF001, 1}, Cy(19),
        Cy(1), {0xF001, 0}, S},
       V(kPow, kChr0, "0011"), "010"},
      {"67: high byte first; $D800 restarts with the high byte", B(67, 8, 16),
       {{0xC000, 0x12}, {0xD800, 0}, {0xC800, 0x00}, {0xC000, 0x20}, {0xD800, 0x10}, Cy(31),
        Cy(1)},
       V(kPow, kChr0, "0011"), "01"},
      {"67: counts only while enabled", B(67, 8, 16),
       {{0xC000, 0x00}, {0xC000, 0x20}, Cy(500), {0xD800, 0x10}, Cy(31), Cy(1)},
       V(kPow, kChr0, "0011"), "001"},
      {"67: 0x12 then 0x34 make 0x1234", B(67, 8, 16),
       {{0xC000, 0x12}, {0xC000, 0x34}, {0xD800, 0x10}, Cy(0x1233), Cy(1)},
       V(kPow, kChr0, "0011"), "01"},
  });
}

// Board 207: the screen page follows bit 7 of the CHR register of the pattern page fetched.
TEST(Makers, Taito207ScreenPerPatternPage) {
  // F steps fetch from a pattern address and add no digit; the name-table string shows the page
  // left by the last fetch. In the first row $0400 and $1800 both hit registers with bit 7 set,
  // but $1000 comes last and its register has the bit clear, hence 0000. Bit 7 stays out of the
  // bank number: 0x85 shows as bank 5. Moving the last fetch would change the expected result.
  RunTable({
      {"a fetch from a page whose register has bit 7 set shows page 1", B(207, 8, 16),
       {{0x7EF0, 0x80}, {0x7EF4, 0x85}, F(0x0400), S, F(0x1800), F(0x1000)},
       V(kPow, "0,1,2,3,4,5,5,7", "0000"), "0"},
      {"a 2 KiB register covers two pages", B(207, 8, 16), {{0x7EF0, 0x80}, F(0x0400)},
       V(kPow, kChr0, "1111"), ""},
      {"a 1 KiB register covers its own page", B(207, 8, 16), {{0x7EF5, 0x81}, F(0x1C00)},
       V(kPow, "0,1,2,3,4,5,6,1", "1111"), ""},
  });
}

}  // namespace
