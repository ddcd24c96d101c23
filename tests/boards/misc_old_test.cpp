// The remaining older boards (34, 71, 76, 79, 83, 91, 96, 99, 156, 193, 241, 244, 246) and the
// RAMBO1 board (64).
#include <gtest/gtest.h>
#include "boards/mmc3bench.h"
#include "bus.h"
#include "x6502.h"
#include "oldboards.h"

using namespace mmc3bench;

namespace {

// Fits images of 8 x 16 KiB whose board fixes the last 16 KiB at $C000. Boards tested with 16
// units show 30,31 there and spell out their own strings.
const std::string kPow = "0,0,1,14,15";

// R steps add their byte in brackets to the last string, and a dash marks a window with nothing
// mapped. The first PRG entry is the byte read at $6000, so the 9 in the first row proves the
// write reached work RAM. Board 244 decodes the address, not the value: 0x80A4 still picks PRG
// bank 3, 0x80E4 picks CHR bank 7 and 0x80E5 changes nothing. On board 96 the value 5 gives 32 KiB
// bank 1 from its low bits, and bit 2 moves CHR RAM to r16 and up; a fetch at $2300 then selects 4
// | 3 = 7, pages r28 to r31.
TEST(OtherOld, BanksAfterWrites) {
  RunTable({
      {"34: $7FFD and $8000 32 KiB, $7FFE/$7FFF 4 KiB CHR; $7FFF does not reach work RAM",
       B(34, 8, 16), {{0x7FFD, 2}, {0x7FFE, 3}, {0x7FFF, 5}, R(0x7FFF), {0x6000, 9}},
       V("9,8,9,10,11", "12,13,14,15,20,21,22,23", "0011"), "[00]"},
      {"34: $8000 too", B(34, 8, 16), {{0x8000, 1}}, V("0,4,5,6,7", kChr0, "0011")},
      {"71: 16 KiB at $C000 writes, one-screen at $9000; $8000 and $4020-$7FFF ignored",
       B(71, 8, 0), {{0xC000, 3}, {0x9000, 0x10}, {0x8000, 5}, {0x6000, 7}},
       V("0,6,7,14,15", kRAM, "1111")},
      {"76: 2 KiB CHR by commands 2-5, 8 KiB PRG by 6 and 7", B(76, 8, 16),
       {{0x8000, 2}, {0x8001, 3}, {0x8000, 5}, {0x8001, 7}, {0x8000, 6}, {0x8001, 4},
        {0x8000, 7}, {0x8001, 5}, {0xA000, 1}},
       V("0,4,5,14,15", "6,7,2,3,4,5,14,15", "0011")},
      {"76: command 6 with bit 6 maps $C000", B(76, 8, 16), {{0x8000, 0x46}, {0x8001, 9}},
       V("0,0,1,9,15", kChr0, "0011")},
      {"79: $4100 picks 32 KiB; every write switches CHR", B(79, 4, 16),
       {{0x4100, 0x0A}, {0x8000, 3}},
       V("0,4,5,6,7", "24,25,26,27,28,29,30,31", "0011")},
      {"79: power with the last 32 KiB, $4101 does not switch PRG", B(79, 4, 16),
       {{0x4101, 0x08}}, V("0,4,5,6,7", "64,65,66,67,68,69,70,71", "0011")},
      {"91: 2 KiB CHR at $6000-$6003, 8 KiB PRG at $7000/$7001", B(91, 8, 16),
       {{0x6000, 3}, {0x6003, 5}, {0x7000, 2}, {0x7001, 4}, {0x6004, 9}},
       V("0,2,4,14,15", "6,7,2,3,4,5,10,11", "0011")},
      {"99: $4016 writes pick the banks (the loader makes 99 four-screen)", B(99, 4, 2), {{0x4016, 4}},
       V("0,4,1,2,3", "8,9,10,11,12,13,14,15", "01??")},
      {"156: CHR pages and 16 KiB PRG; one-screen at power", B(156, 8, 16),
       {{0xC000, 9}, {0xC003, 3}, {0xC008, 5}, {0xC00B, 6}, {0xC010, 2}},
       V("0,4,5,14,15", "9,1,2,3,5,5,6,6", "0000")},
      {"193: by A & 3 at $4018-$7FFF", B(193, 4, 16),
       {{0x6000, 0x14}, {0x6001, 0x0A}, {0x6002, 0x0C}, {0x6003, 2}},
       V("-,2,5,6,7", "20,21,22,23,10,11,12,13", "0011")},
      {"241: 32 KiB at $8000-$FFFF, $5000 ignored; $4020-$5FFF read $50", B(241, 8, 16),
       {{0x5000, 1}, {0x8000, 2}, R(0x4020), R(0x5FFF)}, V("0,8,9,10,11", kChr0, "0011"),
       "[50][50]"},
      {"244: two address ranges", B(244, 8, 16), {{0x8066, 0}, {0x80A6, 0}},
       V("0,4,5,6,7", "8,9,10,11,12,13,14,15", "0011")},
      {"244: the ends of the ranges", B(244, 8, 16), {{0x80A4, 0}, {0x80E4, 0}, {0x80E5, 0}},
       V("0,12,13,14,15", "56,57,58,59,60,61,62,63", "0011")},
      {"246: $6000-$6007 by A & 0xF007, work RAM untouched", B(246, 8, 16),
       {{0x6000, 1}, {0x6001, 2}, {0x6003, 4}, {0x6004, 3}, {0x6007, 5}, {0x6800, 6}},
       V("0,1,2,14,4", "6,7,2,3,4,5,10,11", "0011")},
      {"96: latche picks the 32 KiB and the CHR RAM half", B(96, 4, 0), {{0x8000, 0x05}},
       V("0,4,5,6,7", "r16,r17,r18,r19,r28,r29,r30,r31", "0000")},
      {"96: a name-table read of row 3 maps bank (latche & 4) | 3 at $0000", B(96, 4, 0),
       {{0x8000, 0x04}, F(0x2300)}, V("0,0,1,2,3", "r28,r29,r30,r31,r28,r29,r30,r31", "0000")},
      {"96: pattern fetches do not switch", B(96, 4, 0), {F(0x1300), F(0x0200)},
       V("0,0,1,2,3", "r0,r1,r2,r3,r12,r13,r14,r15", "0000")},
  });
}

// Bank numbers wrap at the image size: 0x12 is 18, which in 16 banks of 16 KiB becomes 2, shown as
// 4,5. In 1 KiB mode bit 4 of that same value adds 256 to each CHR page, so 7 and 9 appear as 263
// and 265; that row needs 512 KiB of CHR to tell them from 7 and 9. The interrupt row loads 16,
// stays quiet for 16 cycles and raises on the 17th; its 0x80 at $8100 also sets vertical mirroring
// through the low bits.
TEST(OtherOld, Cony83) {
  RunTable({
      {"power: 30 and 31 at $C000 and $E000", B(83, 16, 32), {}, V("0,0,1,30,31", kChr0, "0011")},
      {"$8000: 16 KiB and the fixed bank of its block; 2 KiB CHR", B(83, 16, 32),
       {{0x8310, 2}, {0x8311, 3}, {0x8316, 4}, {0x8317, 5}, {0x8000, 0x12}},
       V("0,4,5,30,31", "4,5,6,7,8,9,10,11", "0011")},
      {"one write to $8312 switches to 1 KiB mode for good", B(83, 16, 64),
       {{0x8000, 0x12}, {0x8312, 9}, {0x8000, 0x12}, {0x8310, 7}},
       V("0,4,5,30,31", "263,256,265,256,256,256,256,256", "0011")},
      {"$B0FF as $8000 without 2 KiB mode", B(83, 16, 32), {{0xB0FF, 0x01}, {0x8311, 6}},
       V("0,2,3,30,31", "0,6,0,0,0,0,0,0", "0011")},
      {"8 KiB banks at $8300-$8302, mirroring at $8100", B(83, 16, 32),
       {{0x8300, 5}, {0x8301, 6}, {0x8302, 7}, {0x8100, 2}},
       V("0,5,6,7,31", kChr0, "0000")},
      {"RAM at $5100-$5103", B(83, 16, 32), {{0x5100, 0x12}, {0x5103, 0x34}, R(0x5100), R(0x5103)},
       V("0,0,1,30,31", kChr0, "0011"), "[12][34]"},
      {"soft reset alternates $5000 between 1 and 0", B(83, 16, 32),
       {R(0x5000), RESET, R(0x5000), RESET, R(0x5000)}, V("0,0,1,30,31", kChr0, "0011"),
       "[00][01][00]"},
      {"IRQ: counter down with cycles while enabled", B(83, 16, 32),
       {{0x8100, 0x80}, {0x8200, 0x10}, {0x8201, 0x00}, Cy(16), Cy(1), {0x8200, 0}, S},
       V("0,0,1,30,31", kChr0, "0101"), "010"},
  });
}

// Nine lines in the first row show that the ninth does not drop the request. In the second, the
// line after $7003 stays 0, so that write clears the request instead of hiding it for a moment.
TEST(OtherOld, IrqLine) {
  RunTable({
      {"91: raises after the eighth line and stays until $7002", B(91, 8, 16),
       {{0x7003, 0}, C, C, C, C, C, C, C, C, C, {0x7002, 0}, S},
       V(kPow, kChr0, "0011"), "000000011" "0"},
      {"91: $7003 drops the line too", B(91, 8, 16),
       {{0x7003, 0}, C, C, C, C, C, C, C, C, {0x7003, 0}, S, C}, V(kPow, kChr0, "0011"),
       "00000001" "00"},
  });
}

// A 2 KiB register drops its low bit, so 0xFF shows as 254,255 and 9 as 8,9. With 0x20 in the
// command, registers 0, 8, 1 and 9 fill pages 0 to 3 in that order. In the reload row the latch
// changes to 1 after the first interrupt: the next line only loads it and the one after raises,
// giving 101. The last row uses latch 0, which would raise at the first count if either mode
// listened to the other clock.
TEST(Rambo1, BanksAndIrq) {
  const std::string pow = V("0,31,31,31,31", "254,255,254,255,255,255,255,255", "0101");
  RunTable({
      {"power: every register 0xFF, vertical", B(64, 16, 32), {}, pow},
      {"2 KiB and 1 KiB CHR, PRG; index 15 sets $C000, 10-14 nothing", B(64, 16, 32),
       {{0x8000, 0}, {0x8001, 4}, {0x8000, 1}, {0x8001, 9}, {0x8000, 2}, {0x8001, 20},
        {0x8000, 5}, {0x8001, 21}, {0x8000, 6}, {0x8001, 3}, {0x8000, 7}, {0x8001, 5},
        {0x8000, 15}, {0x8001, 7}, {0x8000, 10}, {0x8001, 1}, {0x8000, 14}, {0x8001, 2},
        {0xA000, 1}},
       V("0,3,5,7,31", "4,5,8,9,20,255,255,21", "0011")},
      {"1 KiB mode uses registers 8 and 9", B(64, 16, 32),
       {{0x8000, 8}, {0x8001, 11}, {0x8000, 9}, {0x8001, 12}, {0x8000, 0x20}, {0x8001, 4},
        {0x8000, 0x21}, {0x8001, 6}},
       V("0,31,31,31,31", "4,11,6,12,255,255,255,255", "0101")},
      {"scanlines: a latch of N raises on the (N + 1)-th line", B(64, 16, 32),
       {{0xC000, 2}, {0xC001, 0}, {0xE001, 0}, C, C, C, {0xE000, 0}, S}, pow, "0010"},
      {"after an interrupt a reload is pending until the next line", B(64, 16, 32),
       {{0xC000, 0}, {0xC001, 0}, {0xE001, 0}, C, {0xE000, 0}, {0xC000, 1}, {0xE001, 0}, C, C},
       pow, "101"},
      {"cycles: (N + 1) * 4 cycles after the reload", B(64, 16, 32),
       {{0xC000, 2}, {0xC001, 1}, {0xE001, 0}, Cy(11), Cy(1), C},
       pow, "011"},
      {"cycle mode ignores lines, line mode ignores cycles", B(64, 16, 32),
       {{0xC000, 0}, {0xC001, 1}, {0xE001, 0}, C, C, {0xC001, 0}, Cy(100)}, pow, "000"},
  });
}

// Cycle mode counts one per four cycles whatever the instructions' lengths: leftover cycles carry.
TEST(Rambo1, LeftoverCyclesCarry) {
  ASSERT_TRUE(Start(B(64, 16, 32)));
  // The qualifier is needed because the test body is a member of a class derived from
  // testing::Test, whose own Run would be found first. Latch 2 in cycle mode asks for (2 + 1) * 4
  // = 12 cycles.
  mmc3bench::Run({{0xC000, 2}, {0xC001, 1}, {0xE001, 0}});
  // Five cycles make one count and leave one over. Were the remainder dropped at each call, the
  // single cycles below would not complete the third count.
  MapIRQHook(5);
  MapIRQHook(5);  // 10 cycles: two counts, 2 left over
  EXPECT_FALSE(IrqLine());
  MapIRQHook(1);
  EXPECT_FALSE(IrqLine());
  MapIRQHook(1);  // the twelfth cycle: the third count passes 0
  EXPECT_TRUE(IrqLine());
  boardbench::Close();
}

// Tags clashing with the framework's rows, or with the board's own, get distinct ones; the
// first row keeps its tag.
TEST(Rambo1, StateTagsBesideTheFramework) {
  ASSERT_TRUE(Start(B(64, 16, 32)));
  EXPECT_EQ(StateRow("IRQC"), reinterpret_cast<uint8 *>(&iNESIRQCount));
  EXPECT_EQ(StateRow("IRQA"), &iNESIRQa);
  const std::vector<std::string> tags = Tags();
  // Guards the iterator arithmetic below: end() - 8 on a shorter list is undefined, so the test
  // must stop here.
  ASSERT_GE(tags.size(), 8u);
  const std::vector<std::string> tail(tags.end() - 8, tags.end());
  // The comparison covers order as well as names, so adding, renaming or moving one of the board's
  // rows means updating this list.
  EXPECT_EQ(tail, (std::vector<std::string>{"CMD", "MIR", "RMOD", "IRQM", "IRQ1", "IRQ2", "IRQL",
                                            "DREG"}));
  boardbench::Close();
}

}  // namespace
