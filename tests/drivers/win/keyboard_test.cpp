// The host keyboard: key codes from Qt keys and Linux input codes, their names, the key state
// from the main window's events and its loss with the focus, new presses, fast-forward, and
// the binding texts and tests of keyboard alternatives.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMainWindow>

#include <cstdlib>
#include <cstring>
#include <set>
#include <string>

#include "configtab.h"
#include "fronttest.h"
#include "hostinput.h"
#include "joystick.h"
#include "keyboard.h"
#include "keys.h"
#include "main.h"
#include "plat.h"
#include "throttle.h"
#include "window.h"
#include "events.h"

namespace {

// Checks the host keyboard from both ends: pure table lookups that turn Qt keys and Linux codes
// into key codes and names, and a fixture that sends events to a real main window. Key state moves
// in two steps. Events or SetKeyState record what is down, and KeyboardUpdateState then copies it
// into what keys, KeyNewPress, DTestButton and FastForwardKey read, so a test must update before
// it looks. The last part builds button bindings by hand and checks how they are tested and
// written as text.
TEST(FrontKeys, QtKeyToCodeToNameTable) {
  struct Case {
    int qt;
    bool keypad;
    int code;
    // Null means the code has no name, so KeyName must return null for it and not an empty string.
    const char *name;
  } cases[] = {
      {Qt::Key_Escape, false, 0x01, "Escape"},
      {Qt::Key_A, false, DIK_A, "A"},
      {Qt::Key_Q, false, 0x10, "Q"},
      {'q', false, 0x10, "Q"},                // a lower-case letter names the same key
      {Qt::Key_Exclam, false, DIK_1, "1"},    // shifted 1
      {Qt::Key_0, false, 0x0B, "0"},
      {Qt::Key_Return, false, 0x1C, "Enter"},
      {Qt::Key_Enter, false, 0x9C, "Num Enter"},
      {Qt::Key_QuoteLeft, false, 0x29, "`"},  // fast-forward's key
      {Qt::Key_AsciiTilde, false, 0x29, "`"},
      {Qt::Key_Shift, false, 0x2A, "Shift"},
      {Qt::Key_Control, false, 0x1D, "Ctrl"},
      {Qt::Key_Alt, false, 0x38, "Alt"},
      {Qt::Key_Tab, false, 0x0F, "Tab"},
      {Qt::Key_F4, false, 0x3E, "F4"},
      {Qt::Key_F12, false, 0x58, "F12"},
      {Qt::Key_7, true, 0x47, "Num 7"},
      {Qt::Key_Home, true, 0x47, "Num 7"},    // keypad with Num Lock off
      {Qt::Key_Home, false, 0xC7, "Home"},
      {Qt::Key_Minus, true, 0x4A, "Num -"},
      {Qt::Key_Minus, false, 0x0C, "-"},
      {Qt::Key_Plus, true, 0x4E, "Num +"},
      {Qt::Key_Equal, false, 0x0D, "="},
      {Qt::Key_Up, false, 0xC8, "Up"},
      {Qt::Key_PageDown, false, 0xD1, "Page Down"},
      {Qt::Key_Pause, false, 0xC5, "Pause"},
      {Qt::Key_ScrollLock, false, 0x46, "Scroll Lock"},
      {Qt::Key_unknown, false, 0, nullptr},
      {Qt::Key_Launch0, false, 0, nullptr},
  };
  for (const Case &c : cases) {
    // The keypad flag separates twins that share one Qt key: Key_Home gives 0xC7 without it and
    // 0x47 with it.
    int code = plat::KeyCodeFromQtKey(c.qt, c.keypad);
    EXPECT_EQ(code, c.code) << std::hex << c.qt;
    const char *name = plat::KeyName(code);
    if (c.name) EXPECT_STREQ(name, c.name) << std::hex << c.qt;
    else EXPECT_EQ(name, nullptr) << std::hex << c.qt;
  }
}

TEST(FrontKeys, LinuxInputCodesTable) {
  // Codes up to 88 keep their number (28 is 0x1C), while later ones are mapped singly, as 96 to
  // 0x9C. The last rows are codes without a key, which must answer 0; 70000 also checks a value
  // far past any table.
  const int cases[][2] = {
      {1, 0x01},   {16, DIK_Q}, {28, 0x1C},  {41, 0x29},  {42, 0x2A},  {54, 0x36},
      {83, 0x53},  {86, 0x56},  {87, 0x57},  {88, 0x58},  {96, 0x9C},  {97, 0x9D},
      {98, 0xB5},  {100, 0xB8}, {102, 0xC7}, {103, 0xC8}, {105, 0xCB}, {108, 0xD0},
      {111, 0xD3}, {119, 0xC5}, {125, 0xDB}, {127, 0xDD}, {0, 0},      {84, 0},
      {240, 0},    {70000, 0},
  };
  for (const auto &c : cases) EXPECT_EQ(plat::KeyCodeFromLinuxKey(c[0]), c[1]) << c[0];
}

TEST(FrontKeys, NamesAreShortAndDistinct) {
  std::set<std::string> seen;
  int named = 0;
  // Starts one below and ends one above the range of a byte, so both out-of-range sides must
  // answer null or a proper name without a bad read.
  for (int code = -1; code <= 256; code++) {
    const char *n = plat::KeyName(code);
    if (!n) continue;
    named++;
    EXPECT_GT(strlen(n), 0u) << code;
    EXPECT_LE(strlen(n), 16u) << code;
    // The insert reports false for a name already seen, which would leave two keys looking alike
    // in a binding text.
    EXPECT_TRUE(seen.insert(n).second) << n;
  }
  EXPECT_GT(named, 100);
  EXPECT_EQ(plat::KeyName(0), nullptr);
}


// Gives each test a fresh window and an empty key state. KeysLost is followed by an update so that
// the readable copy is cleared too, and keyonce is wiped so that no key counts as already tested.
// TearDown puts back the globals that the tests change, since they outlive the fixture.
class FrontKeyboard : public ::testing::Test {
 protected:
  QWidget *win = nullptr;
  void SetUp() override {
    fronttest::ResetFront();
    ASSERT_TRUE(plat::Init(0, nullptr));
    ASSERT_EQ(CreateMainWindow(), 1);
    win = fronttest::MainWindow();
    ASSERT_NE(win, nullptr);
    ASSERT_EQ(KeyboardInitialize(), 1);
    plat::KeysLost();
    KeyboardUpdateState();
    memset(keyonce, 0, sizeof keyonce);
  }
  void TearDown() override {
    KeyboardClose();
    plat::DestroyMainWindow();
    InputType[2] = 0;
    cidisabled = 0;
    NoWaiting = 0;
    SetConfigDefaults();
  }
  // sendEvent delivers at once, so the window has handled the key when this returns and no event
  // loop is needed. No modifier is set, so keys arrive as main keys, not keypad ones.
  void Key(int qt, bool down, bool repeat = false) {
    QKeyEvent e(down ? QEvent::KeyPress : QEvent::KeyRelease, qt, Qt::NoModifier, QString(),
                repeat);
    QCoreApplication::sendEvent(win, &e);
  }
};

TEST_F(FrontKeyboard, WindowKeysFillTheState) {
  Key(Qt::Key_A, true);
  Key(Qt::Key_Shift, true);
  KeyboardUpdateState();
  EXPECT_NE(GetKeyboard()[DIK_A], 0);
  EXPECT_NE(keys[DIK_LSHIFT], 0);
  EXPECT_EQ(keys[DIK_S], 0);
  // An auto-repeat's release keeps the key down; the real release lets it go.
  Key(Qt::Key_A, false, true);
  Key(Qt::Key_A, true, true);
  KeyboardUpdateState();
  EXPECT_NE(keys[DIK_A], 0);
  Key(Qt::Key_A, false);
  KeyboardUpdateState();
  EXPECT_EQ(keys[DIK_A], 0);
  EXPECT_NE(keys[DIK_LSHIFT], 0);
}

TEST_F(FrontKeyboard, FocusLossLetsEveryKeyGo) {
  Key(Qt::Key_Z, true);
  KeyboardUpdateState();
  ASSERT_NE(keys[DIK_Z], 0);
  QFocusEvent out(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
  QCoreApplication::sendEvent(win, &out);
  KeyboardUpdateState();
  // All 256 entries are checked, since the loss must clear the whole state and not just the key
  // pressed here.
  for (int k = 0; k < 256; k++) ASSERT_EQ(keys[k], 0) << k;
  // Its release went to another window; pressed again it counts again.
  Key(Qt::Key_Z, true);
  KeyboardUpdateState();
  EXPECT_NE(keys[DIK_Z], 0);
}

TEST_F(FrontKeyboard, NewPressTable) {
  // Per frame: key down?, what a test answers.
  const int frames[][2] = {{1, 1}, {1, 0}, {1, 0}, {0, 0}, {1, 1}, {0, 0}, {0, 0}, {1, 1}};
  int f = 0;
  // The answer is 1 only on the first test of a press: frames 0 to 2 hold the key and give 1, 0,
  // 0, the release in frame 3 arms it again, and frame 4 gives 1.
  for (const auto &fr : frames) {
    plat::SetKeyState(DIK_F5, fr[0] != 0);
    KeyboardUpdateState();
    EXPECT_EQ(KeyNewPress(DIK_F5), fr[1]) << "frame " << f++;
  }
  // A key held while nobody tests it is new at its first test, then not again.
  plat::SetKeyState(DIK_F7, true);
  // Two updates pass without a test, which shows that a press is used up by KeyNewPress and not by
  // the update.
  KeyboardUpdateState();
  KeyboardUpdateState();
  EXPECT_EQ(KeyNewPress(DIK_F7), 1);
  EXPECT_EQ(KeyNewPress(DIK_F7), 0);
  plat::SetKeyState(DIK_F7, false);
}

TEST_F(FrontKeyboard, FastForwardFollowsItsKey) {
  NoWaiting = 2;  // network play's bit is left alone
  Key(Qt::Key_QuoteLeft, true);
  KeyboardUpdateState();
  FastForwardKey();
  // Fast-forward owns bit 0 only: 2 becomes 3 while the key is down and returns to 2 after it.
  EXPECT_EQ(NoWaiting, 3);
  Key(Qt::Key_QuoteLeft, false);
  KeyboardUpdateState();
  FastForwardKey();
  EXPECT_EQ(NoWaiting, 2);
  // Held while the emulated keyboard takes the keys: fast-forward ends all the same.
  Key(Qt::Key_QuoteLeft, true);
  KeyboardUpdateState();
  FastForwardKey();
  EXPECT_EQ(NoWaiting, 3);
  InputType[2] = SIFC_FKB;
  cidisabled = 1;
  // Capture needs both settings: the keyboard device in InputType[2] and cidisabled set.
  EXPECT_EQ(KeyboardCaptured(), 1);
  KeyboardUpdateState();
  FastForwardKey();
  EXPECT_EQ(NoWaiting, 2);
  // Through the frame's input poll too.
  cidisabled = 0;
  // The key has been down since before the capture, so one poll brings the bit back. The poll does
  // the update and the fast-forward step itself.
  ZORVD_UpdateInput();
  EXPECT_EQ(NoWaiting, 3);
  Key(Qt::Key_QuoteLeft, false);
  ZORVD_UpdateInput();
  EXPECT_EQ(NoWaiting, 2);
}

// Packs alternatives into a binding in list order. For a joystick the bits above the low 16 carry
// the device, so 2 << 16 | 5 is device 2, code 5; other types get device 0. The list must not be
// longer than the four entries a binding holds.
ButtConfig Binding(std::initializer_list<std::pair<int, int>> alts) {
  ButtConfig bc{};
  for (auto [type, code] : alts) {
    bc.ButtType[bc.NumC] = static_cast<uint8>(type);
    bc.ButtonNum[bc.NumC] = static_cast<uint16>(code);
    bc.DeviceNum[bc.NumC] = type == BUTTC_JOYSTICK ? static_cast<uint8>(code >> 16) : 0;
    bc.ButtonNum[bc.NumC] = static_cast<uint16>(code & 0xFFFF);
    bc.NumC++;
  }
  return bc;
}

TEST_F(FrontKeyboard, KeyboardAlternativesPressed) {
  ButtConfig bc = Binding({{BUTTC_KEYBOARD, DIK_X}, {BUTTC_KEYBOARD, DIK_LMENU}});
  KeyboardUpdateState();
  EXPECT_EQ(DTestButton(&bc), 0);
  // Only the second alternative is down, and one is enough.
  plat::SetKeyState(DIK_LMENU, true);
  KeyboardUpdateState();
  EXPECT_EQ(DTestButton(&bc), 1);
  // Codes past the key state and a count past four alternatives, from a damaged file.
  ButtConfig bad = Binding({{BUTTC_KEYBOARD, 0x1FF}});
  bad.NumC = 1000;
  EXPECT_EQ(DTestButton(&bad), 0);
  plat::SetKeyState(DIK_LMENU, false);
}

// A joystick code chooses its own form: 0x8000 marks an axis and 0x4000 its minus side, so 0xC001
// is y-. 0x2000 marks a hat, with its number in the next nibble and the direction in the last, so
// 0x2013 is 1:3. Other values are buttons. Key codes are shown in hex.
TEST(FrontButtString, TextsTable) {
  struct Case {
    ButtConfig bc;
    const char *text;
  } cases[] = {
      {Binding({{BUTTC_KEYBOARD, DIK_Q}}), "KB: Q (10)"},
      {Binding({{BUTTC_KEYBOARD, 0x54}}), "KB: 54"},  // a code without a name
      {Binding({{BUTTC_KEYBOARD, DIK_RCONTROL}, {BUTTC_KEYBOARD, DIK_NUMPAD8}}),
       "KB: Right Ctrl (9D), KB: Num 8 (48)"},
      {Binding({{BUTTC_JOYSTICK, 0x8000}}), "JS 0 axis x+"},
      {Binding({{BUTTC_JOYSTICK, 1 << 16 | 0xC001}}), "JS 1 axis y-"},
      {Binding({{BUTTC_JOYSTICK, 0x8002}}), "JS 0 axis z+"},
      {Binding({{BUTTC_JOYSTICK, 0x8003}}), "JS 0 axis ?+"},
      {Binding({{BUTTC_JOYSTICK, 0x2013}}), "JS 0 hat 1:3"},
      {Binding({{BUTTC_JOYSTICK, 2 << 16 | 5}}), "JS 2 button 5"},
      {Binding({{BUTTC_JOYSTICK, 255 << 16 | 127}, {BUTTC_KEYBOARD, DIK_SPACE}}),
       "JS 255 button 127, KB: Space (39)"},
      {Binding({}), ""},
  };
  for (Case &c : cases) {
    char *t = MakeButtString(&c.bc);
    EXPECT_STREQ(t, c.text);
    // The text is allocated for the caller, even when it is empty, and must be released with free.
    free(t);
  }
  ButtConfig many = Binding({{0, DIK_A}, {0, DIK_B}, {0, DIK_C}, {0, DIK_D}});
  many.NumC = 99;  // only four there are
  char *t = MakeButtString(&many);
  EXPECT_STREQ(t, "KB: A (1E), KB: B (30), KB: C (2E), KB: D (20)");
  free(t);
}

}  // namespace
