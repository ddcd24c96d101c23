// The input dialogs: the device choice, the button grids and the wait for inputs, driven as the
// user would, and a binding made there moving the pad of a running game.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>
#include <SDL.h>
#include <cstring>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "bus.h"  // RAM
#include "dlg_input.h"
#include "driver.h"
#include "form.h"
#include "fronttest.h"
#include "heldkeys.h"
#include "hostinput.h"
#include "main.h"
#include "menu.h"
#include "configtab.h"

namespace {

// What the test does with each modal dialog, in the order they open; a dialog not handled is
// closed at once.
std::deque<std::function<void(int)>> script;
std::vector<std::string> captions;

void Hook(int form, const char *caption) {
  captions.push_back(caption);
  if (!script.empty()) {
    auto fn = std::move(script.front());
    script.pop_front();
    fn(form);
  }
  if (plat::FormOpen(form)) plat::CloseForm(form);
}

ButtConfig Keys(std::initializer_list<int> ks) {
  ButtConfig bc{};
  for (int k : ks) {
    bc.ButtType[bc.NumC] = BUTTC_KEYBOARD;
    bc.ButtonNum[bc.NumC++] = static_cast<uint16>(k);
  }
  return bc;
}

class FrontInputDialogs : public ::testing::Test {
 protected:
  void SetUp() override {
    fronttest::ResetFront();
    InputDefaults();
    ASSERT_TRUE(plat::Init(0, nullptr));
    plat::SetFormHook(Hook);
    script.clear();
    captions.clear();
  }
  void TearDown() override {
    plat::SetFormHook(nullptr);
    script.clear();
    if (GI) MenuCommand(MENU_CLOSE);
    SetConfigDefaults();
  }
};

// Keys pressed in the wait dialog, then what is bound and whether it closed by itself.
TEST_F(FrontInputDialogs, WaitForKeysTable) {
  struct Case {
    std::vector<int> keys;
    bool clear;
    std::vector<int> bound;
    bool closedbyitself;
  } cases[] = {
      {{DIK_Z, DIK_X, DIK_X}, false, {DIK_Z, DIK_X}, true},
      {{DIK_A, DIK_S, DIK_D, DIK_F}, false, {DIK_A, DIK_S, DIK_D, DIK_F}, true},
      {{DIK_Q}, false, {DIK_Q}, false},  // the first input replaces the old binding
      {{DIK_Q, DIK_Q}, false, {DIK_Q}, true},
      {{DIK_LMENU, DIK_F4}, false, {DIK_LMENU, DIK_F4}, false},
      {{DIK_Z}, true, {}, false},  // Clear, then Close: unbound
  };
  for (const Case &c : cases) {
    ButtConfig bc = Keys({DIK_UP, DIK_DOWN});
    bool selfclosed = false;
    script.push_back([&](int f) {
      EXPECT_EQ(plat::GetText(f, DWB_TEXT).find("KB:"), 0u);  // the old binding shown
      for (int k : c.keys) {
        ASSERT_TRUE(plat::FormOpen(f));
        plat::UserKey(f, k);
      }
      selfclosed = !plat::FormOpen(f);
      if (c.clear) plat::UserClick(f, DWB_CLEAR);
      plat::UserClick(f, DWB_CLOSE);
    });
    DWaitButton("A", &bc);
    EXPECT_EQ(captions.back(), "A");
    ASSERT_EQ(bc.NumC, c.bound.size()) << c.keys.size();
    for (size_t i = 0; i < c.bound.size(); i++) {
      EXPECT_EQ(bc.ButtType[i], BUTTC_KEYBOARD);
      EXPECT_EQ(bc.ButtonNum[i], c.bound[i]);
    }
    EXPECT_EQ(selfclosed, c.closedbyitself) << c.keys.size();
  }
}

TEST_F(FrontInputDialogs, WaitTakesRealKeyEventsFromItsControls) {
  ButtConfig bc{};
  script.push_back([](int f) {
    auto *w = static_cast<QWidget *>(plat::FormWidget(f));
    QWidget *button = w->findChild<QWidget *>("ctl200");
    ASSERT_NE(button, nullptr);
    QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
    QApplication::sendEvent(button, &tab);
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(button, &esc);  // a key to bind, not the dialog's cancel
    EXPECT_TRUE(plat::FormOpen(f));
  });
  DWaitButton("B", &bc);
  ASSERT_EQ(bc.NumC, 2u);
  EXPECT_EQ(bc.ButtonNum[0], DIK_TAB);
  EXPECT_EQ(bc.ButtonNum[1], DIK_ESCAPE);
}

TEST_F(FrontInputDialogs, WaitBindsJoystickControls) {
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_JOYSTICK), 0);
  int first = SDL_NumJoysticks();
  int d = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 3, 16, 1);
  ASSERT_GE(d, 0);
  SDL_Joystick *j = SDL_JoystickOpen(d);
  ASSERT_EQ(InitJoysticks(), 1);
  ButtConfig bc = Keys({DIK_UP});
  script.push_back([&](int f) {
    auto wait = [&](int pass) {  // the dialog's 25 ms timer looks for new controls
      for (int i = 0; i < 20 && plat::FormOpen(f); i++) {
        plat::Pump();
        plat::SleepMs(10);
      }
      (void)pass;
    };
    SDL_JoystickSetVirtualButton(j, 5, 1);
    wait(0);
    EXPECT_EQ(bc.NumC, 1u);
    EXPECT_EQ(bc.ButtType[0], BUTTC_JOYSTICK);
    plat::UserKey(f, DIK_K);  // a key as the second alternative
    SDL_JoystickSetVirtualButton(j, 5, 0);
    wait(1);
    SDL_JoystickSetVirtualButton(j, 7, 1);
    wait(2);
    SDL_JoystickSetVirtualButton(j, 7, 0);
    wait(3);
    SDL_JoystickSetVirtualButton(j, 7, 1);  // the same control again ends the wait
    wait(4);
    EXPECT_FALSE(plat::FormOpen(f));
  });
  DWaitButton("C", &bc);
  ASSERT_EQ(bc.NumC, 3u);
  EXPECT_EQ(bc.ButtType[0], BUTTC_JOYSTICK);
  EXPECT_EQ(bc.ButtonNum[0], 5);
  EXPECT_EQ(bc.DeviceNum[0], first);
  EXPECT_EQ(memcmp(&bc.DeviceInstance[0], &JoystickGuid(first), sizeof(JoyGuid)), 0);
  EXPECT_EQ(bc.ButtType[1], BUTTC_KEYBOARD);
  EXPECT_EQ(bc.ButtonNum[1], DIK_K);
  EXPECT_EQ(bc.ButtonNum[2], 7);
  KillJoysticks();
  SDL_JoystickClose(j);
  SDL_JoystickDetachVirtual(d);
  SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
}

