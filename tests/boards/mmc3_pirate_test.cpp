// MMC3 clones and pirate boards with extra bank and protection registers.
#include <gtest/gtest.h>
#include <string>
#include "boards/mmc3.h"
#include "boards/mmc3bench.h"
#include "bus.h"
#include "testhost.h"

using namespace mmc3bench;
using boardbench::Step;

namespace {

// Each row starts a board, replays its writes and reads, then compares the resulting view with the
// expected string. In the PRG list the first entry is what $6000 shows ("-" for nothing), followed
// by the 8 KiB banks at $8000, $A000, $C000 and $E000; the CHR list holds eight 1 KiB banks. A
// last string, where given, holds the bytes read, in brackets, or one digit per clock or sample of
// the IRQ line. Banks are decimal and read bytes hexadecimal, so 219's 96 and [60] are the same
// value.
TEST(Mmc3Pirate, Banks) {
  // The 187 rows use 64 CHR units, 512 banks of 1 KiB, so that $100 survives the size mask; with
  // 256 banks, bank 256 would wrap to 0 and the row could not show the extra bit.
  const std::string c187 = "256,257,258,259,4,5,6,7";  // R0/R1 half + $100
  // Values are chosen so that the arithmetic shows. On 189, $21 | $21 >> 4 is $23, which eight 32
  // KiB banks cut to 3, hence banks 12-15. On 208, $4800 bit 4 counts as 2, so $10 gives 32 KiB
  // bank 2, banks 8-11. Selector $09 gives the byte $49, and $00 ^ $49 reads $49; selector $18
  // gives $51, and $FF ^ $51 reads $AE. The same $A4 at $5000 means 32 KiB bank 1 on 187 but bank
  // 2 on 8237, so rows cannot be copied between the two.
  RunTable({
      // 121
      {"121 $8003 $AB: bank 7 at $E000", B(121, 16, 32), {{0x8003, 0xAB}}, V("-,0,1,30,7", kChr0)},
      {"121 $8003 $FF: bank 9 at $E000", B(121, 16, 32), {{0x8003, 0xFF}}, V("-,0,1,30,9", kChr0)},
      {"121 any other write restores the layout first",
       B(121, 16, 32),
       {{0x8003, 0xAB}, {0x8000, 6}},
       V("-,0,1,30,31", kChr0)},
      {"121 $8003 with another value is a data write",
       B(121, 16, 32),
       {{0x8003, 0x12}},
       V("-,0,1,30,31", "18,19,2,3,4,5,6,7")},
      {"121 $5000-$5FFF read $9F", B(121, 16, 32), {R(0x5000), R(0x5FFF)}, V("-,0,1,30,31", kChr0), "[9f][9f]"},
      // 187
      {"187 power", B(187, 16, 64), {}, V("-,0,1,30,31", c187)},
      {"187 a data write before any $8000 write is ignored",
       B(187, 16, 64),
       {{0x8001, 9}, {0x8002, 2}, {0x8001, 9}},
       V("-,0,1,30,31", c187)},
      {"187 $8000 arms the data register",
       B(187, 16, 64),
       {{0x8000, 2}, {0x8001, 9}},
       V("-,0,1,30,31", "256,257,258,259,9,5,6,7")},
      {"187 $8003 disarms it again",
       B(187, 16, 64),
       {{0x8000, 6}, {0x8003, 0}, {0x8001, 5}},
       V("-,0,1,30,31", c187)},
      {"187 $8003 $28 and $2A",
       B(187, 16, 64),
       {{0x8003, 0x28}, {0x8003, 0x2A}},
       V("-,0,15,23,31", c187)},
      {"187 the $100 half follows CHR mode",
       B(187, 16, 64),
       {{0x8000, 0x80}},
       V("-,0,1,30,31", "4,5,6,7,256,257,258,259")},
      {"187 32 KiB mode", B(187, 16, 64), {{0x5000, 0xA4}}, V("-,4,5,6,7", c187)},
      {"187 16 KiB mode", B(187, 16, 64), {{0x5000, 0x83}}, V("-,6,7,6,7", c187)},
      {"187 protection reads",
       B(187, 16, 64),
       {{0x5001, 2}, R(0x5000), {0x5FFF, 3}, R(0x5800), {0x5000, 1}, R(0x5123)},
       V("-,0,1,30,31", c187),
       "[42][00][83]"},
      // 189
      {"189 power: 32 KiB bank 0", B(189, 16, 32), {}, V("-,0,1,2,3", kChr0)},
      {"189 $4120: V | V >> 4", B(189, 16, 32), {{0x4120, 0x21}}, V("-,12,13,14,15", kChr0)},
      {"189 $7FFF; $4100 is below the range",
       B(189, 16, 32),
       {{0x7FFF, 0x10}, {0x4100, 0x03}, {0x8000, 6}, {0x8001, 5}},
       V("-,4,5,6,7", kChr0)},
      // 199
      {"199 power: E0/E1 at $C000/$E000, low banks from RAM",
       B(199, 32, 32),
       {},
       V("0,0,1,62,63", kRAM)},
      {"199 command bit 3 selects the extra registers",
       B(199, 32, 32),
       {{0x8000, 8}, {0x8001, 0x20}, {0x8000, 9}, {0x8001, 0x21}, {0x8000, 0x0A}, {0x8001, 0x10},
        {0x8000, 0x0B}, {0x8001, 0x11}},
       V("0,0,1,32,33", "r0,16,r2,17,r4,r5,r6,r7")},
      {"199 $0400 always from E2",
       B(199, 32, 32),
       {{0x8000, 0}, {0x8001, 0x0A}},
       V("0,0,1,62,63", "10,r1,r2,r3,r4,r5,r6,r7")},
      {"199 CHR mode 1 keeps the low pages",
       B(199, 32, 32),
       {{0x8000, 0x80}},
       V("0,0,1,62,63", "r0,r1,r2,r3,r0,r1,r2,r3")},
      {"199 mirroring 2: one-screen 0", B(199, 32, 32), {{0xA000, 2}}, V("0,0,1,62,63", kRAM, "0000")},
      {"199 mirroring 3: one-screen 1", B(199, 32, 32), {{0xA000, 3}}, V("0,0,1,62,63", kRAM, "1111")},
      {"199 mirroring 1: horizontal", B(199, 32, 32), {{0xA000, 1}}, V("0,0,1,62,63", kRAM, "0011")},
      // 208
      {"208 power: 32 KiB bank 3", B(208, 8, 32), {}, V("-,12,13,14,15", kChr0)},
      {"208 $4800 bits 0 and 4", B(208, 8, 32), {{0x4800, 0x10}}, V("-,8,9,10,11", kChr0)},
      {"208 $4FFF", B(208, 8, 32), {{0x4FFF, 0x01}}, V("-,4,5,6,7", kChr0)},
      {"208 protection bytes read back XOR-ed with the chosen entry",
       B(208, 8, 32),
       {{0x5000, 0x09}, {0x5800, 0x00}, R(0x5800), {0x57FF, 0x18}, {0x5803, 0xFF}, R(0x5FFB)},
       V("-,12,13,14,15", kChr0),
       "[49][ae]"},
      // 8237
      {"8237 power", U(UNL8237_Init, 16, 64), {}, V("-,0,1,30,31", kChr0)},
      {"8237 scrambled command at $A000, data at $C000",
       U(UNL8237_Init, 16, 64),
       {{0xA000, 2}, {0xC000, 5}, {0xC000, 6}},
       V("-,5,1,30,31", kChr0)},
      {"8237 $8000 mirroring", U(UNL8237_Init, 16, 64), {{0x8000, 0x80}}, V("-,0,1,30,31", kChr0, "0011")},
      {"8237 $8000 bit 0", U(UNL8237_Init, 16, 64), {{0x8000, 0x01}}, V("-,0,1,30,31", kChr0, "0011")},
      {"8237 $8000 bit 1 only: vertical",
       U(UNL8237_Init, 16, 64),
       {{0x8000, 0x01}, {0x8000, 0x02}},
       V("-,0,1,30,31", kChr0)},
      {"8237 32 KiB mode", U(UNL8237_Init, 16, 64), {{0x5000, 0xA4}}, V("-,8,9,10,11", kChr0)},
      {"8237 16 KiB mode", U(UNL8237_Init, 16, 64), {{0x5000, 0x83}}, V("-,6,7,6,7", kChr0)},
      {"8237 $5001 bit 2", U(UNL8237_Init, 16, 64), {{0x5001, 4}}, V("-,0,1,30,31", "256,257,258,259,260,261,262,263")},
      {"8237 $F000 loads the count; the IRQ is on from power",
       U(UNL8237_Init, 16, 64),
       {{0xF000, 2}, C, C, {0xE000, 0}, S},
       V("-,0,1,30,31", kChr0),
       "010"},
      // 603-5052
      {"603-5052 protection through the table",
       U(UNL6035052_Init, 8, 32),
       {{0x4020, 1}, R(0x7FFF), {0x6000, 3}, R(0x4020), {0x5000, 4}, R(0x5000)},
       V("0,0,1,14,15", kChr0),
       "[02][03][00]"},
      // 219
      {"219 registers through the core; reads of $4020-$7FFF",
       B(219, 8, 32),
       {{0x8000, 6}, {0x8001, 3}, {0x6000, 1}, R(0x5000), R(0x5800), R(0x6000), R(0x4020)},
       V("96,3,1,14,15", kChr0),
       "[bf][3c][60][60]"},
      // 218
      {"218 $5000-$5FFF changes no bank", B(218, 16, 32), {{0x5000, 0x12}}, V("-,0,1,30,31", kChr0)},
  });
}

// The protection table's documented entries, 0-31.
TEST(Mmc3Pirate, Board208TableRows) {
  // The position in this array is the value written to $5000: entry 9 is the $49 that the 208
  // protection row in Banks reads back.
  const uint8 kRows[32] = {0x59, 0x59, 0x59, 0x59, 0x59, 0x59, 0x59, 0x59, 0x59, 0x49, 0x19,
                           0x09, 0x59, 0x49, 0x19, 0x09, 0x59, 0x59, 0x59, 0x59, 0x59, 0x59,
                           0x59, 0x59, 0x51, 0x41, 0x11, 0x01, 0x51, 0x41, 0x11, 0x01};
  // ASSERT leaves the test here if the board does not start, so the loop never reads through
  // handlers that were not installed.
  ASSERT_TRUE(Start(B(208, 8, 32)));
  for (int i = 0; i < 32; i++) {
    // The selector goes in before the data byte, the same order the protection row in Banks uses.
    boardbench::Write(0x5000, uint8(i));
    // Writing zero takes the data out of the XOR, so the byte read back is the table entry itself.
    boardbench::Write(0x5802, 0x00);
    // ARead is indexed by the full CPU address, and the handler gets that address again as its
    // argument. The streamed i names the selector of a failing entry.
    EXPECT_EQ(ARead[0x5802](0x5802), kRows[i]) << i;
  }
  boardbench::Close();
}

// These two boards report register writes as text, so the test compares the whole log and then
// checks what the writes left in the registers.
TEST(Mmc3Pirate, LoggedWrites) {
  ASSERT_TRUE(Start(B(218, 16, 32)));
  // Cleared after the start, so that text logged while loading cannot get into the exact
  // comparison below.
  testhost::Clear();
  boardbench::Write(0x5000, 0x12);
  boardbench::Write(0x5ABC, 0x03);
  // Addresses and values are logged in lower-case hex, one line per write and in write order.
  EXPECT_EQ(testhost::messages, "bs 5000 12\nbs 5abc 03\n");
  // The register keeps the last value, $03 from $5ABC, and not the earlier $12, so both addresses
  // reach the same register.
  EXPECT_EQ(EXPREGS[0], 0x03);
  // The first board is closed before the next starts, because the registers and handler tables are
  // globals they share.
  boardbench::Close();

  ASSERT_TRUE(Start(B(219, 8, 32)));
  testhost::Clear();
  boardbench::Write(0x8000, 0x06);
  boardbench::Write(0x4020, 0xFF);
  // A "gp" and a "gc" line follow each logged write, even the one to $4020, so the log also pins
  // the order of write, PRG and CHR reports.
  EXPECT_EQ(testhost::messages, "bs 8000 06\ngp\ngc\nbs 4020 ff\ngp\ngc\n");
  // The $8000 write reached the core's command register, and the $FF written to $4020 afterwards
  // did not disturb it.
  EXPECT_EQ(MMC3_cmd, 6);
  boardbench::Close();
}

// A row gives a setup whose state is worth saving, then writes that move the registers elsewhere,
// so that a register left out of the saved state would show as a difference. The last list names
// addresses to read, such as $5000 on 187, for state that a list of banks cannot show.
TEST(Mmc3Pirate, StateRoundTrips) {
  // Order inside a row matters. 187's setup ends with $8003, which disarms the data register, and
  // its change starts with $8000 to arm it again; without that, core data writes would be ignored.
  // 199 moves from one-screen 0 to one-screen 1 and gives its extra registers new values. 8237
  // spells out its own steps, since its commands go to $A000 and its data to $C000.
  RunRoundTrips({
      {"121", B(121, 16, 32), kCoreSetup, kCoreChange, {}},
      {"187",
       B(187, 16, 64),
       Cat({kCoreSetup, {{0x5000, 0x83}, {0x5001, 2}, {0x8003, 0}}}),
       Cat({{{0x8000, 0}}, kCoreChange, {{0x5000, 0xA4}, {0x5003, 1}}}),
       {0x5000}},
      {"189", B(189, 16, 32), Cat({kCoreSetup, {{0x4120, 0x21}}}), Cat({kCoreChange, {{0x4120, 0x10}}}), {}},
      {"199",
       B(199, 32, 32),
       Cat({kCoreSetup, {{0x8000, 8}, {0x8001, 0x20}, {0x8000, 0x0A}, {0x8001, 0x10}, {0xA000, 2}}}),
       Cat({kCoreChange, {{0x8000, 9}, {0x8001, 0x21}, {0x8000, 0x0B}, {0x8001, 0x11}, {0xA000, 3}}}),
       {}},
      {"208",
       B(208, 8, 32),
       Cat({kCoreSetup, {{0x4800, 0x10}, {0x5000, 0x09}, {0x5800, 0x11}, {0x5801, 0x22}}}),
       Cat({kCoreChange, {{0x4800, 0x01}, {0x5000, 0x00}, {0x5800, 0x33}, {0x5801, 0x44}}}),
       {0x5800, 0x5801}},
      {"8237",
       U(UNL8237_Init, 16, 64),
       {{0x5001, 4}, {0x5000, 0x83}, {0xA000, 2}, {0xC000, 5}, {0xA000, 0x80}, {0xC000, 9}, {0x8000, 1}, {0xF000, 3}, {kClock, 0}},
       {{0x5001, 0}, {0x5000, 0}, {0xA000, 2}, {0xC000, 7}, {0xA000, 0x01}, {0xC000, 4}, {0x8000, 0}, {0xF000, 9}, {0xE000, 0}},
       {}},
      {"603-5052", U(UNL6035052_Init, 8, 32), Cat({kCoreSetup, {{0x4020, 1}}}), Cat({kCoreChange, {{0x4020, 3}}}), {0x5000}},
      {"218", B(218, 16, 32), Cat({kCoreSetup, {{0x5000, 1}}}), Cat({kCoreChange, {{0x5000, 2}}}), {}},
      {"219", B(219, 8, 32), kCoreSetup, kCoreChange, {}},
  });
}

}  // namespace
