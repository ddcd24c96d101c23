// The display: the custom mode's checks, where every mode puts the picture, the surface formats
// and the palette, the sync wait, lost surfaces, failures and the fall-back to the window.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMainWindow>
#include <QMenuBar>
#include <QPalette>
#include <QScreen>
#include <cstring>
#include <string>
#include <unistd.h>

#include "display.h"
#include "configtab.h"
#include "driver.h"
#include "fronttest.h"
#include "main.h"
#include "plat.h"
#include "plat_qt_image.h"
#include "surface_qt.h"
#include "throttle.h"
#include "window.h"
#include "events.h"
#include "hostinput.h"

namespace {

constexpr uint32 kRed = 0xFF0000, kWhite = 0xFFFFFF;
uint8 frame[256 * 240];

void SetLines(int first, int last) {
  srendline = first;
  erendline = last;
  totallines = last - first + 1;
}

// Colours through 5-6-5 or a filter may lose their low bits.
bool Near(uint32 a, uint32 b) {
  for (int sh = 0; sh < 24; sh += 8) {
    int d = static_cast<int>((a >> sh) & 0xFF) - static_cast<int>((b >> sh) & 0xFF);
    if (d > 8 || d < -8) return false;
  }
  return a >> 24 == b >> 24;
}

bool HasBox(const std::string &text) {
  for (const fronttest::Box &b : fronttest::boxes)
    if (b.text == text) return true;
  return false;
}

class FrontVideo : public ::testing::Test {
 protected:
  void SetUp() override {
    fronttest::ResetFront();
    ASSERT_TRUE(plat::Init(0, nullptr));
    if (!plat::HasMainWindow()) {
      ASSERT_TRUE(CreateMainWindow());
    }
    SetLines(8, 231);
    eoptions = 0;
    vmod = 0;
    fssync = winsync = 0;
    for (int i = 0; i < 256; i++) ZORVD_SetPalette(static_cast<uint8>(i), 0, 0, 0);
    ZORVD_SetPalette(1, 255, 0, 0);
    ZORVD_SetPalette(0xCD, 255, 255, 255);  // what a restored surface holds shows up white
    memset(frame, 1, sizeof frame);
  }
  void TearDown() override {
    ResetVideo();
    fullscreen = 0;
    plat::SetDesktopBits(0);
    plat::InjectDisplayFault(plat::DisplayFault::None);
    plat::DestroyMainWindow();
    SetConfigDefaults();
  }
  static void Custom(int x, int y, int bits, int flags, int xs, int ys, int special) {
    vmodes[0] = vmdef{x, y, bits, flags, xs, ys, {0, 0, 0, 0}, {0, 0, 0, 0}, special};
  }
  static uint32 Pixel(int x, int y) {
    int w, h;
    std::vector<uint32_t> img = plat::LastFrame(&w, &h);
    if (x < 0 || y < 0 || x >= w || y >= h) return 0xDEAD;
    return img[static_cast<size_t>(y) * w + x];
  }
};

struct RecalcCase {
  int x, y, bpp, flags, xs, ys, special;
  bool clip, pal;
  int ok, wantflags, wantxs, wantys, wantbpp;
  int drect[4];  // checked when wantflags has no stretch and the result is 1
  const char *message;  // expected report, or null for none
};

TEST_F(FrontVideo, RecalcCustomTable) {
  const char *vert = "Vertical resolution must not be less than the total number of drawn scanlines.";
  const RecalcCase cases[] = {
      {320, 240, 8, 0, 1, 1, 0, false, false, 1, 0, 1, 1, 8, {0, 0, 0, 0}, nullptr},
      {320, 200, 8, 0, 1, 1, 0, false, false, 0, 0, 1, 1, 8, {0, 0, 0, 0}, vert},
      {320, 200, 8, 2, 1, 1, 0, false, false, 1, 3, 1, 1, 8, {0, 0, 0, 0}, nullptr},
      {200, 240, 8, 0, 1, 1, 0, false, false, 0, 0, 1, 1, 8, {0, 0, 0, 0},
       "Horizontal resolution is too low."},
      {240, 240, 8, 0, 1, 1, 0, true, false, 1, 0, 1, 1, 8, {0, 0, 0, 0}, nullptr},
      {640, 480, 8, 0, 2, 2, 0, false, false, 1, 1, 2, 2, 8, {64, 16, 576, 464}, nullptr},
      {640, 480, 8, 0, 2, 2, 0, true, false, 1, 1, 2, 2, 8, {80, 16, 560, 464}, nullptr},
      {640, 480, 8, 0, 2, 2, 0, false, true, 1, 1, 2, 2, 8, {64, 0, 576, 480}, nullptr},
      {640, 480, 16, 0, 3, 3, 0, false, false, 1, 1, 1, 1, 16, {192, 128, 448, 352},
       "Scaled height is out of range.  Reverting to no vertical scaling."},
      {640, 480, 16, 0, 3, 2, 0, false, false, 1, 1, 1, 2, 16, {192, 16, 448, 464},
       "Scaled width is out of range.  Reverting to no horizontal scaling."},
      {640, 480, 8, 0, 1, 1, 1, false, false, 1, 0, 2, 2, 32, {64, 16, 576, 464}, nullptr},
      {640, 480, 8, 0, 1, 1, 2, false, false, 1, 0, 2, 2, 8, {64, 16, 576, 464}, nullptr},
      {640, 480, 8, 0, 3, 2, 2, false, false, 0, 1, 3, 2, 8, {0, 0, 0, 0},
       "Scaled width is out of range."},
      {640, 480, 16, 0, 1, 1, 4, false, false, 0, 0, 3, 3, 16, {0, 0, 0, 0},
       "Scaled width is out of range."},
      {800, 600, 8, 0, 1, 1, 4, false, true, 0, 0, 3, 3, 8, {0, 0, 0, 0},
       "Scaled height is out of range."},
      {800, 720, 8, 0, 1, 1, 3, false, false, 1, 0, 3, 3, 32, {16, 24, 784, 696}, nullptr},
      {1024, 768, 24, 0, 4, 3, 1, false, false, 1, 1, 4, 3, 24, {0, 48, 1024, 720}, nullptr},
      {1024, 768, 8, 2, 4, 3, 1, false, false, 1, 3, 4, 3, 32, {0, 0, 0, 0}, nullptr},
      // Scales from a damaged configuration file.
      {640, 480, 8, 0, 0x40000000, 0, 0, false, false, 1, 1, 1, 1, 8, {192, 128, 448, 352},
       "Scaled width is out of range.  Reverting to no horizontal scaling."},
      {640, 480, 8, 0, -3, 0x7FFFFFFF, 2, false, false, 0, 1, 2, 0x7FFFFFFF, 8, {0, 0, 0, 0},
       "Scaled height is out of range."},
  };
  int row = 0;
  for (const RecalcCase &c : cases) {
    fronttest::boxes.clear();
    eoptions = c.clip ? uint32(EO_CLIPSIDES) : 0u;
    if (c.pal) SetLines(0, 239);
    else SetLines(8, 231);
    Custom(c.x, c.y, c.bpp, c.flags, c.xs, c.ys, c.special);
    EXPECT_EQ(RecalcCustom(), c.ok) << "row " << row;
    EXPECT_EQ(vmodes[0].flags, c.wantflags) << "row " << row;
    EXPECT_EQ(vmodes[0].xscale, c.wantxs) << "row " << row;
    EXPECT_EQ(vmodes[0].yscale, c.wantys) << "row " << row;
    EXPECT_EQ(vmodes[0].bpp, c.wantbpp) << "row " << row;
    if (c.ok && c.drect[2]) {
      for (int i = 0; i < 4; i++) EXPECT_EQ(vmodes[0].drect[i], c.drect[i]) << "row " << row;
      EXPECT_EQ(vmodes[0].srect[0], c.clip ? 8 : 0);
      EXPECT_EQ(vmodes[0].srect[1], srendline);
      EXPECT_EQ(vmodes[0].srect[3], erendline + 1);
    }
    if (c.message) {
      EXPECT_TRUE(HasBox(c.message)) << "row " << row;
    } else {
      EXPECT_TRUE(fronttest::boxes.empty()) << "row " << row;
    }
    row++;
  }
}

TEST_F(FrontVideo, ModeNamesAndFactors) {
  EXPECT_STREQ(vmstr[5], "640x480 \"4 per 1\"");
  EXPECT_EQ(strlen(vmstr[5]), 17u);
  EXPECT_STREQ(vmstr[10], "800x600 Stretched");
  const int factors[] = {1, 2, 2, 3, 3, 1, 1};
  for (int s = 0; s < 7; s++) EXPECT_EQ(SpecialFactor(s == 6 ? -1 : s), factors[s]);
}

TEST_F(FrontVideo, LineRangesClamped) {
  struct {
    int first, last, wantfirst, wantlast;
  } cases[] = {
      {8, 250, 8, 239}, {240, 250, 239, 239}, {100, 50, 50, 50},
      {-5, -3, 0, 0},   {-5, 100, 0, 100},    {0, 239, 0, 239},
  };
  for (auto &c : cases) {
    ClampRenderedLines(&c.first, &c.last);
    EXPECT_EQ(c.first, c.wantfirst);
    EXPECT_EQ(c.last, c.wantlast);
  }
}

// Where every preset row puts the picture, with and without clipping, NTSC and PAL.
struct PlaceCase {
  int row;
  bool clip, pal;
  int surfw, surfh, x, y, w, h;
  int drect[4];
};

TEST_F(FrontVideo, PlacementOfEveryRow) {
  const PlaceCase cases[] = {
      {1, false, false, 320, 240, 32, 8, 256, 224, {0, 0, 0, 0}},
      {1, true, true, 320, 240, 40, 0, 240, 240, {0, 0, 0, 0}},
      {2, false, false, 512, 384, 128, 80, 256, 224, {0, 0, 0, 0}},
      {3, true, false, 640, 480, 200, 128, 240, 224, {0, 0, 0, 0}},
      {3, false, true, 640, 480, 192, 120, 256, 240, {0, 0, 0, 0}},
      {4, false, false, 640, 480, 64, 8, 512, 448, {0, 0, 0, 0}},
      {4, true, true, 640, 480, 80, 0, 480, 480, {0, 0, 0, 0}},
      {5, false, false, 640, 480, 64, 8, 512, 448, {0, 0, 0, 0}},
      {6, false, false, 256, 240, 0, 0, 256, 224, {64, 16, 576, 464}},
      {6, true, false, 256, 240, 0, 0, 240, 224, {80, 16, 560, 464}},
      {6, false, true, 256, 240, 0, 0, 256, 240, {64, 0, 576, 480}},
      {7, false, false, 256, 240, 0, 0, 256, 224, {0, 48, 1024, 720}},
      {7, true, true, 256, 240, 0, 0, 240, 240, {32, 24, 992, 744}},
      {8, false, false, 256, 240, 0, 0, 256, 224, {0, 64, 1280, 960}},
      {8, true, true, 256, 240, 0, 0, 240, 240, {40, 32, 1240, 992}},
      {9, false, false, 256, 240, 0, 0, 256, 224, {32, 40, 1568, 1160}},
      {9, true, true, 256, 240, 0, 0, 240, 240, {80, 0, 1520, 1200}},
      {10, false, false, 256, 240, 0, 0, 256, 224, {0, 0, 800, 600}},
      {10, true, true, 256, 240, 0, 0, 240, 240, {0, 0, 800, 600}},
  };
  for (const PlaceCase &c : cases) {
    eoptions = c.clip ? uint32(EO_CLIPSIDES) : 0u;
    if (c.pal) SetLines(0, 239);
    else SetLines(8, 231);
    FullLayout l;
    ASSERT_EQ(FullScreenLayout(c.row, &l), 1) << "row " << c.row;
    EXPECT_EQ(l.surfw, c.surfw) << "row " << c.row;
    EXPECT_EQ(l.surfh, c.surfh) << "row " << c.row;
    EXPECT_EQ(l.x, c.x) << "row " << c.row;
    EXPECT_EQ(l.y, c.y) << "row " << c.row;
    EXPECT_EQ(l.w, c.w) << "row " << c.row;
    EXPECT_EQ(l.h, c.h) << "row " << c.row;
    for (int i = 0; i < 4; i++) EXPECT_EQ(l.drect[i], c.drect[i]) << "row " << c.row;
    if (c.drect[2]) {
      EXPECT_EQ(l.srect[2], c.w);
      EXPECT_EQ(l.srect[3], c.h);
    }
  }
}

// Full screen at each depth: the picture centred in the mode, in the palette's colour.
TEST_F(FrontVideo, FullScreenFormatsAndPalette) {
  for (int bits : {8, 16, 24, 32}) {
    for (bool flip : {false, true}) {
      fssync = flip ? 3 : 0;
      Custom(320, 240, bits, 0, 1, 1, 0);
      ASSERT_EQ(SetVideoMode(1), 1) << bits;
      EXPECT_EQ(fullscreen, 1);
      ZORVD_BlitScreen(frame);
      EXPECT_TRUE(Near(Pixel(32, 8), kRed)) << bits;
      EXPECT_TRUE(Near(Pixel(287, 231), kRed)) << bits;
      EXPECT_EQ(Pixel(31, 8), 0u) << bits;
      EXPECT_EQ(Pixel(32, 7), 0u) << bits;
      EXPECT_EQ(Pixel(32, 232), 0u) << bits;
      // A changed entry reaches the next picture.
      ZORVD_SetPalette(1, 0, 0, 255);
      ZORVD_BlitScreen(frame);
      EXPECT_TRUE(Near(Pixel(160, 120), 0x0000FFu)) << bits;
      uint8 r, g, b;
      ZORVD_GetPalette(1, &r, &g, &b);
      EXPECT_EQ(r + g + b, 255);
      EXPECT_EQ(HostPalette()[4 + 2], 255);
      ZORVD_SetPalette(1, 255, 0, 0);
    }
  }
}

TEST_F(FrontVideo, SurfaceFormats) {
  struct {
    int bits;
    bool rgb;
    uint32 r, g, b;
  } cases[] = {{8, false, 0, 0, 0},
               {16, true, 0xF800, 0x07E0, 0x001F},
               {24, true, 0xFF0000, 0xFF00, 0xFF},
               {32, true, 0xFF0000, 0xFF00, 0xFF}};
  for (auto &c : cases) {
    ASSERT_TRUE(plat::DisplayCreate(false));
    EXPECT_FALSE(plat::DisplaySetMode(320, 240, c.bits));  // needs exclusive use first
    ASSERT_TRUE(plat::DisplaySetExclusive(true));
    ASSERT_TRUE(plat::DisplaySetMode(320, 240, c.bits));
    plat::Surface *s = plat::CreateOffscreen(256, 240, true);
    ASSERT_NE(s, nullptr);
    plat::PixelFormat pf;
    ASSERT_TRUE(plat::GetPixelFormat(s, &pf));
    EXPECT_EQ(pf.bits, c.bits);
    EXPECT_EQ(pf.rgb, c.rgb);
    EXPECT_EQ(pf.rmask, c.r);
    EXPECT_EQ(pf.gmask, c.g);
    EXPECT_EQ(pf.bmask, c.b);
    uint8_t *px;
    int pitch;
    ASSERT_EQ(plat::LockSurface(s, &px, &pitch), plat::SurfResult::Ok);
    EXPECT_GE(pitch, 256 * c.bits / 8);
    EXPECT_EQ(plat::LockSurface(s, &px, &pitch), plat::SurfResult::Failed);  // already locked
    plat::UnlockSurface(s);
    plat::ReleaseSurface(s);
    plat::DisplayRestoreMode();
    plat::DisplayRelease();
  }
  ASSERT_TRUE(plat::DisplayCreate(false));
  ASSERT_TRUE(plat::DisplaySetExclusive(true));
  EXPECT_FALSE(plat::DisplaySetMode(320, 240, 12));
  EXPECT_FALSE(plat::DisplaySetMode(0, 240, 8));
  EXPECT_FALSE(plat::DisplaySetMode(5000, 240, 8));
  plat::DisplayRelease();
}

// The window at each desktop depth and with each scaler: the picture fills the client area.
TEST_F(FrontVideo, WindowAtEveryDepthAndScaler) {
  for (int bits : {16, 24, 32}) {
    for (int special = 0; special < SPECIALS; special++) {
      for (bool clip : {false, true}) {
        plat::SetDesktopBits(bits);
        winspecial = special;
        eoptions = clip ? uint32(EO_CLIPSIDES) : 0u;
        ASSERT_EQ(SetVideoMode(0), 1) << bits << " " << special;
        ZORVD_BlitScreen(frame);
        int m = SpecialFactor(special), w, h;
        plat::LastFrame(&w, &h);
        EXPECT_EQ(w, (clip ? 240 : 256) * m) << bits << " " << special;
        EXPECT_EQ(h, 224 * m) << bits << " " << special;
        EXPECT_TRUE(Near(Pixel(w / 2, h / 2), kRed)) << bits << " " << special;
        EXPECT_TRUE(Near(Pixel(0, 0), kRed)) << bits << " " << special;
      }
    }
  }
}

TEST_F(FrontVideo, EightBitDesktopRefusesTheWindow) {
  plat::SetDesktopBits(8);
  EXPECT_EQ(SetVideoMode(0), 0);
  EXPECT_TRUE(HasBox("DirectDraw: Current bit depth not supported!"));
  int before = plat::PresentCount();
  ZORVD_BlitScreen(frame);
  EXPECT_EQ(plat::PresentCount(), before);
  // An 8-bit full-screen mode uses the palette instead.
  vmod = 3;
  ASSERT_EQ(SetVideoMode(1), 1);
  ZORVD_BlitScreen(frame);
  EXPECT_TRUE(Near(Pixel(192, 128), kRed));
}

// Every row and scaler, clipped or not, NTSC, PAL and a single line: the picture lands where
// the layout says, and (under the sanitizers) nothing is written outside a surface.
TEST_F(FrontVideo, EveryModeStaysInsideItsSurface) {
  struct Mode {
    int row;
    vmdef custom;
  };
  std::vector<Mode> modes;
  for (int row = 1; row < VMODES; row++) modes.push_back({row, {}});
  for (int special = 0; special < SPECIALS; special++)
    for (int bits : {8, 16, 24, 32})
      for (int s : {1, SpecialFactor(special), 4}) {
        modes.push_back({0, vmdef{1024, 768, bits, 0, s, s, {0, 0, 0, 0}, {0, 0, 0, 0}, special}});
        if (s == 1 && special == 0) modes.push_back({0, vmdef{640, 480, bits, 2, 1, 1, {}, {}, 0}});
      }
  const int lines[][2] = {{8, 231}, {0, 239}, {100, 100}};
  int entered = 0;
  for (const Mode &md : modes) {
    for (auto &ln : lines) {
      for (bool clip : {false, true}) {
        fssync = (entered & 1) ? 3 : 0;
        eoptions = clip ? uint32(EO_CLIPSIDES) : 0u;
        SetLines(ln[0], ln[1]);
        vmod = md.row;
        if (md.row == 0) vmodes[0] = md.custom;
        std::string what = "row " + std::to_string(md.row) + " special " +
                           std::to_string(vmodes[md.row].special) + " bpp " +
                           std::to_string(vmodes[md.row].bpp) + " lines " +
                           std::to_string(totallines) + (clip ? " clip" : "");
        if (!SetVideoMode(1)) {
          // Only the custom mode may be refused, and only by its own checks.
          EXPECT_EQ(md.row, 0) << what;
          continue;
        }
        entered++;
        ZORVD_BlitScreen(frame);
        ZORVD_BlitScreen(frame);
        FullLayout l;
        ASSERT_EQ(FullScreenLayout(vmod, &l), 1) << what;
        int w, h;
        plat::LastFrame(&w, &h);
        EXPECT_EQ(w, vmodes[vmod].x) << what;
        EXPECT_EQ(h, vmodes[vmod].y) << what;
        int px = l.drect[2] ? l.drect[0] : l.x, py = l.drect[2] ? l.drect[1] : l.y;
        EXPECT_TRUE(Near(Pixel(px, py), kRed)) << what;
        if (px > 0) {
          EXPECT_EQ(Pixel(px - 1, py), 0u) << what;
        }
        if (py > 0) {
          EXPECT_EQ(Pixel(px, py - 1), 0u) << what;
        }
      }
    }
  }
  EXPECT_GT(entered, 100);
}

// PAL lines after the custom mode was entered for NTSC: its rectangles are worked out again.
TEST_F(FrontVideo, DrawnLinesChangeRechecksTheCustomMode) {
  Custom(640, 480, 8, 0, 2, 2, 2);  // Scale2x drawn straight, no display scaling
  ASSERT_EQ(SetVideoMode(1), 1);
  ZORVD_BlitScreen(frame);
  EXPECT_TRUE(Near(Pixel(64, 16), kRed));
  SetLines(0, 239);
  ZORVD_BlitScreen(frame);
  EXPECT_EQ(fullscreen, 1);
  EXPECT_EQ(vmodes[0].drect[1], 0);
  EXPECT_TRUE(Near(Pixel(64, 0), kRed));
  EXPECT_TRUE(Near(Pixel(64, 479), kRed));

  // A mode that no longer holds the lines gives way to the window.
  SetLines(8, 231);
  Custom(320, 224, 16, 0, 1, 1, 0);
  ASSERT_EQ(SetVideoMode(1), 1);
  ZORVD_BlitScreen(frame);
  EXPECT_TRUE(Near(Pixel(32, 0), kRed));
  fronttest::boxes.clear();
  SetLines(0, 239);
  ZORVD_BlitScreen(frame);
  EXPECT_EQ(fullscreen, 0);
  EXPECT_TRUE(
      HasBox("Vertical resolution must not be less than the total number of drawn scanlines."));
  ZORVD_BlitScreen(frame);
  int w, h;
  plat::LastFrame(&w, &h);
  EXPECT_EQ(h, 240);
}

TEST_F(FrontVideo, LostSurfacesRestoredAndCleared) {
  vmod = 3;  // 640x480 centred, 8 bits
  ASSERT_EQ(SetVideoMode(1), 1);
  ZORVD_BlitScreen(frame);
  EXPECT_TRUE(Near(Pixel(192, 128), kRed));
  plat::LoseSurfaces();
  ZORVD_BlitScreen(frame);  // finds the loss and restores
  ZORVD_BlitScreen(frame);
  EXPECT_TRUE(Near(Pixel(192, 128), kRed));
  EXPECT_EQ(Pixel(0, 0), 0u);  // cleared, not what the restore left
  EXPECT_EQ(Pixel(639, 479), 0u);

  fssync = 3;  // flipping: both buffers hold the leftovers
  ASSERT_EQ(SetVideoMode(1), 1);
  ZORVD_BlitScreen(frame);
  plat::LoseSurfaces();
  ZORVD_BlitScreen(frame);
  for (int i = 0; i < 3; i++) {
    ZORVD_BlitScreen(frame);
    EXPECT_EQ(Pixel(0, 0), 0u) << i;
    EXPECT_TRUE(Near(Pixel(192, 128), kRed)) << i;
  }
  fssync = 0;

  vmod = 7;  // display scaling: the off-screen surface and the screen are both cleared
  ASSERT_EQ(SetVideoMode(1), 1);
  ZORVD_BlitScreen(frame);
  plat::LoseSurfaces();
  for (int i = 0; i < 3; i++) ZORVD_BlitScreen(frame);
  EXPECT_TRUE(Near(Pixel(0, 48), kRed));
  EXPECT_EQ(Pixel(0, 0), 0u);
  EXPECT_EQ(Pixel(1023, 767), 0u);

  ASSERT_EQ(SetVideoMode(0), 1);
  ZORVD_BlitScreen(frame);
  int before = plat::PresentCount();
  plat::LoseSurfaces();
  for (int i = 0; i < 3; i++) ZORVD_BlitScreen(frame);  // the off-screen, then the primary
  EXPECT_GT(plat::PresentCount(), before);
  EXPECT_TRUE(Near(Pixel(0, 0), kRed));
  EXPECT_NE(Pixel(255, 223), kWhite);
}

TEST_F(FrontVideo, FailuresReportedAndFallBackToTheWindow) {
  using F = plat::DisplayFault;
  struct {
    F fault;
    int fs, row;
    const char *text;
  } cases[] = {
      {F::Create, 0, 3, "DirectDraw: Error creating DirectDraw object."},
      {F::Create, 1, 3, "DirectDraw: Error creating DirectDraw object."},
      {F::Exclusive, 0, 3, "DirectDraw: Error setting cooperative level."},
      {F::Exclusive, 1, 3, "DirectDraw: Error setting cooperative level."},
      {F::Mode, 1, 3, "DirectDraw: Error setting display mode."},
      {F::Primary, 0, 3, "DirectDraw: Error creating primary surface."},
      {F::Primary, 1, 3, "DirectDraw: Error creating primary surface."},
      {F::Offscreen, 0, 3, "DirectDraw: Error creating secondary surface."},
      {F::Offscreen, 1, 6, "DirectDraw: Error creating secondary surface."},
      {F::Palette, 1, 3, "DirectDraw: Error creating palette object."},
      {F::Clipper, 0, 3, "DirectDraw: Error creating clipper."},
  };
  for (auto &c : cases) {
    fronttest::boxes.clear();
    vmod = c.row;
    plat::InjectDisplayFault(c.fault);
    EXPECT_EQ(SetVideoMode(c.fs), 0) << c.text;
    EXPECT_TRUE(HasBox(c.text)) << c.text;
    int before = plat::PresentCount();
    ZORVD_BlitScreen(frame);
    EXPECT_EQ(plat::PresentCount(), before) << c.text;
  }
  fssync = 3;
  plat::InjectDisplayFault(F::Attached);
  EXPECT_EQ(SetVideoMode(1), 0);
  EXPECT_TRUE(HasBox("DirectDraw: Error getting attached surface."));

  // The mode-change sequence lands in the window when full screen fails.
  fullscreen = 1;
  plat::InjectDisplayFault(F::Mode);
  ApplyVideoMode();
  EXPECT_EQ(fullscreen, 0);
  EXPECT_EQ(changerecursive, 0);
  ZORVD_BlitScreen(frame);
  EXPECT_TRUE(Near(Pixel(0, 0), kRed));
  // A custom mode its own checks refuse is never entered.
  fullscreen = 1;
  vmod = 0;
  Custom(320, 200, 8, 0, 1, 1, 0);
  ApplyVideoMode();
  EXPECT_EQ(fullscreen, 0);
}

TEST_F(FrontVideo, SyncWaitsUnlessFastForward) {
  winsync = 1;
  ASSERT_EQ(SetVideoMode(0), 1);
  uint64 t0 = plat::ClockTicks();
  for (int i = 0; i < 4; i++) ZORVD_BlitScreen(frame);
  double ms = (plat::ClockTicks() - t0) / 1e6;
  EXPECT_GE(ms, 3 * 1000.0 / 60 - 1);  // four waits span at least three periods

  winsync = 2;
  t0 = plat::ClockTicks();
  for (int i = 0; i < 3; i++) {
    plat::SleepMs(2);  // out of the blank: the lazy wait needs the next one
    ZORVD_BlitScreen(frame);
  }
  ms = (plat::ClockTicks() - t0) / 1e6;
  EXPECT_GE(ms, 2 * 1000.0 / 60 - 1);

  NoWaiting = 1;
  winsync = 1;
  t0 = plat::ClockTicks();
  ZORVD_BlitScreen(frame);
  ZORVD_BlitScreen(frame);
  ms = (plat::ClockTicks() - t0) / 1e6;
  EXPECT_LT(ms, 16.0);
  NoWaiting = 0;
}

}  // namespace

