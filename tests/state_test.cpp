/*
 * Checks the table of extra save-state variables: AddExState fills SFMDATA row by row, SFEXINDEX
 * counts the rows, and a row with a null variable ends the list. These globals outlive a test, so
 * each test calls ResetExState before it adds anything. The tests cover stored sizes and tags, the
 * row limit, null variables, the reset itself and the renaming of clashing tags.
 */
#include <gtest/gtest.h>
#include <cstring>
#include <string>
#include <vector>
#include "state.h"

namespace {
// Only the addresses of these two matter, as hook values that differ from null.
void Pre() {}
void Post() {}
}  // namespace

TEST(ExState, RowsSizesAndTagCopies) {
  ResetExState(nullptr, nullptr);
  uint8 a[4];
  uint16 b;
  SFORMAT nested[] = {{a, 1, "X"}, {nullptr, 0, nullptr}};
  char tag[] = "CHRROM";
  AddExState(a, 4, 0, tag);
  AddExState(&b, 2, 1, "B");
  AddExState(nested, SFNESTED, 0, nullptr);
  std::strcpy(tag, "ZZZZZZ");  // the row keeps its own copy

  ASSERT_EQ(SFEXINDEX, 3);
  EXPECT_EQ(SFMDATA[0].v, a);
  EXPECT_EQ(SFMDATA[0].s, 4u);
  EXPECT_STREQ(SFMDATA[0].desc, "CHRR");
  EXPECT_EQ(SFMDATA[1].s, 2u | SFMULTI);
  // The literal's own terminator is the fifth byte, so the four tag bytes and the one after them
  // are compared.
  EXPECT_EQ(std::memcmp(SFMDATA[1].desc, "B\0\0\0", 5), 0);  // padded with zero bytes
  EXPECT_EQ(SFMDATA[2].v, nested);
  EXPECT_EQ(SFMDATA[2].s, SFNESTED);
  EXPECT_EQ(SFMDATA[2].desc, nullptr);
  EXPECT_EQ(SFMDATA[3].v, nullptr);
}

TEST(ExState, SixtyFourthRowIsDroppedAndListStaysTerminated) {
  ResetExState(nullptr, nullptr);
  static uint8 vars[SFEXMAX + 1];
  // Every row asks for the same tag, so clashes must not cost a row before the limit is reached.
  for (int i = 0; i < SFEXMAX; i++) AddExState(&vars[i], 1, 0, "ROW");
  ASSERT_EQ(SFEXINDEX, SFEXMAX);
  AddExState(&vars[SFEXMAX], 1, 0, "LAST");
  EXPECT_EQ(SFEXINDEX, SFEXMAX);
  EXPECT_EQ(SFMDATA[SFEXMAX - 1].v, &vars[SFEXMAX - 1]);
  EXPECT_EQ(SFMDATA[SFEXMAX].v, nullptr);
}

TEST(ExState, NullVariableIsNotRegistered) {
  ResetExState(nullptr, nullptr);
  uint8 x;
  AddExState(nullptr, 8, 0, "WRAM");  // e.g. RAM a board did not get
  AddExState(&x, 1, 0, "X");
  ASSERT_EQ(SFEXINDEX, 1);
  EXPECT_EQ(SFMDATA[0].v, &x);
  EXPECT_EQ(SFMDATA[1].v, nullptr);
}

TEST(ExState, ResetEmptiesTableAndSetsHooks) {
  uint8 x;
  ResetExState(nullptr, nullptr);
  AddExState(&x, 1, 0, "X");
  AddExState(&x, 1, 0, "Y");
  ResetExState(Pre, Post);
  EXPECT_EQ(SFEXINDEX, 0);
  EXPECT_EQ(SFMDATA[0].v, nullptr);
  // The second row must be cleared too, not just the first, which alone would end the list.
  EXPECT_EQ(SFMDATA[1].v, nullptr);
  EXPECT_EQ(SPreSave, Pre);
  EXPECT_EQ(SPostSave, Post);
  ResetExState(nullptr, nullptr);
  EXPECT_EQ(SPreSave, nullptr);
  EXPECT_EQ(SPostSave, nullptr);
}

namespace {
// Collects the tags in table order, descending into a nested list where it stands; the nesting row
// adds no entry itself.
std::vector<std::string> Flat(const SFORMAT *list) {
  std::vector<std::string> t;
  for (; list->v; list++) {
    if (list->s == SFNESTED) {
      for (const std::string &n : Flat(static_cast<const SFORMAT *>(list->v))) t.push_back(n);
    } else {
      t.emplace_back(list->desc ? list->desc : "");
    }
  }
  return t;
}
}  // namespace

// A row whose tag another row already uses (the loader's "CHRR", a nested row) gets its own;
// the first registration keeps its tag.
TEST(ExState, ClashingTagsGetDistinctOnes) {
  static uint8 a[4], b[4], c[4], d[4], e[4], f[4], g[4];
  static SFORMAT nested[] = {{d, 4, "EXPR"}, {nullptr, 0, nullptr}};
  ResetExState(nullptr, nullptr);
  AddExState(a, 4, 0, "CHRR");
  AddExState(nested, SFNESTED, 0, nullptr);
  EXPECT_TRUE(StateTagInUse("CHRROM"));
  EXPECT_TRUE(StateTagInUse("EXPR")) << "a nested row counts";
  EXPECT_FALSE(StateTagInUse("CHR1"));
  // Only four characters count: CHRROM is cut to CHRR, which is taken, so its last character
  // becomes a digit, giving CHR1 here and CHR2 for c.
  AddExState(b, 4, 0, "CHRROM");
  AddExState(c, 4, 0, "CHRR");
  AddExState(e, 4, 0, "EXPR");
  AddExState(e, 4, 0, "WRTW");
  AddExState(f, 4, 0, "CHRR", "MCHR");  // the caller's alternative comes first
  AddExState(g, 4, 0, "CHRR", "MCHR");  // and when that is taken too, the suffix
  AddExState(g, 1, 0, "AB");
  AddExState(g, 1, 0, "AB");  // a short tag gets the character appended
  EXPECT_EQ(Flat(SFMDATA), (std::vector<std::string>{"CHRR", "EXPR", "CHR1", "CHR2", "EXP1", "WRTW", "MCHR",
                                                      "CHR3", "AB", "AB1"}));
  EXPECT_EQ(SFMDATA[2].v, b);
  ResetExState(nullptr, nullptr);
}