TEST_F(FrontInputDialogs, WaitWithNoAlternativesComparesNothing) {
  // An empty binding (after Clear) takes a key as its first alternative; nothing before it is
  // looked at.
  ButtConfig bc{};
  bc.ButtType[3] = BUTTC_KEYBOARD;  // stale data past the end
  bc.ButtonNum[3] = DIK_W;
  ButtWait w{&bc, 0};
  EXPECT_EQ(WaitAddKey(&w, DIK_W), 0);
  EXPECT_EQ(bc.NumC, 1u);
  EXPECT_EQ(WaitAddKey(&w, DIK_W), 1);
  EXPECT_EQ(bc.NumC, 1u);
}

TEST_F(FrontInputDialogs, DeviceChoiceAndConfigureButtons) {
  for (int s = 0; s < 3; s++) InputType[s] = UsrInputType[s];  // as a game with no wishes
  script.push_back([](int f) {
    EXPECT_EQ(plat::ItemCount(f, INP_PORT1), 6);
    EXPECT_EQ(plat::ItemCount(f, INP_PORT2), 7);
    EXPECT_EQ(plat::ItemCount(f, INP_EXP), 13);
    EXPECT_EQ(plat::GetSel(f, INP_PORT1), SI_GAMEPAD);
    EXPECT_EQ(plat::GetText(f, INP_NAME1), "Gamepad");
    EXPECT_TRUE(plat::CtlEnabled(f, INP_CONF1));
    EXPECT_FALSE(plat::CtlEnabled(f, INP_CONFEXP));
    plat::UserChoose(f, INP_PORT2, SI_MOUSE);
    EXPECT_FALSE(plat::CtlEnabled(f, INP_CONF2));
    EXPECT_TRUE(plat::CtlEnabled(f, INP_CONF1));
    EXPECT_EQ(plat::GetText(f, INP_NAME2), "Mouse");
    plat::UserChoose(f, INP_EXP, SIFC_QUIZKING);
    EXPECT_TRUE(plat::CtlEnabled(f, INP_CONFEXP));
    plat::UserChoose(f, INP_PORT1, SI_POWERPADB);
    EXPECT_TRUE(plat::CtlEnabled(f, INP_CONF1));
    plat::UserClick(f, INP_CONF1);  // the power pad grid
    plat::UserClick(f, INP_CONFEXP);  // the buzzers
    plat::UserClick(f, INP_CLOSE);
  });
  script.push_back([](int f) {
    EXPECT_EQ(plat::GetText(f, GRID_FIRST + 11), "12");
    plat::UserClick(f, GRID_FIRST + 11);
  });
  script.push_back([](int f) { plat::UserKey(f, DIK_G); plat::UserKey(f, DIK_G); });
  script.push_back([](int f) {
    EXPECT_EQ(plat::GetText(f, GRID_FIRST + 5), "6");
    plat::UserClick(f, GRID_FIRST + 5);
  });
  script.push_back([](int f) { plat::UserKey(f, DIK_H); plat::UserKey(f, DIK_H); });
  MenuCommand(MENU_INPUT);
  std::vector<std::string> want = {"Input Configuration", "Power Pad B", "12",
                                   "Quiz King Buzzers", "6"};
  EXPECT_EQ(captions, want);
  EXPECT_EQ(UsrInputType[0], SI_POWERPADB);
  EXPECT_EQ(UsrInputType[1], SI_MOUSE);
  EXPECT_EQ(UsrInputType[2], SIFC_QUIZKING);
  EXPECT_EQ(powerpadsc[0][11].NumC, 1u);
  EXPECT_EQ(powerpadsc[0][11].ButtonNum[0], DIK_G);
  EXPECT_EQ(QuizKingButtons[5].ButtonNum[0], DIK_H);
}

