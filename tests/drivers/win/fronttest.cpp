/*
 * Lets the front end's tests run without a user: message boxes and file dialogs are recorded and
 * answered from queues that a test fills beforehand. ResetFront puts settings and run state back
 * and installs the recorder with empty lists, so it comes before any answers are queued. InitCore
 * must have run before Frames can emulate a loaded game.
 */
#include "fronttest.h"

#include <QApplication>
#include <QMainWindow>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include "configtab.h"
#include "driver.h"
#include "main.h"
#include "menu.h"
#include "msglog.h"
#include "throttle.h"
#include "window.h"
#include "hostinput.h"

namespace fronttest {

std::vector<Box> boxes;
std::deque<plat::Answer> answers;
std::deque<std::string> files;
std::vector<std::string> filetitles;

// Only questions use up an answer; other boxes are just recorded and get Ok.
static plat::Answer OnBox(plat::BoxKind kind, const char *text, const char *caption) {
  boxes.push_back({kind, text, caption});
  if (kind != plat::BoxKind::Question) return plat::Answer::Ok;
  if (answers.empty()) return plat::Answer::No;
  plat::Answer a = answers.front();
  answers.pop_front();
  return a;
}

static std::string OnFile(const char *title, bool) {
  filetitles.push_back(title);
  if (files.empty()) return {};
  std::string f = files.front();
  files.pop_front();
  return f;
}

// Static because only its address is handed over, and it must stay valid while hooked.
static const plat::DialogHook hook = {OnBox, OnFile};

void HookDialogs() {
  boxes.clear();
  answers.clear();
  files.clear();
  filetitles.clear();
  plat::SetDialogHook(&hook);
}

std::string ScratchDir() {
  // A writable array, since mkdtemp replaces the X characters in place.
  char tmpl[] = "/tmp/zorvfrontXXXXXX";
  const char *d = mkdtemp(tmpl);
  EXPECT_NE(d, nullptr);
  std::string dir = d ? d : "/tmp";
  setenv("XDG_CONFIG_HOME", (dir + "/config").c_str(), 1);
  setenv("XDG_DATA_HOME", (dir + "/data").c_str(), 1);
  return dir;
}

std::string ReadFile(const std::string &fn) {
  std::ifstream f(fn, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

void WriteFile(const std::string &fn, const std::string &bytes) {
  std::ofstream f(fn, std::ios::binary | std::ios::trunc);
  f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

QMainWindow *MainWindow() {
  for (QWidget *w : QApplication::topLevelWidgets())
    if (auto *m = qobject_cast<QMainWindow *>(w)) return m;
  return nullptr;
}

void ResetFront() {
  SetConfigDefaults();
  ZORVI_SetGameGenie(genie);  // the core keeps its own copy of the setting
  GI = nullptr;
  exiting = moocow = nofocus = userpause = fullscreen = 0;
  vchanged = changerecursive = 0;
  tog = 0;
  winwidth = winheight = 0;
  mousex = mousey = mouseb = 0;
  // Both ends count: 231 - 8 + 1 = 224 lines.
  srendline = 8;
  erendline = 231;
  totallines = 224;
  NoWaiting = 0;
  ResetPacing();
  HookDialogs();
}

void InitCore() {
  // The flag is set only by a successful start, so a failed one is tried again by the next test.
  static bool initialised = false;
  if (!initialised) {
    ASSERT_TRUE(initialised = ZORVI_Initialize());
  }
}

int Frames(int n) {
  int32 count = 0;
  for (int i = 0; i < n; i++) {
    uint8 *gfx;
    int32 *snd;
    ZORVI_Emulate(&gfx, &snd, &count, 0);
  }
  return count;
}

}  // namespace fronttest
