// The MMC3 boards with CHR RAM and CHR latches (mmc3_chr), on iNES images through the real loader.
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

// A row holds a name, a board, the steps to play and the expected view, plus the expected read
// results where there are R steps. A plain pair is a write, R a read and F a PPU fetch. The view's
// first string lists the 8 KiB banks at $6000, $8000, $A000, $C000 and $E000, a dash meaning
// nothing mapped. The second lists the eight 1 KiB CHR pages, r marking CHR RAM, and the third,
// where given, the name tables. Expectations count from the power state, so registers a row leaves
// alone show their power-on banks.
TEST(Mmc3Chr, ChrRamAndLatches) {
  // On 119, $7F has bit 6 set and the RAM has eight pages, so $7F & 7 gives r7, while $3F stays
  // ROM page 63. On 198, $5F loses bits 4-5 and becomes $4F, bank 79; the fixed banks 126 and 127
  // fold to 78 and 79 the same way. On 165, value 0 means RAM, but R1 powers up as 2, which rounds
  // down to ROM pages 0-3; hence plain 0-3 after $1FE0. On 118, a fetch from $2400 counts as
  // $0400, which R0 covers, so R0's bit 7 picks the name table.
  mmc3bench::RunTable({
      {"74 banks 8 and 9 are RAM",
       B(74, 16, 32),
       {{0x8000, 2}, {0x8001, 8}, {0x8000, 3}, {0x8001, 9}, {0x8000, 4}, {0x8001, 10}},
       V("0,0,1,30,31", "0,1,2,3,r0,r1,10,7")},
      {"74 R0 of 8", B(74, 16, 32), {{0x8000, 0}, {0x8001, 8}}, V("0,0,1,30,31", "r0,r1,2,3,4,5,6,7")},
      {"191 bit 7 picks the RAM",
       B(191, 16, 32),
       {{0x8000, 2}, {0x8001, 0x81}, {0x8000, 3}, {0x8001, 0x01}},
       V("0,0,1,30,31", "0,1,2,3,r1,1,6,7")},
      {"192 banks 8-11 are RAM",
       B(192, 16, 32),
       {{0x8000, 2}, {0x8001, 10}, {0x8000, 3}, {0x8001, 12}},
       V("0,0,1,30,31", "0,1,2,3,r2,12,6,7")},
      {"194 banks 0-1 are RAM", B(194, 16, 32), {}, V("0,0,1,30,31", "r0,r1,2,3,4,5,6,7")},
      {"195 banks 0-3 are RAM", B(195, 16, 32), {}, V("0,0,1,30,31", "r0,r1,r2,r3,4,5,6,7")},
      {"195 4 KiB RAM at $5000",
       B(195, 16, 32),
       {{0x5000, 0x42}, {0x5FFF, 0x24}, R(0x5000), R(0x5FFF)},
       V("0,0,1,30,31", "r0,r1,r2,r3,4,5,6,7"),
       "[42][24]"},
      {"198 PRG banks from $50 lose bits 4-5",
       B(198, 64, 32),
       {{0x8000, 6}, {0x8001, 0x4F}, {0x8000, 7}, {0x8001, 0x5F}},
       V("0,79,79,78,79", kChr0)},
      {"198 $50", B(198, 64, 32), {{0x8000, 6}, {0x8001, 0x50}, {0x5000, 7}, R(0x5000)}, V("0,64,1,78,79", kChr0), "[07]"},
      {"119 bit 6 picks the RAM",
       B(119, 16, 8),
       {{0x8000, 2}, {0x8001, 0x41}, {0x8000, 3}, {0x8001, 0x3F}, {0x8000, 4}, {0x8001, 0x7F}},
       V("-,0,1,30,31", "0,1,2,3,r1,63,r7,7")},
      {"116 $4100 bit 1 maps the whole RAM", B(116, 8, 64), {{0x4100, 2}}, V("-,0,1,14,15", kRAM)},
      {"116 and back", B(116, 8, 64), {{0x4100, 2}, {0x4100, 0}}, V("-,0,1,14,15", kChr0)},
      {"116 only $4100", B(116, 8, 64), {{0x4101, 2}}, V("-,0,1,14,15", kChr0)},
      {"197 power", B(197, 8, 64), {}, V("0,0,1,14,15", "0,1,2,3,8,9,10,11")},
      {"197 R0 is 4 KiB", B(197, 8, 64), {{0x8000, 0}, {0x8001, 0x0A}}, V("0,0,1,14,15", "20,21,22,23,8,9,10,11")},
      {"197 CHR mode 1",
       B(197, 8, 64),
       {{0x8000, 0}, {0x8001, 0x0A}, {0x8000, 0x80}},
       V("0,0,1,14,15", "8,9,10,11,20,21,22,23")},
      {"165 power: R0 of 0 is the RAM", B(165, 32, 16), {}, V("0,0,1,62,63", "r0,r1,r2,r3,4,5,6,7")},
      {"165 R0 while latched on $FD",
       B(165, 32, 16),
       {{0x8000, 0}, {0x8001, 8}},
       V("0,0,1,62,63", "8,9,10,11,4,5,6,7")},
      {"165 a fetch from $1FE0 switches both halves",
       B(165, 32, 16),
       {{0x8000, 1}, {0x8001, 0x0C}, F(0x1FE5)},
       V("0,0,1,62,63", "12,13,14,15,4,5,6,7")},
      {"165 R1 waits for the $FE latch",
       B(165, 32, 16),
       {{0x8000, 1}, {0x8001, 0x0C}},
       V("0,0,1,62,63", "r0,r1,r2,r3,4,5,6,7")},
      {"165 $0FD0 does not latch; $1FD0 does",
       B(165, 32, 16),
       {{0x8000, 0}, {0x8001, 8}, F(0x1FE0), F(0x0FD0)},
       V("0,0,1,62,63", "0,1,2,3,4,5,6,7")},
      {"165 back to $FD",
       B(165, 32, 16),
       {{0x8000, 0}, {0x8001, 8}, F(0x1FE0), F(0x1FDF)},
       V("0,0,1,62,63", "8,9,10,11,4,5,6,7")},
      {"118 power: one-screen from page 0", B(118, 16, 32), {}, V("0,0,1,30,31", kChr0, "0000")},
      {"118 bit 7 of the bank on the fetched page",
       B(118, 16, 32),
       {{0x8000, 0}, {0x8001, 0x80}},
       V("0,0,1,30,31", kChr0, "1111")},
      {"118 a fetch from another page",
       B(118, 16, 32),
       {{0x8000, 0}, {0x8001, 0x80}, F(0x0800)},
       V("0,0,1,30,31", kChr0, "0000")},
      {"118 a name-table fetch counts by its low bits",
       B(118, 16, 32),
       {{0x8000, 0}, {0x8001, 0x80}, F(0x0800), F(0x2400)},
       V("0,0,1,30,31", kChr0, "1111")},
      {"118 $A000 stores only", B(118, 16, 32), {{0xA000, 1}, {0xA000, 0}}, V("0,0,1,30,31", kChr0, "0000")},
  });
  // The UNIF-named boards of the same kinds.
  mmc3bench::RunTable({
      {"TQROM", {Rom{0, 16, 8, 0}, TQROM_Init}, {{0x8000, 2}, {0x8001, 0x41}}, V("-,0,1,30,31", "0,1,2,3,r1,5,6,7")},
      {"TLSROM", {Rom{0, 16, 32, 0}, TLSROM_Init}, {{0x8000, 1}, {0x8001, 0x80}, F(0x0C00)}, V("0,0,1,30,31", "0,1,0,1,4,5,6,7", "1111")},
      {"TKSROM", {Rom{0, 16, 32, 0}, TKSROM_Init}, {{0x8000, 0}, {0x8001, 0x80}}, V("0,0,1,30,31", kChr0, "1111")},
  });
}