namespace {

// A display mode shows as on a monitor switched to it: aspect kept, centred, a whole-number
// magnification where one fits, else shrunk to fit.
TEST(FrontFitPicture, ModeOnTheScreen) {
  struct Case {
    int w, h, sw, sh;
    int want[4];
  } cases[] = {
      {320, 240, 1280, 1024, {0, 32, 1280, 992}},     // x4: 1280x960 with bars above and below
      {320, 240, 1920, 1080, {320, 60, 1600, 1020}},  // x4 with bars on all four sides
      {640, 480, 800, 600, {80, 60, 720, 540}},       // x1
      {1600, 1200, 1280, 1024, {0, 32, 1280, 992}},   // too big: shrunk, aspect kept
      {800, 600, 600, 1000, {0, 275, 600, 725}},
      {320, 240, 0, 0, {0, 0, 0, 0}},
  };
  for (const Case &c : cases) {
    int r[4];
    plat::FitPicture(c.w, c.h, c.sw, c.sh, r);
    EXPECT_EQ(std::vector<int>(r, r + 4), std::vector<int>(c.want, c.want + 4))
        << c.w << "x" << c.h << " on " << c.sw << "x" << c.sh;
  }
}


// Pumps until the window manager has stopped moving the window (its geometry the same for
// 100 ms), at most two seconds: a loaded desktop takes its time.
void Settle(QWidget *w) {
  QRect last = w->geometry();
  for (int stable = 0, t = 0; stable < 5 && t < 100; t++) {
    plat::Pump();
    usleep(20000);
    plat::Pump();
    const QRect now = w->geometry();
    stable = now == last ? stable + 1 : 0;
    last = now;
  }
}

plat::Event AltEnter() {
  plat::Event ev{plat::EventType::KeyDown};
  ev.key = plat::Key::Enter;
  ev.alt = true;
  return ev;
}

// The 320x240 mode on the screen as FitPicture places it, the mouse in the mode's pixels.
TEST_F(FrontVideo, FullScreenModeKeepsItsAspectWithBars) {
  vmod = 1;  // 320x240
  ASSERT_EQ(SetVideoMode(1), 1);
  ZORVD_BlitScreen(frame);
  plat::Pump();
  int cw, ch;
  plat::GetClientSize(&cw, &ch);
  int want[4], got[4];
  plat::FitPicture(320, 240, cw, ch, want);
  ASSERT_TRUE(plat::PictureRect(got));
  EXPECT_EQ(std::vector<int>(got, got + 4), std::vector<int>(want, want + 4));
  EXPECT_EQ((want[2] - want[0]) * 240, (want[3] - want[1]) * 320);  // 4:3 kept
}

// Magnification by nearest neighbour, whole or not, all of it or a part (as a repaint of what
// changed draws it), and nothing written outside the destination.
TEST(FrontPicture, ScaleByNearestNeighbour) {
  QImage src(7, 5, QImage::Format_RGB32);
  for (int y = 0; y < 5; y++)
    for (int x = 0; x < 7; x++) src.setPixel(x, y, 0xFF000000u | uint32(x << 8 | y));
  struct Case {
    int tw, th;
    QRect part;
    QPoint at;
  } cases[] = {
      {14, 10, QRect(0, 0, 14, 10), QPoint(0, 0)},    // x2
      {28, 20, QRect(0, 0, 28, 20), QPoint(3, 2)},    // x4, not at the corner
      {17, 9, QRect(0, 0, 17, 9), QPoint(1, 1)},      // neither way whole
      {5, 3, QRect(0, 0, 5, 3), QPoint(0, 0)},        // shrunk
      {28, 20, QRect(5, 3, 9, 7), QPoint(11, 4)},     // a part, starting inside a pixel
      {17, 9, QRect(3, 2, 10, 5), QPoint(0, 0)},
      {28, 20, QRect(0, 0, 28, 20), QPoint(-6, 25)},  // hangs off the destination
  };
  for (const Case &c : cases) {
    QImage dst(32, 30, QImage::Format_RGB32);
    dst.fill(0xFFABCDEFu);
    plat::ScalePicture(src, c.tw, c.th, c.part, &dst, c.at);
    for (int y = 0; y < dst.height(); y++) {
      for (int x = 0; x < dst.width(); x++) {
        const int px = x - c.at.x() + c.part.x(), py = y - c.at.y() + c.part.y();
        uint32 want = 0xFFABCDEFu;
        if (c.part.contains(px, py) && px < c.tw && py < c.th) {
          const int sx = (2 * px + 1) * 7 / (2 * c.tw), sy = (2 * py + 1) * 5 / (2 * c.th);
          want = 0xFF000000u | uint32(sx << 8 | sy);
        }
        ASSERT_EQ(dst.pixel(x, y), want) << c.tw << "x" << c.th << " at " << x << "," << y;
      }
    }
  }
}

// What the window system holds of the client area (0xRRGGBB), read back from the screen.
std::vector<uint32> ClientOnScreen(int *w, int *h) {
  QMainWindow *mw = fronttest::MainWindow();
  QWidget *c = mw ? mw->centralWidget() : nullptr;
  *w = *h = 0;
  if (!c) return {};
  for (int i = 0; i < 3; i++) plat::Pump();
  const QPoint at = c->mapTo(mw, QPoint(0, 0));
  const QImage img = mw->screen()
                         ->grabWindow(mw->winId(), at.x(), at.y(), c->width(), c->height())
                         .toImage()
                         .convertToFormat(QImage::Format_RGB32);
  *w = img.width();
  *h = img.height();
  std::vector<uint32> out;
  for (int y = 0; y < *h; y++)
    for (int x = 0; x < *w; x++) out.push_back(img.pixel(x, y) & 0xFFFFFF);
  return out;
}

uint32 PaletteColour(int i) {
  const uint8 *e = HostPalette() + i * 4;
  return uint32(e[0]) << 16 | uint32(e[1]) << 8 | e[2];
}

// Every pixel of the client area: the frame magnified m times from (x0, y0); around it the
// colour of index 0 inside mode (an 8-bit display mode's border), black elsewhere. The first
// pixel that differs, or "" when none does.
std::string CompareScreen(int x0, int y0, int m, int cols, int rows, QRect mode = QRect()) {
  int w, h;
  const std::vector<uint32> got = ClientOnScreen(&w, &h);
  if (got.empty()) return "nothing on the screen";
  for (int y = 0; y < h; y++) {
    for (int x = 0; x < w; x++) {
      const int fx = (x - x0) / m, fy = (y - y0) / m;
      uint32 want = mode.contains(x, y) ? PaletteColour(0) : 0;
      if (x >= x0 && y >= y0 && fx < cols && fy < rows)
        want = PaletteColour(frame[(srendline + fy) * 256 + fx]);
      if (got[static_cast<size_t>(y) * w + x] != want) {
        char text[120];
        snprintf(text, sizeof text, "at %d,%d: %06x, not %06x", x, y,
                 got[static_cast<size_t>(y) * w + x], want);
        return text;
      }
    }
  }
  return "";
}

// The screen shows each frame whole, at x2 in the window and in a full-screen mode, although
// only what changed from one frame to the next is painted again.
TEST_F(FrontVideo, ScreenShowsEveryFrameWhole) {
  for (int i = 0; i < 64; i++)
    ZORVD_SetPalette(static_cast<uint8>(i), static_cast<uint8>(i * 4),
                     static_cast<uint8>(255 - i * 4), static_cast<uint8>(i * 37));
  for (int y = 0; y < 240; y++)
    for (int x = 0; x < 256; x++) frame[y * 256 + x] = static_cast<uint8>((x / 3 + y * 5) & 63);
  winsizemulx = winsizemuly = 2;
  ASSERT_EQ(SetVideoMode(0), 1);
  Settle(fronttest::MainWindow());
  ZORVD_BlitScreen(frame);
  EXPECT_EQ(CompareScreen(0, 0, 2, 256, 224), "");
  // A lone pixel, part of a row and a band of whole rows change; then nothing does.
  frame[100 * 256 + 17] ^= 1;
  for (int x = 200; x < 211; x++) frame[150 * 256 + x] ^= 2;
  memset(frame + 30 * 256, 7, 256 * 3);
  ZORVD_BlitScreen(frame);
  EXPECT_EQ(CompareScreen(0, 0, 2, 256, 224), "");
  ZORVD_BlitScreen(frame);
  EXPECT_EQ(CompareScreen(0, 0, 2, 256, 224), "");

  // The 320x240 mode: its own border, then the bars, magnified by whole numbers.
  vmod = 1;
  ASSERT_EQ(SetVideoMode(1), 1);
  Settle(fronttest::MainWindow());
  ZORVD_BlitScreen(frame);
  int cw, ch, r[4];
  plat::GetClientSize(&cw, &ch);
  plat::FitPicture(320, 240, cw, ch, r);
  const int m = (r[2] - r[0]) / 320;
  ASSERT_GE(m, 1);
  ASSERT_EQ(m * 320, r[2] - r[0]);
  const QRect mode(r[0], r[1], r[2] - r[0], r[3] - r[1]);
  EXPECT_EQ(CompareScreen(r[0] + 32 * m, r[1] + 8 * m, m, 256, 224, mode), "");
  frame[200 * 256 + 255] ^= 1;
  ZORVD_BlitScreen(frame);
  EXPECT_EQ(CompareScreen(r[0] + 32 * m, r[1] + 8 * m, m, 256, 224, mode), "");
}

// A window over the picture, once gone, leaves the picture whole behind it, with no new frame.
TEST_F(FrontVideo, ScreenComesBackFromUnderAWindow) {
  for (int i = 0; i < 64; i++)
    ZORVD_SetPalette(static_cast<uint8>(i), static_cast<uint8>(i * 4), 200, static_cast<uint8>(i));
  for (int y = 0; y < 240; y++)
    for (int x = 0; x < 256; x++) frame[y * 256 + x] = static_cast<uint8>((x + y * 3) & 63);
  winsizemulx = winsizemuly = 2;
  ASSERT_EQ(SetVideoMode(0), 1);
  QMainWindow *mw = fronttest::MainWindow();
  Settle(mw);
  ZORVD_BlitScreen(frame);
  ASSERT_EQ(CompareScreen(0, 0, 2, 256, 224), "");
  QWidget *c = mw->centralWidget();
  QWidget over(nullptr, Qt::ToolTip);  // no frame, and not the window manager's to place
  over.setAutoFillBackground(true);
  QPalette pal = over.palette();
  pal.setColor(QPalette::Window, QColor(0x12, 0x34, 0x56));
  over.setPalette(pal);
  over.setGeometry(QRect(c->mapToGlobal(QPoint(100, 80)), QSize(200, 150)));
  over.show();
  Settle(&over);
  over.hide();
  Settle(mw);
  EXPECT_EQ(CompareScreen(0, 0, 2, 256, 224), "");
}

// Alt+Enter twice: the window comes back where it was, at its size, with its menu.
TEST_F(FrontVideo, AltEnterTwiceRestoresTheWindow) {
  QMainWindow *w = fronttest::MainWindow();
  ASSERT_NE(w, nullptr);
  for (bool menuhidden : {false, true}) {
    winsizemulx = winsizemuly = 2;
    vmod = 1;
    ASSERT_EQ(SetVideoMode(0), 1);
    if (menuhidden) ToggleHideMenu();
    w->move(120, 90);
    Settle(w);
    const QRect before = w->geometry();
    const bool menu = w->menuBar()->isVisible();
    EXPECT_EQ(menu, !menuhidden);
    AppWndProc(AltEnter());
    Settle(w);
    EXPECT_EQ(fullscreen, 1);
    EXPECT_FALSE(w->menuBar()->isVisible());
    AppWndProc(AltEnter());
    Settle(w);
    EXPECT_EQ(fullscreen, 0);
    EXPECT_EQ(w->geometry(), before) << menuhidden;
    EXPECT_EQ(w->menuBar()->isVisible(), menu) << menuhidden;
    EXPECT_FALSE(w->isFullScreen());
    if (menuhidden) ToggleHideMenu();
  }
}

}  // namespace
