// The discrete data-latch boards and NROM, loaded from iNES images through the real loader.
#include "boards/datalatch.h"

#include <gtest/gtest.h>

#include <cstring>

#include "boards/boardbench.h"
#include "boards/boards.h"
#include "state.h"
#include "testhost.h"
#include "zorv.h"

using boardbench::Rom;
using boardbench::Row;

namespace {

// An r marks a 1 KiB bank of CHR RAM, to tell it from ROM banks with the same number.
constexpr const char *kRAM = "C:r0,r1,r2,r3,r4,r5,r6,r7";

// Builds the text that a board's view is compared with. The dash for $6000 is fixed here because
// no board in these tables maps anything readable there, so prg lists just the four banks from
// $8000 up.
std::string V(const char *prg, const char *chr, const char *nt) {
  return std::string("P:-,") + prg + " " + chr + " N:" + nt;
}

// Bank numbers in the results are 8 KiB for PRG and 1 KiB for CHR, so a 16 KiB bank n shows as 2n,
// 2n+1, a 32 KiB bank starts at 4n and an 8 KiB CHR bank at 8n. UNROM: 0x0D & 7 is 5, hence 10,11.
// Board 11: 0x53 is PRG 3 (12-15) and CHR 5 (40-47). Board 113: 0x4D has PRG 1 in bit 3, CHR 5 in
// the low bits and 8 more from bit 6, so CHR 13 starts at 104.
TEST(DataLatch, BanksAfterWrites) {
  // {mapper, PRG 16 KiB count, CHR 8 KiB count (0 = RAM), header mirroring bits}
  boardbench::RunTable({
      {"NROM-128 shows its 16 KiB twice",
       {0, 1, 1, 1},
       {},
       V("0,1,0,1", "C:0,1,2,3,4,5,6,7", "0101")},
      {"NROM-256", {0, 2, 1, 0}, {}, V("0,1,2,3", "C:0,1,2,3,4,5,6,7", "0011")},
      {"UNROM: last write wins, masked to 8 banks",
       {2, 8, 0, 0},
       {{0x8000, 3}, {0xC123, 0x0D}},
       V("10,11,14,15", kRAM, "0011")},
      {"CNROM: CHR L&3",
       {3, 2, 4, 1},
       {{0x8000, 0x07}},
       V("0,1,2,3", "C:24,25,26,27,28,29,30,31", "0101")},
      {"CNROM with 16 KiB PRG",
       {3, 1, 4, 0},
       {{0xFFFF, 0x01}},
       V("0,1,0,1", "C:8,9,10,11,12,13,14,15", "0011")},
      {"ANROM: 32 KiB L&15, one-screen from bit 4",
       {7, 8, 0, 0},
       {{0x8000, 0x12}},
       V("8,9,10,11", kRAM, "1111")},
      {"11: PRG low nibble, CHR high",
       {11, 8, 16, 0},
       {{0x8000, 0x53}},
       V("12,13,14,15", "C:40,41,42,43,44,45,46,47", "0011")},
      {"CPROM: 4 KiB RAM bank at $1000",
       {13, 2, 0, 0},
       {{0x8000, 0x06}},
       V("0,1,2,3", "C:r0,r1,r2,r3,r8,r9,r10,r11", "0011")},
      {"CPROM with 16 KiB PRG",
       {13, 1, 0, 0},
       {},
       V("0,1,0,1", "C:r0,r1,r2,r3,r0,r1,r2,r3", "0011")},
      {"36: only $F000-$FFFE latch",
       {36, 8, 16, 0},
       {{0x8000, 0x31}, {0xF000, 0x21}, {0xFFFF, 0x33}},
       V("8,9,10,11", "C:8,9,10,11,12,13,14,15", "0011")},
      {"38: latch at $7000, not at $8000",
       {38, 8, 4, 0},
       {{0x7000, 0x0E}, {0x8000, 0x01}},
       V("8,9,10,11", "C:24,25,26,27,28,29,30,31", "0011")},
      {"66 MHROM",
       {66, 4, 4, 0},
       {{0x8000, 0x13}},
       V("4,5,6,7", "C:24,25,26,27,28,29,30,31", "0011")},
      {"70", {70, 8, 16, 0}, {{0x8000, 0x25}}, V("4,5,14,15", "C:40,41,42,43,44,45,46,47", "0011")},
      {"78: one-screen page 1 from bit 3",
       {78, 8, 16, 0},
       {{0x8000, 0x2B}},
       V("6,7,14,15", "C:16,17,18,19,20,21,22,23", "1111")},
      {"78: one-screen page 0",
       {78, 8, 16, 0},
       {{0x8000, 0x23}},
       V("6,7,14,15", "C:16,17,18,19,20,21,22,23", "0000")},
      {"87 powers on with the latch at $FF",
       {87, 2, 4, 0},
       {},
       V("0,1,2,3", "C:24,25,26,27,28,29,30,31", "0011")},
      {"87: bit 0 of the write dropped",
       {87, 2, 4, 0},
       {{0x6000, 0x05}},
       V("0,1,2,3", "C:16,17,18,19,20,21,22,23", "0011")},
      {"87 with 16 KiB PRG", {87, 1, 4, 0}, {}, V("0,1,0,1", "C:24,25,26,27,28,29,30,31", "0011")},
      {"93 SUNSOFT_UNROM", {93, 8, 0, 0}, {{0x8000, 0x31}}, V("6,7,14,15", kRAM, "0011")},
      {"94", {94, 8, 0, 0}, {{0x8000, 0x0C}}, V("6,7,14,15", kRAM, "0011")},
      {"107 powers on with the latch at $FF",
       {107, 8, 8, 0},
       {},
       V("12,13,14,15", "C:56,57,58,59,60,61,62,63", "0011")},
      {"107", {107, 8, 8, 0}, {{0x8000, 0x03}}, V("4,5,6,7", "C:24,25,26,27,28,29,30,31", "0011")},
      {"113: latch at $4100-$7FFF, CHR bit 3 from bit 6",
       {113, 16, 16, 0},
       {{0x4100, 0x4D}, {0x8000, 0x00}},
       V("4,5,6,7", "C:104,105,106,107,108,109,110,111", "0011")},
      {"140: latch at $6000-$7FFF",
       {140, 4, 4, 0},
       {{0x6000, 0x12}, {0x8000, 0x33}},
       V("4,5,6,7", "C:16,17,18,19,20,21,22,23", "0011")},
      {"144: $8000 itself ignored",
       {144, 8, 16, 0},
       {{0x8001, 0x12}, {0x8000, 0x51}},
       V("8,9,10,11", "C:8,9,10,11,12,13,14,15", "0011")},
      {"152: one-screen from bit 7",
       {152, 8, 16, 0},
       {{0x8000, 0xA5}},
       V("4,5,14,15", "C:40,41,42,43,44,45,46,47", "1111")},
      {"180: switchable bank at $C000",
       {180, 8, 0, 0},
       {{0x8000, 0x02}},
       V("0,1,4,5", kRAM, "0011")},
      {"184: two 4 KiB CHR banks",
       {184, 2, 4, 0},
       {{0x6000, 0x25}},
       V("0,1,2,3", "C:20,21,22,23,8,9,10,11", "0011")},
      {"184 with 16 KiB PRG", {184, 1, 4, 0}, {}, V("0,1,0,1", "C:0,1,2,3,0,1,2,3", "0011")},
      {"240: latch at $4020-$5FFF",
       {240, 8, 16, 0},
       {{0x5000, 0x21}},
       V("8,9,10,11", "C:8,9,10,11,12,13,14,15", "0011")},
  });
}

// These rows name the init function because the board has no mapper number here; the leading 0 in
// the Rom is a filler. Take 0x35: block 3 from bits 4-5 and inner bank 5 give 3 x 8 + 5 = 29,
// which on a 16-bank ROM is bank 13, shown as 26,27. The fixed half is the last bank of the same
// block, 31, which becomes 15, shown as 30,31.
TEST(DataLatch, A65ASModes) {
  boardbench::RunBoardTable(
      BMCA65AS_Init,
      {
          {"power: 16 KiB mode, vertical", {0, 16, 0, 0}, {}, V("0,1,14,15", kRAM, "0101")},
          {"bit 6: 32 KiB mode; bit 3 horizontal",
           {0, 16, 0, 0},
           {{0x8000, 0x5B}},
           V("20,21,22,23", kRAM, "0011")},
          {"outer block from bits 4-5",
           {0, 16, 0, 0},
           {{0x8000, 0x35}},
           V("26,27,30,31", kRAM, "0101")},
          {"bit 7: one-screen page from bit 5",
           {0, 16, 0, 0},
           {{0x8000, 0xA0}},
           V("0,1,14,15", kRAM, "1111")},
      });
}

// Reset keeps the latch; a loaded state re-syncs from it; power loads the power-on value.
TEST(DataLatch, ResetStateAndPower) {
  // Four PRG and four CHR banks leave room for both halves of 0x13 to change the view, so a lost
  // latch can't go unnoticed.
  ASSERT_TRUE(boardbench::Load({66, 4, 4, 0}));
  const std::string start = boardbench::View();
  boardbench::Write(0x8000, 0x13);
  const std::string after = boardbench::View();
  // Guards the checks below: if the write had no effect, comparing with either view would prove
  // nothing.
  EXPECT_NE(after, start);
  ResetNES();
  EXPECT_EQ(boardbench::View(), after);

  // The row must point at latche itself and be one byte long; a row with the right tag but another
  // address would save a value the board doesn't use.
  bool registered = false;
  for (int x = 0; x < SFEXINDEX; x++)
    if (SFMDATA[x].v == &latche && SFMDATA[x].s == 1 && !std::strncmp(SFMDATA[x].desc, "LATC", 4))
      registered = true;
  EXPECT_TRUE(registered) << "the latch is saved as LATC";
  // Assigning the variable doesn't touch the mapping. The banks move when GameStateRestore runs,
  // which is what the comparison after it shows.
  latche = 0x00;  // as a state file would bring it back
  ASSERT_NE(GameStateRestore, nullptr);
  GameStateRestore(0);
  EXPECT_EQ(boardbench::View(), start);

  // The latch has to be away from its power-on value first, or PowerNES would have nothing to
  // undo. Unlike the reset above, power brings the first view back.
  boardbench::Write(0x8000, 0x13);
  PowerNES();
  EXPECT_EQ(boardbench::View(), start);
  boardbench::Close();
}

// The log line is the address in four hex digits and the value in two, both lower case. The three
// writes cover ROM space, $6000-$7FFF and the area just above the CPU registers.
TEST(DataLatch, NromLogsWritesAndChangesNothing) {
  ASSERT_TRUE(boardbench::Load({0, 2, 1, 0}));
  const std::string before = boardbench::View();
  // Drops what loading may have logged, since the comparison below is with the whole text.
  testhost::Clear();
  boardbench::Write(0x8000, 0x05);
  boardbench::Write(0x6001, 0x12);
  boardbench::Write(0x4020, 0xFF);
  EXPECT_EQ(testhost::messages, "bs 8000 05\nbs 6001 12\nbs 4020 ff\n");
  EXPECT_EQ(boardbench::View(), before);
  EXPECT_EQ(SFEXINDEX, 0) << "NROM registers no state";
  boardbench::Close();
}

}  // namespace