// PPUC holds the number of the CHR page fetched last, and bit 7 of the bank on that page picks the
// name table. A state file can carry any byte there, so the restore must bring it into 0-7 before
// it serves as an index.
TEST(Mmc3Chr, RestoredIndexesAreMasked) {
  ASSERT_TRUE(mmc3bench::Start(B(118, 16, 32)));
  uint8 *bus = mmc3bench::StateRow("PPUC");
  ASSERT_NE(bus, nullptr);
  // Command 5 selects R5, which serves $1C00-$1FFF while the command's bit 7 is clear. No other
  // register gets bit 7 here, so the name tables read 1111 only if the index lands on page 7.
  boardbench::Write(0x8000, 0x05);
  boardbench::Write(0x8001, 0x80);  // R5: page 7, bit 7 set
  *bus = 0xFF;
  // Called directly, with no state loaded first, so the handler works on the byte planted above:
  // $FF & 7 is 7.
  GameStateRestore(0);
  EXPECT_EQ(*bus, 7);
  // Bank $80 shows as CHR page 0 because bit 7 goes to the name tables and not to the CHR address.
  // The 1111 proves that the mapping was rebuilt from the masked index too.
  EXPECT_EQ(mmc3bench::View(), V("0,0,1,30,31", "0,1,2,3,4,5,6,0", "1111"));
  boardbench::Close();
}

