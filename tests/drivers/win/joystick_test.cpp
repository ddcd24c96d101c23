// Joysticks: the axis and hat arithmetic in tables, and whole sticks through SDL's virtual
// joysticks: bound controls, one read per frame, lost sticks, identifiers, new-control
// detection and the limit of 32.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstring>
#include <vector>

#include "joystick.h"
#include "keyboard.h"
#include "hostinput.h"

namespace {

TEST(FrontJoyMath, AxisThresholdTable) {
  struct Case {
    int32 value, min, max;
    int64 p;
    bool plus, minus;
  } cases[] = {
      {49151, 0, 65535, 65534, false, false},  // just short of half deflection
      {49152, 0, 65535, 65539, true, false},
      {16384, 0, 65535, -65535, false, false},
      {16383, 0, 65535, -65540, false, true},
      {32767, -32768, 32767, 0x20000, true, false},
      {-32768, -32768, 32767, -0x20000, false, true},
      {0, -32768, 32767, 2, false, false},
      {16384, -32768, 32767, 65539, true, false},
      {-16385, -32768, 32767, -65540, false, true},
      {2147483647, -2147483647 - 1, 2147483647, 0x20000, true, false},  // no overflow
      {-5, 0, 65535, -131092, false, true},  // a reading below the range
      {7, 7, 7, 0, false, false},            // an empty range
  };
  for (const Case &c : cases) {
    int64 p = AxisPosition(c.value, c.min, c.max);
    EXPECT_EQ(p, c.p) << c.value << " in " << c.min << ".." << c.max;
    if (c.min != c.max) {
      EXPECT_EQ(p > 0xFFFF, c.plus) << c.value;
      EXPECT_EQ(p < -0xFFFF, c.minus) << c.value;
    }
  }
}

TEST(FrontJoyMath, POVFixTable) {
  struct Case {
    long pov;
    int nearest, anticlockwise, clockwise;  // roundpos -1, 0, 1
  } cases[] = {
      {0, 0, 0, 0},
      {1500, 0, 0, 0},
      {2249, 0, 0, 0},
      {2250, 0, 0, 1},  // within 22.5 degrees of the diagonal: both neighbours
      {4499, 0, 0, 1},
      {4500, 1, 0, 1},  // the exact diagonal rounds clockwise
      {6750, 1, 0, 1},
      {6751, 1, 1, 1},
      {9000, 1, 1, 1},
      {13500, 2, 1, 2},
      {18000, 2, 2, 2},
      {27000, 3, 3, 3},
      {31500, 0, 3, 0},
      {35999, 0, 0, 0},
      {0xFFFF, POV_CENTRED, POV_CENTRED, POV_CENTRED},
      {0xFFFFFFFFL, POV_CENTRED, POV_CENTRED, POV_CENTRED},
      {-1, POV_CENTRED, POV_CENTRED, POV_CENTRED},
      {36000, POV_CENTRED, POV_CENTRED, POV_CENTRED},  // not an angle
      {-4500, POV_CENTRED, POV_CENTRED, POV_CENTRED},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(POVFix(c.pov, -1), c.nearest) << c.pov;
    EXPECT_EQ(POVFix(c.pov, 0), c.anticlockwise) << c.pov;
    EXPECT_EQ(POVFix(c.pov, 1), c.clockwise) << c.pov;
  }
}

TEST(FrontJoyMath, HatBitsToAngles) {
  const uint32 cases[][2] = {
      {SDL_HAT_CENTERED, plat::JOY_POV_CENTRED}, {SDL_HAT_UP, 0},
      {SDL_HAT_RIGHTUP, 4500},   {SDL_HAT_RIGHT, 9000},
      {SDL_HAT_RIGHTDOWN, 13500}, {SDL_HAT_DOWN, 18000},
      {SDL_HAT_LEFTDOWN, 22500},  {SDL_HAT_LEFT, 27000},
      {SDL_HAT_LEFTUP, 31500},    {SDL_HAT_UP | SDL_HAT_DOWN, plat::JOY_POV_CENTRED},
  };
  for (const auto &c : cases) EXPECT_EQ(plat::JoyPovOfHat(static_cast<uint8>(c[0])), c[1]);
}

// Sticks of SDL's virtual joystick driver. The test keeps its own hold on the joystick layer,
// so the sticks outlive the front end's closing and opening it again.
class FrontJoystick : public ::testing::Test {
 protected:
  std::vector<int> devs;            // SDL device index of each virtual stick
  std::vector<SDL_Joystick *> handles;
  int first = 0;                     // joystick number of the first virtual stick

