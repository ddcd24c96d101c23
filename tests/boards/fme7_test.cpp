// FME-7 (mapper 69): command/parameter banking, the $6000 window, the cycle counter, the 5B
// sound ports and the saved state.
#include <gtest/gtest.h>
#include <string>
#include "boards/boardbench.h"
#include "boards/mmc3bench.h"
#include "sound.h"
#include "mappers/s5bsnd.h"
#include "oldboards.h"

using boardbench::kCycles;
using boardbench::kRead;
using boardbench::Rom;

namespace {

using mmc3bench::V;

// 256 KiB of PRG is 32 banks of 8 KiB, so the fixed bank at $E000 is 31.
constexpr Rom k69{69, 16, 16, 0};
const std::string kChr0 = "0,1,2,3,4,5,6,7";

// The first column is the byte read at $6000, so 66 is the 0x42 written to RAM. In the disabled
// case 0x11 is written while bit 7 is clear; enabling again still finds 66, so that write was
// dropped. Command 0x1C acts as 12, since the low four bits count. The timer is loaded with 10:
// nine cycles leave the line down, the tenth raises it, and 255 more don't raise it again.
TEST(Fme7, Registers) {
  const std::string p0 = "-,0,1,30,31";
  boardbench::RunTable({
      {"power-on: nothing at $6000", k69, {}, V(p0, kChr0, "0011")},
      {"commands 9-11: PRG", k69, {{0x8000, 9}, {0xA000, 4}, {0x8000, 10}, {0xA000, 5}, {0x8000, 11}, {0xBFFF, 6}},
       V("-,4,5,6,31", kChr0, "0011")},
      {"commands 0-7: CHR", k69, {{0x8000, 0}, {0xA000, 40}, {0x8000, 7}, {0xA000, 47}},
       V(p0, "40,1,2,3,4,5,6,47", "0011")},
      {"command 8: ROM at $6000", k69, {{0x8000, 8}, {0xA000, 0x05}}, V("5,0,1,30,31", kChr0, "0011")},
      {"command 8: RAM enabled takes writes", k69, {{0x8000, 8}, {0xA000, 0xC0}, {0x6000, 0x42}},
       V("66,0,1,30,31", kChr0, "0011")},
      {"RAM selected but disabled: open bus, writes lost", k69,
       {{0x8000, 8}, {0xA000, 0xC0}, {0x6000, 0x42}, {0xA000, 0x40}, {0x6000, 0x11}, {0xA000, 0xC0}},
       V("66,0,1,30,31", kChr0, "0011")},
      {"bit 6 set, bit 7 clear reads open bus", k69, {{0x8000, 8}, {0xA000, 0xC0}, {0xA000, 0x40}},
       V(p0, kChr0, "0011")},
      {"command 12: vertical", k69, {{0x8000, 12}, {0xA000, 0}}, V(p0, kChr0, "0101")},
      {"command 12: page 0, page 1", k69, {{0x8000, 12}, {0xA000, 2}}, V(p0, kChr0, "0000")},
      {"command 12: page 1", k69, {{0x8000, 0x1C}, {0xA000, 3}}, V(p0, kChr0, "1111")},
      {"counter: fires once at 0 and stops", k69,
       {{0x8000, 14}, {0xA000, 10}, {0x8000, 15}, {0xA000, 0}, {0x8000, 13}, {0xA000, 1}, {kCycles, 9}, {kCycles, 1},
        {0x8000, 14}, {0xA000, 0}, {kCycles, 255}},
       V(p0, kChr0, "0011") + " T:010"},
  });
}

// A select is taken modulo the fourteen registers: 14 becomes 0 and 20 becomes 6. The writes use
// both ends of $C000-$DFFF and $E000-$FFFF to cover the ranges.
TEST(Fme7, SoundPorts) {
  ASSERT_TRUE(boardbench::Load(k69));
  boardbench::Write(0xE000, 0x12);
  EXPECT_EQ(S5BSound_Reg(0), 0x12) << "data before any select goes to register 0";
  boardbench::Write(0xC000, 14);
  EXPECT_EQ(S5BSound_Index(), 0);
  boardbench::Write(0xDFFF, 20);
  EXPECT_EQ(S5BSound_Index(), 6);
  boardbench::Write(0xFFFF, 0x34);
  EXPECT_EQ(S5BSound_Reg(6), 0x34);
  boardbench::Close();
}

// The setup ends with a select that has no data after it, so index 2 can come only from the saved
// selection and not from a register write.
TEST(Fme7, StateRoundTrip) {
  const std::vector<boardbench::Step> setup = {
      {0x8000, 9},  {0xA000, 4},  {0x8000, 3},    {0xA000, 40}, {0x8000, 8}, {0xA000, 0xC0},
      {0x8000, 12}, {0xA000, 2},  {0x8000, 14},   {0xA000, 99}, {0x8000, 13}, {0xA000, 1},
      {0xC000, 8},  {0xE000, 15}, {0xC000, 1},    {0xE000, 3},  {0xC000, 7},  {0xE000, 0x3E},
      {0xC000, 2}};
  const std::vector<boardbench::Step> change = {
      {0x8000, 9},  {0xA000, 7},  {0x8000, 3},  {0xA000, 1},  {0x8000, 8}, {0xA000, 0x03},
      {0x8000, 12}, {0xA000, 1},  {0x8000, 13}, {0xA000, 0},  {0xC000, 8}, {0xE000, 1},
      {0xC000, 5}};
  // The general check compares what the bench can see. The steps after it repeat the sequence by
  // hand to look at the sound registers, the counter and the mix hooks.
  mmc3bench::RunRoundTrips({{"mapper 69", {k69}, setup, change, {}}});
  ASSERT_TRUE(boardbench::Load(k69));
  for (const auto &s : setup) boardbench::Write(s.addr, s.value);
  const mmc3bench::Snapshot saved = mmc3bench::Save();
  for (const auto &s : change) boardbench::Write(s.addr, s.value);
  // With both hooks cleared, a restore that loads the registers but doesn't install the hooks
  // would leave the sound silent and fail here.
  GameExpSound.Fill = nullptr;  // as in a session that has not played sound yet
  GameExpSound.HiFill = nullptr;
  mmc3bench::Restore(saved);
  EXPECT_NE(GameExpSound.Fill, nullptr) << "a state with sound joins the mix";
  EXPECT_NE(GameExpSound.HiFill, nullptr);
  EXPECT_EQ(S5BSound_Reg(8), 15);
  EXPECT_EQ(S5BSound_Reg(1), 3);
  EXPECT_EQ(S5BSound_Reg(7), 0x3E);
  EXPECT_EQ(S5BSound_Index(), 2);
  // No cycles run between the setup and the save, so the count is still the 99 that was written.
  EXPECT_EQ(iNESIRQCount, 99);
  EXPECT_EQ(iNESIRQa, 1);
  // A damaged selection is brought back inside the fourteen registers.
  *mmc3bench::StateRow("5BIX") = 200;
  // Saving right after the damage puts 200 into the state, so the restore meets it as it would in
  // a file.
  mmc3bench::Restore(mmc3bench::Save());
  EXPECT_LT(S5BSound_Index(), 14);
  boardbench::Close();
}

}  // namespace
