// The MMC3 boards with outer banks (mmc3_outer), on iNES images through the real loader.
#include <gtest/gtest.h>
#include <string>
#include "boards/mmc3.h"
#include "boards/mmc3bench.h"
#include "bus.h"
#include "state.h"
#include "zorv.h"

using namespace mmc3bench;
using boardbench::Rom;
using boardbench::Step;

namespace {

// An outer register supplies the high bank bits and often narrows the MMC3 bank below them, so the
// fixed last banks move with the block. The rows also cover when a register takes effect or
// accepts a write. On 12 and 115 the CHR bit waits for the next CHR update. On 49 the register
// needs $A001 bit 7. On 52 it takes one write and then gives $6000 to work RAM until a reset. On
// 45 four registers share one address and fill in turn until E3 bit 6 locks them; a reset unlocks
// but keeps the RAM, while power also clears it.
TEST(Mmc3Outer, OuterBanks) {
  // On 45, E3 = $30 leaves 4 bank bits and E1 adds 32, so 62 becomes 14 + 32 = 46; E2 = $19 leaves
  // 2 CHR bits and adds 256 to E0's 16, so pages 0-3 and 4-7 both give 272-275. On 52, $59 has
  // bits 0, 3, 4 and 6 set, so PRG and CHR both use block 1, from bank 16 and page 128. On 245,
  // bit 1 of the last CHR value adds 64 to the PRG banks. On 249, $5000 bit 1 moves bank bit 2
  // elsewhere: PRG 5 becomes 17, CHR 4 becomes 32.
  mmc3bench::RunTable({
      // 12: CHR bit 8 per pattern half, latched until the next CHR update.
      {"12 power", B(12, 16, 64), {}, V("0,0,1,30,31", kChr0)},
      {"12: the outer bits wait; an index-only command re-maps nothing",
       B(12, 16, 64),
       {{0x4100, 0x11}, {0x8000, 0x00}},
       V("0,0,1,30,31", kChr0)},
      {"12: a CHR mode flip re-maps with the outer bits",
       B(12, 16, 64),
       {{0x4100, 0x11}, {0x8000, 0x80}},
       V("0,0,1,30,31", "260,261,262,263,256,257,258,259")},
      {"12: E0 serves $0000-$0FFF only",
       B(12, 16, 64),
       {{0x5FFF, 0x01}, {0x8000, 0}, {0x8001, 8}},
       V("0,0,1,30,31", "264,265,2,3,4,5,6,7")},
      // 37
      {"37 power: 64 KiB block 0", B(37, 32, 32), {}, V("0,0,1,6,7", kChr0)},
      {"37 block 1", B(37, 32, 32), {{0x6000, 0x02}}, V("0,8,9,14,15", "64,65,66,67,68,69,70,71")},
      {"37 block 2 is 128 KiB",
       B(37, 32, 32),
       {{0x7FFF, 0x04}},
       V("0,16,17,30,31", "128,129,130,131,132,133,134,135")},
      {"37 block 3", B(37, 32, 32), {{0x6000, 0x06}}, V("0,24,25,30,31", "192,193,194,195,196,197,198,199")},
      {"37 reset clears the block", B(37, 32, 32), {{0x6000, 0x06}, RESET}, V("0,0,1,6,7", kChr0)},
      // 44
      {"44 power", B(44, 64, 128), {}, V("0,0,1,14,15", kChr0)},
      {"44 block 3 at an odd address",
       B(44, 64, 128),
       {{0xBFFF, 0x0B}},
       V("0,48,49,62,63", "384,385,386,387,388,389,390,391")},
      {"44 block 6 widens the banks",
       B(44, 64, 128),
       {{0xA001, 6}},
       V("0,96,97,126,127", "768,769,770,771,772,773,774,775")},
      {"44 even addresses stay mirroring", B(44, 64, 128), {{0xA000, 1}}, V("0,0,1,14,15", kChr0, "0011")},
      // 45
      {"45 power", B(45, 32, 64), {}, V("0,0,1,62,63", kChr0)},
      {"45: four writes fill E0-E3",
       B(45, 32, 64),
       {{0x6000, 0x10}, {0x6000, 0x20}, {0x6000, 0x19}, {0x6000, 0x30}},
       V("0,32,33,46,47", "272,273,274,275,272,273,274,275")},
      {"45: E2 without bit 3 masks V away",
       B(45, 32, 64),
       {{0x6000, 0x10}, {0x6000, 0}, {0x6000, 0x01}, {0x6000, 0}},
       V("0,0,1,62,63", "16,16,16,16,16,16,16,16")},
      {"45: E3 bit 6 locks; later writes reach work RAM",
       B(45, 32, 64),
       {{0x6000, 0}, {0x6000, 0}, {0x6000, 0}, {0x6000, 0x40}, {0x6000, 0x55}, {0x6000, 0x77}},
       V("119,0,1,62,63", kChr0)},
      {"45: reset unlocks",
       B(45, 32, 64),
       {{0x6000, 0}, {0x6000, 0}, {0x6000, 0}, {0x6000, 0x40}, {0x6000, 0x77}, RESET, {0x6000, 0x10}},
       V("119,0,1,62,63", "16,17,18,19,20,21,22,23")},
      {"45: power unlocks and clears the RAM",
       B(45, 32, 64),
       {{0x6000, 0}, {0x6000, 0}, {0x6000, 0}, {0x6000, 0x40}, {0x6000, 0x77}, POWER, {0x6000, 0x10}},
       V("0,0,1,62,63", "16,17,18,19,20,21,22,23")},
      {"45 with loader CHR RAM maps no CHR",
       B(45, 32, 0),
       {{0x6000, 0x10}, {0x8000, 0}, {0x8001, 4}},
       V("0,0,1,62,63", kRAM)},
      // 47
      {"47 power", B(47, 16, 32), {}, V("0,0,1,14,15", kChr0)},
      {"47 second 128 KiB", B(47, 16, 32), {{0x7FFF, 0x03}}, V("0,16,17,30,31", "128,129,130,131,132,133,134,135")},
      // 49
      {"49 power: 32 KiB mode", B(49, 32, 64), {}, V("-,0,1,2,3", kChr0)},
      {"49 ignores the register while $A001 bit 7 is clear",
       B(49, 32, 64),
       {{0x6000, 0xC1}},
       V("-,0,1,2,3", kChr0)},
      {"49 MMC3 mode in block 3",
       B(49, 32, 64),
       {{0xA001, 0x80}, {0x6000, 0xC1}},
       V("-,48,49,62,63", "384,385,386,387,388,389,390,391")},
      {"49 32 KiB bank from bits 4-5",
       B(49, 32, 64),
       {{0xA001, 0x80}, {0x6000, 0x20}},
       V("-,8,9,10,11", kChr0)},
      {"49 reset clears the register",
       B(49, 32, 64),
       {{0xA001, 0x80}, {0x6000, 0xC1}, RESET},
       V("-,0,1,2,3", kChr0)},
      // 52
      {"52 power", B(52, 64, 128), {}, V("0,0,1,30,31", kChr0)},
      {"52 the first write sets the register",
       B(52, 64, 128),
       {{0x6000, 0x0E}},
       V("0,96,97,110,111", "256,257,258,259,260,261,262,263")},
      {"52 later writes are work RAM",
       B(52, 64, 128),
       {{0x6000, 0x0E}, {0x6000, 0x33}},
       V("51,96,97,110,111", "256,257,258,259,260,261,262,263")},
      {"52 bits 0+3 and 4+6 give block bit 0",
       B(52, 64, 128),
       {{0x6000, 0x59}},
       V("0,16,17,30,31", "128,129,130,131,132,133,134,135")},
      {"52 reset reopens the register",
       B(52, 64, 128),
       {{0x6000, 0x0E}, RESET, {0x6000, 0x59}},
       V("0,16,17,30,31", "128,129,130,131,132,133,134,135")},
      // 115
      {"115 power", B(115, 16, 64), {}, V("-,0,1,30,31", kChr0)},
      {"115 $6000 bit 7: 32 KiB mode", B(115, 16, 64), {{0x6000, 0x84}}, V("-,8,9,10,11", kChr0)},
      {"115 the CHR bit waits for the next CHR update",
       B(115, 16, 64),
       {{0x6001, 1}, {0x8000, 0}, {0x8001, 0x0A}},
       V("-,0,1,30,31", "266,267,2,3,4,5,6,7")},
      {"115 $5080 reads back at $5000-$5FFF",
       B(115, 16, 64),
       {{0x5080, 0x5A}, R(0x5000), R(0x5FFF)},
       V("-,0,1,30,31", kChr0),
       "[5a][5a]"},
      // 134
      {"134 power", B(134, 32, 64), {}, V("-,0,1,30,31", kChr0)},
      {"134 $6001", B(134, 32, 64), {{0x6001, 0x22}}, V("-,32,33,62,63", "256,257,258,259,260,261,262,263")},
      {"134 only $6001", B(134, 32, 64), {{0x6000, 0x22}}, V("-,0,1,30,31", kChr0)},
      {"134 reset clears E0", B(134, 32, 64), {{0x6001, 0x22}, RESET}, V("-,0,1,30,31", kChr0)},
      // 205
      {"205 power", B(205, 64, 128), {}, V("0,0,1,30,31", kChr0)},
      {"205 block 1 at $6800", B(205, 64, 128), {{0x6800, 1}}, V("0,16,17,30,31", "128,129,130,131,132,133,134,135")},
      {"205 block 2 at $7800 is 128 KiB",
       B(205, 64, 128),
       {{0x7800, 2}},
       V("0,32,33,46,47", "256,257,258,259,260,261,262,263")},
      {"205 other addresses set nothing",
       B(205, 64, 128),
       {{0x6000, 3}, {0x4800, 3}, {0x5800, 3}},
       V("0,0,1,30,31", kChr0)},
      // 245
      {"245 power: the last CHR value has bit 1 set", B(245, 64, 32), {}, V("0,64,65,126,127", kChr0)},
      {"245 a CHR value with bit 1 clear picks the first half",
       B(245, 64, 32),
       {{0x8000, 0}, {0x8001, 0}},
       V("0,0,1,62,63", kChr0)},
      {"245 flipping both modes keeps the new PRG layout",
       B(245, 64, 32),
       {{0x8000, 0xC0}},
       V("0,126,65,64,127", "4,5,6,7,0,1,2,3")},
      {"245 CHR banks are 3 bits",
       B(245, 64, 32),
       {{0x8000, 2}, {0x8001, 0x0A}},
       V("0,64,65,126,127", "0,1,2,3,2,5,6,7")},
      // 249
      {"249 power", B(249, 32, 32), {}, V("0,0,1,62,63", kChr0)},
      {"249 scrambled address lines",
       B(249, 32, 32),
       {{0x8000, 6}, {0x8001, 5}, {0x8000, 7}, {0x8001, 0x12}, {0x5000, 2}},
       V("0,17,10,62,63", "0,1,2,3,32,33,34,35")},
      {"249 PRG values from $20 on",
       B(249, 32, 32),
       {{0x8000, 6}, {0x8001, 0x25}, {0x5000, 2}},
       V("0,33,1,62,63", "0,1,2,3,32,33,34,35")},
      {"249 only $5000", B(249, 32, 32), {{0x5001, 2}}, V("0,0,1,62,63", kChr0)},
  });
}

// Mapper 45 keeps the number of the register to be written next in EXPREGS[4]. It must stay in
// 0-3, so a restore masks it like any other index taken from a state.
TEST(Mmc3Outer, RestoredIndexesAreMasked) {
  ASSERT_TRUE(mmc3bench::Start(B(45, 32, 64)));
  EXPREGS[4] = 0xFF;
  // Run without loading a state, so that it meets the planted $FF, which becomes 3.
  GameStateRestore(0);
  EXPECT_EQ(EXPREGS[4], 3);
  // The masked index points at E3, so this single write sets bit 6 there and locks the registers.
  // With another index the value would land in E0, E1 or E2 and nothing would lock.
  boardbench::Write(0x6000, 0x40);  // E3: locks
  boardbench::Write(0x6000, 0x12);
  // Reading $12 back shows both that the index was used as 3 and that the lock sends $6000 writes
  // on to RAM.
  EXPECT_EQ(ARead[0x6000](0x6000), 0x12) << "the write after the lock is work RAM";
  boardbench::Close();
}

// The outer registers have to come back along with the MMC3's own, and so does whatever decides
// how the next write is taken, such as the fill position on 45.
TEST(Mmc3Outer, StateRoundTrips) {
  // Step order matters in several rows. 12 and 115 write the outer CHR bit before the core steps,
  // because it is seen only at a later CHR update. On 45 the fifth write wraps round to E0,
  // leaving the next position at E1, and $30 in E3 keeps bit 6 clear so that the registers stay
  // open. 49 sets $A001 bit 7 ahead of $6000, and 52 resets before its second register write,
  // which would otherwise go to RAM. On 245, R5 = 1 and then R2 = $0A choose opposite PRG halves,
  // so re-mapping the CHR registers in order, ending on R5, would pick the wrong one.
  mmc3bench::RunRoundTrips({
      {"12", B(12, 16, 64), Cat({{{0x4100, 0x11}}, kCoreSetup}), Cat({{{0x4100, 0x10}}, kCoreChange}), {}},
      {"37", B(37, 32, 32), Cat({kCoreSetup, {{0x6000, 0x04}}}), Cat({kCoreChange, {{0x6000, 0x02}}}), {}},
      {"44", B(44, 64, 128), Cat({kCoreSetup, {{0xA001, 3}}}), Cat({kCoreChange, {{0xA001, 6}}}), {}},
      {"45",
       B(45, 32, 64),
       Cat({kCoreSetup, {{0x6000, 0x10}, {0x6000, 0x20}, {0x6000, 0x09}, {0x6000, 0x30}, {0x6000, 0x01}}}),
       Cat({kCoreChange, {{0x6000, 0x02}, {0x6000, 0x03}, {0x6000, 0x0F}, {0x6000, 0x01}}}),
       {}},
      {"47", B(47, 16, 32), Cat({kCoreSetup, {{0x6000, 1}}}), Cat({kCoreChange, {{0x6000, 0}}}), {}},
      {"49",
       B(49, 32, 64),
       Cat({kCoreSetup, {{0xA001, 0x80}, {0x6000, 0xC1}}}),
       Cat({{{0xA001, 0x80}, {0x6000, 0x20}}, kCoreChange}),
       {}},
      {"52",
       B(52, 64, 128),
       Cat({kCoreSetup, {{0x6000, 0x59}}}),
       Cat({{{kReset, 0}, {0x6000, 0x0E}}, kCoreChange}),
       {}},
      {"115",
       B(115, 16, 64),
       Cat({{{0x5080, 0x5A}, {0x6000, 0x02}, {0x6001, 1}}, kCoreSetup}),
       Cat({{{0x5080, 0x11}, {0x6000, 0x84}, {0x6001, 0}}, kCoreChange}),
       {0x5000}},
      {"134", B(134, 32, 64), Cat({kCoreSetup, {{0x6001, 0x22}}}), Cat({kCoreChange, {{0x6001, 0}}}), {}},
      {"205", B(205, 64, 128), Cat({kCoreSetup, {{0x6800, 1}}}), Cat({kCoreChange, {{0x7800, 2}}}), {}},
      {"245 keeps the PRG half the last CHR value chose",
       B(245, 64, 32),
       Cat({kCoreSetup, {{0x8000, 5}, {0x8001, 0x01}, {0x8000, 2}, {0x8001, 0x0A}}}),
       kCoreChange,
       {}},
      {"249", B(249, 32, 32), Cat({kCoreSetup, {{0x5000, 2}}}), Cat({kCoreChange, {{0x5000, 0}}}), {}},
  });
}

}  // namespace
