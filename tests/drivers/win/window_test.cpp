// Window size arithmetic: the multiplier correction, the client size, snapping while sizing,
// and the mouse position the emulated devices read.
#include <gtest/gtest.h>

#include "fronttest.h"
#include "main.h"
#include "display.h"
#include "window.h"
#include "hostinput.h"

namespace {

class FrontWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    fronttest::ResetFront();
    eoptions = 0;
    winspecial = 0;
    totallines = 240;
    srendline = 0;
  }
};

struct FixCase {
  uint32 eopt;
  int special;
  double aw, ah, mx, my;
  int pref;
  double wantx, wanty, wantaw, wantah;
};

// With a 1:1 aspect the forced height multiplier is 0.8 of the width's, so 2 gives 1.6. When both
// options are set the aspect comes first and rounding second: 2 by 1 becomes 2 by 1.6, then 2 by
// 2.
TEST_F(FrontWindow, FixWXYTable) {
  const uint32 A = EO_FORCEASPECT, I = EO_FORCEISCALE;
  const FixCase cases[] = {
      {A, 0, 1, 1, 2, 1, 0, 2, 1.6, 1, 1},
      {A, 0, 16, 10, 1, 1, 0, 1, 1.28, 16, 10},
      {A, 0, 1, 200, 1, 1, 0, 1, 0.8, 200, 200},  // ratio above 100: width term raised
      {A, 0, 1, 1, 1, 0.8, 1, 1, 0.8, 1, 1},
      {A, 0, 0.001, 1, 1, 1, 0, 1, 0.8, 0.01, 0.01},  // raised to 0.01, then ratio below 0.1
      {I, 0, 1, 1, 1.5, 1.49, 0, 2, 1, 1, 1},
      {I, 0, 1, 1, 0.3, 2.5, 0, 1, 3, 1, 1},
      {0, 3, 1, 1, 1, 1, 0, 3, 3, 1, 1},
      {0, 1, 1, 1, 2.5, 1, 0, 2.5, 2, 1, 1},
      {A, 4, 1, 1, 1, 1, 0, 3.75, 3, 1, 1},
      {0, 0, 1, 1, 150, 0.01, 0, 100, 0.1, 1, 1},
      {A | I, 0, 1, 1, 2, 1, 0, 2, 2, 1, 1},
  };
  int row = 0;
  for (const FixCase &c : cases) {
    // FixWXY corrects these globals in place, so each row must load all of them again or it would
    // start from the previous row's results.
    eoptions = c.eopt;
    winspecial = c.special;
    saspectw = c.aw;
    saspecth = c.ah;
    winsizemulx = c.mx;
    winsizemuly = c.my;
    FixWXY(c.pref);
    EXPECT_DOUBLE_EQ(winsizemulx, c.wantx) << "row " << row;
    EXPECT_DOUBLE_EQ(winsizemuly, c.wanty) << "row " << row;
    EXPECT_DOUBLE_EQ(saspectw, c.wantaw) << "row " << row;
    EXPECT_DOUBLE_EQ(saspecth, c.wantah) << "row " << row;
    row++;
  }
}

// Clipping the sides leaves 240 of the 256 columns, hence 480 at a multiplier of 2.
TEST_F(FrontWindow, ClientSizeTable) {
  struct Case {
    uint32 eopt;
    int lines;
    double mx, my;
    int w, h;
  } cases[] = {
      {0, 240, 1, 1, 256, 240},
      {0, 224, 1, 1, 256, 224},
      {EO_CLIPSIDES, 224, 2, 2, 480, 448},
      {0, 240, 2, 1.6, 512, 384},
      {0, 240, 1.99, 1.33, 509, 319},  // truncated
  };
  for (const Case &c : cases) {
    eoptions = c.eopt;
    totallines = c.lines;
    winsizemulx = c.mx;
    winsizemuly = c.my;
    int w, h;
    ClientSizeFor(&w, &h);
    EXPECT_EQ(w, c.w);
    EXPECT_EQ(h, c.h);
  }
}