// Port 2's pad grid edits pads 2 and 4; a key bound there moves pad 2 of a running game.
TEST_F(FrontInputDialogs, GamepadBindingMovesThePad) {
  fronttest::InitCore();
  heldkeys::Open();
  ASSERT_TRUE(ALoad(ZORV_FIXTURE_DIR "/runner_pads.nes"));
  eoptions &= ~EO_NOFOURSCORE;
  script.push_back([](int f) { plat::UserClick(f, INP_CONF2); });
  script.push_back([](int f) {
    EXPECT_EQ(plat::GetText(f, GRID_GROUP1), "Virtual Gamepad 2");
    EXPECT_EQ(plat::GetText(f, GRID_GROUP2), "Virtual Gamepad 4");
    EXPECT_EQ(plat::GetText(f, GRID_FIRST + 3), "Start");
    plat::UserClick(f, GRID_FIRST + 3);   // pad 2 Start
    plat::UserClick(f, GRID_FIRST + 10);  // pad 4 A
    plat::UserClick(f, GRID_NOFOURSCORE);
  });
  script.push_back([](int f) { plat::UserKey(f, DIK_J); plat::UserKey(f, DIK_J); });
  script.push_back([](int f) { plat::UserKey(f, DIK_N); plat::UserKey(f, DIK_N); });
  MenuCommand(MENU_INPUT);
  EXPECT_EQ(captions.size(), 4u);
  EXPECT_EQ(captions[1], "Gamepad");
  EXPECT_EQ(captions[2], "Start");
  EXPECT_EQ(GamePadConfig[1][3].ButtonNum[0], DIK_J);
  EXPECT_EQ(GamePadConfig[3][0].ButtonNum[0], DIK_N);
  EXPECT_TRUE(eoptions & EO_NOFOURSCORE);
  eoptions &= ~EO_NOFOURSCORE;  // the fixture reads all four pads
  InitOtherInput();
  heldkeys::Hold({DIK_J});
  for (int f = 0; f < 4; f++) {
    ZORVD_UpdateInput();
    fronttest::Frames(1);
  }
  EXPECT_EQ(RAM[1], 0x08);  // pad 2: Start
  MenuCommand(MENU_CLOSE);
  heldkeys::Close();
}

}  // namespace
