// Multicarts and simple latch boards: Novel, Supervision16in1, 166, 167, 8157, 181, 185, 188,
// MARIO1-MALEE2, EDU2000.
#include <gtest/gtest.h>

#include "boards/boards.h"
#include "boards/mmc3bench.h"
#include "bus.h"
#include "unif.h"
#include "x6502.h"

using namespace mmc3bench;

namespace {

// Where the address is the latch, the data byte is 0 to show that it plays no part. Novel: $800B &
// 3 is PRG 3 and & 7 is CHR 3; $800D gives 1 and 5. Supervision: 0x11 picks game 1 and locks, so
// the later 0x00 is ignored and bank 3 becomes 8 + 3 = 11, shown as 22,23, with the last bank of
// the game, 15, as 30,31.
TEST(LatchCarts, Banks) {
  // 188 has two ways to use the low three bits: 0x15 gives bank 5 (10,11), while 0x05 lacks bit 4
  // and gives 5 | 8 = 13 (26,27). EDU2000 splits 0xC5 into RAM page 3 and PRG bank 5; the 161 and
  // 163 at $6000 are the bytes 0xA1 and 0xA3 written to pages 1 and 3. For 181 and 185 the prefix
  // 16: marks CHR that is not the cart's own.
  RunTable({
      {"Novel $800B: PRG 3, CHR 3", U(Novel_Init, 8, 8), {{0x800B, 0}}, V("-,12,13,14,15", Chr8(3), "0011")},
      {"Novel $800D: PRG 1, CHR 5", U(Novel_Init, 8, 8), {{0x800D, 0}}, V("-,4,5,6,7", Chr8(5), "0011")},
      {"Supervision power: menu chip 4 absent floats",
       U(Supervision16_Init, 8, 1), {}, V("15,-,-,-,-", Chr8(0))},
      {"Supervision: game chosen, then $6000 is locked and $8000 picks the bank",
       U(Supervision16_Init, 32, 1),
       {{0x6000, 0x11}, {0x6000, 0x00}, {0x8000, 3}},
       V("31,22,23,30,31", Chr8(0))},
      {"Supervision: bit 5 horizontal", U(Supervision16_Init, 32, 1), {{0x7FFF, 0x30}},
       V("15,0,1,14,15", Chr8(0), "0011")},
      {"166 power", B(166, 16, 1), {}, V("0,0,1,14,15", Chr8(0), "0011")},
      {"167 power: $20 at $C000", B(167, 64, 1), {}, V("0,0,1,64,65", Chr8(0), "0011")},
      {"166 D1.3, b = 4", B(166, 16, 1), {{0xA000, 8}, {0xC000, 4}}, V("0,8,9,10,11", Chr8(0), "0011")},
      {"167 D1.3, b = 4: swapped", B(167, 16, 1), {{0xA000, 8}, {0xC000, 4}}, V("0,10,11,8,9", Chr8(0), "0011")},
      {"166 D1.2: $1F, then inner + outer",
       B(166, 64, 1), {{0xA000, 0x14}, {0xE000, 3}}, V("0,62,63,70,71", Chr8(0), "0011")},
      {"8157 power", U(UNL8157_Init, 8, 1), {}, V("-,0,1,14,15", Chr8(0))},
      {"8157 bank 3, last, horizontal", U(UNL8157_Init, 8, 1), {{0x820E, 0}}, V("-,6,7,14,15", Chr8(0), "0011")},
      {"8157 chip 1 absent floats", U(UNL8157_Init, 8, 1), {{0x8020, 0}}, V("-,-,-,-,-", Chr8(0))},
      {"185 power hides CHR", B(185, 2, 1), {}, V("-,0,1,2,3", Chr8(0, "16:"), "0011")},
      {"185 $11 shows CHR", B(185, 2, 1), {{0x8000, 0x11}}, V("-,0,1,2,3", Chr8(0), "0011")},
      {"185 $21 shows CHR", B(185, 2, 1), {{0x8000, 0x21}}, V("-,0,1,2,3", Chr8(0), "0011")},
      {"185 $13 hides CHR", B(185, 2, 1), {{0x8000, 0x21}, {0x8000, 0x13}}, V("-,0,1,2,3", Chr8(0, "16:"), "0011")},
      {"181 bit 0 hides CHR", B(181, 2, 1), {{0x8000, 0x03}}, V("-,0,1,2,3", Chr8(0, "16:"), "0011")},
      {"181 power shows CHR", B(181, 2, 1), {}, V("-,0,1,2,3", Chr8(0), "0011")},
      {"188 V = 0 with 256 KiB: bank 8; $6000 reads 3", B(188, 16, 1), {}, V("3,16,17,14,15", Chr8(0), "0011")},
      {"188 bit 4: V & 7", B(188, 16, 1), {{0x8000, 0x15}}, V("3,10,11,14,15", Chr8(0), "0011")},
      {"188 else (V & 7) | 8", B(188, 16, 1), {{0x8000, 0x05}}, V("3,26,27,14,15", Chr8(0), "0011")},
      {"EDU2000 $C5: RAM page 3, PRG 5",
       U(UNLEDU2000_Init, 16, 1),
       {{0x8000, 0x00}, {0x6000, 0xA0}, {0x8000, 0x40}, {0x6000, 0xA1}, {0x8000, 0xC5}, {0x6000, 0xA3},
        {0x8000, 0x40}},
       V("161,0,1,2,3", Chr8(0), "0000")},
      {"EDU2000 page 3 kept its byte", U(UNLEDU2000_Init, 16, 1),
       {{0x8000, 0xC5}, {0x6000, 0xA3}, {0x8000, 0x00}, {0x8000, 0xC5}}, V("163,20,21,22,23", Chr8(0), "0000")},
  });
}

// The 8157 toggle flips on a reset, so the same $8100 write reads $FF at first, ROM after one
// reset and $FF again after two. The view still lists ROM banks at the end, although reads return
// $FF.
TEST(LatchCarts, ReadBacks) {
  RunTable({
      {"8157: ROM after power, $FF after $8100 until a reset flips the toggle",
       U(UNL8157_Init, 8, 1),
       {R(0xA000), {0x8100, 0}, R(0x8000), R(0xFFFF), RESET, R(0xA000), {0x8100, 0}, R(0x8000), RESET,
        {0x8100, 0}, R(0xC000)},
       V("-,0,1,0,1", Chr8(0)),
       "[01][ff][ff][01][00][ff]"},
      {"MALEE: 2 KiB RAM at $7000", U(MALEE_Init, 2, 1), {{0x7000, 0x99}, {0x77FF, 0x42}, R(0x7000), R(0x77FF)},
       V("-,0,1,2,3", Chr8(0), "0011"), "[99][42]"},
  });
}

TEST(LatchCarts, UnifChips) {
  // Supervision's menu lives in chip 4; MALEE's $6000 in chip 1 and floats without it.
  ASSERT_TRUE(StartUNIF({UnifText("MAPR", "Supervision16in1"), UnifPRG("PRG0", 0x20000),
                                    UnifPRG("PRG4", 0x8000, 0x80), UnifCHR("CHR0", 0x2000)}));
  // The 4: prefix shows that the menu comes from chip 4, while the 15 at $6000 is still from chip
  // 0.
  EXPECT_EQ(View(), V("15,4:0,4:1,4:2,4:3", Chr8(0), "0011"));
  boardbench::Close();
  ASSERT_TRUE(StartUNIF({UnifText("MAPR", "MARIO1-MALEE2"), UnifPRG("PRG0", 0x8000),
                                    UnifPRG("PRG1", 0x800, 0x40), UnifCHR("CHR0", 0x2000)}));
  EXPECT_EQ(View(), V("64,0,1,2,3", Chr8(0), "0011"));
  // A known value is planted first, so getting 0xEE back shows that no chip answers. The 2 KiB
  // chip fills $6000-$67FF and is not repeated above it.
  X.DB = 0xEE;
  EXPECT_EQ(ARead[0x6800](0x6800), 0xEE) << "$6800-$6FFF float";
  EXPECT_EQ(ARead[0x7800](0x7800), 0xEE) << "$7800-$7FFF float";
  boardbench::Close();
  ASSERT_TRUE(StartUNIF({UnifText("MAPR", "MARIO1-MALEE2"), UnifPRG("PRG0", 0x8000),
                                    UnifCHR("CHR0", 0x2000)}));
  EXPECT_EQ(View(), V("-,0,1,2,3", Chr8(0), "0011")) << "no chip 1: $6000 floats";
  boardbench::Close();
  ASSERT_TRUE(StartUNIF({UnifText("MAPR", "EDU2000"), UnifPRG("PRG0", 0x40000)}));
  // 32768 bytes are the four 8 KiB pages that the top two bits of the latch select. The image asks
  // for no battery, yet the save area is set.
  EXPECT_EQ(UNIFCart.SaveGameLen[0], 32768u) << "the 32 KiB RAM is always the battery area";
  EXPECT_NE(UNIFCart.SaveGame[0], nullptr);
  boardbench::Close();
}

// A list of addresses at the end of a row is for state that the bank view misses, such as MALEE's
// RAM at $7000. The 8157 change includes a reset, so the restore has to bring back the toggle as
// well as the banks.
TEST(LatchCarts, StateRoundTrip) {
  RunRoundTrips({
      {"Novel", U(Novel_Init, 8, 8), {{0x800B, 0}}, {{0x800D, 0}}},
      {"Supervision", U(Supervision16_Init, 32, 1), {{0x6000, 0x31}, {0x8000, 2}}, {{0x8000, 5}}},
      {"166", B(166, 64, 1), {{0xA000, 0x14}, {0xE000, 3}}, {{0xA000, 8}, {0xC000, 4}}},
      {"167", B(167, 64, 1), {{0xA000, 8}, {0xC000, 4}}, {{0xA000, 0}, {0xE000, 9}}},
      {"8157", U(UNL8157_Init, 8, 1), {{0x830E, 0}}, {{kReset, 0}, {0x8004, 0}}, {0x8000}},
      {"185", B(185, 2, 1), {{0x8000, 0x11}}, {{0x8000, 0x13}}},
      {"181", B(181, 2, 1), {{0x8000, 0x01}}, {{0x8000, 0x00}}},
      {"188", B(188, 16, 1), {{0x8000, 0x15}}, {{0x8000, 0x03}}},
      {"MALEE", U(MALEE_Init, 2, 1), {{0x7000, 0x12}}, {{0x7000, 0x34}}, {0x7000, 0x7123}},
      {"EDU2000", U(UNLEDU2000_Init, 16, 1), {{0x8000, 0xC5}}, {{0x8000, 0x43}}},
  });
}

}  // namespace
