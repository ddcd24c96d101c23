// RAM search: snapshots of visible memory, the six filters, excluded candidates and listings.
#include <gtest/gtest.h>
#include <cstring>
#include <utility>
#include <vector>
#include "bus.h"
#include "cheat.h"
#include "testhost.h"

namespace {
uint8 wram[0x2000];

using Hit = std::pair<uint32, std::pair<int, int>>;  // address, original, current

// Each test starts with no search, zeroed RAM and only the 2 KiB at address 0 registered as
// searchable. The first argument of ZORV_CheatAddRAM counts KiB: 2 gives 0x800 candidates, 8 gives
// 0x2000.
class CheatSearch : public ::testing::Test {
 protected:
  void SetUp() override {
    ZORV_FlushGameCheats(nullptr, 1);  // drops any search of an earlier test
    ZORV_CheatResetRAM();
    ZORV_CheatAddRAM(2, 0x0000, RAM);
    std::memset(RAM, 0, sizeof RAM);
    testhost::Clear();
  }
  void TearDown() override { ZORV_FlushGameCheats(nullptr, 1); }

  static std::vector<Hit> All() {
    std::vector<Hit> hits;
    ZORVI_CheatSearchGet(
        [](uint32 a, uint8 last, uint8 cur, void *d) {
          static_cast<std::vector<Hit> *>(d)->push_back({a, {last, cur}});
          return 1;
        },
        &hits);
    return hits;
  }
};
}  // namespace

TEST_F(CheatSearch, FilterBeforeBeginFindsNothing) {
  EXPECT_EQ(ZORVI_CheatSearchGetCount(), 0);
  ZORVI_CheatSearchSetCurrentAsOriginal();
  ZORVI_CheatSearchShowExcluded();
  EXPECT_EQ(ZORVI_CheatSearchGetCount(), 0);
  for (int kind = 0; kind < 6; kind++) {
    ZORVI_CheatSearchEnd(kind, 0, 0);
    EXPECT_EQ(ZORVI_CheatSearchGetCount(), 0);
  }
  ZORVI_CheatSearchShowExcluded();
  EXPECT_EQ(ZORVI_CheatSearchGetCount(), 0);
  EXPECT_TRUE(All().empty());
}

TEST_F(CheatSearch, BeginTakesEveryVisibleByte) {
  RAM[0x123] = 0x5A;
  ZORVI_CheatSearchBegin();
  EXPECT_EQ(ZORVI_CheatSearchGetCount(), 0x800);
  std::vector<Hit> hits = All();
  ASSERT_EQ(hits.size(), 0x800u);
  EXPECT_EQ(hits.front().first, 0u);
  EXPECT_EQ(hits.back().first, 0x7FFu);
  EXPECT_EQ(hits[0x123], (Hit{0x123, {0x5A, 0x5A}}));
}

TEST_F(CheatSearch, DecreasedKeepsItsOriginals) {
  RAM[0x40] = 3;
  ZORVI_CheatSearchBegin();
  RAM[0x40] = 2;
  // Kind 4 keeps a byte below its original and leaves the original alone, so 2 against 3 passes
  // again on the second call.
  ZORVI_CheatSearchEnd(4, 0, 0);
  EXPECT_EQ(All(), (std::vector<Hit>{{0x40, {3, 2}}}));
  ZORVI_CheatSearchEnd(4, 0, 0);  // original still 3
  EXPECT_EQ(All(), (std::vector<Hit>{{0x40, {3, 2}}}));
}

TEST_F(CheatSearch, IncreasedComparesWithThePreviousStep) {
  RAM[0x41] = 2;
  ZORVI_CheatSearchBegin();
  RAM[0x41] = 3;
  // Kind 5 keeps a byte above its original and then makes the current value the new original. The
  // 3 is next compared with 3, not 2, so the second call excludes it.
  ZORVI_CheatSearchEnd(5, 0, 0);
  EXPECT_EQ(All(), (std::vector<Hit>{{0x41, {3, 3}}}));
  ZORVI_CheatSearchEnd(5, 0, 0);
  EXPECT_EQ(ZORVI_CheatSearchGetCount(), 0);
  // The excluded address comes back with the original the increase gave it.
  ZORVI_CheatSearchShowExcluded();
  EXPECT_EQ(All()[0x41], (Hit{0x41, {3, 3}}));
}

TEST_F(CheatSearch, FilterKinds) {
  struct Case {
    int kind, v1, v2;
    std::vector<uint32> kept;
  };
  // Originals and currents at $10-$15; every other byte stays 0.
  const uint8 orig[] = {3, 3, 3, 3, 7, 9};
  const uint8 cur[] = {2, 4, 5, 3, 5, 9};
  // Worked from the arrays above: kind 0 wants original v1 and current v2 (3 to 4 at 0x11); kind 1
  // wants original v1 and a change of v2 either way; kind 2 wants a change of exactly v2 (3 to 5,
  // 7 to 5); kind 3 takes any change, kind 4 a fall, kind 5 a rise. Cut to a byte, 0x103 counts as
  // 3 and 0x301 as 1.
  const Case cases[] = {
      {0, 3, 4, {0x11}},
      {1, 3, 1, {0x10, 0x11}},                  // original 3 and now 2 or 4
      {1, 3 + 0x100, 1 + 0x300, {0x10, 0x11}},  // values are taken as bytes
      {2, 0, 2, {0x12, 0x14}},
      {3, 0, 0, {0x10, 0x11, 0x12, 0x14}},
      {4, 0, 0, {0x10, 0x14}},
      {5, 0, 0, {0x11, 0x12}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.kind);
    std::memset(RAM, 0, sizeof RAM);
    std::memcpy(RAM + 0x10, orig, sizeof orig);
    ZORVI_CheatSearchBegin();
    std::memcpy(RAM + 0x10, cur, sizeof cur);
    ZORVI_CheatSearchEnd(c.kind, c.v1, c.v2);
    std::vector<uint32> kept;
    for (const Hit &h : All())
      if (h.first >= 0x10 && h.first <= 0x15) kept.push_back(h.first);
    EXPECT_EQ(kept, c.kept);
    // Outside $10-$15 nothing changed: only kinds that accept an unchanged 0 keep those.
    bool unchanged_pass = (c.kind == 0 && c.v1 == 0 && c.v2 == 0) || (c.kind == 2 && c.v2 == 0);
    // No case listed lets an unchanged 0 through, so the total equals the kept count; kind 2 with
    // v2 0 would add 2048 - 6 = 2042.
    EXPECT_EQ(ZORVI_CheatSearchGetCount(),
              static_cast<int32>(kept.size() + (unchanged_pass ? 0x800 - 6 : 0)));
  }
}