TEST_F(FrontWindow, SizingSnapsToWholeMultiples) {
  eoptions = EO_FORCEISCALE;
  winsizemulx = winsizemuly = 1;
  winwidth = 256;
  winheight = 240;  // no menu bar without a window
  int w, h;
  SizingDrag(700, 240, &w, &h);  // the right edge dragged: 2.73 rounds to 3
  EXPECT_EQ(winsizemulx, 3);
  EXPECT_EQ(winsizemuly, 1);
  EXPECT_EQ(w, 768);
  EXPECT_EQ(h, 240);
  // The width equals the 768 stored by the first drag, so only the height counts as changed.
  SizingDrag(768, 500, &w, &h);  // the bottom edge: 2.08 rounds to 2
  EXPECT_EQ(winsizemuly, 2);
  EXPECT_EQ(h, 480);
  EXPECT_EQ(winwidth, 768);
  EXPECT_EQ(winheight, 480);
}

TEST_F(FrontWindow, SizingKeepsTheAspect) {
  eoptions = EO_FORCEASPECT;
  winsizemulx = 1;
  winsizemuly = 0.8;
  winwidth = 256;
  winheight = 192;
  int w, h;
  SizingDrag(512, 192, &w, &h);
  EXPECT_EQ(w, 512);
  EXPECT_EQ(h, 384);
  // 768 / 240 is 3.2, and 3.2 / 0.8 gives a width multiplier of 4, hence 1024.
  SizingDrag(512, 768, &w, &h);  // the height leads now
  EXPECT_EQ(w, 1024);
  EXPECT_EQ(h, 768);
}

// Clipped sides add 8 columns after the division: 100 / 2 + 8 is 58. The first drawn line is added
// likewise, and fractions are dropped, so 100 / 1.5 gives 66.
TEST_F(FrontWindow, MouseToFrameCoordinates) {
  struct Case {
    uint32 eopt;
    double mx, my;
    int first, x, y, buttons;
    uint32 wx, wy, wb;
  } cases[] = {
      {EO_CLIPSIDES, 2, 2, 0, 100, 60, 0, 58, 30, 0},
      {0, 2, 2, 8, 100, 60, 1, 50, 38, 1},
      {0, 1, 1, 0, 10, 10, 2, 10, 10, 2},
      {0, 1, 1, 0, 10, 10, 3, 10, 10, 3},  // both buttons: both bits
      {0, 1, 1, 0, 10, 10, 4, 10, 10, 0},  // the middle button is no click
      {0, 3, 1.5, 0, 255, 100, 0, 85, 66, 0},
  };
  for (const Case &c : cases) {
    eoptions = c.eopt;
    winsizemulx = c.mx;
    winsizemuly = c.my;
    srendline = c.first;
    mousex = c.x;
    mousey = c.y;
    mouseb = c.buttons;
    uint32 md[3];
    GetMouseData(md);
    EXPECT_EQ(md[0], c.wx);
    EXPECT_EQ(md[1], c.wy);
    EXPECT_EQ(md[2], c.wb);
  }
}

// Neither the multiplier nor the clipping changes x here, but the first drawn line is still added
// to y: 50 + 8.
TEST_F(FrontWindow, FullScreenMouseTakenAsItIs) {
  fullscreen = 1;
  eoptions = EO_CLIPSIDES;
  winsizemulx = 2;
  mousex = 100;
  mousey = 50;
  srendline = 8;
  uint32 md[3];
  GetMouseData(md);
  EXPECT_EQ(md[0], 100u);
  EXPECT_EQ(md[1], 58u);
}

// Hiding twice and showing once must leave the cursor visible; a plain show/hide counter would
// still be below zero.
TEST_F(FrontWindow, CursorVisibilityIsAbsolute) {
  ShowCursorAbs(1);
  EXPECT_TRUE(CursorShown());
  ShowCursorAbs(0);
  ShowCursorAbs(0);
  EXPECT_FALSE(CursorShown());
  ShowCursorAbs(1);
  EXPECT_TRUE(CursorShown());
}

}  // namespace
