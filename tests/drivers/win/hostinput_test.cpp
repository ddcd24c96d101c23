// The emulated devices' host input: the stored binding records and their checks, the defaults,
// the gamepads' turbo and opposite-direction cancel, the other devices' buffers, the game's
// preferred devices, and keys bound in the configuration reaching a game that reads
// all four pads.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bus.h"  // RAM
#include "config.h"
#include "configtab.h"
#include "driver.h"
#include "fronttest.h"
#include "heldkeys.h"
#include "hostinput.h"
#include "hotkeys.h"
#include "main.h"
#include "menu.h"

namespace {

ButtConfig Key(uint16 code) {
  ButtConfig b{};
  b.ButtType[0] = BUTTC_KEYBOARD;
  b.ButtonNum[0] = code;
  b.NumC = 1;
  return b;
}

ButtConfig Joy(uint8 dev, uint16 code) {
  ButtConfig b{};
  b.ButtType[0] = BUTTC_JOYSTICK;
  b.DeviceNum[0] = dev;
  b.ButtonNum[0] = code;
  b.NumC = 1;
  return b;
}

class FrontInput : public ::testing::Test {
 protected:
  void SetUp() override {
    fronttest::ResetFront();
    heldkeys::Open();
    ResetHotKeys();
    cidisabled = 0;
    ParseGIInput(nullptr);
  }
  void TearDown() override {
    heldkeys::Close();
    SetConfigDefaults();
    ParseGIInput(nullptr);
  }
  // One frame's poll with these keys down.
  void Frame(std::initializer_list<int> down) {
    heldkeys::Hold(down);
    ZORVD_UpdateInput();
  }
};

std::string Bytes(const void *p, size_t n) { return std::string(static_cast<const char *>(p), n); }

// A configuration file of one record: the four gamepads' bindings.
void WritePads(const std::string &file, const ButtConfig (&pads)[4][10]) {
  fronttest::WriteFile(file, std::string("GamePadConfig") + '\0' +
                                 std::string("\x20\x0D\0\0", 4) + Bytes(pads, sizeof pads));
}

TEST_F(FrontInput, ButtConfigRecordLayout) {
  ButtConfig b{};
  b.ButtType[0] = 0;
  b.ButtType[1] = 1;
  b.DeviceNum[1] = 3;
  b.ButtonNum[0] = 0x1C;
  b.ButtonNum[1] = 0xC001;
  b.NumC = 2;
  for (int i = 0; i < 16; i++) b.DeviceInstance[1].b[i] = static_cast<uint8>(0xA0 + i);
  std::string want(84, '\0');
  want[1] = 1;
  want[5] = 3;
  want[8] = 0x1C;
  want[10] = 0x01;
  want[11] = char(0xC0);
  want[16] = 2;
  for (int i = 0; i < 16; i++) want[20 + 16 + i] = char(0xA0 + i);
  EXPECT_EQ(Bytes(&b, sizeof b), want);
}

TEST_F(FrontInput, DefaultBindings) {
  // Pad 1: X, Z, Tab, Enter, arrows (no Alt or Ctrl: no desktop or program chords); turbo and
  // pads 2-4 unbound.
  const uint16 pad1[8] = {0x2D, 0x2C, 0x0F, 0x1C, 0xC8, 0xD0, 0xCB, 0xCD};
  for (int b = 0; b < 8; b++) {
    ButtConfig want = Key(pad1[b]);
    EXPECT_EQ(Bytes(&GamePadConfig[0][b], 84), Bytes(&want, 84)) << b;
  }
  const ButtConfig none{};
  EXPECT_EQ(Bytes(&GamePadConfig[0][8], 84), Bytes(&none, 84));
  for (int p = 1; p < 4; p++)
    for (int b = 0; b < 10; b++) EXPECT_EQ(GamePadConfig[p][b].NumC, 0u);
  struct Row {
    ButtConfig *bc;
    uint16 code;
  } rows[] = {
      {&powerpadsc[1][0], 0x18},  {&powerpadsc[0][11], 0x35}, {&FTrainerButtons[6], 0x27},
      {&QuizKingButtons[5], 0x15}, {&HyperShotButtons[3], 0x13}, {&MahjongButtons[20], 0x32},
      {&fkbmap[0], 0x3B},         {&fkbmap[49], 0x52},         {&fkbmap[71], 0xD0},
      {&suborkbmap[31], 0xC5},    {&suborkbmap[50], 0xCA},     {&suborkbmap[94], 0x53},
      {&TopRiderButtons[7], 0x17},
  };
  for (const Row &r : rows) {
    ASSERT_EQ(r.bc->NumC, 1u) << r.code;
    EXPECT_EQ(r.bc->ButtonNum[0], r.code);
  }
  EXPECT_EQ(suborkbmap[95].NumC, 0u);
}

TEST_F(FrontInput, StoredBindingsChecked) {
  ButtConfig four = Key(0x10);
  four.NumC = 4;
  for (int i = 1; i < 4; i++) {
    four.ButtType[i] = BUTTC_JOYSTICK;
    four.ButtonNum[i] = static_cast<uint16>(i == 1 ? 0xC002 : i == 2 ? 0x2031 : 127);
  }
  struct Case {
    const char *what;
    ButtConfig bc;
    bool valid;
  };
  ButtConfig five = four;
  five.NumC = 5;
  ButtConfig unbound{};
  ButtConfig kind = Key(0x10);
  kind.ButtType[0] = 2;
  const Case cases[] = {
      {"key 255", Key(255), true},
      {"key 256", Key(256), false},
      {"four alternatives", four, true},
      {"five alternatives", five, false},
      {"unbound", unbound, true},
      {"kind 2", kind, false},
      {"axis x+", Joy(0, 0x8000), true},
      {"axis z-", Joy(0, 0xC002), true},
      {"axis 3", Joy(0, 0x8003), false},
      {"axis stray bit", Joy(0, 0x8100), false},
      {"hat 3 left", Joy(0, 0x2033), true},
      {"hat stray bit", Joy(0, 0x2040), false},
      {"button 127", Joy(0, 127), true},
      {"button 128", Joy(0, 128), false},
  };
  for (const Case &c : cases) EXPECT_EQ(ButtConfigValid(&c.bc), c.valid ? 1 : 0) << c.what;

  // Through the file: the bad controls are unbound, the others kept as stored.
  std::string dir = fronttest::ScratchDir();
  ButtConfig pads[4][10];
  memset(pads, 0, sizeof pads);
  pads[0][0] = Key(0x10);
  pads[0][1] = Key(300);
  pads[1][4] = Joy(0, 0x8003);
  pads[3][9] = four;
  WritePads(dir + "/zorv98.cfg", pads);
  ASSERT_EQ(LoadZORVConfig((dir + "/zorv98.cfg").c_str(), zorvconfig), 1);
  CheckConfigValues();
  EXPECT_EQ(Bytes(&GamePadConfig[0][0], 84), Bytes(&pads[0][0], 84));
  EXPECT_EQ(Bytes(&GamePadConfig[0][1], 84), Bytes(&unbound, 84));
  EXPECT_EQ(Bytes(&GamePadConfig[1][4], 84), Bytes(&unbound, 84));
  EXPECT_EQ(Bytes(&GamePadConfig[3][9], 84), Bytes(&four, 84));
}

TEST_F(FrontInput, StoredDeviceChoiceIsAUserChoice) {
  std::string dir = fronttest::ScratchDir();
  const uint32 v[3] = {SI_MOUSE, SI_MOUSE, SIFC_TOPRIDER};
  fronttest::WriteFile(dir + "/zorv98.cfg", std::string("UsrInputType") + '\0' +
                                                std::string("\x0C\0\0\0", 4) + Bytes(v, 12));
  ASSERT_EQ(LoadZORVConfig((dir + "/zorv98.cfg").c_str(), zorvconfig), 1);
  CheckConfigValues();
  EXPECT_EQ(UsrInputType[0], SI_GAMEPAD);  // port 1 offers no mouse
  EXPECT_EQ(UsrInputType[1], SI_MOUSE);
  EXPECT_EQ(UsrInputType[2], SIFC_NONE);   // Top Rider only by a game's wish
  // Top Rider's bindings are not stored: the defaults every run.
  EXPECT_EQ(SaveParse(zorvconfig).find("TopRider"), std::string::npos);
}

TEST_F(FrontInput, OppositeDirectionsCancel) {
  GamePadConfig[1][0] = Key(0x10);  // pad 2: A on Q, directions on W, S, A, D
  GamePadConfig[1][4] = Key(0x11);
  GamePadConfig[1][5] = Key(0x1F);
  GamePadConfig[1][6] = Key(0x1E);
  GamePadConfig[1][7] = Key(0x20);
  struct Case {
    std::initializer_list<int> down;
    uint32 js;
  } cases[] = {
      {{0xC8, 0xD0}, 0},                 // pad 1 Up and Down
      {{0xCB, 0xCD, 0x2D}, 0x01},        // pad 1 Left, Right and A
      {{0xC8, 0xCB}, 0x50},              // Up and Left stay
      {{0x11, 0x1F, 0x10}, 0x0100},      // pad 2 Up, Down and A
      {{0x1E, 0x20, 0x11}, 0x1000},      // pad 2 Left, Right and Up
      {{0xD0, 0x20}, 0x8020},            // pad 1 Down, pad 2 Right
  };
  for (const Case &c : cases) {
    Frame(c.down);
    EXPECT_EQ(JSreturn, c.js);
  }
}

TEST_F(FrontInput, TurboPressesOnAlternateFrames) {
  GamePadConfig[0][8] = Key(0x2F);  // Turbo A on V
  GamePadConfig[2][9] = Key(0x2E);  // pad 3 Turbo B on C
  int a = 0, b = 0;
  uint32 prev = 0;
  for (int f = 0; f < 4; f++) {
    Frame({0x2F, 0x2E});
    a += JSreturn & 1;
    b += (JSreturn >> 17) & 1;
    EXPECT_EQ(JSreturn & ~0x020001u, 0u);
    if (f) {
      EXPECT_NE(JSreturn, prev);
    }
    prev = JSreturn;
  }
  EXPECT_EQ(a, 2);
  EXPECT_EQ(b, 2);
  // A held with Turbo A: A every frame.
  for (int f = 0; f < 2; f++) {
    Frame({0x2F, 0x2D});
    EXPECT_EQ(JSreturn & 1, 1u);
  }
}

TEST_F(FrontInput, OtherDevicesFilledFromTheirBindings) {
  UsrInputType[0] = SI_POWERPADA;
  UsrInputType[1] = SI_POWERPADB;
  struct Case {
    int exp;
    std::initializer_list<int> down;
    uint32 *data;
    uint32 want;
  } cases[] = {
      {SIFC_HYPERSHOT, {0x10, 0x13}, &HyperShotData, 0x9},
      {SIFC_MAHJONG, {0x10, 0x32}, &MahjongData, 0x100001},
      {SIFC_QUIZKING, {0x15, 0x11}, &QuizKingData, 0x22},
      {SIFC_FTRAINERB, {0x18, 0x35}, &FTrainerData, 0x801},
      {SIFC_TOPRIDER, {0x17}, &TopRiderData, 0x80},
  };
  for (const Case &c : cases) {
    UsrInputType[2] = c.exp;
    ParseGIInput(nullptr);
    Frame(c.down);
    EXPECT_EQ(*c.data, c.want) << c.exp;
  }
  // Both power pads from their own rows: O is button 1, slash button 12.
  Frame({0x18, 0x35});
  EXPECT_EQ(powerpadbuf[0], 0x801u);
  EXPECT_EQ(powerpadbuf[1], 0x801u);
  Frame({});
  EXPECT_EQ(powerpadbuf[0], 0u);
}

TEST_F(FrontInput, FamilyKeyboardOnlyWhileCaptured) {
  UsrInputType[2] = SIFC_FKB;
  ParseGIInput(nullptr);
  memset(fkbkeys, 0, sizeof fkbkeys);
  Frame({0x3B, 0x3F});  // F1 and F5: keyboard keys 0 and 4
  EXPECT_EQ(fkbkeys[0], 0);
  cidisabled = 1;
  Frame({0x3B, 0x3F});
  EXPECT_EQ(fkbkeys[0], 1);
  EXPECT_EQ(fkbkeys[4], 1);
  EXPECT_EQ(fkbkeys[1], 0);
  UsrInputType[2] = SIFC_SUBORKB;
  ParseGIInput(nullptr);
  Frame({0xCA});
  EXPECT_EQ(suborkbkeys[50], 1);
  EXPECT_EQ(suborkbkeys[0], 0);
}

TEST_F(FrontInput, GameWishesReplaceTheUsersDevicesWhileLoaded) {
  UsrInputType[0] = SI_GAMEPAD;
  UsrInputType[1] = SI_GAMEPAD;
  UsrInputType[2] = SIFC_HYPERSHOT;
  ZORVGI gi{};
  gi.type = GIT_VSUNI;
  gi.input[0] = -1;
  gi.input[1] = SI_ZAPPER;
  gi.inputfc = -1;
  gi.cspecial = SPECIALCART_BARCODE;
  ParseGIInput(&gi);
  EXPECT_EQ(InputType[0], SI_GAMEPAD);
  EXPECT_EQ(InputType[1], SI_ZAPPER);
  EXPECT_EQ(InputType[2], SIFC_HYPERSHOT);
  EXPECT_EQ(gametype, GIT_VSUNI);
  EXPECT_EQ(cspec, SPECIALCART_BARCODE);
  gi.input[1] = -1;
  gi.inputfc = SIFC_TOPRIDER;
  ParseGIInput(&gi);
  EXPECT_EQ(InputType[1], SI_GAMEPAD);
  EXPECT_EQ(InputType[2], SIFC_TOPRIDER);
  ParseGIInput(nullptr);
  EXPECT_EQ(InputType[2], SIFC_HYPERSHOT);
  EXPECT_EQ(gametype, 0);
  EXPECT_EQ(cspec, 0);
  EXPECT_EQ(UsrInputType[1], SI_GAMEPAD);
}

TEST_F(FrontInput, CommandLineDeviceNames) {
  Input1("mouse");  // port 1 offers no mouse
  EXPECT_EQ(UsrInputType[0], SI_GAMEPAD);
  Input1("zapper");
  EXPECT_EQ(UsrInputType[0], SI_ZAPPER);
  Input2("mouse");
  EXPECT_EQ(UsrInputType[1], SI_MOUSE);
  Input2("Mouse");
  EXPECT_EQ(UsrInputType[1], SI_MOUSE);
  FCExp("oekakids");
  EXPECT_EQ(UsrInputType[2], SIFC_OEKAKIDS);
  FCExp("bworld");  // not offered by name
  EXPECT_EQ(UsrInputType[2], SIFC_OEKAKIDS);
  FCExp(nullptr);
  EXPECT_EQ(UsrInputType[2], SIFC_OEKAKIDS);
}

// The game reads all four pads through the four-player adapter each frame and keeps the bytes in
// zero page $00-$03, pad 1 first (its hex text at $6004 needs work RAM this board lacks).
TEST_F(FrontInput, KeysFromTheConfigurationReachTheGame) {
  static bool initialised = false;
  if (!initialised) {
    ASSERT_TRUE(initialised = ZORVI_Initialize());
  }
  std::string dir = fronttest::ScratchDir();
  ButtConfig pads[4][10];
  memcpy(pads, GamePadConfig, sizeof pads);
  pads[1][3] = Key(0x1C);           // pad 2 Start on Enter too
  pads[2][0] = Key(0x10);           // pad 3 A on Q
  pads[3][7] = Key(0x20);           // pad 4 Right on D
  pads[3][1] = Key(0x2E);           // pad 4 B on C
  pads[0][0] = Key(0x38);           // pad 1 A on left Alt, as an older default stored it
  WritePads(dir + "/zorv98.cfg", pads);
  ASSERT_EQ(LoadZORVConfig((dir + "/zorv98.cfg").c_str(), zorvconfig), 1);
  CheckConfigValues();
  ASSERT_TRUE(ALoad(ZORV_FIXTURE_DIR "/runner_pads.nes"));
  heldkeys::Hold({0x1C, 0x10, 0x2E, 0x20, 0xC8, 0x38});  // Enter, Q, C, D, Up, left Alt
  for (int f = 0; f < 4; f++) {
    ZORVD_UpdateInput();
    uint8 *gfx;
    int32 *snd;
    int32 n;
    ZORVI_Emulate(&gfx, &snd, &n, 0);
  }
  // Pad 1: Start + Up + A (the stored binding kept); pad 2: Start; pad 3: A; pad 4: B + Right.
  EXPECT_EQ(JSreturn, 0x82010819u);
  EXPECT_EQ(RAM[0], 0x19);
  EXPECT_EQ(RAM[1], 0x08);
  EXPECT_EQ(RAM[2], 0x01);
  EXPECT_EQ(RAM[3], 0x82);
  MenuCommand(MENU_CLOSE);
  EXPECT_EQ(GI, nullptr);
}

}  // namespace
