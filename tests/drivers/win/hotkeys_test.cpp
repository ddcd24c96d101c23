// The hot keys: every row of the table (key state in, core command out, in the order the keys
// are tested), new presses against held keys, fast-forward, the arcade DIP panel and barcode
// entry; then F5 and F7 on a running game's slot 0, and fast-forward raising the frame rate.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMenuBar>
#include <cstring>
#include <string>
#include <vector>

#include "bus.h"  // RAM
#include "configtab.h"
#include "driver.h"
#include "fronttest.h"
#include "heldkeys.h"
#include "general.h"
#include "hostinput.h"
#include "hotkeys.h"
#include "main.h"
#include "menu.h"
#include "savestate.h"
#include "throttle.h"
#include "window.h"
#include "events.h"
#include "keyboard.h"
#include "plat.h"

namespace {

std::vector<std::string> calls;

void Log(const std::string &s) { calls.push_back(s); }
void RenderDisable(int s, int b) { Log("render " + std::to_string(s) + " " + std::to_string(b)); }
void FdsSelect() { Log("fdsselect"); }
int FdsInsert() { Log("fdsinsert"); return 1; }
void Snapshot() { Log("snapshot"); }
void SaveState(const char *f) { Log(f ? "savestate file" : "savestate"); }
void LoadState(const char *f) { Log(f ? "loadstate file" : "loadstate"); }
void SaveMovie(char *f) { Log(f ? "savemovie file" : "savemovie"); }
void LoadMovie(char *f) { Log(f ? "loadmovie file" : "loadmovie"); }
void Coin() { Log("coin"); }
void DipView() { Log("dipview"); }
void Dip(int w) { Log("dip " + std::to_string(w)); }
void Hue() { Log("hue"); }
void Tint() { Log("tint"); }
void Dec() { Log("dec"); }
void Inc() { Log("inc"); }
void Datach(const char *d) { Log(std::string("datach ") + d); }
void State(int w) { Log("state " + std::to_string(w)); }
void Movie(int w) { Log("movie " + std::to_string(w)); }
void Msg(const char *t) { Log(std::string("msg ") + t); }

const HotKeyCalls recorder = {RenderDisable, FdsSelect, FdsInsert, Snapshot, SaveState,
                              LoadState,     SaveMovie, LoadMovie, Coin,     DipView,
                              Dip,           Hue,       Tint,      Dec,      Inc,
                              Datach,        State,     Movie,     Msg};

using V = std::vector<std::string>;

class FrontHotKeys : public ::testing::Test {
 protected:
  HotKeyCalls savedcalls;
  void SetUp() override {
    fronttest::ResetFront();
    heldkeys::Open();
    savedcalls = hotcalls;
    hotcalls = recorder;
    ResetHotKeys();
    calls.clear();
    cidisabled = 0;
    Game(GIT_CART, SIFC_NONE, 0);
  }
  void TearDown() override {
    heldkeys::Close();
    hotcalls = savedcalls;
    SetConfigDefaults();
    ParseGIInput(nullptr);
    NoWaiting = 0;
  }
  static void Game(int type, int exp, int special) {
    gametype = type;
    InputType[2] = exp;
    cspec = special;
  }
  // One frame's hot keys with these keys down; the calls it made.
  static V Frame(std::initializer_list<int> down) {
    heldkeys::Hold(down);
    KeyboardUpdateState();
    calls.clear();
    KeyboardCommands();
    return calls;
  }
};

TEST_F(FrontHotKeys, EveryRowInItsOrder) {
  struct Row {
    const char *what;
    int type, exp, special;
    std::initializer_list<int> down;
    V want;
  } rows[] = {
      {"F4", GIT_CART, 0, 0, {DIK_F4}, {"render 2 -1"}},
      {"Shift+F4", GIT_CART, 0, 0, {DIK_LSHIFT, DIK_F4}, {"render -1 2"}},
      {"right Shift+F4", GIT_CART, 0, 0, {DIK_RSHIFT, DIK_F4}, {"render -1 2"}},
      {"F6 cart", GIT_CART, 0, 0, {DIK_F6}, {}},
      {"F6 disk", GIT_FDS, 0, 0, {DIK_F6}, {"fdsselect"}},
      {"F8 disk", GIT_FDS, 0, 0, {DIK_F8}, {"fdsinsert"}},
      {"F8 cart", GIT_CART, 0, 0, {DIK_F8}, {}},
      {"F9", GIT_CART, 0, 0, {DIK_F9}, {"snapshot"}},
      {"F5", GIT_CART, 0, 0, {DIK_F5}, {"savestate"}},
      {"Shift+F5", GIT_CART, 0, 0, {DIK_LSHIFT, DIK_F5}, {"savemovie"}},
      {"F7", GIT_CART, 0, 0, {DIK_F7}, {"loadstate"}},
      {"Shift+F7", GIT_CART, 0, 0, {DIK_RSHIFT, DIK_F7}, {"loadmovie"}},
      {"F5 F7 NSF", GIT_NSF, 0, 0, {DIK_F5, DIK_F7}, {}},
      {"F4 F9 digit NSF", GIT_NSF, 0, 0, {DIK_F4, DIK_F9, DIK_3},
       {"render 2 -1", "snapshot", "state 3"}},
      {"F8 arcade", GIT_VSUNI, 0, 0, {DIK_F8}, {"coin"}},
      {"F6 arcade", GIT_VSUNI, 0, 0, {DIK_F6}, {"dipview"}},
      {"1 arcade", GIT_VSUNI, 0, 0, {DIK_1}, {"state 1"}},
      {"H T arcade", GIT_VSUNI, 0, 0, {DIK_H, DIK_T, DIK_MINUS, DIK_EQUALS}, {}},
      {"H", GIT_CART, 0, 0, {DIK_H}, {"hue"}},
      {"T", GIT_CART, 0, 0, {DIK_T}, {"tint"}},
      {"minus", GIT_CART, 0, 0, {DIK_MINUS}, {"dec"}},
      {"keypad minus", GIT_CART, 0, 0, {DIK_SUBTRACT}, {"dec"}},
      {"equals", GIT_CART, 0, 0, {DIK_EQUALS}, {"inc"}},
      {"keypad plus", GIT_CART, 0, 0, {DIK_ADD}, {"inc"}},
      {"F8 barcode world", GIT_CART, SIFC_BWORLD, 0, {DIK_F8}, {"msg Enter Barcode"}},
      {"F8 barcode board", GIT_CART, 0, SPECIALCART_BARCODE, {DIK_F8}, {"msg Enter Barcode"}},
      {"0", GIT_CART, 0, 0, {DIK_0}, {"state 0"}},
      {"9", GIT_CART, 0, 0, {DIK_9}, {"state 9"}},
      {"Shift+5", GIT_CART, 0, 0, {DIK_LSHIFT, DIK_5}, {"movie 5"}},
      {"digits in order", GIT_CART, 0, 0, {DIK_9, DIK_0, DIK_4}, {"state 0", "state 4", "state 9"}},
      {"F5 captured keyboard", GIT_CART, SIFC_FKB, 0, {DIK_F5, DIK_F4, DIK_1}, {}},
      {"cart, all at once", GIT_CART, 0, 0,
       {DIK_2, DIK_EQUALS, DIK_MINUS, DIK_T, DIK_H, DIK_F7, DIK_F5, DIK_F9, DIK_F4},
       {"render 2 -1", "snapshot", "savestate", "loadstate", "hue", "tint", "dec", "inc",
        "state 2"}},
      {"disk, all at once", GIT_FDS, 0, 0, {DIK_F5, DIK_F9, DIK_F8, DIK_F6, DIK_F4},
       {"render 2 -1", "fdsselect", "fdsinsert", "snapshot", "savestate"}},
      {"arcade, all at once", GIT_VSUNI, 0, 0, {DIK_1, DIK_F6, DIK_F8, DIK_F5},
       {"savestate", "coin", "dipview", "dip 0"}},
  };
  for (const Row &r : rows) {
    ResetHotKeys();
    cidisabled = r.exp == SIFC_FKB;
    Game(r.type, r.exp, r.special);
    EXPECT_EQ(Frame(r.down), r.want) << r.what;
  }
}

TEST_F(FrontHotKeys, CommandsOnNewPressesOnly) {
  // Holding F5 saves once; pressing again saves again.
  EXPECT_EQ(Frame({DIK_F5}), V{"savestate"});
  EXPECT_EQ(Frame({DIK_F5}), V{});
  EXPECT_EQ(Frame({DIK_F5}), V{});
  EXPECT_EQ(Frame({}), V{});
  EXPECT_EQ(Frame({DIK_F5}), V{"savestate"});

  // A key is only recorded where it is tested: F6 held in a cartridge game is a new press once
  // a disk game tests it.
  EXPECT_EQ(Frame({DIK_F6}), V{});
  Game(GIT_FDS, 0, 0);
  EXPECT_EQ(Frame({DIK_F6}), V{"fdsselect"});
  EXPECT_EQ(Frame({DIK_F6}), V{});
}

TEST_F(FrontHotKeys, SpritesAndBackgroundToggleBack) {
  EXPECT_EQ(Frame({DIK_LSHIFT, DIK_F4}), V{"render -1 2"});
  EXPECT_EQ(Frame({}), V{});
  EXPECT_EQ(Frame({DIK_LSHIFT, DIK_F4}), V{"render -1 2"});
  EXPECT_EQ(Frame({}), V{});
  EXPECT_EQ(Frame({DIK_F4}), V{"render 2 -1"});
}

TEST_F(FrontHotKeys, FastForwardWhileHeld) {
  NoWaiting = 2;  // network data waiting: not the hot key's
  Frame({DIK_GRAVE});
  EXPECT_EQ(NoWaiting, 3);
  Frame({DIK_GRAVE});
  EXPECT_EQ(NoWaiting, 3);
  Frame({});
  EXPECT_EQ(NoWaiting, 2);
}

TEST_F(FrontHotKeys, FastForwardEndsWhenTheEmulatedKeyboardTakesTheKeys) {
  Game(GIT_CART, SIFC_FKB, 0);
  Frame({DIK_GRAVE});
  EXPECT_EQ(NoWaiting, 1);
  cidisabled = 1;  // Scroll Lock while fast-forwarding: the keys go to the emulated keyboard
  EXPECT_EQ(Frame({DIK_GRAVE, DIK_F5}), V{});
  EXPECT_EQ(NoWaiting, 0);
  Frame({});
  cidisabled = 0;
  EXPECT_EQ(Frame({DIK_GRAVE}), V{});
  EXPECT_EQ(NoWaiting, 1);
}

TEST_F(FrontHotKeys, ArcadeDipPanel) {
  Game(GIT_VSUNI, 0, 0);
  EXPECT_EQ(Frame({DIK_F6}), V{"dipview"});
  EXPECT_EQ(DIPS, 1);
  EXPECT_EQ(Frame({}), V{});
  EXPECT_EQ(Frame({DIK_1}), V{"dip 0"});
  EXPECT_EQ(Frame({DIK_8, DIK_9, DIK_0}), V{"dip 7"});
  EXPECT_EQ(Frame({DIK_LSHIFT, DIK_2}), V{"dip 1"});
  EXPECT_EQ(Frame({DIK_F6}), V{"dipview"});
  EXPECT_EQ(DIPS, 0);
  EXPECT_EQ(Frame({DIK_1}), V{"state 1"});
}

TEST_F(FrontHotKeys, BarcodeEntry) {
  Game(GIT_CART, SIFC_BWORLD, 0);
  memset(BWorldData, 0xEE, sizeof BWorldData);
  EXPECT_EQ(Frame({DIK_F8}), V{"msg Enter Barcode"});
  const int digits[14] = {4, 9, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 7};
  std::string typed;
  for (int i = 0; i < 14; i++) {
    const int d = digits[i];
    if (i < 13) typed += char('0' + d);
    EXPECT_EQ(Frame({d ? DIK_1 + d - 1 : DIK_0}), V{"msg Barcode: " + typed}) << i;
    Frame({});
  }
  EXPECT_EQ(bbuft, 13);
  EXPECT_EQ(Frame({DIK_F8}), V{"msg Barcode Entered"});
  EXPECT_EQ(BWorldData[0], 1);
  EXPECT_EQ(std::string(reinterpret_cast<char *>(BWorldData + 1)), typed);
  EXPECT_EQ(barcoder, 0);
  EXPECT_EQ(Frame({DIK_3}), V{"state 3"});

  // An entry finished without digits hands over an empty barcode.
  Game(GIT_CART, 0, SPECIALCART_BARCODE);
  Frame({});
  Frame({DIK_F8});
  Frame({});
  EXPECT_EQ(Frame({DIK_F8}), (V{"datach ", "msg Barcode Entered"}));
  // Typing on the board, then a game without a reader ends the entry.
  Frame({});
  Frame({DIK_F8});
  Frame({DIK_1});
  EXPECT_EQ(barcoder, 1);
  Game(GIT_CART, 0, 0);
  Frame({});
  EXPECT_EQ(barcoder, 0);
  EXPECT_EQ(Frame({DIK_2}), V{"state 2"});
}

// ---- Through the core ----

class FrontHotKeysGame : public FrontHotKeys {
 protected:
  std::string dir;
  void SetUp() override {
    FrontHotKeys::SetUp();
    hotcalls = savedcalls;  // the core's own calls
    static bool initialised = false;
    if (!initialised) {
      ASSERT_TRUE(initialised = ZORVI_Initialize());
    }
    dir = fronttest::ScratchDir();
    BaseDir = dir;
    CreateDirs();
    SetDirs();
    ASSERT_TRUE(ALoad(ZORV_FIXTURE_DIR "/runner_pads.nes"));
  }
  void TearDown() override {
    MenuCommand(MENU_CLOSE);
    BaseDir.clear();
    FrontHotKeys::TearDown();
  }
  static void Emulate() {
    uint8 *gfx;
    int32 *snd;
    int32 n;
    ZORVI_Emulate(&gfx, &snd, &n, 0);
  }
  // The front end's poll with these keys down, then one emulated frame.
  static void Step(std::initializer_list<int> down) {
    heldkeys::Hold(down);
    ZORVD_UpdateInput();
    Emulate();
  }
};

TEST_F(FrontHotKeysGame, F5ThenF7SavesAndLoadsSlotZero) {
  int status[10];
  ZORVSS_CheckSlotFiles(FNK_STATE, status);
  ASSERT_EQ(status[0], 0);
  for (int f = 0; f < 4; f++) Step({DIK_X});  // pad 1 A held
  ASSERT_EQ(RAM[0], 0x01);
  heldkeys::Hold({DIK_F5, DIK_X});
  ZORVD_UpdateInput();
  ZORVSS_CheckSlotFiles(FNK_STATE, status);
  EXPECT_EQ(status[0], 1);
  for (int i = 1; i < 10; i++) EXPECT_EQ(status[i], 0) << i;
  Emulate();
  Step({});
  Step({DIK_RETURN});
  Step({DIK_RETURN});
  ASSERT_EQ(RAM[0], 0x08);  // Start now
  heldkeys::Hold({DIK_F7});
  ZORVD_UpdateInput();
  EXPECT_EQ(RAM[0], 0x01);  // back to the saved frame
}

TEST_F(FrontHotKeysGame, FastForwardKeyRaisesTheFrameRate) {
  static uint64 now;
  struct Fake {
    static uint64 Now() { return now; }
    static void Sleep(unsigned ms) { now += static_cast<uint64>(ms) * 1000000 + 100000; }
    static uint32 Room() { return 0; }
    static int Write(void *, uint32) { return 1; }
    static void Blit(uint8 *) {}
  };
  PaceHooks saved = pace;
  pace = {Fake::Now, Fake::Sleep, Fake::Room, Fake::Write, Fake::Blit};
  soundo = 0;
  eoptions &= ~EO_NOTHROTTLE;
  tfreq = 1000000000ull << 16;  // a nanosecond clock
  now = 5000000000000ull;
  ltime = 0;
  // Frames per second of the fake clock over 30 frames, with the keys held.
  auto rate = [](std::initializer_list<int> down) {
    heldkeys::Hold(down);
    ZORVD_UpdateInput();  // the held key is seen before the first paced frame
    const uint64 start = now;
    for (int f = 0; f < 30; f++) {
      uint8 *gfx;
      int32 *snd;
      int32 n;
      ZORVI_Emulate(&gfx, &snd, &n, 0);
      ZORVD_Update(gfx, nullptr, 0);
    }
    return now == start ? 1e12 : 30 * 1e9 / static_cast<double>(now - start);
  };
  rate({});  // settle the pacing clock
  const double normal = rate({});
  const double fast = rate({DIK_GRAVE});
  EXPECT_EQ(NoWaiting & 1, 1);
  const double after = rate({});
  EXPECT_EQ(NoWaiting & 1, 0);
  pace = saved;
  EXPECT_NEAR(normal, 60.1, 1.0);
  EXPECT_GT(fast, 10 * normal);
  EXPECT_NEAR(after, 60.1, 1.0);
}

}  // namespace

