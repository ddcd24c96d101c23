// Copier formats (6, 8, 17), disk conversions (40, 42, 50) and MMC2/MMC4 (9, 10).
#include <gtest/gtest.h>
#include "boards/mmc3bench.h"

using namespace mmc3bench;

namespace {

// The five columns stand for $6000, $8000, $A000, $C000 and $E000. 128 KiB of PRG is sixteen 8 KiB
// banks, so 14 and 15 are the last 16 KiB. A row that changes the ROM size can't reuse this
// string.
const std::string kPow = "0,0,1,14,15";

// Several rows pack two bank numbers into one byte. On board 6, 0x0A is PRG 2 (bits 2 up, 8 KiB
// banks 4,5) and CHR RAM bank 2 (low two bits, x16 up). On board 8, 0x1A is PRG 3 and CHR 2. Board
// 50 reorders bits: the low three bits 011 of 0x0B come out as 101 while bit 3 stays, which gives
// 0x0D, or 13.
TEST(Copiers, BanksAfterWrites) {
  // The latch rows of 9 and 10 depend on the order of steps. A write to the register the latch
  // points at shows at once, the other one waits for a fetch. At power the second of each pair is
  // showing, so $C000 = 3 gives 12-15 and $B000 = 2 appears after the fetch at $0FD8 as 8-11.
  RunTable({
      {"17: 8 KiB and 1 KiB banks at exact addresses", B(17, 8, 16),
       {{0x4504, 1}, {0x4505, 2}, {0x4506, 3}, {0x4507, 4}, {0x4510, 9}, {0x4517, 8}, {0x4508, 7}},
       V("0,1,2,3,4", "9,1,2,3,4,5,6,8", "0011")},
      {"17: $42FE one-screen, $42FF MIRROR_SET", B(17, 8, 16), {{0x42FE, 0x10}},
       V(kPow, kChr0, "1111")},
      {"17: $42FF bit 4 clear vertical", B(17, 8, 16), {{0x42FF, 0x00}}, V(kPow, kChr0, "0101")},
      {"6 power: 16 KiB bank 7 at $C000", B(6, 8, 0), {}, V(kPow, kRAM, "0011")},
      {"6: normal mode, PRG and a CHR RAM bank of the extra RAM", B(6, 8, 0), {{0x8000, 0x0A}},
       V("0,4,5,14,15", "x16,x17,x18,x19,x20,x21,x22,x23", "0011")},
      {"6: CHR RAM bank 0 is the framework's", B(6, 8, 0), {{0x8000, 0x09}, {0x8000, 0x04}},
       V("0,2,3,14,15", kRAM, "0011")},
      {"6: after $42FE bit 7, writes switch 8 KiB CHR ROM", B(6, 8, 16),
       {{0x42FE, 0x80}, {0x8000, 0x03}},
       V(kPow, "24,25,26,27,28,29,30,31", "0000")},
      {"8: 16 KiB and 8 KiB", B(8, 8, 16), {{0x8000, 0x1A}},
       V("0,6,7,2,3", "16,17,18,19,20,21,22,23", "0011")},
      {"40: ROM at $6000, the switchable bank at $C000", B(40, 8, 16), {{0xE000, 0x0B}},
       V("14,12,13,3,15", kChr0, "0011")},
      {"42: ROM bank at $6000, last 32 KiB, CHR", B(42, 8, 16),
       {{0xE000, 0x13}, {0x8000, 5}, {0xE001, 0x08}},
       V("3,12,13,14,15", "40,41,42,43,44,45,46,47", "0011")},
      {"50 power", B(50, 8, 16), {}, V("15,8,9,0,11", kChr0, "0011")},
      {"50: 0x0B to $4020 maps bank 0x0D", B(50, 8, 16), {{0x4020, 0x0B}, {0x4000, 1}},
       V("15,8,9,13,11", kChr0, "0011")},
      {"9: 8 KiB at $8000, the third-last at $A000", B(9, 8, 16), {{0xA000, 3}},
       V("0,3,13,14,15", kChr0, "0011")},
      {"10: 16 KiB at $8000", B(10, 8, 16), {{0xA000, 3}, {0xF000, 0}}, V("0,6,7,14,15", kChr0, "0101")},
      {"9: banks of the latch shown at once, the other stored", B(9, 8, 16),
       {{0xB000, 2}, {0xC000, 3}, {0xD000, 4}, {0xE000, 5}},
       V("0,0,13,14,15", "12,13,14,15,20,21,22,23", "0011")},
      {"9: $0FD8 picks byte 0, $0FE8 byte 1, $0FF8 nothing", B(9, 8, 16),
       {{0xB000, 2}, {0xC000, 3}, F(0x0FD8), F(0x0FF8)},
       V("0,0,13,14,15", "8,9,10,11,4,5,6,7", "0011")},
      {"9: $C000 while the lower latch is 0xFD is only stored", B(9, 8, 16),
       {{0xB000, 2}, F(0x0FD0), {0xC000, 3}},
       V("0,0,13,14,15", "8,9,10,11,4,5,6,7", "0011")},
      {"10: the upper half by $1FDx and $1FEx", B(10, 8, 16),
       {{0xD000, 4}, {0xE000, 5}, F(0x1FDF), F(0x1FE0)},
       V(kPow, "0,1,2,3,20,21,22,23", "0011")},
      {"10: outside $xF00-$xFFF nothing", B(10, 8, 16), {{0xD000, 4}, F(0x1ED0), F(0x2FD0)},
       V(kPow, kChr0, "0011")},
  });
}

// The last string holds one digit for each cycle or sampling step, and plain writes add none. For
// board 17, 0xFF00 plus 255 is 0xFFFF and still reads 0; one more cycle overflows the 16-bit
// counter and reads 1.
TEST(Copiers, IrqLine) {
  // Board 42 is checked at both edges of its window: 0x5FFF is down, 0x6000 and 0x7FFF are up, and
  // 0x8000 is down again.
  RunTable({
      {"17: counter 0xFF00 raises the line after 256 cycles, once", B(17, 8, 16),
       {{0x4502, 0x00}, {0x4503, 0xFF}, Cy(255), Cy(1), {0x4501, 0}, S, Cy(70000 & 0xFFFF)},
       V(kPow, kChr0, "0011"), "0100"},
      {"6: the same registers", B(6, 8, 0), {{0x4502, 0xF0}, {0x4503, 0xFF}, Cy(15), Cy(1)},
       V(kPow, kRAM, "0011"), "01"},
      {"40: 4096 counted cycles, then at the next instruction", B(40, 8, 16),
       {{0xA000, 0}, Cy(4096), Cy(1), {0x8000, 0}, S, Cy(4000)},
       V("14,12,13,14,15", kChr0, "0011"), "0100"},
      {"40: counts only while enabled", B(40, 8, 16), {Cy(5000), {0xA000, 0}, Cy(4096), Cy(1)},
       V("14,12,13,14,15", kChr0, "0011"), "001"},
      {"42: the line is up while the counter is above 0x5FFF", B(42, 8, 16),
       {{0xE002, 2}, Cy(0x5FFF), Cy(1), Cy(0x1FFF), Cy(1), {0xE002, 0}, Cy(0x7000)},
       V("0,12,13,14,15", kChr0, "0011"), "01100"},
      {"50: the timer as board 40", B(50, 8, 16), {{0x4120, 1}, Cy(4097), {0x4120, 0}, S},
       V("15,8,9,0,11", kChr0, "0011"), "10"},
  });
}

}  // namespace
