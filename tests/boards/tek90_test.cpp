// The TEK90 family: 90, 160, 209, 211 and UNIF TEK90.
#include <gtest/gtest.h>

#include <set>

#include "boards/boards.h"
#include "boards/mmc3bench.h"
#include "testhost.h"
#include "zorv.h"

using namespace mmc3bench;

namespace {

// Checks how the mode registers at $D000-$D003 decide what the PRG, CHR and name-table registers
// mean, then the multiplier, the jumper, the interrupt counter and the CHR latch. Scripts run
// through RunTable and are compared as bank text plus a trace; Chr8 and Chr4 spell out the 1 KiB
// banks of 8 KiB and 4 KiB selections. Bank registers hold $FF after power-on, which is why
// scripts clear the high CHR bytes where they matter. The last tests plant or round-trip saved
// fields.
TEST(Tek90, Banks) {
  // The low bits of $D000 set the PRG bank size: 2 is 8 KiB banks 8 to 11 in mode 4, but 3 in mode
  // 1 is 6 and 7. Bit 7 puts ROM at $6000, where register 3 holding 2 gives 2 * 2 + 1 = 5. $D003
  // adds outer banks: 64 + 1 = 65 for PRG, 32 + 2 = 34 for 8 KiB CHR. In 1 KiB mode, low 5 and
  // high 1 make 261, and untouched registers reduce to 511.
  RunTable({
      {"power: the last 32 KiB of the first 512 KiB", B(90, 64, 8), {}, V("0,60,61,62,63", Chr8(7), "0011")},
      {"160 is the same board", B(160, 64, 8), {}, V("0,60,61,62,63", Chr8(7), "0011")},
      {"PRG mode 1 with $6000",
       B(90, 64, 8), {{0xD000, 0x81}, {0x8001, 3}, {0x8003, 2}}, V("5,6,7,62,63", Chr8(7), "0101")},
      {"PRG mode 3: 8 KiB banks, last fixed",
       B(90, 64, 8), {{0xD000, 0x03}, {0x8000, 1}, {0x8001, 2}, {0x8002, 3}}, V("0,1,2,3,63", Chr8(7), "0101")},
      {"PRG mode 4: 32 KiB from register 3", B(90, 64, 8), {{0xD000, 0x04}, {0x8003, 2}}, V("0,8,9,10,11", Chr8(7), "0101")},
      {"PRG mode 5", B(90, 64, 8), {{0xD000, 0x05}, {0x8001, 1}, {0x8003, 4}}, V("0,2,3,8,9", Chr8(7), "0101")},
      {"PRG mode 7 with the outer 512 KiB bank",
       B(90, 128, 8), {{0xD003, 0x02}, {0xD000, 0x07}, {0x8000, 1}, {0x8001, 2}, {0x8002, 3}, {0x8003, 4}},
       V("0,65,66,67,68", Chr8(7), "0101")},
      {"$8FF8 and $D800 change nothing", B(90, 64, 8), {{0x8FF8, 0}, {0xD800, 3}}, V("0,60,61,62,63", Chr8(7), "0011")},
      {"CHR 1 KiB mode from low and high bytes",
       B(90, 8, 64), {{0xD000, 0x18}, {0xD003, 0x20}, {0x9000, 5}, {0xA000, 1}, {0x9007, 9}, {0xA007, 0}},
       V("0,12,13,14,15", "261,511,511,511,511,511,511,9", "0101")},
      {"CHR 2 KiB mode from registers 0, 2, 4, 6",
       B(90, 8, 16), {{0xD000, 0x10}, {0x9000, 1}, {0x9002, 2}, {0x9004, 3}, {0x9006, 4}},
       V("0,12,13,14,15", "2,3,4,5,6,7,8,9", "0101")},
      {"CHR outer 256 KiB bank", B(90, 8, 64), {{0xD003, 0x01}, {0x9000, 2}},
       V("0,12,13,14,15", Chr8(34), "0101")},
      {"mirroring from $D001", B(90, 8, 8), {{0xD001, 3}}, V("0,12,13,14,15", Chr8(7), "1111")},
      {"90 ignores ROM name tables", B(90, 8, 8), {{0xB000, 5}, {0xD000, 0x20}}, V("0,12,13,14,15", Chr8(7))},
      {"211: ROM name tables where bit 7 differs",
       B(211, 8, 8), {{0xB001, 1}, {0xB002, 0x80}, {0xB003, 0x81}, {0xD001, 0x00}}, V("0,12,13,14,15", Chr8(7), "01??")},
      {"211: ROM only", B(211, 8, 8), {{0xD000, 0x40}}, V("0,12,13,14,15", Chr8(7), "????")},
      {"209 needs bit 5", B(209, 8, 8), {{0xB002, 0x80}, {0xD000, 0x20}}, V("0,12,13,14,15", Chr8(7), "00?0")},
  });
}

TEST(Tek90, ReadBacksAndJumper) {
  // After power-on both factors are $FF, and $FF * $FF = $FE01 reads low byte first. $12 * $34 is
  // $03A8. The jumper is one byte, so $C0 plus $40 wraps to 0 at the first reset.
  RunTable({
      {"product and jumper after power", B(90, 8, 8), {R(0x5800), R(0x5801), R(0x5803), R(0x5000), R(0x5FFF)},
       V("0,12,13,14,15", Chr8(7), "0011"), "[01][fe][ff][00][00]"},
      {"multiplier", B(90, 8, 8), {{0x5800, 0x12}, {0x5801, 0x34}, {0x5803, 0x56}, R(0x5800), R(0x5801), R(0x5803), R(0x5802)},
       V("0,12,13,14,15", Chr8(7), "0011"), "[a8][03][56][00]"},
      {"211 jumper starts at $C0; resets add $40", B(211, 8, 8), {R(0x5000), RESET, R(0x5000), RESET, R(0x5000)},
       V("0,12,13,14,15", Chr8(7), "0011"), "[c0][00][40]"},
      {"209 jumper", B(209, 8, 8), {R(0x5000), RESET, R(0x5000)}, V("0,12,13,14,15", Chr8(7), "0011"), "[00][40]"},
  });
}

TEST(Tek90, Counter) {
  // Row one: the prescaler wraps on the first cycle and takes the count from $FE to $FF; 256
  // cycles later it wraps again and the count passes to 0. Counting down, the 3-bit prescaler
  // wraps every 8 cycles and the interrupt comes when 0 becomes $FF. With the line source, 100 CPU
  // cycles do nothing and eight clocks carry $F8 past $FF. With the PPU source, $FC needs two
  // address changes; the repeated $0010 adds none.
  RunTable({
      {"up from $FE with the prescaler at $FF: wraps to $FF quietly, to $00 with the interrupt",
       B(90, 8, 8),
       {{0xC006, 0}, {0xC001, 0x40}, {0xC004, 0xFF}, {0xC005, 0xFE}, {0xC003, 0}, CY(1), CY(255), CY(1)},
       V("0,12,13,14,15", Chr8(7), "0011"), "001"},
      {"down with the 3-bit prescaler",
       B(90, 8, 8),
       {{0xC006, 0}, {0xC001, 0x84}, {0xC004, 0x00}, {0xC005, 0x01}, {0xC003, 0}, CY(1), CY(7), CY(1), CY(7), {0xC002, 0}, S},
       V("0,12,13,14,15", Chr8(7), "0011"), "00110"},
      {"disabled: no interrupt", B(90, 8, 8), {{0xC006, 0}, {0xC001, 0x40}, {0xC004, 0xFF}, {0xC005, 0xFF}, {0xC002, 0}, CY(1)},
       V("0,12,13,14,15", Chr8(7), "0011"), "0"},
      {"eight clocks per line", B(90, 8, 8),
       {{0xC006, 0}, {0xC001, 0x41}, {0xC004, 0xF8}, {0xC005, 0xFF}, {0xC003, 0}, CY(100), C2},
       V("0,12,13,14,15", Chr8(7), "0011"), "01"},
      {"PPU address changes clock twice", B(90, 8, 8),
       {{0xC006, 0}, {0xC001, 0x42}, {0xC004, 0xFC}, {0xC005, 0xFF}, {0xC003, 0}, F(0x0010), F(0x0010), S, F(0x0020), S},
       V("0,12,13,14,15", Chr8(7), "0011"), "01"},
  });
}

TEST(Tek90, CounterLoadsXor) {
  ASSERT_TRUE(Start(B(90, 8, 8)));
  // The XOR value is applied when the count is loaded, so it has to be written first: $10 ^ $FF =
  // $EF. The counter scripts above set it to 0 for plain loads.
  boardbench::Write(0xC006, 0xFF);
  boardbench::Write(0xC005, 0x10);
  EXPECT_EQ(*StateRow("IRQC"), 0xEF);
  boardbench::Close();
}

// 209 in 4 KiB CHR mode: fetches from $xFD0 and $xFE0 pick the registers of each half.
TEST(Tek90, Board209ChrLatch) {
  // Before any fetch the halves use registers 0 and 4, here banks 1 and 5. A fetch changes just
  // its own half: $0FE0 moves the lower one to register 2, bank 3, and $1FE0 the upper one to
  // register 6.
  RunTable({
      {"$0FE0 picks register 2, $0FD0 register 0",
       B(209, 8, 32),
       {{0xD000, 0x08}, {0xA000, 0}, {0xA002, 0}, {0xA004, 0}, {0xA006, 0}, {0x9000, 1}, {0x9002, 3}, {0x9004, 5}, {0x9006, 6},
        F(0x0FE0), F(0x1FE0)},
       V("0,12,13,14,15", Chr4(3, 6))},
      {"and back", B(209, 8, 32),
       {{0xD000, 0x08}, {0xA000, 0}, {0xA002, 0}, {0xA004, 0}, {0xA006, 0}, {0x9000, 1}, {0x9002, 3}, {0x9004, 5}, {0x9006, 6},
        F(0x0FE0), F(0x0FD0)},
       V("0,12,13,14,15", Chr4(1, 5))},
      {"90 has no latch", B(90, 8, 32),
       {{0xD000, 0x08}, {0xA000, 0}, {0xA004, 0}, {0x9000, 1}, {0x9002, 3}, {0x9004, 5}, F(0x0FE0)},
       V("0,12,13,14,15", Chr4(1, 5))},
  });
}

TEST(Tek90, TracesWrites) {
  ASSERT_TRUE(Start(B(90, 8, 8)));
  // Drops what loading printed, so the exact comparison sees just the three writes.
  testhost::Clear();
  boardbench::Write(0x8000, 0x05);
  boardbench::Write(0xC006, 0x03);
  boardbench::Write(0xD001, 0x81);
  EXPECT_EQ(testhost::messages,
            "bs 8000 05\nbs c006 03\nXor Value: 3\nMirroring mode: Horizontal\nMirroring flag: On\n");
  boardbench::Close();
}

TEST(Tek90, CraftedChrLatchIsMasked) {
  ASSERT_TRUE(Start(B(209, 8, 32)));
  boardbench::Write(0xD000, 0x08);
  uint8 *latch = StateRow("CHRL");
  ASSERT_NE(latch, nullptr);
  // Both values lie outside the eight CHR registers. The restore hook must cut them to their low
  // three bits, $FE to 6 and $99 to 1, before they select a register.
  latch[0] = 0xFE;
  latch[1] = 0x99;
  GameStateRestore(0);
  EXPECT_EQ(latch[0], 6);
  EXPECT_EQ(latch[1], 1);
  boardbench::Close();
}

TEST(Tek90, StateKeepsEveryRegister) {
  ASSERT_TRUE(Start(B(90, 8, 8)));
  const std::vector<std::string> tags = Tags();
  // Equal prefixes collapse in the set, so its size matches the number of tags only when no two
  // share their first four characters.
  std::set<std::string> four;
  for (const std::string &t : tags) four.insert(t.substr(0, 4));
  EXPECT_EQ(four.size(), tags.size()) << "every tag is distinct in its first four characters";
  boardbench::Close();
  // The first row runs five instructions so that the counter has moved when it is saved. Its
  // change list includes a reset, which advances the jumper, and the $5000 probe shows whether
  // that comes back.
  RunRoundTrips({
      {"90, 1 KiB CHR with register 7 and the counter",
       B(90, 8, 64),
       {{0xD000, 0x1B}, {0x9007, 9}, {0xA007, 0}, {0xB000, 3}, {0xC006, 1}, {0xC007, 5}, {0xC001, 0x44}, {0xC004, 3},
        {0xC005, 9}, {0xC003, 0}, {0x5800, 7}, {kInstr, 5}},
       {{0xD000, 0x1A}, {0x9007, 2}, {0xC007, 9}, {0xC001, 0x80}, {0xC005, 1}, {0xC002, 0}, {0x5800, 1}, {kReset, 0}},
       {0x5800, 0x5000}},
      {"209 latch", B(209, 8, 32), {{0xD000, 0x08}, {0x9002, 3}, {0xA002, 0}, {kFetch | 0x0FE0, 0}},
       {{0xD000, 0x08}, {kFetch | 0x0FD0, 0}}},
      {"211 name tables", B(211, 8, 8), {{0xB001, 1}, {0xB002, 0x80}}, {{0xD000, 0x40}, {0xB002, 0x02}}},
  });
}

}  // namespace