  void SetUp() override {
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_JOYSTICK), 0) << SDL_GetError();
    first = SDL_NumJoysticks();
    memset(keys, 0, sizeof keys);
  }
  void TearDown() override {
    KillJoysticks();
    for (SDL_Joystick *j : handles) SDL_JoystickClose(j);
    while (SDL_NumJoysticks() > first) SDL_JoystickDetachVirtual(SDL_NumJoysticks() - 1);
    SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
  }
  // A stick with three axes, 16 buttons and two hats (or as given).
  SDL_Joystick *Attach(int axes = 3, int buttons = 16, int hats = 2) {
    int d = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, axes, buttons, hats);
    EXPECT_GE(d, 0) << SDL_GetError();
    SDL_Joystick *j = SDL_JoystickOpen(d);
    EXPECT_NE(j, nullptr) << SDL_GetError();
    devs.push_back(d);
    handles.push_back(j);
    return j;
  }
  static ButtConfig Joy(int stick, uint16 code) {
    ButtConfig bc{};
    bc.ButtType[0] = BUTTC_JOYSTICK;
    bc.DeviceNum[0] = static_cast<uint8>(stick);
    bc.ButtonNum[0] = code;
    bc.NumC = 1;
    return bc;
  }
  int Pressed(int stick, uint16 code) {
    ButtConfig bc = Joy(stick, code);
    return DTestButton(&bc);
  }
};

TEST_F(FrontJoystick, ControlsOfAStick) {
  SDL_Joystick *j = Attach();
  ASSERT_EQ(InitJoysticks(), 1);
  ASSERT_EQ(numjoysticks, first + 1);
  const int n = first;

  SDL_JoystickSetVirtualAxis(j, 0, 32767);
  SDL_JoystickSetVirtualAxis(j, 1, -32768);
  SDL_JoystickSetVirtualHat(j, 1, SDL_HAT_RIGHTUP);
  SDL_JoystickSetVirtualButton(j, 3, 1);
  UpdateJoysticks();
  EXPECT_EQ(Pressed(n, 0x8000), 1);  // X+
  EXPECT_EQ(Pressed(n, 0xC000), 0);  // X-
  EXPECT_EQ(Pressed(n, 0x8001), 0);  // Y+
  EXPECT_EQ(Pressed(n, 0xC001), 1);  // Y-
  EXPECT_EQ(Pressed(n, 0x8002), 0);  // Z at rest
  EXPECT_EQ(Pressed(n, 0x2010), 1);  // hat 1 up: up-right presses up and right
  EXPECT_EQ(Pressed(n, 0x2011), 1);
  EXPECT_EQ(Pressed(n, 0x2012), 0);
  EXPECT_EQ(Pressed(n, 0x2000), 0);  // hat 0 centred
  EXPECT_EQ(Pressed(n, 0x2033), 0);  // hat 3 the stick does not have
  EXPECT_EQ(Pressed(n, 3), 1);
  EXPECT_EQ(Pressed(n, 4), 0);
  EXPECT_EQ(Pressed(n, 127), 0);     // a button the stick does not have
  EXPECT_EQ(Pressed(n, 0x8003), 0);  // no fourth axis

  // Read once per frame: a change shows after the next frame's UpdateJoysticks.
  SDL_JoystickSetVirtualButton(j, 3, 0);
  SDL_JoystickSetVirtualHat(j, 1, SDL_HAT_UP);
  EXPECT_EQ(Pressed(n, 3), 1);
  UpdateJoysticks();
  EXPECT_EQ(Pressed(n, 3), 0);
  EXPECT_EQ(Pressed(n, 0x2010), 1);
  EXPECT_EQ(Pressed(n, 0x2011), 0);  // straight up presses only up

  // Numbers past the list, and a keyboard alternative before the stick's.
  EXPECT_EQ(Pressed(n + 1, 0x8000), 0);
  EXPECT_EQ(Pressed(JOY_ABSENT, 0x8000), 0);
  ButtConfig both = Joy(n, 0x8000);
  both.ButtType[1] = BUTTC_KEYBOARD;
  both.ButtonNum[1] = DIK_X;
  both.NumC = 2;
  EXPECT_EQ(DTestButton(&both), 1);
}

TEST_F(FrontJoystick, LostStickReadsAsReleased) {
  SDL_Joystick *j = Attach();
  ASSERT_EQ(InitJoysticks(), 1);
  SDL_JoystickSetVirtualButton(j, 0, 1);
  UpdateJoysticks();
  EXPECT_EQ(Pressed(first, 0), 1);
  SDL_JoystickDetachVirtual(devs[0]);
  UpdateJoysticks();
  EXPECT_EQ(Pressed(first, 0), 0);
}

