// MMC3 clones with scrambled register addresses or data bits: H2288, KOF97, SL1632.
#include <gtest/gtest.h>
#include <string>
#include "boards/mmc3.h"
#include "boards/mmc3bench.h"
#include "bus.h"
#include "x6502.h"

using namespace mmc3bench;

namespace {

// The rows send values through each board's scrambling and read the effect from the banks. H2288's
// command 6 at $8000 acts as R2, so data 9 shows at $1000. KOF97 turns command $01 into 4 and data
// $02 into 1, so R4 gets bank 1. SL1632 builds a CHR bank from two nibbles: $5 and then $1 make
// $15, bank 21.
TEST(Mmc3Scrambled, Banks) {
  // KOF97 has only 16 PRG banks, so its fixed banks are 14 and 15. SL1632 needs 512 CHR banks, or
  // its added $100 would be masked away.
  const Board h = U(UNLH2288_Init, 16, 32), k = U(UNLKOF97_Init, 8, 32), s = U(UNLSL1632_Init, 16, 64);
  RunTable({
      {"H2288 command through the permutation at $8000", h, {{0x8000, 6}, {0x8001, 9}}, V("-,0,1,30,31", "0,1,2,3,9,5,6,7")},
      {"H2288 $9000-$BFFF stay with the core", h, {{0x9000, 6}, {0x9001, 5}}, V("-,5,1,30,31", kChr0)},
      {"H2288 mode bits pass", h, {{0x8000, 0x44}, {0x8001, 3}}, V("-,30,1,3,31", kChr0)},
      {"H2288 E0 bit 6: 16 KiB", h, {{0x5800, 0x45}}, V("-,10,11,10,11", kChr0)},
      {"H2288 E0 bits 1, 3, 5: 32 KiB", h, {{0x5800, 0x6A}}, V("-,20,21,22,23", kChr0)},
      {"H2288 only with address bit 11", h, {{0x5000, 0x45}, {0x5801, 0x45}}, V("-,0,1,30,31", kChr0)},
      {"KOF97 unscrambled command and data at $9000",
       k,
       {{0x8000, 0x01}, {0x9000, 0x02}},
       V("-,0,1,14,15", "0,1,2,3,4,5,1,7")},
      {"KOF97 mirroring bit 0 comes from bit 1", k, {{0xA000, 0x02}}, V("-,0,1,14,15", kChr0, "0011")},
      {"KOF97 bit 0 goes to bit 2", k, {{0xA000, 0x01}}, V("-,0,1,14,15", kChr0)},
      {"KOF97 interrupt registers at $C000, $D000, $F000",
       k,
       {{0xC000, 0x02}, {0xD000, 0}, {0xF000, 0}, C, C, {0xE000, 0}, S},
       V("-,0,1,14,15", kChr0),
       "010"},
      {"SL1632 power", s, {}, V("-,0,1,30,31", kChr0)},
      {"SL1632 nibble mode: CHR registers a nibble at a time",
       s,
       {{0xB000, 0x05}, {0xB001, 0x01}},
       V("-,0,0,30,31", "21,0,0,0,0,0,0,0")},
      {"SL1632 nibble mode register addresses",
       s,
       {{0xB000, 8}, {0xB002, 9}, {0xC000, 10}, {0xC002, 11}, {0xD000, 12}, {0xD002, 13},
        {0xE000, 14}, {0xE002, 15}, {0xE003, 0x13}, {0x8000, 5}, {0xA000, 7}, {0x9000, 1}},
       V("-,5,7,30,31", "8,9,10,11,12,13,14,63", "0011")},
      {"SL1632 $A131 with bit 1: the MMC3 at once",
       s,
       {{0x8000, 5}, {0xB000, 3}, {0xA131, 0x02}},
       V("-,0,1,30,31", kChr0)},
      {"SL1632 brk bits add $100",
       s,
       {{0xA131, 0x2A}},
       V("-,0,1,30,31", "256,257,258,259,260,261,6,7")},
      {"SL1632 bit 7 for R4/R5", s, {{0xA131, 0x82}}, V("-,0,1,30,31", "0,1,2,3,4,5,262,263")},
      {"SL1632 MMC3 registers in MMC3 mode",
       s,
       {{0xA131, 0x02}, {0x8000, 0x86}, {0x8001, 9}, {0xA000, 1}},
       V("-,9,1,30,31", "4,5,6,7,0,1,2,3", "0011")},
      {"SL1632 back to nibble mode",
       s,
       {{0xA131, 0x02}, {0x8000, 6}, {0x8001, 9}, {0xB131, 0x00}},
       V("-,0,0,30,31", "0,0,0,0,0,0,0,0")},
  });
}

// Four data bits move in a cycle: $01 to $04, $04 to $20, $20 to $02 and $02 to $01. $D8 holds the
// four bits that stay in place, and $FF checks that no bit is lost.
TEST(Mmc3Scrambled, KOF97DataBits) {
  struct Case {
    uint8 written, reached;
  } cases[] = {{0x01, 0x04}, {0x02, 0x01}, {0x04, 0x20}, {0x20, 0x02}, {0xD8, 0xD8}, {0xFF, 0xFF}};
  ASSERT_TRUE(Start(U(UNLKOF97_Init, 8, 32)));
  for (const Case &c : cases) {
    // $C000 is used because IRQLatch keeps the whole byte, so all eight bits can be compared after
    // unscrambling.
    boardbench::Write(0xC000, c.written);
    EXPECT_EQ(IRQLatch, c.reached) << int(c.written);
  }
  // If this address were unscrambled too, $01 would arrive as $04.
  boardbench::Write(0xA001, 0x01);
  EXPECT_EQ(A001B, 0x01) << "$A001 is past the unscrambled range";
  boardbench::Close();
}

// In these four reads the upper seven bits come from the data bus. $5100 and $5FFE clear bit 0,
// while $5101 and $5000 leave it set.
TEST(Mmc3Scrambled, H2288ReadsFloatWithAddressBit) {
  ASSERT_TRUE(Start(U(UNLH2288_Init, 16, 32)));
  struct Case {
    uint32 addr;
    uint8 value;
  } cases[] = {{0x5100, 0xA4}, {0x5101, 0xA5}, {0x5000, 0xA5}, {0x5FFE, 0xA4}};
  for (const Case &c : cases) {
    // The bus byte is set again for each case, so no result depends on an earlier read. Its bit 0
    // is 1, which makes a cleared bit visible.
    X.DB = 0xA5;
    EXPECT_EQ(ARead[c.addr](c.addr), c.value) << std::hex << c.addr;
  }
  boardbench::Close();
}

// SL1632 is saved in both modes, and each change ends by crossing to the other mode, so a restore
// has to bring back the mode as well as the registers.
TEST(Mmc3Scrambled, StateRoundTrips) {
  // The SL1632 MMC3 row writes $A131 before kCoreSetup; bit 1 of $2A must be set first, or the
  // core writes would be taken as nibble-mode registers.
  RunRoundTrips({
      {"H2288",
       U(UNLH2288_Init, 16, 32),
       Cat({kCoreSetup, {{0x5800, 0x45}, {0x5801, 0x12}}}),
       Cat({kCoreChange, {{0x5800, 0x6A}, {0x5801, 0x00}}}),
       {}},
      {"KOF97",
       U(UNLKOF97_Init, 8, 32),
       {{0x8000, 0x06}, {0x9000, 0x03}, {0xA000, 0x02}, {0xC000, 0x05}, {0xD000, 0}, {0xF000, 0}, {kClock, 0}},
       {{0x8000, 0x46}, {0x9000, 0x09}, {0xA000, 0x00}, {0xC000, 0x09}, {0xD000, 0}, {0xE000, 0}},
       {}},
      {"SL1632 nibble mode",
       U(UNLSL1632_Init, 16, 64),
       {{0xB000, 8}, {0xE003, 0x13}, {0x8000, 5}, {0xA000, 7}, {0x9000, 1}, {0x9001, 2}},
       {{0xB000, 1}, {0xE003, 0x02}, {0x8000, 6}, {0xA000, 3}, {0x9000, 0}, {0xA131, 0x2A}},
       {}},
      {"SL1632 MMC3 mode",
       U(UNLSL1632_Init, 16, 64),
       Cat({{{0xA131, 0x2A}}, kCoreSetup}),
       Cat({kCoreChange, {{0xA131, 0x00}}}),
       {}},
  });
}

}  // namespace
