// Boards with 8 KiB PRG banks and small CHR registers: 112, 117, 183, TF1201, AX5705, C-N22M.
#include <gtest/gtest.h>

#include "boards/boards.h"
#include "boards/mmc3bench.h"
#include "zorv.h"

using namespace mmc3bench;

namespace {

// Runs short register scripts on six boards and compares the resulting banks, mirroring and
// interrupt trace with text. A "-" is a PRG slot with nothing mapped and a "?" the same for CHR.
// B() picks a board by mapper number and U() by its init function. Some tests reach into live
// state fields through StateRow, either to read a count that has no port or to plant a value
// before the restore hook runs.
const std::string kIdent = "0,1,2,3,4,5,6,7";

TEST(Prg8k, Banks) {
  // Board 112 takes a register number at $8000 and its value at $A000; bit 7 of $C000 adds 256 to
  // the last CHR bank, so 5 becomes 261. Boards 183, TF1201 and AX5705 build a CHR bank from two
  // nibbles: on 183, 3 and 5 make $53, or 83. AX5705 also exchanges bits, so PRG 2 becomes 8, and
  // a high nibble of 4 becomes 2, giving $21, or 33. C-N22M counts CHR in 2 KiB, so 1 gives banks
  // 2 and 3.
  RunTable({
      {"112 power: last 16 KiB at $C000, RAM at $6000", B(112, 8, 8), {}, V("0,-,-,14,15", "?,?,?,?,?,?,?,?", "0011")},
      {"112 registers",
       B(112, 8, 64),
       {{0x8000, 0}, {0xA000, 3}, {0x8000, 1}, {0xA000, 9}, {0x8000, 2}, {0xA000, 6}, {0x8000, 3},
        {0xA000, 10}, {0x8000, 4}, {0xA000, 20}, {0x8000, 7}, {0xA000, 5}, {0xC000, 0x80}, {0xE000, 1}},
       V("0,3,9,14,15", "6,7,10,11,20,0,0,261", "0011")},
      {"112: only the exact addresses act",
       B(112, 8, 8), {{0x8001, 0}, {0xA001, 3}, {0xE001, 1}}, V("0,-,-,14,15", "?,?,?,?,?,?,?,?", "0011")},
      {"117 power", B(117, 8, 8), {}, V("-,12,13,14,15", "0,0,0,0,0,0,0,0")},
      {"117 banks; $D000 waits for the next bank write",
       B(117, 8, 32),
       {{0x8000, 1}, {0x8003, 2}, {0xA000, 40}, {0xA007, 77}, {0xD000, 1}},
       V("-,1,13,14,2", "40,0,0,0,0,0,0,77")},
      {"117 mirroring after a bank write", B(117, 8, 8), {{0xD000, 1}, {0x8001, 5}}, V("-,12,5,14,15", "0,0,0,0,0,0,0,0", "0011")},
      {"183 CHR halves: $53, then the low half cleared",
       B(183, 8, 16),
       {{0xB004, 5}, {0xB000, 3}, {0xE00C, 1}, {0xE008, 2}},
       V("0,0,0,0,15", "83,0,0,0,0,0,0,18", "0011")},
      {"183 $C0 to $B000 clears the low half",
       B(183, 8, 16), {{0xB004, 5}, {0xB000, 3}, {0xB000, 0xC0}}, V("0,0,0,0,15", "80,0,0,0,0,0,0,0", "0011")},
      {"183 PRG and mirroring",
       B(183, 8, 8), {{0x8800, 3}, {0xA800, 4}, {0xA000, 5}, {0x9800, 3}}, V("0,3,4,5,15", "0,0,0,0,0,0,0,0", "1111")},
      {"TF1201 power", U(UNLTF1201_Init, 8, 8), {}, V("-,0,0,14,15", "0,0,0,0,0,0,0,0")},
      {"TF1201 swap moves prg0 to $C000",
       U(UNLTF1201_Init, 8, 8), {{0x8000, 3}, {0xA000, 4}, {0x9001, 2}}, V("-,14,4,3,15", "0,0,0,0,0,0,0,0")},
      {"TF1201 CHR halves and mirroring",
       U(UNLTF1201_Init, 8, 32),
       {{0xB000, 5}, {0xB002, 1}, {0xB001, 2}, {0xE003, 3}, {0xE001, 4}, {0x9000, 1}},
       V("-,0,0,14,15", "21,2,0,0,0,0,0,52", "0011")},
      {"AX5705: PRG bits 1 and 3 exchanged; high CHR bits 1 and 2 exchanged",
       U(UNLAX5705_Init, 8, 64),
       {{0x8000, 2}, {0xA000, 8}, {0xA009, 4}, {0xA008, 1}, {0xE003, 1}, {0xE002, 7}, {0x8008, 1}},
       V("-,8,2,14,15", "33,0,0,0,0,0,0,23", "0011")},
      {"C-N22M", U(UNLCN22M_Init, 8, 8),
       {{0x8C00, 1}, {0x8C01, 2}, {0x8C02, 3}, {0x8D10, 1}, {0x8D11, 2}, {0x8D16, 3}, {0x8D17, 0}, {0x8D12, 9}},
       V("-,1,2,3,15", "2,3,4,5,6,7,0,1", "0011")},
  });
}

TEST(Prg8k, Counters) {
  RunTable({
      {"117: loaded with 10, fires on the tenth line",
       B(117, 8, 8),
       {{0xC001, 10}, {0xC003, 0}, {0xE000, 1}, C, C, C, C, C, C, C, C, C, C, C, {0xC002, 0}, S},
       V("-,12,13,14,15", "0,0,0,0,0,0,0,0"),
       "000000000110"},
      {"117: without $E000 bit 0 no interrupt",
       B(117, 8, 8), {{0xC001, 2}, {0xC003, 0}, C, C, C}, V("-,12,13,14,15", "0,0,0,0,0,0,0,0"), "000"},
      {"183: pre 0 fires at 238",
       B(183, 8, 8), {{0xF000, 0x0D}, {0xF004, 0x0E}, {0xF008, 1}, C, C, {0xF008, 1}, S},
       V("0,0,0,0,15", "0,0,0,0,0,0,0,0", "0011"), "110"},
      {"183: pre 16 fires at 254",
       B(183, 8, 8), {{0xF000, 0x0C}, {0xF004, 0x0F}, {0xF00C, 0}, {0xF008, 1}, C, C},
       V("0,0,0,0,15", "0,0,0,0,0,0,0,0", "0011"), "01"},
      {"TF1201: fires at 237",
       U(UNLTF1201_Init, 8, 8), {L(240), {0xF000, 0x0B}, {0xF002, 0x0E}, {0xF001, 2}, C, C, {0xF003, 0}, C},
       V("-,0,0,14,15", "0,0,0,0,0,0,0,0"), "010"},
  });
}

TEST(Prg8k, TF1201VisibleLineAck) {
  ASSERT_TRUE(Start(U(UNLTF1201_Init, 8, 8)));
  mmc3bench::Run({{0xF000, 0}, {0xF002, 1}, L(100), {0xF001, 2}});
  EXPECT_EQ(*StateRow("IRQC"), 8) << "an ack during a visible line lowers the count by 8";
  mmc3bench::Run({{0xF000, 0}, {0xF002, 1}, L(240), {0xF001, 2}});
  EXPECT_EQ(*StateRow("IRQC"), 0x10);
  boardbench::Close();
}

TEST(Prg8k, CraftedCommandIsMasked) {
  ASSERT_TRUE(Start(B(112, 8, 8)));
  *StateRow("CMD") = 0xFF;
  // Runs the board's restore hook on the planted $FF. The hook has to reduce it to 0-7, because
  // the next $A000 write uses it to choose a register.
  GameStateRestore(0);
  boardbench::Write(0xA000, 5);
  EXPECT_EQ(*StateRow("CMD"), 7);
  // The 5 reached register 7, the last CHR slot. The hook also mapped the banks, so the slots left
  // open at power-on now show bank 0.
  EXPECT_EQ(View(), V("0,0,0,14,15", "0,1,0,1,0,0,0,5"));
  boardbench::Close();
}

TEST(Prg8k, StateRoundTrip) {
  // The 117 row clocks once so that the state is saved with the counter partly run down. Its
  // change list writes $8001 after $D000, since mirroring waits for a bank write.
  RunRoundTrips({
      {"112", B(112, 8, 64), {{0x8000, 7}, {0xA000, 5}, {0xC000, 0x80}, {0x8000, 0}, {0xA000, 3}},
       {{0x8000, 0}, {0xA000, 6}, {0xC000, 0}, {0xE000, 1}}},
      {"117", B(117, 8, 32), {{0x8000, 1}, {0xA003, 9}, {0xC001, 5}, {0xC003, 0}, {0xE000, 1}, {kClock, 0}},
       {{0x8000, 2}, {0xA003, 7}, {0xD000, 1}, {0x8001, 0}, {0xE000, 0}}},
      {"183", B(183, 8, 16), {{0x8800, 3}, {0xB004, 5}, {0xF000, 0x0D}, {0xF004, 0x0E}, {0xF008, 1}},
       {{0x8800, 4}, {0xB004, 6}, {0xF008, 0}}},
      {"TF1201", U(UNLTF1201_Init, 8, 32), {{0x8000, 3}, {0x9001, 2}, {0xB001, 9}, {0xF000, 4}, {0xF002, 0xE}, {0xF001, 2}},
       {{0x8000, 5}, {0x9001, 0}, {0x9000, 1}, {0xB001, 1}, {0xF001, 0}}},
      {"AX5705", U(UNLAX5705_Init, 8, 64), {{0x8000, 2}, {0xA009, 4}, {0x8008, 1}}, {{0x8000, 1}, {0xA009, 1}, {0x8008, 0}}},
      {"C-N22M", U(UNLCN22M_Init, 8, 8), {{0x8C00, 1}, {0x8D10, 2}}, {{0x8C00, 3}, {0x8D10, 1}}},
  });
}

}  // namespace
