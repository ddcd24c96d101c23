// VRC6 (mappers 24 and 26): banks, mirroring, the scanline-rate counter, the sound registers
// and the saved state, on iNES images through the real loader.
#include <gtest/gtest.h>
#include <string>
#include "boards/boardbench.h"
#include "boards/mmc3bench.h"
#include "mappers/vrc6snd.h"
#include "oldboards.h"

using boardbench::kCycles;
using boardbench::kIrq;
using boardbench::Rom;

namespace {

using mmc3bench::V;

// Loads iNES images of both mappers, writes registers and compares bank text, mirroring and an
// interrupt trace; the sound registers are read directly by channel and index. The two mappers
// share one register layout but exchange the two lowest address lines, so the same script can land
// elsewhere on mapper 26. Time matters for the counter alone: kCycles steps advance it and sample
// the interrupt, while kIrq samples without running. The last test checks that a restore brings
// back sound and counter as well as banks.
constexpr Rom k24{24, 16, 16, 0};  // 32 PRG banks of 8 KiB, 128 CHR banks of 1 KiB
constexpr Rom k26{26, 16, 16, 0};
const std::string kChr0 = "0,1,2,3,4,5,6,7";

TEST(Vrc6, BanksMirroringAndCounter) {
  const std::string p0 = "0,0,1,30,31";
  // $8000 counts 16 KiB, so 3 gives 8 KiB banks 6 and 7. On mapper 26, $D001 acts as $D002, so 11
  // lands in CHR slot 2 and 12 in slot 1. With latch $FF one line is enough: 114 cycles are 342
  // dots, just past 341. $F001 = 3 keeps counting after $F002, so the line rises again; with 2 it
  // stays low for 250 cycles, more than two lines.
  boardbench::RunTable({
      {"power-on", k24, {}, V(p0, kChr0, "0011")},
      {"16 KiB at $8000, 8 KiB at $C000", k24, {{0x8000, 3}, {0xC000, 9}}, V("0,6,7,9,31", kChr0, "0011")},
      {"CHR banks", k24,
       {{0xD000, 10}, {0xD001, 11}, {0xD002, 12}, {0xD003, 13}, {0xE000, 20}, {0xE001, 21}, {0xE002, 22}, {0xE003, 23}},
       V(p0, "10,11,12,13,20,21,22,23", "0011")},
      {"mapper 26 swaps A0 and A1", k26, {{0xD001, 11}, {0xD002, 12}}, V(p0, "0,12,11,3,4,5,6,7", "0011")},
      {"$B003 vertical", k24, {{0xB003, 0}}, V(p0, kChr0, "0101")},
      {"$B003 page 0, then horizontal", k24, {{0xB003, 8}, {0xB003, 4}}, V(p0, kChr0, "0011")},
      {"$B003 page 1 at a mirror address", k24, {{0xBFFF, 0x0C}}, V(p0, kChr0, "1111")},
      {"$B003 other values change nothing", k24, {{0xB003, 0}, {0xB003, 2}}, V(p0, kChr0, "0101")},
      {"$B800 changes nothing", k24, {{0xB800, 0}}, V(p0, kChr0, "0011")},
      // Latch $FE: two lines of 341 dots = 227 1/3 CPU cycles.
      {"counter fires stepping past 255", k24,
       {{0xF000, 0xFE}, {0xF001, 2}, {kCycles, 227}, {kCycles, 1}},
       V(p0, kChr0, "0011") + " T:01"},
      {"$F002 acknowledges and restores $F001 bit 0", k24,
       {{0xF000, 0xFF}, {0xF001, 3}, {kCycles, 114}, {0xF002, 0}, {kIrq, 0}, {kCycles, 114}},
       V(p0, kChr0, "0011") + " T:101"},
      {"acknowledge with bit 0 clear stops it", k24,
       {{0xF000, 0xFF}, {0xF001, 2}, {kCycles, 114}, {0xF002, 0}, {kCycles, 250}},
       V(p0, kChr0, "0011") + " T:10"},
  });
}

TEST(Vrc6, SoundRegisters) {
  // Bits 12 and 13 of the address pick the channel and the low two bits the register, after the
  // swap on mapper 26.
  struct Case {
    Rom rom;
    uint32 addr;
    int ch, r;  // where the byte lands; ch -1: nowhere
  } cases[] = {
      {k24, 0x9000, 0, 0}, {k24, 0x9001, 0, 1}, {k24, 0x9002, 0, 2}, {k24, 0xA002, 1, 2},
      {k24, 0xB000, 2, 0}, {k24, 0xB002, 2, 2}, {k26, 0x9001, 0, 2}, {k26, 0x9002, 0, 1},
      {k24, 0xB800, -1, 0}, {k24, 0x9003, -1, 0},
  };
  for (const Case &c : cases) {
    ASSERT_TRUE(boardbench::Load(c.rom));
    boardbench::Write(c.addr, 0x5A);
    // Looks at all nine registers, so a byte that also landed in a second place would be caught.
    for (int ch = 0; ch < 3; ch++)
      for (int r = 0; r < 3; r++)
        EXPECT_EQ(VRC6Sound_Reg(ch, r), (ch == c.ch && r == c.r) ? 0x5A : 0) << std::hex << c.addr;
    boardbench::Close();
  }
  // The NSF player's decoder reaches the sawtooth at the mirror $B800.
  ASSERT_TRUE(boardbench::Load(k24));
  // Has to follow the load, whose own write handlers ignore $B800.
  NSFVRC6_Init();
  boardbench::Write(0xB802, 0x81);
  EXPECT_EQ(VRC6Sound_Reg(2, 2), 0x81);
  boardbench::Close();
}

TEST(Vrc6, StateRoundTrip) {
  const std::vector<boardbench::Step> setup = {
      {0x8000, 3}, {0xC000, 9},    {0xD000, 10},   {0xE003, 23}, {0xB003, 8},
      {0xF000, 0x80}, {0xF001, 3}, {0x9000, 0x8F}, {0xA001, 0x55}, {0xB002, 0x83}};
  const std::vector<boardbench::Step> change = {
      {0x8000, 5}, {0xC000, 2},    {0xD000, 1},    {0xE003, 2},  {0xB003, 0},
      {0xF000, 0x10}, {0xF001, 0}, {0x9000, 0x11}, {0xA001, 0x22}, {0xB002, 0x01}};
  // Both mappers take the same lists; on mapper 26 the $A001 byte goes to register 2 of its
  // channel instead of 1, so the direct checks below use mapper 24.
  mmc3bench::RunRoundTrips({{"mapper 24", {k24}, setup, change, {}}, {"mapper 26", {k26}, setup, change, {}}});
  // The sound registers and the counter come back from a state file too.
  ASSERT_TRUE(boardbench::Load(k24));
  for (const auto &s : setup) boardbench::Write(s.addr, s.value);
  const mmc3bench::Snapshot saved = mmc3bench::Save();
  for (const auto &s : change) boardbench::Write(s.addr, s.value);
  // Confirms that the change list reached the sound registers, so the next check depends on the
  // restore.
  EXPECT_EQ(VRC6Sound_Reg(0, 0), 0x11);
  mmc3bench::Restore(saved);
  EXPECT_EQ(VRC6Sound_Reg(0, 0), 0x8F);
  EXPECT_EQ(VRC6Sound_Reg(1, 1), 0x55);
  EXPECT_EQ(VRC6Sound_Reg(2, 2), 0x83);
  EXPECT_EQ(iNESIRQLatch, 0x80);
  // $F001 was written as 3, but this field holds just the enable bit, value 2.
  EXPECT_EQ(iNESIRQa, 2);
  boardbench::Close();
}

}  // namespace
