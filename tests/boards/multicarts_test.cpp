// Multicart and menu boards: 57, 42in1ResetSwitch, 226, 64in1NoRepeat, 70in1, 70in1B, 13in1JY110,
// 235, Ghostbusters63in1, N625092 (221), T-262, GS-2004, 222, 15.
#include <gtest/gtest.h>

#include <set>

#include "boards/boards.h"
#include "boards/mmc3bench.h"
#include "bus.h"
#include "ines.h"
#include "testhost.h"
#include "x6502.h"
#include "zorv.h"

using namespace mmc3bench;

namespace {

// The pattern pages of a board that keeps its first 8 KiB of CHR in place. Rows that use it for a
// board with just one CHR bank also check that PRG writes leave the pattern pages alone.
const std::string kIdent = "0,1,2,3,4,5,6,7";

// Expected numbers are 8 KiB banks, so a 16 KiB bank n shows as 2n, 2n + 1. Mapper 226 with $63
// takes bank 3 in 16 KiB mode and shows 6,7 twice. With 1 MiB a reset adds 512 KiB, or 64 banks,
// so 2,3 becomes 66,67; with only 128 KiB the same reset points past the image and the windows
// show "-". On N625092, $8041 gives outer bank 16, and 16 + 3 = 19 shows as 38,39.
TEST(Multicarts, Banks) {
  // More cases worked out. For 70in1B, outer 1 and inner 2 make 8 + 2 = 10, shown as 20,21, with
  // the last bank of that group at $C000. For T-262, outer 24 stays locked while the later value 5
  // still sets the inner bank: 24 + 5 = 29, shown as 58,59. For mapper 15, $C1 at $8000 maps
  // 2,3,4,5, and bit 7 swaps each pair to 3,2,5,4, while $82 at $8002 repeats the single bank 2 *
  // 2 + 1 = 5.
  RunTable({
      {"57: 32 KiB mode", B(57, 8, 8), {{0x8800, 0x80}}, V("0,8,9,10,11", Chr8(0), "0011")},
      {"57: 16 KiB mode, CHR from both registers, vertical",
       B(57, 8, 16), {{0x8800, 0x5D}, {0x8000, 0x02}}, V("0,4,5,4,5", Chr8(15))},
      {"226 power", B(226, 8, 1), {}, V("-,0,1,2,3", kIdent, "0011")},
      {"226: 16 KiB mode, mirroring bit 6", B(226, 8, 1), {{0x8000, 0x63}}, V("-,6,7,6,7", kIdent)},
      {"226: 32 KiB mode", B(226, 8, 1), {{0x8000, 0x02}}, V("-,4,5,6,7", kIdent, "0011")},
      {"226 with 1 MiB: a reset reaches the second 512 KiB", B(226, 64, 1), {{0x8000, 0x21}, RESET},
       V("-,66,67,66,67", kIdent, "0011")},  // chip 1 lies inside the image,
      {"226 without it: a reset floats", B(226, 8, 1), {{0x8000, 0x21}, RESET}, V("-,-,-,-,-", kIdent, "0011")},
      {"226: a second reset comes back", B(226, 8, 1), {{0x8000, 0x21}, RESET, RESET}, V("-,2,3,2,3", kIdent, "0011")},
      {"64in1NoRepeat power: bank 7 twice", U(BMC64in1nr_Init, 16, 8), {}, V("-,14,15,14,15", Chr8(0))},
      {"64in1NoRepeat 32 KiB", U(BMC64in1nr_Init, 16, 8), {{0x5001, 0x85}, {0x5002, 1}}, V("-,20,21,22,23", Chr8(4))},
      {"64in1NoRepeat: only $C000 with r0 bit 7 clear",
       U(BMC64in1nr_Init, 16, 8), {{0x5000, 0x24}, {0x8000, 9}, {0x5001, 0x42}}, V("-,14,15,10,11", Chr8(2), "0011")},
      {"70in1 modes", U(BMC70in1_Init, 16, 8), {{0x8025, 0}, {0xC003, 0}}, V("-,6,7,14,15", Chr8(5), "0011")},
      {"70in1 32 KiB", U(BMC70in1_Init, 16, 8), {{0xC025, 0}}, V("-,8,9,10,11", Chr8(0), "0011")},
      {"70in1 16 KiB twice", U(BMC70in1_Init, 16, 8), {{0xC036, 0}}, V("-,12,13,12,13", Chr8(0), "0011")},
      {"70in1B outer bank", U(BMC70in1B_Init, 32, 8), {{0x8001, 0}, {0xC002, 0}}, V("-,20,21,30,31", Chr8(0))},
      {"13in1JY110 mode 0", U(BMC13in1JY110_Init, 16, 1), {{0xD003, 3}}, V("-,12,13,14,15", kIdent, "0011")},
      {"13in1JY110 mode 1: two 16 KiB banks",
       U(BMC13in1JY110_Init, 16, 1), {{0x8001, 1}, {0xD003, 2}, {0xD000, 1}}, V("-,12,13,2,3", kIdent, "0011")},
      {"13in1JY110 mode 2", U(BMC13in1JY110_Init, 16, 1),
       {{0x8000, 8}, {0x8001, 5}, {0x8002, 6}, {0xD000, 2}}, V("-,2,5,6,31", kIdent, "0011")},
      {"13in1JY110 mode 3", U(BMC13in1JY110_Init, 16, 1),
       {{0x8000, 1}, {0x8001, 2}, {0x8002, 3}, {0x8003, 4}, {0xD000, 3}, {0xD001, 2}}, V("-,1,2,3,4", kIdent, "0000")},
      {"13in1JY110 mode 4", U(BMC13in1JY110_Init, 16, 1), {{0xD003, 1}, {0xD000, 4}}, V("-,4,5,6,7", kIdent, "0011")},
      {"13in1JY110 mode 5: two 16 KiB banks",
       U(BMC13in1JY110_Init, 32, 1), {{0x8001, 1}, {0x8003, 2}, {0xD003, 2}, {0xD000, 5}}, V("-,12,13,14,15", kIdent, "0011")},
      {"13in1JY110 mode 6 maps nothing", U(BMC13in1JY110_Init, 16, 1), {{0xD003, 2}, {0xD000, 6}}, V("-,8,9,10,11", kIdent, "0011")},
      {"235 power", B(235, 32, 1), {}, V("-,0,1,2,3", kIdent)},
      {"235 32 KiB with the high bits", B(235, 64, 1), {{0xA305, 0}}, V("-,84,85,86,87", kIdent, "0011")},
      {"235 16 KiB, one-screen", B(235, 64, 1), {{0x9C03, 0}}, V("-,14,15,14,15", kIdent, "0000")},
      {"Ghostbusters 16 KiB mode", U(BMCGhostbusters63in1_Init, 16, 1), {{0x8000, 0x65}}, V("-,10,11,10,11", kIdent)},
      {"Ghostbusters board CHR", U(BMCGhostbusters63in1_Init, 16, 1), {{0x8001, 0x02}}, V("-,0,1,2,3", Chr8(0, "16:"), "0011")},
      {"Ghostbusters chip 1 absent floats", U(BMCGhostbusters63in1_Init, 16, 1), {{0x8001, 0x01}}, V("-,-,-,-,-", kIdent, "0011")},
      {"N625092: bit 1 clear: one bank twice", B(221, 32, 1), {{0x8041, 0}, {0xC003, 0}}, V("-,38,39,38,39", kIdent, "0011")},
      {"N625092: bits 1 and 8: bank and 7", B(221, 32, 1), {{0x8102, 0}, {0xC003, 0}}, V("-,6,7,14,15", kIdent)},
      {"N625092: bit 1 only: a 32 KiB pair", B(221, 32, 1), {{0x8002, 0}, {0xC003, 0}}, V("-,4,5,6,7", kIdent)},
      {"T-262 power", U(BMCT262_Init, 32, 1), {}, V("-,14,15,14,15", kIdent)},
      {"T-262: the first write off $8000 locks the outer bank",
       U(BMCT262_Init, 32, 1), {{0x8162, 3}, {0x8000, 2}, {0x8004, 5}}, V("-,58,59,62,63", kIdent, "0011")},
      {"T-262 reset unlocks", U(BMCT262_Init, 32, 1), {{0x8162, 3}, RESET, {0x8004, 5}}, V("-,0,1,14,15", kIdent)},
      {"GS-2004 power: last 32 KiB, chip 1 absent floats", U(BMCGS2004_Init, 16, 1), {}, V("-,28,29,30,31", kIdent, "0011")},
      {"GS-2004", U(BMCGS2004_Init, 16, 1), {{0x8000, 2}}, V("-,8,9,10,11", kIdent, "0011")},
      {"222 banks", B(222, 8, 16),
       {{0x8000, 3}, {0xA000, 4}, {0xB000, 9}, {0xB002, 10}, {0xE002, 77}, {0x9000, 1}}, V("-,3,4,14,15", "9,10,0,0,0,0,0,77", "0011")},
      {"15 power: four 8 KiB banks", B(15, 8, 1), {}, V("0,0,1,2,3", kIdent)},
      {"15 $8001 leaves the upper half", B(15, 8, 1), {{0x8001, 2}}, V("0,4,5,2,3", kIdent)},
      {"15 $8000 with bit 7", B(15, 8, 1), {{0x8000, 0xC1}}, V("0,3,2,5,4", kIdent, "0011")},
      {"15 $8003", B(15, 8, 1), {{0x8003, 0x02}}, V("0,4,5,4,5", kIdent)},
      {"15 $8002", B(15, 8, 1), {{0x8002, 0x82}}, V("0,5,5,5,5", kIdent)},
      {"15 other addresses: mirroring only", B(15, 8, 1), {{0x8001, 2}, {0x9000, 0x40}}, V("0,4,5,2,3", kIdent, "0011")},
  });
}

// The tables cover what a script can record; the checks after them need the message log or a
// chosen value on the data bus.
TEST(Multicarts, SwitchesAndReadBacks) {
  RunTable({
      {"57: $6000 counts 1, 2, 3, 0 over resets", B(57, 8, 8), {R(0x6000), RESET, R(0x6000), RESET, R(0x6000), RESET, R(0x6000), RESET, R(0x6000)},
       V("0,0,1,0,1", Chr8(0), "0011"), "[00][01][02][03][00]"},
      {"Ghostbusters bank 1 floats", U(BMCGhostbusters63in1_Init, 16, 1), {{0x8000, 0x80}, {kLine | 0, 0}},
       V("-,0,1,2,3", kIdent, "0011")},
  });
  ASSERT_TRUE(Start(B(57, 8, 8)));
  // Drops whatever was printed while the game started, so that the comparison sees only the two
  // resets. The counter starts at 0 and is stepped before it is printed, hence 01 first.
  testhost::Clear();
  mmc3bench::Run({RESET, RESET});
  EXPECT_EQ(testhost::messages, "Select Register = 01\nSelect Register = 02\n");
  boardbench::Close();
  // View() follows the page tables, which still point at banks 0 to 3 in the row above, so it
  // cannot show that reads float. Calling the read handler does.
  ASSERT_TRUE(Start(U(BMCGhostbusters63in1_Init, 16, 1)));
  boardbench::Write(0x8000, 0x80);
  // X.DB is the last value on the CPU data bus, which an open-bus read returns. $EE is unlike the
  // small bank numbers in the ROM, so a read that did reach the ROM would not match.
  X.DB = 0xEE;
  EXPECT_EQ(ARead[0x8000](0x8000), 0xEE) << "bank 1 reads open bus";
  boardbench::Write(0x8000, 0x00);
  // After bank 0 is selected, $A000 holds the second 8 KiB bank, whose bytes read 1, so floating
  // ends with the register write.
  EXPECT_EQ(ARead[0xA000](0xA000), 1);
  boardbench::Close();
}

// 70in1: in mode $10 every ROM read takes the switch in its address's low four bits.
TEST(Multicarts, Switch70in1) {
  UnifChunk prg{"PRG0", std::vector<uint8>(0x40000)};
  // Each byte is the low byte of its own offset. Banks start at multiples of 256, so a read
  // returns the low byte of the address the board really used, whichever bank is mapped.
  for (size_t x = 0; x < prg.data.size(); x++) prg.data[x] = uint8(x);
  ASSERT_TRUE(StartUNIF({UnifText("MAPR", "70in1"), prg, UnifCHR("CHR0", 0x10000)}));
  EXPECT_EQ(ARead[0x8123](0x8123), 0x23);
  boardbench::Write(0xC010, 0);
  // The low nibble 3 of $8123 is replaced by 13, so the byte comes from an address ending in $2D.
  EXPECT_EQ(ARead[0x8123](0x8123), 0x2D) << "switch 13 in the low nibble";
  mmc3bench::Run({RESET});
  // The mode is written again after the reset, so the next read tests the stepped switch and not
  // whether the mode survived. 13 becomes 14, and $8120 reads as $2E.
  boardbench::Write(0xC010, 0);
  EXPECT_EQ(ARead[0x8120](0x8120), 0x2E) << "a reset steps the switch";
  boardbench::Close();
}

// 42in1ResetSwitch: a reset flips to the other PRG chip, the register value kept.
TEST(Multicarts, ResetSwitchChips) {
  // Two separate PRG chips are needed, so the board is loaded from UNIF chunks; View() then marks
  // banks of the second chip with "1:".
  ASSERT_TRUE(StartUNIF({UnifText("MAPR", "42in1ResetSwitch"), UnifPRG("PRG0", 0x20000),
                                    UnifPRG("PRG1", 0x20000, 0x80), UnifCHR("CHR0", 0x2000)}));
  boardbench::Write(0x8000, 0x23);
  EXPECT_EQ(View(), V("-,6,7,6,7", kIdent, "0011"));
  // $8000 is not written again after the reset. Seeing 6,7 twice on chip 1 therefore shows that
  // the board maps its banks anew from the kept value $23.
  mmc3bench::Run({RESET});
  EXPECT_EQ(View(), V("-,1:6,1:7,1:6,1:7", kIdent, "0011"));
  boardbench::Close();
}

// The first row counts 246 - 236 = 10 clocks, so the line rises on the tenth. In the second the
// line number is 241 during the write, which gives 234 - 230 = 4. It is set back to 100 before
// clocking, so only the line at the time of the write can explain the shorter count. Writing 0 to
// $F000 then lowers the line, as the sample without a clock shows.
TEST(Multicarts, Counter222) {
  RunTable({
      {"written during the visible lines: 246 - V lines", B(222, 8, 8),
       {L(100), {0xF000, 236}, C, C, C, C, C, C, C, C, C, C}, V("-,0,0,14,15", "0,0,0,0,0,0,0,0"), "0000000001"},
      {"written from line 240: 234 - V lines", B(222, 8, 8), {L(241), {0xF000, 230}, L(100), C, C, C, C, {0xF000, 0}, S, C},
       V("-,0,0,14,15", "0,0,0,0,0,0,0,0"), "000100"},
  });
}

TEST(Multicarts, TracesOf13in1JY110) {
  ASSERT_TRUE(Start(U(BMC13in1JY110_Init, 16, 1)));
  // The start may print text of its own, and the comparison below is with the whole log, so it is
  // emptied first.
  testhost::Clear();
  boardbench::Write(0xD003, 0x05);
  EXPECT_EQ(testhost::messages, "d003:0005\n00: 05 00\n");
  boardbench::Close();
}

TEST(Multicarts, Board15WorkRamIsBattery) {
  ASSERT_TRUE(Start(B(15, 8, 1, 2)));
  // Comparing pointers shows that the battery file and the save state share one block of work RAM
  // and not two copies.
  EXPECT_EQ(iNESCart.SaveGame[0], StateRow("WRAM"));
  EXPECT_EQ(iNESCart.SaveGameLen[0], 8192u);
  const std::vector<std::string> tags = Tags();
  EXPECT_EQ(tags.size(), 3u);
  // A set drops duplicates, so its size matches the list only when no tag repeats. Rows are looked
  // up by tag, and two with the same tag could not be told apart.
  EXPECT_EQ(std::set<std::string>(tags.begin(), tags.end()).size(), 3u) << "both latches have tags of their own";
  boardbench::Close();
}

// Resets appear among the steps where a board counts or flips on them, as that hidden state has to
// be saved too. On 226 the setup reset moves to the second 512 KiB and the one in the change moves
// back, so a restore has to bring back the flip as well as the register. On 57 the counter shows
// only through the read at $6000, and on 70in1 the stepped switch only through a ROM read in mode
// $10, so those addresses are listed for comparison.
TEST(Multicarts, StateRoundTrip) {
  RunRoundTrips({
      {"57", B(57, 8, 16), {{0x8800, 0x5D}, {0x8000, 2}, {kReset, 0}}, {{0x8800, 0x80}, {kReset, 0}}, {0x6000}},
      {"226", B(226, 64, 1), {{0x8000, 0x23}, {kReset, 0}}, {{0x8000, 0x02}, {kReset, 0}}},
      {"42in1ResetSwitch", U(BMC42in1r_Init, 16, 1), {{0x8000, 0x23}}, {{0x8000, 0x42}}},
      {"64in1NoRepeat", U(BMC64in1nr_Init, 16, 8), {{0x5001, 0x85}, {0x5002, 1}}, {{0x5000, 0x24}, {0x8000, 9}}},
      {"70in1", U(BMC70in1_Init, 16, 8), {{0x8025, 0}, {0xC013, 0}, {kReset, 0}, {0xC013, 0}}, {{0xC036, 0}, {0x8003, 0}}, {0x8000}},
      {"70in1B", U(BMC70in1B_Init, 32, 8), {{0x8001, 0}, {0xC002, 0}}, {{0x8003, 0}, {0xC025, 0}}},
      {"13in1JY110", U(BMC13in1JY110_Init, 16, 1), {{0x8001, 1}, {0xD003, 2}, {0xD000, 1}, {0xD001, 2}},
       {{0xD000, 0}, {0xD003, 5}, {0xD001, 1}}},
      {"235", B(235, 64, 1), {{0xA305, 0}}, {{0x9C03, 0}}},
      {"Ghostbusters63in1", U(BMCGhostbusters63in1_Init, 16, 1), {{0x8000, 0x65}, {0x8001, 2}}, {{0x8000, 0x02}, {0x8001, 0}}},
      {"N625092", B(221, 32, 1), {{0x8102, 0}, {0xC003, 0}}, {{0x8041, 0}, {0xC005, 0}}},
      {"T-262", U(BMCT262_Init, 32, 1), {{0x8162, 3}, {0x8004, 5}}, {{kReset, 0}, {0x8002, 1}}},
      {"GS-2004", U(BMCGS2004_Init, 16, 1), {{0x8000, 2}}, {{0x8000, 1}}},
      {"222", B(222, 8, 16), {{0x8000, 3}, {0xB002, 10}, {0x9000, 1}, {0xF000, 200}}, {{0x8000, 1}, {0xB002, 1}, {0x9000, 0}, {0xF000, 0}}},
      {"15", B(15, 8, 1), {{0x8001, 2}, {0x6000, 9}}, {{0x8003, 0x41}}},
  });
}

}  // namespace
