// Namco 106 (mapper 19) and mapper 210: banks, name tables from CHR ROM or console RAM, the
// cycle counter, the sound RAM port and the saved state.
#include <gtest/gtest.h>
#include <string>
#include "boards/boardbench.h"
#include "boards/mmc3bench.h"
#include "bus.h"
#include "ines.h"
#include "zorv.h"
#include "mappers/n106snd.h"

using boardbench::kCycles;
using boardbench::kRead;
using boardbench::Rom;

namespace {

using mmc3bench::V;

// Drives the board through its CPU-visible registers and compares the result with text: PRG slots
// from $6000 up, eight CHR slots, four name-table pages, then a trace of reads and interrupt
// samples. A step is an address and a value, and kRead or kCycles in the address turns it into a
// read or a run of CPU cycles. Steps act in order on one loaded cartridge, so later ones see the
// counter and the sound address left by earlier ones. The state tests save, overwrite the
// registers, restore and look again.
constexpr Rom k19{19, 16, 32, 0};  // 32 PRG banks of 8 KiB, 256 CHR banks of 1 KiB
constexpr Rom k210{210, 16, 32, 0};
const std::string kChr0 = "0,0,0,0,0,0,0,0";

// $E800 bit 6 governs the CHR slots below $1000 and bit 7 those above. With $80 written, $E5
// leaves slot 0 at bank 0 while $E6 gives slot 7 bank 230.
TEST(N106, Registers) {
  const std::string p0 = "0,0,0,0,31";
  // In the counter row, $FD and $FF load $7FFD with the enable bit: one cycle gives 0, the second
  // reaches $7FFF and gives 1. The reads return $FF and $7F, and 100 more cycles leave the
  // rewritten low byte at $00. In the sound row, bit 7 of $FE turns on auto-increment from address
  // $7E.
  boardbench::RunTable({
      {"power-on: all slots console page 1", k19, {}, V(p0, kChr0, "1111")},
      {"PRG at $E000, $E800, $F000", k19, {{0xE000, 0x45}, {0xE800, 0x06}, {0xF000, 0x07}}, V("0,5,6,7,31", kChr0, "1111")},
      {"CHR banks in $800 steps", k19,
       {{0x8000, 10}, {0x8800, 11}, {0x9000, 12}, {0x9FFF, 13}, {0xA000, 14}, {0xA800, 15}, {0xB000, 16}, {0xB800, 17}},
       V(p0, "10,11,12,13,14,15,16,17", "1111")},
      {"$E0-$FF allowed by $E800 per half", k19,
       {{0xE800, 0x80}, {0x8000, 0xE5}, {0xB800, 0xE6}},
       V(p0, "0,0,0,0,0,0,0,230", "1111")},
      {"$E800 re-applies the stored banks", k19,
       {{0xE800, 0x00}, {0x8000, 0xE5}, {0xE800, 0x40}},
       V(p0, "229,0,0,0,0,0,0,0", "1111")},
      {"name tables: console pages and CHR ROM", k19,
       {{0xC000, 0xE0}, {0xC800, 0xE1}, {0xD000, 0x05}, {0xD800, 0xE0}},
       V(p0, kChr0, "01?0")},
      {"mapper 210: every value a bank, no name-table control", k210,
       {{0xE800, 0x00}, {0x8000, 0xE5}, {0xC000, 0xE1}},
       V(p0, "229,0,0,0,0,0,0,0", "0011")},
      {"counter fires at $7FFF and stops", k19,
       {{0x5000, 0xFD}, {0x5800, 0xFF}, {kCycles, 1}, {kCycles, 1}, {kRead | 0x5000, 0}, {kRead | 0x5800, 0},
        {0x5000, 0x00}, {kCycles, 100}, {kRead | 0x5000, 0}},
       V(p0, kChr0, "1111") + " T:01[ff][7f]0[00]"},
      {"sound RAM port walks with auto-increment", k19,
       {{0xF800, 0xFE}, {0x4800, 0x11}, {0x4800, 0x22}, {0x4800, 0x33}, {0xF800, 0xFE},
        {kRead | 0x4800, 0}, {kRead | 0x4800, 0}, {kRead | 0x4800, 0}},
       V(p0, kChr0, "1111") + " T:[11][22][33]"},
  });
}

TEST(N106, StateRoundTrip) {
  const std::vector<boardbench::Step> setup = {
      {0xE000, 3},  {0xE800, 0x84}, {0xF000, 5},   {0x8000, 9},  {0xB800, 0xF7}, {0xC000, 0x07},
      {0xD800, 0xE0}, {0x5000, 0x10}, {0x5800, 0x83}, {0xF800, 0xC0}, {0x4800, 0x55}, {0x4800, 0x66},
      {0xF800, 0x7F}, {0x4800, 0x70}};
  const std::vector<boardbench::Step> change = {
      {0xE000, 1},  {0xE800, 0x82}, {0xF000, 2},  {0x8000, 1},  {0xB800, 2}, {0xC000, 0xE1},
      {0xD800, 0x02}, {0x5000, 0x01}, {0x5800, 0x00}, {0xF800, 0xC0}, {0x4800, 0x01}, {0xF800, 0x12}};
  // Mapper 210 gets just the first five steps of both lists, the PRG and CHR registers; the later
  // ones address name tables, counter and sound.
  mmc3bench::RunRoundTrips({{"mapper 19", {k19}, setup, change, {0x5000, 0x5800, 0x4800}},
                            {"mapper 210", {k210}, {setup.begin(), setup.begin() + 5}, {change.begin(), change.begin() + 5}, {}}});
  ASSERT_TRUE(boardbench::Load(k19));
  for (const auto &s : setup) boardbench::Write(s.addr, s.value);
  const mmc3bench::Snapshot saved = mmc3bench::Save();
  for (const auto &s : change) boardbench::Write(s.addr, s.value);
  mmc3bench::Restore(saved);
  // $C0 set address $40 with auto-increment, so the two bytes lie side by side.
  EXPECT_EQ(N106Sound_RAM()[0x40], 0x55);
  EXPECT_EQ(N106Sound_RAM()[0x41], 0x66);
  EXPECT_EQ(N106Sound_RAM()[0x7F], 0x70);
  // The port must be back at $7F; the change list had left it at $12.
  EXPECT_EQ(boardbench::Do({kRead | 0x4800, 0}), "[70]") << "the address port came back";
  EXPECT_EQ(boardbench::Do({kRead | 0x5800, 0}), "[03]");
  // The change list cleared the enable bit, so a low byte going from $10 to $11 shows that the bit
  // was restored as well.
  EXPECT_EQ(boardbench::Do({kCycles, 1}), "0");
  EXPECT_EQ(boardbench::Do({kRead | 0x5000, 0}), "[11]") << "the counter runs again";
  boardbench::Close();
}

}  // namespace

namespace {

// Mapper 19 saves its work RAM and the sound RAM; without a battery power-on clears both.
TEST(N106, BatteryAreasAndPower) {
  for (int battery = 0; battery < 2; battery++) {
    ASSERT_TRUE(boardbench::Load({19, 16, 32, uint8(battery ? 2 : 0)}));
    EXPECT_EQ(iNESCart.SaveGame[0] != nullptr, battery == 1);
    EXPECT_EQ(iNESCart.SaveGameLen[0], battery ? 8192u : 0u);
    EXPECT_EQ(iNESCart.SaveGame[1], battery ? N106Sound_RAM() : nullptr);
    EXPECT_EQ(iNESCart.SaveGameLen[1], battery ? 128u : 0u);
    boardbench::Write(0x7FFF, 0x55);
    boardbench::Write(0xF800, 0x10);
    boardbench::Write(0x4800, 0x66);
    // With a battery both bytes must survive this call.
    PowerNES();
    EXPECT_EQ(ARead[0x7FFF](0x7FFF), battery ? 0x55 : 0x00) << "battery " << battery;
    EXPECT_EQ(N106Sound_RAM()[0x10], battery ? 0x66 : 0x00) << "battery " << battery;
    boardbench::Close();
  }
}

}  // namespace
