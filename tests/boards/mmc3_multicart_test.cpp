// Multicarts on the MMC3: FK23C, SHERO, Super24in1SC03.
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "boards/mmc3.h"
#include "boards/mmc3bench.h"
#include "bus.h"
#include "cart.h"
#include "zorv.h"

using namespace mmc3bench;

namespace {

// E0-E3 are written in $5000-$5FFF, picked by the low address bits, and only when the address has
// the bit chosen by the DIP setting. That is bit 4 at power, and a reset moves it up by one,
// wrapping after eight.
TEST(Mmc3Multicart, FK23C) {
  const Board fk = U(BMCFK23C_Init, 32, 32);
  // With E0 = 2 the MMC3 bank keeps 4 bits and E1 = 8 adds 16, so fixed bank 62 becomes 14 + 16 =
  // 30. With E0 bit 6, E2 = 4 joined with the low two bits of the written 7 gives 8 KiB bank 7,
  // pages 56-63. With E3 bit 1, commands 8 and 9 set the banks at $C000 and $E000, and 10 and 11
  // set CHR pages 1 and 3, which R0 and R1 otherwise cover.
  RunTable({
      {"power", fk, {}, V("0,0,1,62,63", kChr0)},
      {"the DIP switch starts at address bit 4: $5010 is E0, mode 4 32 KiB", fk, {{0x5010, 0x04}, {0x5011, 0x06}}, V("0,12,13,14,15", kChr0)},
      {"addresses without bit 4 are ignored", fk, {{0x5001, 0x04}, {0x5FEF, 0x04}}, V("0,0,1,62,63", kChr0)},
      {"mode 3: 16 KiB at both halves", fk, {{0x5010, 0x03}, {0x5011, 0x05}}, V("0,10,11,10,11", kChr0)},
      {"E0 bit 1: masked MMC3 banks on the E1 base",
       fk,
       {{0x5011, 0x08}, {0x5010, 0x02}},
       V("0,16,17,30,31", kChr0)},
      {"E2 CHR base", fk, {{0x5012, 0x01}}, V("0,0,1,62,63", "8,9,10,11,12,13,14,15")},
      {"E0 bit 6: 8 KiB CHR from $8000-$FFFF writes",
       fk,
       {{0x5012, 0x04}, {0x5010, 0x40}, {0x8000, 0x06}, {0x8001, 0x07}},
       V("0,0,1,62,63", "56,57,58,59,60,61,62,63")},
      {"E0 bits 6 and 5: writes clear the CHR bank without a re-map",
       fk,
       {{0x5012, 0x04}, {0x5010, 0x40}, {0xC000, 0x03}, {0x5010, 0x60}, {0x8000, 0x02}},
       V("0,0,1,62,63", "56,57,58,59,60,61,62,63")},
      {"E3 bit 1: four more bank registers through command bit 3",
       fk,
       {{0x5013, 0x02}, {0x8000, 0x08}, {0x8001, 0x20}, {0x8000, 0x09}, {0x8001, 0x21},
        {0x8000, 0x0A}, {0x8001, 0x10}, {0x8000, 0x0B}, {0x8001, 0x11}},
       V("0,0,1,32,33", "0,16,2,17,4,5,6,7")},
      {"after a reset the window is address bit 5",
       fk,
       {RESET, {0x5010, 0x04}, {0x5011, 0x06}},
       V("0,0,1,62,63", kChr0)},
      {"after a reset $5020 is E0", fk, {RESET, {0x5020, 0x04}, {0x5021, 0x06}}, V("0,12,13,14,15", kChr0)},
      {"eight resets come back to bit 4",
       fk,
       {RESET, RESET, RESET, RESET, RESET, RESET, RESET, RESET, {0x5010, 0x04}},
       V("0,0,1,2,3", kChr0)},
  });
}

TEST(Mmc3Multicart, SHeroes) {
  const Board sh = U(UNLSHeroes_Init, 16, 64);
  // Each of bits 0-3 adds 256 to the pages of one 2 KiB window, and the bits are not in address
  // order. In the read row the last POWER must not itself count as a flip: the reset after it has
  // to give ff.
  RunTable({
      {"power", sh, {}, V("-,0,1,30,31", kChr0)},
      {"bit 3: $0000-$07FF", sh, {{0x4100, 0x08}}, V("-,0,1,30,31", "256,257,2,3,4,5,6,7")},
      {"bit 2: $0800-$0FFF", sh, {{0x4100, 0x04}}, V("-,0,1,30,31", "0,1,258,259,4,5,6,7")},
      {"bit 0: $1000-$17FF", sh, {{0x4100, 0x01}}, V("-,0,1,30,31", "0,1,2,3,260,261,6,7")},
      {"bit 1: $1800-$1FFF", sh, {{0x4100, 0x02}}, V("-,0,1,30,31", "0,1,2,3,4,5,262,263")},
      {"bit 6: the CHR RAM", sh, {{0x4100, 0x40}}, V("-,0,1,30,31", kRAM)},
      {"$4100 reads alternate with each reset",
       sh,
       {R(0x4100), RESET, R(0x4100), RESET, R(0x4100), POWER, RESET, R(0x4100)},
       V("-,0,1,30,31", kChr0),
       "[00][ff][00][ff]"},
  });
}

TEST(Mmc3Multicart, Super24) {
  const Board s = U(Super24_Init, 8, 32);
  // E1 counts 16 KiB units and E2 8 KiB units: E1 = 4 gives bank 8, E2 = $10 gives page 128. E2 =
  // $40 would be page 512, beyond the 256 pages of chip 0, so the old mapping stays.
  RunTable({
      {"power: PRG chip 4 is absent and floats; CHR RAM", s, {}, V("-,-,-,-,-", kRAM)},
      {"E0 and E1 of 0: chip 0", s, {{0x5FF0, 0x00}, {0x5FF1, 0x00}}, V("-,0,1,14,15", kChr0)},
      {"E0 & 7 = 3: mask 1 on the E1 base",
       s,
       {{0x5FF0, 0x03}, {0x5FF1, 0x04}},
       V("-,8,9,8,9", kChr0)},
      {"E2 CHR base", s, {{0x5FF0, 0x00}, {0x5FF1, 0x00}, {0x5FF2, 0x10}}, V("-,0,1,14,15", "128,129,130,131,132,133,134,135")},
      {"a CHR bank past chip 0 on an absent chip changes nothing",
       s,
       {{0x5FF0, 0x00}, {0x5FF1, 0x00}, {0x5FF2, 0x40}},
       V("-,0,1,14,15", kChr0)},
      {"reset returns to the menu",
       s,
       {{0x5FF0, 0x00}, {0x5FF1, 0x00}, RESET},
       V("-,-,-,-,-", kRAM)},
  });
}

TEST(Mmc3Multicart, Super24ReachesFurtherChips) {
  ASSERT_TRUE(Start(U(Super24_Init, 8, 32)));
  std::vector<uint8> chip4(65536, 0);
  // The chip is added after power-on, when its banks already float, so the register write below is
  // needed to map it. The buffer is declared in the test body and so outlives Close.
  SetupCartPRGMapping(4, chip4.data(), uint32(chip4.size()), 0);
  boardbench::Write(0x5FF1, 0x9F);
  // $9F doubled is $13E, which wraps to bank 6 in a chip of eight 8 KiB banks. Bit 1 is already
  // set in that base, so only bit 0 of the MMC3 bank still shows, giving 6, 7, 6, 7.
  EXPECT_EQ(View(), V("-,4:6,4:7,4:6,4:7", kRAM));
  boardbench::Close();
}

TEST(Mmc3Multicart, RestoredDipSwitchIsMasked) {
  ASSERT_TRUE(Start(U(BMCFK23C_Init, 32, 32)));
  uint8 *dip = StateRow("DIPS");
  ASSERT_NE(dip, nullptr);
  *dip = 0xFF;
  // The restore must cut the DIP setting to 3 bits, as it is used to choose an address bit: 4 + 7
  // = 11 is the highest one.
  GameStateRestore(0);
  EXPECT_EQ(*dip, 7);
  // $5800 has bit 11 set and bit 4 clear, so it reaches E0 only with a setting of 7. Value 4 is
  // the 32 KiB mode, and E1 is still 0, hence banks 0-3.
  boardbench::Write(0x5800, 0x04);  // address bit 11
  EXPECT_EQ(View(), V("0,0,1,2,3", kChr0));
  boardbench::Close();
}

TEST(Mmc3Multicart, StateRoundTrips) {
  // E3 is set first in the MMC3 row, so that commands 8 and 10 reach the extra registers. The
  // FK23C and SHERO change lists end with a reset, which moves the DIP window or flips the value
  // read at $4100; SHERO therefore also reads that address.
  RunRoundTrips({
      {"FK23C MMC3 mode",
       U(BMCFK23C_Init, 32, 32),
       Cat({{{0x5013, 0x02}, {0x5011, 0x08}, {0x5012, 0x01}, {0x5010, 0x02}}, kCoreSetup,
            {{0x8000, 0x08}, {0x8001, 0x20}, {0x8000, 0x0A}, {0x8001, 0x10}, {0x8000, 0x02}}}),
       Cat({kCoreChange, {{0x5013, 0}, {0x5011, 0}, {0x5012, 0}, {0x5010, 0}, {kReset, 0}}}),
       {}},
      {"FK23C UNROM-style CHR",
       U(BMCFK23C_Init, 32, 32),
       {{0x5012, 0x04}, {0x5010, 0x44}, {0x5011, 0x02}, {0x8000, 0x02}},
       {{0x8000, 0x01}, {0x5010, 0x00}, {0x5012, 0x00}, {kReset, 0}},
       {}},
      {"SHERO",
       U(UNLSHeroes_Init, 16, 64),
       Cat({kCoreSetup, {{0x4100, 0x09}}}),
       Cat({kCoreChange, {{0x4100, 0x40}, {kReset, 0}}}),
       {0x4100}},
      {"Super24",
       U(Super24_Init, 8, 32),
       Cat({{{0x5FF0, 0x01}, {0x5FF1, 0x02}, {0x5FF2, 0x10}}, kCoreSetup}),
       Cat({kCoreChange, {{0x5FF0, 0x20}, {0x5FF1, 0x00}, {0x5FF2, 0x00}}}),
       {}},
  });
}

}  // namespace
