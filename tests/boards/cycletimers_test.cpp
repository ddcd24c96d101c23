// Boards with ROM below $8000 and cycle timers: 43, 108, 142/KS7032, SMB2J, 3D-BLOCK.
#include <gtest/gtest.h>

#include "boards/boards.h"
#include "boards/mmc3bench.h"
#include "bus.h"
#include "testhost.h"
#include "unif.h"
#include "x6502.h"
#include "zorv.h"

using namespace mmc3bench;

namespace {

// 8 KiB of CHR in order, one number for each 1 KiB slot.
const std::string kIdent = "0,1,2,3,4,5,6,7";

// Near-miss addresses sit beside the real ones to pin the decoding, such as $8FFE next to $8FFF.
// On SMB2J a 2 at $4022 selects bank 0, because bit 0 is what counts with two 32 KiB banks, and
// the 1 at $4023 has no effect. On 142, commands 4, 1, 2 and 3 go to $6000, $8000, $A000 and $C000
// in that order.
TEST(CycleTimers, Banks) {
  RunTable({
      {"43 power: ROM at $5000-$7FFF", B(43, 8, 1), {R(0x5000), R(0x5FFF)}, V("2,1,0,0,9", kIdent, "0011"), "[08][08]"},
      {"43: 5 at $4022 gives bank 7", B(43, 8, 1), {{0x4022, 5}}, V("2,1,0,7,9", kIdent, "0011")},
      {"43: $4E22 decodes as $4022", B(43, 8, 1), {{0x4E22, 6}}, V("2,1,0,5,9", kIdent, "0011")},
      {"108: $8FFE changes nothing", B(108, 8, 1), {{0x8FFE, 3}}, V("0,12,13,14,15", kIdent, "0011")},
      {"108: $8FFF with 3", B(108, 8, 1), {{0x8FFF, 3}}, V("3,12,13,14,15", kIdent, "0011")},
      {"142 registers through $E000/$F000",
       B(142, 8, 1),
       {{0xE000, 4}, {0xF000, 9}, {0xE000, 1}, {0xF000, 3}, {0xE000, 2}, {0xF000, 4}, {0xE000, 3}, {0xF000, 5},
        {0xE001, 0}, {0xF001, 7}},
       V("9,3,4,5,15", kIdent, "0011")},
      {"SMB2J power without chip 1: $5000-$7FFF float", U(UNLSMB2J_Init, 4, 1), {R(0x8000)}, V("-,4,5,6,7", kIdent, "0011"), "[04]"},
      {"SMB2J $4022", U(UNLSMB2J_Init, 4, 1), {{0x4022, 2}, {0x4023, 1}}, V("-,0,1,2,3", kIdent, "0011")},
      {"SMB2J reset: last 32 KiB again", U(UNLSMB2J_Init, 4, 1), {{0x4022, 0}, RESET}, V("-,4,5,6,7", kIdent, "0011")},
      {"3D-BLOCK", U(UNL3DBlock_Init, 2, 1), {{0x4800, 5}}, V("-,0,1,2,3", kIdent, "0011")},
  });
}

// The marks of chip 1 start at 0x40, so its banks can't be mistaken for those of chip 0. The 65 at
// $6000 is 0x40 + 1, the second 8 KiB bank of chip 1.
TEST(CycleTimers, SMB2JChipOne) {
  ASSERT_TRUE(StartUNIF({UnifText("MAPR", "SMB2J"), UnifPRG("PRG0", 0x10000),
                                    UnifPRG("PRG1", 0x4000, 0x40), UnifCHR("CHR0", 0x2000)}));
  EXPECT_EQ(View(), V("65,4,5,6,7", kIdent, "0011"));
  EXPECT_EQ(ARead[0x5000](0x5000), 0x40) << "$5000: 4 KiB bank 1 of chip 1, the first half of its 8 KiB bank 0";
  boardbench::Close();
}

// The SMB2J numbers fit three counts for each cycle passed in: 5 x 255 + 90 is 1365, which makes
// 4095 and stays below 4096; the next cycle makes 4098 and the digit turns to 1.
TEST(CycleTimers, Timers) {
  RunTable({
      {"43 counts without an interrupt",
       B(43, 8, 1), {{0x8122, 1}, CY(200), CY(200), CY(200)}, V("2,1,0,0,9", kIdent, "0011"), "000"},
      {"SMB2J: up once 4096 is reached, stays up, $4122 = 0 drops it",
       U(UNLSMB2J_Init, 4, 1),
       {{0x4122, 1}, CY(255), CY(255), CY(255), CY(255), CY(255), CY(90), CY(1), CY(1), {0x4122, 0}, S, CY(255)},
       V("-,4,5,6,7", kIdent, "0011"), "0000001100"},
      {"3D-BLOCK with Count 0: up on the first instruction, ~16 cycles, then again",
       U(UNL3DBlock_Init, 2, 1), {{0x4E00, 0}, CY(4), CY(4), CY(4), CY(4), CY(4), CY(4), CY(4)},
       V("-,0,1,2,3", kIdent, "0011"), "1111011"},
  });
}

// The four writes load the counter a nibble at a time, lowest first, which gives 0x1234 from 4, 3,
// 2, 1.
TEST(CycleTimers, KS7032CountsToFFFF) {
  ASSERT_TRUE(Start(B(142, 8, 1)));
  mmc3bench::Run({{0x8000, 4}, {0x9000, 3}, {0xA000, 2}, {0xB000, 1}});
  const uint8 *count = StateRow("IRQC");
  EXPECT_EQ(count[0] | count[1] << 8, 0x1234);
  boardbench::Write(0xC000, 0);
  int cycles = 0;
  // Single cycles find the exact moment the line rises; the limit ends the loop if it never does.
  // The expected number is 0xFFFF - 0x1234 = 60875.
  while (!IrqLine() && cycles < 0x10000) {
    MapIRQHook(1);
    cycles++;
  }
  EXPECT_EQ(cycles, 0xFFFF - 0x1234);
  boardbench::Write(0x8000, 0);
  EXPECT_FALSE(IrqLine()) << "a count write drops the line";
  MapIRQHook(100);
  EXPECT_FALSE(IrqLine()) << "the counter stopped when it fired";
  boardbench::Close();
}

// Each reset adds 16, so three give 48. The messages are cleared after loading so that the
// comparison sees the text of the resets alone. In the timed run the sample after 60 cycles still
// reads 0 and the following one reads 1: passing the count shows one hook call later.
TEST(CycleTimers, Reset3DBlockStepsCount) {
  ASSERT_TRUE(Start(U(UNL3DBlock_Init, 2, 1)));
  testhost::Clear();
  mmc3bench::Run({RESET, RESET, RESET});
  const uint8 *count = StateRow("COUN");
  ASSERT_NE(count, nullptr);
  EXPECT_EQ(count[0] | count[1] << 8, 48);
  EXPECT_EQ(testhost::messages, "Count=0010\nCount=0020\nCount=0030\n");
  // With Count 48 the line waits about 48 cycles.
  EXPECT_EQ(mmc3bench::Run({{0x4E00, 0}, CY(20), CY(20), CY(20), CY(4)}), "0001");
  boardbench::Close();
}

TEST(CycleTimers, CraftedCommandIsMasked) {
  ASSERT_TRUE(Start(B(142, 8, 1)));
  *StateRow("CMD") = 0xFC;
  // The row was changed behind the board's back, as a damaged state file would do. The low three
  // bits of 0xFC are 4, so the data write must land at $6000 just as command 4 does.
  GameStateRestore(0);
  boardbench::Write(0xF000, 9);
  EXPECT_EQ(View(), V("9,0,0,0,15", kIdent, "0011"));
  boardbench::Close();
}

// The second list of steps must move the board away from the first, or a restore that does nothing
// would pass. 3D-BLOCK uses twenty more resets for that, since its count changes by resetting.
TEST(CycleTimers, StateRoundTrip) {
  RunRoundTrips({
      {"43", B(43, 8, 1), {{0x4022, 5}, {0x8122, 1}, {kInstr, 9}}, {{0x4022, 6}, {0x8122, 0}}},
      {"108", B(108, 8, 1), {{0x8FFF, 3}}, {{0x8FFF, 5}}},
      {"142", B(142, 8, 1), {{0xE000, 4}, {0xF000, 9}, {0x8000, 0xF}, {0xB000, 0xF}, {0xC000, 0}},
       {{0xE000, 4}, {0xF000, 1}, {0x9000, 0}}},
      {"SMB2J", U(UNLSMB2J_Init, 4, 1), {{0x4022, 0}, {0x4122, 1}, {kInstr, 200}}, {{0x4022, 1}, {0x4122, 0}}},
      {"3D-BLOCK", U(UNL3DBlock_Init, 2, 1), {{kReset, 0}, {0x4E00, 1}, {kInstr, 3}}, Cat({std::vector<boardbench::Step>(20, {kReset, 0}), {{0x4E00, 2}}})},
  });
}

}  // namespace
