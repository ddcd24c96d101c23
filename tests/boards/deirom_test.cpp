// The DEIROM core: 206, 88, 154, 95.
#include <gtest/gtest.h>

#include "boards/boards.h"
#include "boards/mmc3bench.h"
#include "ppu.h"
#include "zorv.h"

using namespace mmc3bench;

namespace {

// On 206 register 0 takes a 2 KiB bank, so 0x3F loses its low bit and shows 62,63. Board 88 adds
// 64 to the 1 KiB banks, so 1 becomes 65 while the 2 KiB bank stays at 6,7. On 154 a command alone
// sets the page and maps no switchable bank, which is why those slots are still empty.
TEST(Deirom, Banks) {
  RunTable({
      {"206 power", B(206, 8, 8), {}, V("-,0,0,14,15", "0,1,0,1,0,0,0,0", "0011")},
      {"206: register 6 keeps 4 bits, register 0 is in 2 KiB units",
       B(206, 8, 8), {{0x8000, 6}, {0x8001, 0x3F}, {0x8000, 0}, {0x8001, 0x3F}}, V("-,15,0,14,15", "62,63,0,1,0,0,0,0", "0011")},
      {"206: every even address is the command, every odd one the data",
       B(206, 8, 8),
       {{0xE002, 7}, {0xFFFF, 3}, {0xA004, 2}, {0xC005, 9}, {0x8000, 5}, {0x8001, 0x7F}},
       V("-,0,3,14,15", "0,1,0,1,9,0,0,63", "0011")},
      {"88: 1 KiB banks from the upper 64 KiB, 2 KiB banks shifted when mapped",
       B(88, 8, 16), {{0x8000, 2}, {0x8001, 1}, {0x8000, 0}, {0x8001, 6}, {0x8000, 7}, {0x8001, 5}},
       V("-,0,5,14,15", "6,7,0,1,65,64,64,64", "0011")},
      {"154: command bit 6 sets the page at once", B(154, 8, 8), {{0x8000, 0x40}}, V("-,-,-,14,15", "?,?,?,?,?,?,?,?", "1111")},
      {"154: page 0", B(154, 8, 8), {{0x8000, 0x40}, {0x8000, 0x06}}, V("-,-,-,14,15", "?,?,?,?,?,?,?,?", "0000")},
      {"95 power: page 1 everywhere", B(95, 8, 8), {}, V("-,15,15,14,15", "62,63,62,63,31,31,31,31", "1111")},
      {"95: $9000 and up ignored", B(95, 8, 8), {{0x9000, 6}, {0x9001, 0}}, V("-,15,15,14,15", "62,63,62,63,31,31,31,31", "1111")},
      {"95: banks masked to 5 bits",
       B(95, 8, 16), {{0x8000, 2}, {0x8001, 0x25}, {0x8000, 0x0E}, {0x8001, 0x3F}},
       V("-,15,15,14,15", "62,63,62,63,5,31,31,31", "1111")},
  });
}

// Board 95: the page follows the CHR slot of the last pattern fetch.
TEST(Deirom, Board95PageFollowsFetches) {
  // The slot is the fetch address divided by $400: $0400 is slot 1 and $1C00 is slot 7. In the
  // last row the data write sets page 0 through slot 4. If that weren't recorded, the fetch at
  // $0000 would take page 1 for a repeat and leave page 0 in place.
  RunTable({
      {"fetch from a slot whose bit is clear",
       B(95, 8, 8), {{0x8000, 0}, {0x8001, 0x00}, F(0x1000), F(0x0400)}, V("-,15,15,14,15", "0,1,62,63,31,31,31,31", "0000")},
      {"fetch from the right table", B(95, 8, 8), {{0x8000, 0}, {0x8001, 0x00}, F(0x0000), F(0x1C00)},
       V("-,15,15,14,15", "0,1,62,63,31,31,31,31", "1111")},
      {"name-table fetches change nothing", B(95, 8, 8), {{0x8000, 0}, {0x8001, 0x00}, F(0x2000), F(0x2400)},
       V("-,15,15,14,15", "0,1,62,63,31,31,31,31", "0000")},
      {"a re-map records the page it applies",
       B(95, 8, 8), {F(0x1000), {0x8000, 2}, {0x8001, 0x00}, F(0x0000)}, V("-,15,15,14,15", "62,63,62,63,0,31,31,31", "1111")},
  });
}

// $1000 and $1400 are slots 4 and 5, both on page 1. The foreign setmirror between them survives,
// which proves that the second fetch made no call.
TEST(Deirom, Board95SkipsARepeatedPage) {
  ASSERT_TRUE(Start(B(95, 8, 8)));
  mmc3bench::Run({F(0x1000)});
  setmirror(MI_0);  // a change the board did not make
  mmc3bench::Run({F(0x1400)});
  EXPECT_EQ(View(), V("-,15,15,14,15", "62,63,62,63,31,31,31,31", "0000")) << "same page: no change made";
  boardbench::Close();
}

// With 0xFF in the command the low three bits select register 7, so the 3 must appear at $A000 on
// these boards. LAST exists on 95 alone and is an index into the CHR slots, hence the extra damage
// there.
TEST(Deirom, CraftedIndexesAreMasked) {
  for (int mapper : {206, 88, 95}) {
    ASSERT_TRUE(Start(B(mapper, 8, 8)));
    *StateRow("CMD") = 0xFF;
    if (mapper == 95) *StateRow("LAST") = 0xFF;
    GameStateRestore(0);
    boardbench::Write(0x8001, 3);
    EXPECT_NE(View().find(",3,14,15 "), std::string::npos) << mapper << ": " << View();
    boardbench::Close();
  }
}

// For 95 the two lists differ in the page bit (0x20) and in the slot fetched last, so both have to
// come back for the view to match.
TEST(Deirom, StateRoundTrip) {
  RunRoundTrips({
      {"206", B(206, 8, 8), {{0x8000, 6}, {0x8001, 3}, {0x8000, 2}, {0x8001, 9}}, {{0x8000, 6}, {0x8001, 5}, {0x8000, 2}, {0x8001, 1}}},
      {"88", B(88, 8, 16), {{0x8000, 6}, {0x8001, 3}, {0x8000, 2}, {0x8001, 9}}, {{0x8000, 6}, {0x8001, 5}, {0x8000, 2}, {0x8001, 1}}},
      {"154", B(154, 8, 16), {{0x8000, 0x46}, {0x8001, 3}}, {{0x8000, 0x06}, {0x8001, 5}}},
      {"95", B(95, 8, 8), {{0x8000, 2}, {0x8001, 0}, {kFetch | 0x1000, 0}}, {{0x8000, 2}, {0x8001, 0x20}, {kFetch | 0x0000, 0}}},
  });
}

}  // namespace