TEST_F(CheatSearch, ShowExcludedBringsBackEveryVisibleAddressWithItsOriginal) {
  RAM[0x20] = 10;
  RAM[0x21] = 20;
  ZORVI_CheatSearchBegin();
  RAM[0x20] = 9;
  RAM[0x21] = 21;
  ZORVI_CheatSearchEnd(4, 0, 0);
  ZORVI_CheatSearchEnd(3, 0, 0);
  // 0x20 went from 10 to 9 and passes all three filters because none of them altered its original;
  // 0x21 fell out at the first.
  ZORVI_CheatSearchEnd(0, 10, 9);
  EXPECT_EQ(ZORVI_CheatSearchGetCount(), 1);
  ZORVI_CheatSearchShowExcluded();
  EXPECT_EQ(ZORVI_CheatSearchGetCount(), 0x800);
  std::vector<Hit> hits = All();
  EXPECT_EQ(hits[0x20], (Hit{0x20, {10, 9}}));
  EXPECT_EQ(hits[0x21], (Hit{0x21, {20, 21}}));
  ZORVI_CheatSearchSetCurrentAsOriginal();
  EXPECT_EQ(All()[0x21], (Hit{0x21, {21, 21}}));
}

TEST_F(CheatSearch, RegisteredWorkRamIsSearchedAndOtherPagesNeverAre) {
  ZORV_CheatAddRAM(8, 0x6000, wram);
  std::memset(wram, 0, sizeof wram);
  ZORVI_CheatSearchBegin();
  EXPECT_EQ(ZORVI_CheatSearchGetCount(), 0x800 + 0x2000);
  wram[0x1FFF] = 1;
  RAM[0x7FF] = 1;
  ZORVI_CheatSearchEnd(5, 0, 0);
  std::vector<Hit> hits = All();
  EXPECT_EQ(hits, (std::vector<Hit>{{0x07FF, {1, 1}}, {0x7FFF, {1, 1}}}));

  // A page that disappears stops being a candidate; the next increase marks it gone for good.
  ZORVI_CheatSearchShowExcluded();
  ZORV_CheatResetRAM();
  ZORV_CheatAddRAM(2, 0x0000, RAM);
  EXPECT_EQ(ZORVI_CheatSearchGetCount(), 0x800);
  // Pages not registered at this moment are dropped for good, so adding the work RAM again leaves
  // the count at 0x800.
  ZORVI_CheatSearchSetCurrentAsOriginal();
  ZORV_CheatAddRAM(8, 0x6000, wram);
  EXPECT_EQ(ZORVI_CheatSearchGetCount(), 0x800);
}

TEST_F(CheatSearch, ListingsStopWhenTheCallbackSaysSo) {
  ZORVI_CheatSearchBegin();
  // The range callback gets no user pointer and the lambda cannot capture, so the vector has to be
  // static; it is cleared before each listing.
  static std::vector<uint32> seen;
  seen.clear();
  // Both ends are included, so 30 to 32 makes three calls.
  ZORVI_CheatSearchGetRange(30, 32, [](uint32 a, uint8, uint8) {
    seen.push_back(a);
    return 1;
  });
  EXPECT_EQ(seen, (std::vector<uint32>{30, 31, 32}));
  seen.clear();
  ZORVI_CheatSearchGetRange(0, 23, [](uint32 a, uint8, uint8) {
    seen.push_back(a);
    return seen.size() < 5 ? 1 : 0;
  });
  EXPECT_EQ(seen.size(), 5u);
  seen.clear();
  // An end past the last candidate is cut off: the range to 0x900 stops at 0x7FF.
  ZORVI_CheatSearchGetRange(0x7FE, 0x900, [](uint32 a, uint8, uint8) {
    seen.push_back(a);
    return 1;
  });
  EXPECT_EQ(seen, (std::vector<uint32>{0x7FE, 0x7FF}));

  int calls = 0;
  // The call that returns 0 counts too: 1 and 2 go on, 3 stops.
  ZORVI_CheatSearchGet(
      [](uint32, uint8, uint8, void *d) { return ++*static_cast<int *>(d) < 3 ? 1 : 0; }, &calls);
  EXPECT_EQ(calls, 3);
}

TEST_F(CheatSearch, FlushDropsTheSearch) {
  ZORVI_CheatSearchBegin();
  ASSERT_GT(ZORVI_CheatSearchGetCount(), 0);
  // The fixture relies on this flush to keep the searches of its tests apart.
  ZORV_FlushGameCheats(nullptr, 1);
  EXPECT_EQ(ZORVI_CheatSearchGetCount(), 0);
}
