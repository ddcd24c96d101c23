// Konami VRC2/VRC4 (21, 22, 23, 25, 27, T-230), VRC1 (75, 151) and VRC3 (73): banks after
// writes through each board's address wiring, and the IRQ line after given cycles or lines.
#include <gtest/gtest.h>
#include "boards/boards.h"
#include "boards/mmc3bench.h"
#include "bus.h"
#include "ines.h"

using namespace mmc3bench;

namespace {

// Board 23 with CHR ROM expects this at power in place of kChr0, because all eight 1 KiB windows
// start from registers holding zero.
const std::string kZero = "0,0,0,0,0,0,0,0";  // a newer board's CHR registers at power

// Each row gives a board, the writes and the mapping they must leave: 8 KiB PRG banks, whose last
// four numbers are $8000, $A000, $C000 and $E000, then eight 1 KiB CHR banks and the page behind
// each name table. CHR registers are filled by halves: on board 21, 5 and then 1 give 0x15 = 21.
// There only a written window moves, and the half not yet written counts as zero, so 3 in the high
// half of register 6 gives 0x30 = 48, not 0x36.
TEST(VRC, BanksAfterWrites) {
  // Board 22 drops the lowest bit, so 0xFF maps 127. Board 27 shifts the high part by four: 0x12
  // and 5 give 0x125 = 293, and a low write after 0x3F leaves 0x1F1 = 497. Board 23 adds 32 for
  // the upper block, so PRG value 3 is bank 35, which the swap moves to $C000 while 62 appears at
  // $8000. T-230's 16 KiB bank 3 is 8 KiB banks 6 and 7, plus 32. Board 75 counts 4 KiB CHR banks:
  // 0x1F is 31, and 31 * 4 = 124.
  RunTable({
      {"21 power: first and last 16 KiB", B(21, 8, 16), {}, V("0,0,1,14,15", kChr0, "0011")},
      {"21: PRG R0 and R1", B(21, 8, 16), {{0x8000, 3}, {0xA000, 5}}, V("0,3,5,14,15", kChr0, "0011")},
      {"21: CHR nibbles by A1/A6 (high) and A2/A7 (register)",
       B(21, 8, 16),
       {{0xB000, 5}, {0xB040, 1}, {0xB080, 7}, {0xB006, 2}, {0xE004, 9}, {0xE002, 3}},
       V("0,0,1,14,15", "21,39,2,3,4,5,48,9", "0011")},
      {"21: mirroring 0 vertical", B(21, 8, 16), {{0x9000, 0}}, V("0,0,1,14,15", kChr0, "0101")},
      {"21: mirroring 2 one-screen 0", B(21, 8, 16), {{0x9000, 2}}, V("0,0,1,14,15", kChr0, "0000")},
      {"21: mirroring 3 one-screen 1", B(21, 8, 16), {{0x9000, 3}}, V("0,0,1,14,15", kChr0, "1111")},
      {"21: swap exchanges the banks at $8000 and $C000",
       B(21, 8, 16),
       {{0x8000, 3}, {0x9004, 2}},
       V("0,14,1,3,15", kChr0, "0011")},
      {"21: the same swap again changes nothing",
       B(21, 8, 16),
       {{0x8000, 3}, {0x9004, 2}, {0x9002, 2}},
       V("0,14,1,3,15", kChr0, "0011")},
      {"21: with the swap R0 goes to $C000",
       B(21, 8, 16),
       {{0x9006, 2}, {0x8000, 6}},
       V("0,14,1,6,15", kChr0, "0011")},
      {"22: CHR value halved; 0x0F in both halves maps 0x7F",
       B(22, 8, 16),
       {{0xB000, 0x0F}, {0xB002, 0x0F}, {0xB001, 6}},
       V("0,0,1,14,15", "127,3,2,3,4,5,6,7", "0011")},
      {"22: no swap", B(22, 8, 16), {{0x9002, 2}, {0x8000, 4}, {0xA000, 5}},
       V("0,4,5,14,15", kChr0, "0011")},
      {"22: mirroring 0 vertical", B(22, 8, 16), {{0x9000, 0}}, V("0,0,1,14,15", kChr0, "0101")},
      {"25: CHR register by A0/A2, high nibble by A1/A3",
       B(25, 8, 16),
       {{0xB000, 5}, {0xB008, 1}, {0xB004, 7}, {0xC003, 2}},
       V("0,0,1,14,15", "21,7,2,32,4,5,6,7", "0011")},
      {"25: swap at $9001, not at $9002",
       B(25, 8, 16),
       {{0x9002, 2}, {0x8000, 3}, {0x9001, 2}},
       V("0,14,1,3,15", kChr0, "0011")},
      {"27: wider CHR registers, A2/A3 must be clear",
       B(27, 8, 64),
       {{0xB001, 0x12}, {0xB000, 0x35}, {0xB004, 9}, {0xB003, 1}, {0xB002, 4}},
       V("0,0,1,14,15", "293,20,2,3,4,5,6,7", "0011")},
      {"27: low half keeps bits 4-8 only",
       B(27, 8, 64),
       {{0xB001, 0x3F}, {0xB000, 0x01}},
       V("0,0,1,14,15", "497,1,2,3,4,5,6,7", "0011")},
      {"27: $9000 sets mirroring and the swap flag",
       B(27, 8, 16),
       {{0x8000, 3}, {0x9000, 2}},
       V("0,14,1,3,15", kChr0, "0000")},
      {"23 power: the upper 256 KiB block",
       B(23, 32, 32),
       {},
       V("0,32,32,62,63", kZero, "0101")},
      {"23: PRG registers, swap, CHR nibbles",
       B(23, 32, 32),
       {{0x8000, 3}, {0xA000, 5}, {0x9002, 2}, {0xB000, 5}, {0xB001, 1}, {0xB002, 7}, {0xB010, 2}},
       V("0,62,37,35,63", "37,7,0,0,0,0,0,0", "0101")},
      {"23: 0xFF at $9000 leaves the mirroring",
       B(23, 32, 32),
       {{0x9000, 1}, {0x9000, 0xFF}},
       V("0,32,32,62,63", kZero, "0011")},
      {"23: one-screen through $9001",
       B(23, 32, 32),
       {{0x9001, 3}},
       V("0,32,32,62,63", kZero, "1111")},
      {"23 with CHR RAM: $B000 bit 3 selects the block",
       B(23, 32, 0),
       {{0xB000, 0}, {0x8000, 2}},
       V("0,2,0,30,31", kRAM, "0101")},
      {"T-230: a 16 KiB bank at $A000-$A003",
       U(UNLT230_Init, 32, 0),
       {{0xA000, 3}, {0x8000, 9}},
       V("0,38,39,62,63", kRAM, "0101")},
      {"73: 16 KiB at $F000, framework CHR RAM", B(73, 8, 0), {{0xF000, 2}},
       V("0,4,5,14,15", kRAM, "0011")},
      {"75: CHR bit 4 from $9000 bits 1 and 2",
       B(75, 8, 16),
       {{0x8000, 1}, {0xA000, 2}, {0xC000, 3}, {0xE000, 5}, {0xF000, 0x0F}, {0x9000, 5}},
       V("0,1,2,3,15", "20,21,22,23,124,125,126,127", "0011")},
      {"75: $9000 bit 0 clear is vertical",
       B(75, 8, 16),
       {{0x9000, 2}, {0xE000, 1}},
       V("0,0,1,14,15", "68,69,70,71,0,1,2,3", "0101")},
      {"151: 8 KiB and 4 KiB banks, $9000 ignored",
       B(151, 8, 16),
       {{0x8000, 1}, {0xA000, 2}, {0xC000, 3}, {0xE000, 5}, {0xF000, 6}, {0x9000, 1}},
       V("0,1,2,3,15", "20,21,22,23,24,25,26,27", "0011")},
  });
}

// The last string of a row is the IRQ line over time: each Cy, C and S adds one digit, 1 while the
// line is raised. Splitting a run pins the exact cycle: a step of 341/3 is 113 2/3 cycles, so the
// line is still low after Cy(113) and raised after one more. An S behind the acknowledging write
// shows that the line dropped.
TEST(VRC, IrqLine) {
  // Board 21's latch 0xFE needs two steps, 227.5 cycles, first seen at 228. The fraction carries
  // over: four steps are 455 cycles, which is 228 + 226 + 1. Control value 3 goes on counting
  // after the acknowledge, while 2 stops there. Board 27 starts at 0xFD - 1 = 252, so three lines
  // reach 255 and the fourth raises the line. Board 73 starts at 0xFFFC, stands at 0xFFFE after
  // two cycles and raises on the third.
  RunTable({
      {"21: latch 0xFE raises the line after two steps of 455/4 cycles",
       B(21, 8, 16),
       {{0xF000, 0x0E}, {0xF002, 0x0F}, {0xF004, 2}, Cy(227), Cy(1), {0xF006, 0}, S, Cy(1000)},
       V("0,0,1,14,15", kChr0, "0011"),
       "0100"},
      {"21: then again every two steps while enabled after acknowledge",
       B(21, 8, 16),
       {{0xF000, 0x0E}, {0xF002, 0x0F}, {0xF004, 3}, Cy(228), {0xF006, 0}, S, Cy(226), Cy(1)},
       V("0,0,1,14,15", kChr0, "0011"),
       "1001"},
      {"21: disabled, nothing counts",
       B(21, 8, 16),
       {{0xF000, 0x0F}, {0xF002, 0x0F}, {0xF004, 0}, Cy(5000)},
       V("0,0,1,14,15", kChr0, "0011"),
       "0"},
      {"25: latch 0xFF, enable at $F001, 341/3 cycles a step",
       B(25, 8, 16),
       {{0xF000, 0x0F}, {0xF002, 0x0F}, {0xF001, 2}, Cy(113), Cy(1), {0xF003, 0}, S},
       V("0,0,1,14,15", kChr0, "0011"),
       "010"},
      {"22 has no counter",
       B(22, 8, 16),
       {{0xF000, 0x0F}, {0xF002, 0x0F}, {0xF004, 2}, {0xF001, 2}, Cy(5000)},
       V("0,0,1,14,15", kChr0, "0011"),
       "0"},
      {"23: latch 0xFF, control at $F002",
       B(23, 32, 32),
       {{0xF000, 0x0F}, {0xF001, 0x0F}, {0xF002, 2}, Cy(113), Cy(1), {0xF003, 0}, S},
       V("0,32,32,62,63", kZero, "0101"),
       "010"},
      {"27: counts lines from latch - 1, raises after 255",
       B(27, 8, 16),
       {{0xF000, 0x0D}, {0xF001, 0x0F}, {0xF002, 2}, C, C, C, C, {0xF003, 0}, S, C},
       V("0,0,1,14,15", kChr0, "0011"),
       "0001" "00"},
      {"73: the counter passes $FFFE, raises the line and stops",
       B(73, 8, 0),
       {{0x8000, 0x0C}, {0x9000, 0x0F}, {0xA000, 0x0F}, {0xB000, 0x0F}, {0xC000, 2}, Cy(2),
        Cy(1), {0x8000, 0}, S, Cy(100000 & 0xFFFF)},
       V("0,0,1,14,15", kRAM, "0011"),
       "01" "00"},
  });
}

// Board 23 with the header's battery bit keeps its work RAM in the save file.
TEST(VRC, Board23BatteryWorkRAM) {
  // The value 2 sets the battery bit. The board is started anew for both values, and the work RAM
  // must answer reads and writes either way.
  for (uint8 flags : {uint8(0), uint8(2)}) {
    SCOPED_TRACE(int(flags));
    ASSERT_TRUE(Start(B(23, 32, 32, flags)));
    boardbench::Write(0x6123, 0x77);
    EXPECT_EQ(ARead[0x6123](0x6123), 0x77);
    if (flags) {
      ASSERT_NE(iNESCart.SaveGame[0], nullptr);
      EXPECT_EQ(iNESCart.SaveGameLen[0], 8192u);
      // The byte shows up without closing the game, so SaveGame[0] points at the live work RAM
      // itself; $6123 is offset 0x123 of the 8 KiB.
      EXPECT_EQ(iNESCart.SaveGame[0][0x123], 0x77);
    } else {
      EXPECT_EQ(iNESCart.SaveGame[0], nullptr);
    }
    boardbench::Close();
  }
}

// Board 23's rows: the second "MIRR" and the counter beside "IRQCMD" get tags of their own, and
// its CHR registers one beside the loader's CHR RAM.
TEST(VRC, Board23StateTags) {
  ASSERT_TRUE(Start(B(23, 32, 0)));
  // The vectors must match in order and length too, so a state row that is added, dropped, renamed
  // or moved fails here.
  EXPECT_EQ(Tags(), (std::vector<std::string>{"CHRR", "WRAM", "PRGR", "CHR1", "REGC", "IRQC",
                                              "MIRR", "MIR1", "IRQ1", "IRQL", "IRQA"}));
  boardbench::Close();
}

}  // namespace
