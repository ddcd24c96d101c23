// The host mouse driving an emulated light gun: a click at a point of the window reaches the
// zapper on port 2 as that point of the picture, in a window at two sizes and in full screen.
#include <gtest/gtest.h>

#include "bus.h"  // RAM
#include "configtab.h"
#include "driver.h"
#include "display.h"
#include "events.h"
#include "fronttest.h"
#include "hostinput.h"
#include "main.h"
#include "menu.h"
#include "plat.h"
#include "window.h"

namespace {

class FrontZapper : public ::testing::Test {
 protected:
  void SetUp() override {
    static bool initialised = false;
    if (!initialised) {
      ASSERT_TRUE(initialised = ZORVI_Initialize());
    }
    fronttest::ResetFront();
    ASSERT_TRUE(plat::Init(0, nullptr));
    if (!plat::HasMainWindow()) {
      ASSERT_TRUE(CreateMainWindow());
    }
    eoptions = 0;
    UsrInputType[1] = SI_ZAPPER;
    // A white box over columns 96-159, lines 80-119; the game keeps "light seen" at $12 and
    // "trigger seen" at $13, for the frame before.
    ASSERT_TRUE(ALoad(ZORV_FIXTURE_DIR "/dev_zapper.nes"));
    ASSERT_EQ(InputType[1], SI_ZAPPER);
  }
  void TearDown() override {
    MenuCommand(MENU_CLOSE);
    ResetVideo();
    fullscreen = 0;
    plat::DestroyMainWindow();
    SetConfigDefaults();
    ParseGIInput(nullptr);
  }
  // The mouse moved to point (x, y) and clicked there (client pixels in a window, the mode's
  // pixels in full screen, as the platform reports them); then the frames the game needs.
  static void Click(int x, int y) {
    plat::Event move{plat::EventType::MouseMove};
    move.x = x;
    move.y = y;
    AppWndProc(move);
    plat::Event button{plat::EventType::MouseButton};
    button.buttons = 1;
    AppWndProc(button);
    for (int f = 0; f < 3; f++) {
      ZORVD_UpdateInput();
      uint8 *gfx;
      int32 *snd, n;
      ZORVI_Emulate(&gfx, &snd, &n, 0);
    }
    button.buttons = 0;
    AppWndProc(button);
    for (int f = 0; f < 8; f++) {  // the trigger lets go
      ZORVD_UpdateInput();
      uint8 *gfx;
      int32 *snd, n;
      ZORVI_Emulate(&gfx, &snd, &n, 0);
    }
  }
  // Light seen for a click at picture point (px, py) once it is mapped to the client area.
  bool LightAt(int px, int py, int (*toclient)(int v, bool isx)) {
    Click(toclient(px, true), toclient(py, false));
    EXPECT_EQ(MouseData[0], uint32(px)) << px << "," << py;
    EXPECT_EQ(MouseData[1], uint32(py)) << px << "," << py;
    return RAM[0x12] != 0;
  }
};

// Points of the picture just inside and just outside the box (the gun sees four pixels round).
struct Aim {
  int x, y;
  bool light;
} const kAims[] = {
    {100, 84, true}, {155, 115, true}, {128, 100, true},
    {91, 100, false}, {128, 75, false}, {164, 100, false}, {30, 200, false},
};

TEST_F(FrontZapper, ClickReachesTheGunInAWindow) {
  for (double mul : {1.0, 2.0}) {
    winsizemulx = winsizemuly = mul;
    SetMainWindowStuff();
    static double m;
    m = mul;
    for (const Aim &a : kAims) {
      bool light = LightAt(a.x, a.y, [](int v, bool isx) {
        // Client pixels: the picture's column times the multiplier; lines from the first drawn.
        return int((isx ? v : v - srendline) * m);
      });
      EXPECT_EQ(light, a.light) << "x" << mul << " at " << a.x << "," << a.y;
    }
  }
  EXPECT_EQ(RAM[0x13], 0) << "the trigger was let go";
}

TEST_F(FrontZapper, ClickReachesTheGunInFullScreen) {
  struct Mode {
    int x, y, flags, xs, ys;
  } modes[] = {
      {320, 240, 0, 1, 1},            // the picture centred at its own size
      {640, 480, VMF_DDSCALE, 2, 2},  // scaled by the display
  };
  static bool clip;
  for (const Mode &md : modes) {
    for (bool clipped : {false, true}) {
      clip = clipped;
      eoptions = clipped ? uint32(EO_CLIPSIDES) : 0u;  // the picture then starts at column 8
      vmod = 0;
      vmodes[0] = vmdef{md.x, md.y, 32, md.flags, md.xs, md.ys, {0, 0, 0, 0}, {0, 0, 0, 0}, 0};
      ASSERT_EQ(SetVideoMode(1), 1);
      ASSERT_EQ(fullscreen, 1);
      static FullLayout l;
      ASSERT_TRUE(FullScreenLayout(vmod, &l));
      for (const Aim &a : kAims) {
        bool light = LightAt(a.x, a.y, [](int v, bool isx) {
          // The frame's rectangle on the mode's picture.
          bool scaled = l.drect[2] > l.drect[0];
          int left = isx ? (scaled ? l.drect[0] : l.x) : (scaled ? l.drect[1] : l.y);
          int width = clip ? 240 : 256;
          int scale = scaled ? (isx ? (l.drect[2] - l.drect[0]) / width : (l.drect[3] - l.drect[1]) / totallines) : 1;
          return left + (isx ? v - (clip ? 8 : 0) : v - srendline) * scale + scale / 2;
        });
        EXPECT_EQ(light, a.light) << md.x << "x" << md.y << (clip ? " clipped" : "") << " at " << a.x << ","
                                  << a.y;
      }
      ResetVideo();
      fullscreen = 0;
    }
  }
  eoptions = 0;
}

}  // namespace