TEST(Mmc3Chr, StateRoundTrips) {
  // The first step list builds a state, the second moves away from it, and the last column names
  // addresses to read, such as the RAM at $5000 on 195 and 198. The 165 and 118 rows also change
  // the fetch latch, since the banks alone do not determine their view: 165 sets up on $1FE0 and
  // leaves through $1FD0, and 118 sets up on page 7, where R5 has bit 7, and leaves through page
  // 0.
  mmc3bench::RunRoundTrips({
      {"74", B(74, 16, 32), Cat({kCoreSetup, {{0x8000, 2}, {0x8001, 8}}}), kCoreChange, {}},
      {"191", B(191, 16, 32), Cat({kCoreSetup, {{0x8000, 2}, {0x8001, 0x81}}}), kCoreChange, {}},
      {"192", B(192, 16, 32), Cat({kCoreSetup, {{0x8000, 2}, {0x8001, 10}}}), kCoreChange, {}},
      {"194", B(194, 16, 32), kCoreSetup, kCoreChange, {}},
      {"195", B(195, 16, 32), Cat({kCoreSetup, {{0x8000, 0}, {0x8001, 2}}}), kCoreChange, {0x5000}},
      {"198", B(198, 64, 32), Cat({kCoreSetup, {{0x8000, 6}, {0x8001, 0x5F}}}), kCoreChange, {0x5000}},
      {"119", B(119, 16, 8), Cat({kCoreSetup, {{0x8000, 2}, {0x8001, 0x41}}}), kCoreChange, {}},
      {"TQROM", {Rom{0, 16, 8, 0}, TQROM_Init}, Cat({kCoreSetup, {{0x8000, 2}, {0x8001, 0x41}}}), kCoreChange, {}},
      {"116", B(116, 8, 64), Cat({kCoreSetup, {{0x4100, 2}}}), Cat({kCoreChange, {{0x4100, 0}}}), {}},
      {"197", B(197, 8, 64), kCoreSetup, kCoreChange, {}},
      {"165",
       B(165, 32, 16),
       Cat({kCoreSetup, {{0x8000, 1}, {0x8001, 0x0C}, {0x8000, 4}, {0x8001, 0x10}, {kFetch | 0x1FE0, 0}, {0x8000, 6}}}),
       Cat({kCoreChange, {{kFetch | 0x1FD0, 0}}}),
       {}},
      {"118",
       B(118, 16, 32),
       Cat({kCoreSetup, {{0x8000, 0x05}, {0x8001, 0x80}, {kFetch | 0x1C00, 0}}}),
       Cat({kCoreChange, {{kFetch | 0x0000, 0}}}),
       {}},
      {"TLSROM", {Rom{0, 16, 32, 0}, TLSROM_Init}, Cat({kCoreSetup, {{0x8000, 0x05}, {0x8001, 0x80}, {kFetch | 0x1C00, 0}}}), Cat({kCoreChange, {{kFetch | 0x0000, 0}}}), {}},
  });
}

}  // namespace