namespace {

plat::Event KeyEvent(plat::Key k) {
  plat::Event ev{plat::EventType::KeyDown};
  ev.key = k;
  return ev;
}

// Scroll Lock hands the keys to the emulated Family BASIC keyboard and back: while captured the
// keyboard's keys are refreshed and neither the hot keys nor the window's keys act; released,
// the reverse.
TEST_F(FrontHotKeysGame, ScrollLockCaptureTakesTheKeys) {
  InputType[2] = SIFC_FKB;
  InitOtherInput();
  memset(fkbkeys, 0, sizeof fkbkeys);
  AppWndProc(KeyEvent(plat::Key::ScrollLock));
  ASSERT_EQ(cidisabled, 1);
  heldkeys::Hold({DIK_F5});
  ZORVD_UpdateInput();
  EXPECT_EQ(fkbkeys[4], 1);  // F5 is the keyboard's fifth key
  int status[10];
  ZORVSS_CheckSlotFiles(FNK_STATE, status);
  EXPECT_EQ(status[0], 0);
  AppWndProc(KeyEvent(plat::Key::F12));
  EXPECT_EQ(exiting, 0);

  AppWndProc(KeyEvent(plat::Key::ScrollLock));
  ASSERT_EQ(cidisabled, 0);
  memset(fkbkeys, 0, sizeof fkbkeys);
  heldkeys::Hold({});
  ZORVD_UpdateInput();  // F5 released
  heldkeys::Hold({DIK_F5});
  ZORVD_UpdateInput();
  EXPECT_EQ(fkbkeys[4], 0);  // not refreshed without capture
  ZORVSS_CheckSlotFiles(FNK_STATE, status);
  EXPECT_EQ(status[0], 1);
}

// The barcode typed on the host keyboard reaches the reader on the expansion port, and the
// game reads it (it keeps the 20 bytes at $0300).
TEST_F(FrontHotKeysGame, TypedBarcodeReachesTheReader) {
  UsrInputType[2] = SIFC_BWORLD;
  ASSERT_TRUE(ALoad(ZORV_FIXTURE_DIR "/dev_barcode.nes"));
  ASSERT_EQ(InputType[2], SIFC_BWORLD);
  Step({DIK_F8});
  Step({});
  for (char c : std::string("4901234567894")) {
    Step({c == '0' ? DIK_0 : DIK_1 + (c - '1')});
    Step({});
  }
  Step({DIK_F8});
  for (int f = 0; f < 3; f++) Step({});
  EXPECT_EQ(std::string(reinterpret_cast<const char *>(RAM + 0x300), 20), "4901234567894SUNSOFT");
  UsrInputType[2] = SIFC_NONE;
}

}  // namespace