TEST_F(FrontJoystick, IdentifiersFindSticksAgain) {
  Attach();
  Attach();  // the same model twice
  ASSERT_EQ(InitJoysticks(), 1);
  ASSERT_EQ(numjoysticks, first + 2);
  const JoyGuid a = JoystickGuid(first), b = JoystickGuid(first + 1);
  EXPECT_NE(memcmp(a.b, b.b, 16), 0);

  ButtConfig bc{};
  bc.NumC = 3;
  bc.ButtType[0] = BUTTC_JOYSTICK;
  bc.DeviceInstance[0] = b;
  bc.DeviceNum[0] = 7;
  bc.ButtType[1] = BUTTC_JOYSTICK;
  bc.DeviceInstance[1] = a;
  memset(bc.DeviceInstance[1].b, 0xEE, 4);  // a stick not attached here
  bc.ButtType[2] = BUTTC_KEYBOARD;
  bc.ButtonNum[2] = DIK_A;
  bc.DeviceNum[2] = 9;
  JoyClearBC(&bc);
  EXPECT_EQ(bc.DeviceNum[0], first + 1);
  EXPECT_EQ(bc.DeviceNum[1], JOY_ABSENT);  // stays inert, its identifier kept
  EXPECT_EQ(bc.DeviceInstance[1].b[0], 0xEE);
  EXPECT_EQ(bc.DeviceNum[2], 9);           // keyboard alternatives untouched

  // The same sticks at the next start get the same identifiers.
  ASSERT_EQ(InitJoysticks(), 1);
  EXPECT_EQ(memcmp(JoystickGuid(first + 1).b, b.b, 16), 0);
}

TEST_F(FrontJoystick, NewControlDetection) {
  SDL_Joystick *j = Attach();
  ASSERT_EQ(InitJoysticks(), 1);
  JoyGuid g{};
  uint8 dev = 0;
  uint16 code = 0;
  // X already deflected when the wait begins: it counts only after it was seen centred.
  SDL_JoystickSetVirtualAxis(j, 0, 32767);
  SDL_JoystickSetVirtualButton(j, 2, 1);  // held from before: not new
  BeginJoyWait();
  EXPECT_EQ(DoJoyWaitTest(&g, &dev, &code), 0);
  SDL_JoystickSetVirtualAxis(j, 0, 0);
  EXPECT_EQ(DoJoyWaitTest(&g, &dev, &code), 0);
  SDL_JoystickSetVirtualAxis(j, 0, -32768);
  ASSERT_EQ(DoJoyWaitTest(&g, &dev, &code), 1);
  EXPECT_EQ(code, 0xC000);
  EXPECT_EQ(dev, first);
  EXPECT_EQ(memcmp(g.b, JoystickGuid(first).b, 16), 0);
  EXPECT_EQ(DoJoyWaitTest(&g, &dev, &code), 0);  // reported once

  SDL_JoystickSetVirtualButton(j, 9, 1);
  ASSERT_EQ(DoJoyWaitTest(&g, &dev, &code), 1);
  EXPECT_EQ(code, 9);
  SDL_JoystickSetVirtualHat(j, 1, SDL_HAT_RIGHTUP);  // nearest direction, clockwise
  ASSERT_EQ(DoJoyWaitTest(&g, &dev, &code), 1);
  EXPECT_EQ(code, 0x2011);
  SDL_JoystickSetVirtualAxis(j, 2, 32767);  // Z is not detected
  EXPECT_EQ(DoJoyWaitTest(&g, &dev, &code), 0);
  EndJoyWait();
}

TEST_F(FrontJoystick, AtMostThirtyTwo) {
  const int want = MAX_JOYSTICKS + 2 - first;
  for (int i = 0; i < want; i++) Attach(1, 2, 0);
  ASSERT_EQ(InitJoysticks(), 1);
  EXPECT_EQ(numjoysticks, MAX_JOYSTICKS);
  SDL_JoystickSetVirtualButton(handles[MAX_JOYSTICKS - 1 - first], 1, 1);
  UpdateJoysticks();
  EXPECT_EQ(Pressed(MAX_JOYSTICKS - 1, 1), 1);
  EXPECT_EQ(Pressed(MAX_JOYSTICKS - 1, 0x8001), 0);  // a one-axis stick has no Y
  EXPECT_EQ(Pressed(MAX_JOYSTICKS, 1), 0);
}

}  // namespace
