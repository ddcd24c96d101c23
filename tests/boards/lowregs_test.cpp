// Boards with registers below $6000: 163, 164, 186, 216, DREAMTECH01, 132, 172, 173, 22211.
#include <gtest/gtest.h>

#include "boards/boards.h"
#include "boards/mmc3bench.h"
#include "bus.h"
#include "ines.h"
#include "zorv.h"

using namespace mmc3bench;

namespace {

// CHR bank 0 as eight 1 KiB slots, the view while a board leaves CHR alone.
const std::string kIdent = "0,1,2,3,4,5,6,7";

// 163 and 164 build the 32 KiB bank from two nibbles, with different registers for the high one.
// On 164, $5100 = 2 and $5000 = 5 make 0x25 = 37, which starts at 148. On 163, $5200 = 1 and $5000
// = 2 make 0x12 = 18, which starts at 72.
TEST(LowRegs, Banks) {
  // On 132 the 5 in the low register splits into PRG 1 (bit 2) and CHR 1 (low two bits), and takes
  // effect with the next $8000 write. 172 reads the bits in reverse order, so 0x10 is CHR 2 and
  // 0x20 is CHR 1; the command 0x30 then inverts both bits and turns 1 into 2.
  RunTable({
      {"164 power: D1 = $FF", B(164, 128, 1), {}, V("0,60,61,62,63", kIdent, "0011")},
      {"164: $5100 = 2, $5000 = 5: bank $25", B(164, 128, 1), {{0x5100, 2}, {0x5000, 5}}, V("0,148,149,150,151", kIdent, "0011")},
      {"164: $5200 is not a register", B(164, 8, 1), {{0x5000, 1}, {0x5200, 1}}, V("0,4,5,6,7", kIdent, "0011")},
      {"163: $5100 = 6 maps bank 3 at once", B(163, 16, 1), {{0x5100, 6}}, V("0,12,13,14,15", kIdent, "0011")},
      {"163: $5200 D0, $5000 D1", B(163, 128, 1), {{0x5200, 1}, {0x5000, 2}}, V("0,72,73,74,75", kIdent, "0011")},
      {"186 power", B(186, 16, 1), {}, V("0,0,1,0,1", kIdent, "0011")},
      {"186: RAM page, 16 KiB bank", B(186, 16, 1), {{0x4201, 5}, {0x4200, 0xC0}}, V("0,10,11,0,1", kIdent, "0011")},
      {"216 $800D: PRG 1, CHR 6", B(216, 4, 8), {{0x800D, 0}}, V("-,4,5,6,7", Chr8(6), "0011")},
      {"DREAMTECH01 power", U(DreamTech01_Init, 16, 1), {}, V("-,0,1,16,17", kIdent, "0011")},
      {"DREAMTECH01 $5020 only", U(DreamTech01_Init, 16, 1), {{0x5021, 2}, {0x5020, 0x0B}}, V("-,6,7,16,17", kIdent, "0011")},
      {"132: low registers wait for a $8000 write", B(132, 4, 4), {{0x4102, 5}}, V("-,0,1,2,3", Chr8(0), "0011")},
      {"132 after $8000", B(132, 4, 4), {{0x4102, 5}, {0x8000, 0}}, V("-,4,5,6,7", Chr8(1), "0011")},
      {"172: r2 = $10 gives CHR 2", B(172, 4, 4), {{0x4102, 0x10}, {0x8000, 0}}, V("-,0,1,2,3", Chr8(2), "0011")},
      {"172: r2 = $20 gives CHR 1", B(172, 4, 4), {{0x4102, 0x20}, {0x8000, 0}}, V("-,0,1,2,3", Chr8(1), "0011")},
      {"172: cmd flips the bits", B(172, 4, 4), {{0x4102, 0x20}, {0x8000, 0x30}}, V("-,0,1,2,3", Chr8(2), "0011")},
      {"22211", U(UNL22211_Init, 4, 4), {{0x4102, 7}, {0xC000, 0}}, V("-,4,5,6,7", Chr8(3), "0011")},
  });
}

// The strobe of 163 works on the change from 1 to 0 at $5101. The second 0 is no change, so $5500
// goes on returning 0x5A. On 132 the value is 0x40 with the XOR of the two registers, 3 ^ 5 = 6,
// hence 46.
TEST(LowRegs, ReadBacks) {
  RunTable({
      {"163: $5500 reads 0 until the strobe flips the trigger",
       B(163, 8, 1),
       {{0x5300, 0x5A}, R(0x5500), R(0x5100), R(0x5000), R(0x5F00), {0x5101, 1}, {0x5101, 0}, R(0x5500),
        {0x5101, 0}, R(0x5500)},
       V("0,12,13,14,15", kIdent, "0011"),
       "[00][5a][04][04][5a][5a]"},
      {"186 read-backs and the RAM at $4400",
       B(186, 16, 1), {R(0x4200), R(0x4202), R(0x4203), R(0x4300), {0x4400, 0x12}, {0x4EFF, 0x34}, R(0x4400), R(0x4EFF)},
       V("0,0,1,0,1", kIdent, "0011"), "[00][40][00][ff][12][34]"},
      {"132 $4100", B(132, 4, 4), {{0x4101, 0x03}, {0x4102, 0x05}, R(0x4100)}, V("-,0,1,2,3", Chr8(0), "0011"), "[46]"},
      {"173 $4100 with r1 = r2 reads 1", B(173, 4, 4), {{0x4101, 0x22}, {0x4102, 0x22}, R(0x4100)},
       V("-,0,1,2,3", Chr8(0), "0011"), "[01]"},
  });
}

TEST(LowRegs, Line163SwitchesChrHalves) {
  RunTable({
      {"lines 127 and 239 with D1 bit 7",
       B(163, 8, 2),
       {{0x5000, 0x80}, L(127), C},
       V("0,0,1,2,3", "4,5,6,7,4,5,6,7", "0011"), "0"},
      {"and back at 239", B(163, 8, 2), {{0x5000, 0x80}, L(127), C, L(239), C}, V("0,0,1,2,3", Chr4(0, 0), "0011"), "00"},
      {"no switch without bit 7", B(163, 8, 2), {{0x5000, 0x00}, L(127), C}, V("0,0,1,2,3", kIdent, "0011"), "0"},
      {"$5000 with bit 7 clear before line 128 maps CHR 0",
       B(163, 8, 2), {{0x5000, 0x80}, L(127), C, L(100), {0x5000, 0x00}}, V("0,0,1,2,3", kIdent, "0011"), "0"},
  });
}

// After a write of 0 the device streams each byte as eight bits in bit 6, least significant
// first, then a parity bit in bit 0, then 0 as it loads the next byte; $60 ends the stream.
TEST(LowRegs, Security216Stream) {
  ASSERT_TRUE(Start(B(216, 4, 8)));
  boardbench::Write(0x5000, 0);
  // Points into the live state, so the loop can look at the byte the device is about to send
  // without a copy of its table.
  const uint8 *data = StateRow("SDAT");
  ASSERT_NE(data, nullptr);
  // Declared outside the loop on purpose: the sum runs on from byte to byte, and resetting it
  // would break the check from the second byte on.
  uint8 parity = 0;
  for (int b = 0; b < 128; b++) {
    // Fetched again for each byte, because the read that returns 0 at the end of a byte has loaded
    // the next one.
    uint16 d = uint16(data[0] | data[1] << 8);
    for (int k = 0; k < 8; k++) {
      ASSERT_EQ(ARead[0x5000](0x5000), ((d & 1) << 6)) << "byte " << b << " bit " << k;
      d >>= 1;
      // Adds the value after the shift, so bit 0 of the byte is left out. For 5 the shifted values
      // are 2, 1, 0 and so on, their sum is 3 and the parity bit is 1.
      parity = uint8(parity + uint8(d));
    }
    ASSERT_EQ(ARead[0x5000](0x5000), parity & 1) << "parity of byte " << b;
    ASSERT_EQ(ARead[0x5000](0x5000), b == 127 ? 0x60 : 0) << "after byte " << b;
  }
  // Reading past the end gives the end mark again and doesn't start the stream over.
  EXPECT_EQ(ARead[0x5000](0x5000), 0x60);
  boardbench::Write(0x5000, 0x20);  // bits 5-6: a toggling handshake instead of the stream
  EXPECT_EQ(ARead[0x5000](0x5000), 0x40);
  boardbench::Write(0x5000, 0x60);
  EXPECT_EQ(ARead[0x5000](0x5000), 0x00);
  boardbench::Close();
}

// 0xF0 is 240, far beyond the 128 bytes of the stream, and 9 is past the eight data bits. After
// the restore a read must report the end of the stream instead of using 240 as an index.
TEST(LowRegs, CraftedSecurityByteStaysInTheTable) {
  ASSERT_TRUE(Start(B(216, 4, 8)));
  boardbench::Write(0x5000, 0);
  *StateRow("SBYT") = 0xF0;
  *StateRow("SBIT") = 9;
  GameStateRestore(0);
  EXPECT_EQ(ARead[0x5000](0x5000), 0x60);
  boardbench::Close();
}

// The battery area and the WRAM row of the state must be the same buffer; with two copies, a write
// at $6000 would reach one and be lost in the other. The second half loads the board without the
// battery bit, where no save area may be left over from the first.
TEST(LowRegs, WorkRam163And164IsSavedAndBattery) {
  for (int mapper : {163, 164}) {
    ASSERT_TRUE(Start(B(mapper, 8, 1, 2)));
    EXPECT_NE(StateRow("WRAM"), nullptr) << mapper;
    EXPECT_EQ(iNESCart.SaveGame[0], StateRow("WRAM")) << mapper;
    EXPECT_EQ(iNESCart.SaveGameLen[0], 8192u) << mapper;
    boardbench::Write(0x6000, 0x77);
    EXPECT_EQ(StateRow("WRAM")[0], 0x77);
    boardbench::Close();
    ASSERT_TRUE(Start(B(mapper, 8, 1, 0)));
    EXPECT_EQ(iNESCart.SaveGame[0], nullptr) << mapper << " without the battery bit";
    boardbench::Close();
  }
}

// For 216 two reads move the stream on before the save, and the change switches to the handshake;
// the restored board has to continue with the third bit. 163 flips its trigger in the setup, so
// $5500 returns the stored byte after a restore.
TEST(LowRegs, StateRoundTrip) {
  RunRoundTrips({
      {"164", B(164, 128, 1), {{0x5100, 2}, {0x5000, 5}, {0x5300, 9}}, {{0x5100, 1}, {0x5000, 3}}},
      {"163", B(163, 128, 1), {{0x5200, 2}, {0x5000, 5}, {0x5300, 9}, {0x5101, 1}, {0x5101, 0}},
       {{0x5200, 1}, {0x5000, 3}, {0x5300, 7}, {0x5101, 0}}, {0x5500, 0x5100}},
      {"186", B(186, 16, 1), {{0x4201, 5}, {0x4200, 0x80}, {0x4400, 3}}, {{0x4201, 2}, {0x4200, 0x40}, {0x4400, 4}}, {0x4400}},
      {"216", B(216, 4, 8), {{0x800D, 0}, {0x5000, 0}, {kRead | 0x5000, 0}, {kRead | 0x5000, 0}},
       {{0x8002, 0}, {0x5000, 0x20}}, {0x5000}},
      {"DREAMTECH01", U(DreamTech01_Init, 16, 1), {{0x5020, 3}}, {{0x5020, 5}}},
      {"132", B(132, 4, 4), {{0x4102, 5}, {0x8000, 0}, {0x4101, 1}}, {{0x4102, 2}, {0x8000, 0}, {0x4101, 3}}, {0x4100}},
      {"172", B(172, 4, 4), {{0x4102, 0x14}, {0x8000, 0}}, {{0x4102, 0x20}, {0x8000, 0}}},
      {"173", B(173, 4, 4), {{0x4102, 5}, {0x8000, 0}}, {{0x4102, 2}, {0x8000, 0}}, {0x4100}},
  });
}

}  // namespace