namespace {

// A tap over before the next poll: pressed and released between two frames.
void Tap(int k) {
  plat::SetKeyState(k, true);
  plat::SetKeyState(k, false);
}

TEST_F(FrontHotKeysGame, TapShorterThanAFrameCountsOnce) {
  heldkeys::Hold({});
  ZORVD_UpdateInput();
  Tap(DIK_F5);
  Tap(DIK_X);  // pad 1 A
  ZORVD_UpdateInput();
  int status[10];
  ZORVSS_CheckSlotFiles(FNK_STATE, status);
  EXPECT_EQ(status[0], 1);  // the state was saved
  EXPECT_EQ(JSreturn & 1, 1u);
  ZORVD_UpdateInput();
  EXPECT_EQ(JSreturn & 1, 0u);  // and released at the next poll
}

// A key bound to a pad button and part of a hot key or chord does one or the other.
TEST_F(FrontHotKeysGame, PadKeysAndHotKeysDoOneOrTheOther) {
  GamePadConfig[0][1] = GamePadConfig[0][0];
  GamePadConfig[0][1].ButtonNum[0] = DIK_F5;  // a player's B on F5
  heldkeys::Hold({DIK_F5});
  ZORVD_UpdateInput();
  int status[10];
  ZORVSS_CheckSlotFiles(FNK_STATE, status);
  EXPECT_EQ(status[0], 0);  // no state saved: F5 is the pad's
  EXPECT_EQ(JSreturn & 2, 2u);

  // An older stored binding: A on left Alt. Holding it and pressing Start (Enter) makes the
  // full-screen chord: the window acts, and neither key reaches the pad until released.
  GamePadConfig[0][0].ButtonNum[0] = DIK_LMENU;
  heldkeys::Hold({DIK_LMENU, DIK_RETURN});
  plat::Event chord{plat::EventType::KeyDown};
  chord.key = plat::Key::Enter;
  chord.alt = true;
  AppWndProc(chord);
  ZORVD_UpdateInput();
  EXPECT_EQ(JSreturn & 0x09, 0u);  // neither A nor Start
  AppWndProc(chord);              // back to the window
  heldkeys::Hold({});
  ZORVD_UpdateInput();
  heldkeys::Hold({DIK_RETURN});
  ZORVD_UpdateInput();
  EXPECT_EQ(JSreturn & 0x08, 0x08u);  // pressed anew, Start is Start again
}


// Keys as the window system delivers them: to the widget with the focus.
void SendKey(Qt::Key k, bool down, Qt::KeyboardModifiers mods, quint32 scan) {
  QWidget *to = QApplication::focusWidget() ? QApplication::focusWidget() : fronttest::MainWindow();
  QKeyEvent e(down ? QEvent::KeyPress : QEvent::KeyRelease, k, mods, scan, 0, 0);
  QApplication::sendEvent(to, &e);
  plat::Pump();
}

// Pad 1's A on Alt (as older files store it): one tap must not hand the keyboard to the menus.
TEST_F(FrontHotKeysGame, LoneAltTapLeavesTheNextKeyWithTheGame) {
  QMainWindow *w = fronttest::MainWindow();
  ASSERT_NE(w, nullptr);
  w->show();
  w->activateWindow();
  QApplication::setActiveWindow(w);
  w->setFocus();
  plat::Pump();
  BlockingCheck();  // a game runs: the menus lose the keyboard
  EXPECT_FALSE(plat::MenuKeys());
  SendKey(Qt::Key_Alt, true, Qt::AltModifier, 64);
  SendKey(Qt::Key_Alt, false, Qt::NoModifier, 64);
  EXPECT_EQ(qobject_cast<QMenuBar *>(QApplication::focusWidget()), nullptr);
  EXPECT_EQ(w->menuBar()->activeAction(), nullptr);
  SendKey(Qt::Key_Right, true, Qt::NoModifier, 114);
  KeyboardUpdateState();
  EXPECT_NE(keys[DIK_RIGHT], 0);
  SendKey(Qt::Key_Right, false, Qt::NoModifier, 114);
  EXPECT_EQ(w->menuBar()->actions()[0]->text().toStdString(), "File");  // no mnemonic

  userpause = 1;  // paused: the menus have the keyboard again
  BlockingCheck();
  userpause = 0;
  EXPECT_TRUE(plat::MenuKeys());
  EXPECT_EQ(w->menuBar()->actions()[0]->text().toStdString(), "&File");
}

}  // namespace
