// The whole program run headless: start-up, the main loop, the exit by its hot key, and the
// configuration written at exit and read at the next start.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QMainWindow>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "config.h"
#include "configtab.h"
#include "fronttest.h"
#include "main.h"
#include "menu.h"
#include "msglog.h"
#include "plat.h"
#include "display.h"
#include "throttle.h"
#include "window.h"

namespace {

int presses;
int waits;  // timer ticks spent waiting for the first frame of a loaded game
bool gamewhenpressed;
bool framewhenpressed;
Qt::Key exitkey = Qt::Key_F12;
int maxpresses = 0;
int nicewhenpressed;  // when reached, the run is ended from outside and the test fails


// Presses F12 once the window is up, every 100 ms until the program ends.
void PressExit(int) {
  QWidget *w = fronttest::MainWindow();
  if (!w) return;
  int fw = 0, fh = 0;
  framewhenpressed = !plat::LastFrame(&fw, &fh).empty();
  // On a busy machine the first frame can take longer than the first tick: give it up to 5 s.
  if (GI && !framewhenpressed && waits++ < 50) return;
  presses++;
  gamewhenpressed = GI != nullptr;
  nicewhenpressed = getpriority(PRIO_PROCESS, 0);
  if (maxpresses && presses > maxpresses) {
    EndProgram();
    return;
  }
  QCoreApplication::postEvent(w, new QKeyEvent(QEvent::KeyPress, exitkey, Qt::NoModifier));
}

std::string TestGame() {
  const char *roms = getenv("ZORV_TESTROMS");
  std::string dir = roms ? roms : ZORV_TESTROMS_DEFAULT;
  std::string f = dir + "/nestest/nestest.nes";
  struct stat st;
  return stat(f.c_str(), &st) == 0 ? f : "/nonexistent/game.nes";
}

int RunProgram(std::vector<std::string> args, int exitafterms = 150) {
  std::vector<char *> argv;
  for (auto &a : args) argv.push_back(&a[0]);
  argv.push_back(nullptr);
  presses = 0;
  waits = 0;
  gamewhenpressed = framewhenpressed = false;
  EXPECT_TRUE(plat::Init(0, nullptr));
  plat::StartTimer(exitafterms, PressExit);
  return ZorvMain(static_cast<int>(args.size()), argv.data());
}

class FrontRun : public ::testing::Test {
 protected:
  std::string dir;
  std::string audiodriver;
  void SetUp() override {
    fronttest::ResetFront();
    dir = fronttest::ScratchDir();
    zorv_programfile = dir + "/zorvane";
    zorv_idlesleep = 5;
    // Runs without a sound device: the clock paces them and the first picture comes at once
    // (the sound-paced run is FrontSoundDisk's).
    const char *d = getenv("SDL_AUDIODRIVER");
    audiodriver = d ? d : "dummy";
    setenv("SDL_AUDIODRIVER", "none", 1);
  }
  void TearDown() override {
    exitkey = Qt::Key_F12;
    maxpresses = 0;
    setenv("SDL_AUDIODRIVER", audiodriver.c_str(), 1);
    zorv_programfile.clear();
    zorv_idlesleep = 50;
    SetConfigDefaults();
  }
};

TEST_F(FrontRun, ConfigWrittenAtExitAndReadAtNextStart) {
  const std::string game = TestGame();
  EXPECT_EQ(RunProgram({"zorvane", "-pal", "1", game}), 0);
  EXPECT_EQ(presses, 1);  // F12 ended it; the default asks no question
  EXPECT_EQ(GI, nullptr);
  const std::string base = dir + "/data/zorvane";  // the program's folder holds no zorv98.cfg
  std::string cfg = base + "/zorv98.cfg";
  struct stat st;
  ASSERT_EQ(stat(cfg.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  for (const char *d : {"cheats", "gameinfo", "sav", "zvs", "snaps"})
    EXPECT_EQ(stat((base + "/" + d).c_str(), &st), 0) << d;
  char real[PATH_MAX];
  const std::string stored = realpath(game.c_str(), real) ? real : game;
  std::string bytes = fronttest::ReadFile(cfg);
  EXPECT_NE(bytes.find(std::string("\"palyo\"\0\4\0\0\0\1\0\0\0", 15)), std::string::npos);
  const bool loaded = gamewhenpressed;
  if (loaded) {
    EXPECT_TRUE(framewhenpressed);
    EXPECT_NE(bytes.find(std::string("rfiles[0]\0", 10) + std::string(1, char(stored.size() + 1))),
              std::string::npos);
  } else {
    EXPECT_NE(LogView().find("Loading " + game), std::string::npos);
  }

  // The next start, without options: the stored settings come back.
  SetConfigDefaults();
  EXPECT_EQ(palyo, 0);
  EXPECT_EQ(RunProgram({"zorvane"}), 0);
  EXPECT_EQ(palyo, 1);
  EXPECT_EQ(fullscreen, 0);
  if (loaded) {
    ASSERT_NE(rfiles[0], nullptr);
    EXPECT_EQ(rfiles[0], stored);
  }
}

std::vector<std::string> Entries(const std::string &folder) {
  std::vector<std::string> out;
  if (DIR *d = opendir(folder.c_str())) {
    while (dirent *e = readdir(d))
      if (strcmp(e->d_name, ".") && strcmp(e->d_name, "..")) out.push_back(e->d_name);
    closedir(d);
  }
  return out;
}

// Saves and settings never land beside the program (a build folder) or in the folder it was
// started from (here the game's); a program folder that already holds "zorv98.cfg" is a
// portable copy. A game named relative to that folder is stored as one absolute entry.
TEST_F(FrontRun, FilesKeptInTheBaseFolder) {
  const std::string bin = dir + "/bin", work = dir + "/work", base = dir + "/data/zorvane";
  ASSERT_EQ(mkdir(bin.c_str(), 0755), 0);
  ASSERT_EQ(mkdir(work.c_str(), 0755), 0);
  zorv_programfile = bin + "/zorvane";
  fronttest::WriteFile(work + "/pads.nes", fronttest::ReadFile(ZORV_FIXTURE_DIR "/runner_pads.nes"));
  char cwd[PATH_MAX], game[PATH_MAX];
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  ASSERT_NE(realpath((work + "/pads.nes").c_str(), game), nullptr);
  ASSERT_EQ(chdir(work.c_str()), 0);
  EXPECT_EQ(RunProgram({"zorvane", "pads.nes"}), 0);
  ASSERT_EQ(chdir(cwd), 0);
  EXPECT_EQ(Entries(bin), std::vector<std::string>{});
  EXPECT_EQ(Entries(work), std::vector<std::string>{"pads.nes"});
  ASSERT_NE(rfiles[0], nullptr);
  EXPECT_STREQ(rfiles[0], game);
  EXPECT_EQ(rfiles[1], nullptr);
  struct stat st;
  EXPECT_EQ(stat((base + "/zorv98.cfg").c_str(), &st), 0);
  EXPECT_EQ(stat((base + "/stdout.txt").c_str(), &st), 0);  // the loader's "Loading ..." line

  // The portable copy.
  fronttest::WriteFile(bin + "/zorv98.cfg", "");
  EXPECT_EQ(GetBaseDirectory(bin + "/zorvane"), bin);
  EXPECT_EQ(GetBaseDirectory(work + "/zorvane"), base);
  unsetenv("XDG_DATA_HOME");
  setenv("HOME", dir.c_str(), 1);
  EXPECT_EQ(GetBaseDirectory(work + "/zorvane"), dir + "/.local/share/zorvane");
  EXPECT_EQ(stat((dir + "/.local/share/zorvane").c_str(), &st), 0);
}

// With no display to open the program says so and ends with status 1, instead of Qt aborting.
TEST(FrontNoDisplay, MessageAndExitStatusOne) {
  const std::string dir = fronttest::ScratchDir();  // the child's data folder
  for (const char *display : {"", ":9876"}) {
    int err[2];
    ASSERT_EQ(pipe(err), 0);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      dup2(err[1], 2);
      close(err[0]);
      unsetenv("QT_QPA_PLATFORM");
      unsetenv("WAYLAND_DISPLAY");
      setenv("DISPLAY", display, 1);
      setenv("XDG_DATA_HOME", (dir + "/data").c_str(), 1);
      execl(ZORV_PROGRAM, ZORV_PROGRAM, static_cast<char *>(nullptr));
      _exit(127);
    }
    close(err[1]);
    std::string text;
    char buf[256];
    for (ssize_t n; (n = read(err[0], buf, sizeof buf)) > 0;) text.append(buf, size_t(n));
    close(err[0]);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status)) << display << ": " << text;
    EXPECT_EQ(WEXITSTATUS(status), 1) << display;
    EXPECT_NE(text.find("cannot open a display"), std::string::npos) << text;
  }
  struct stat st;
  EXPECT_NE(stat((dir + "/data/zorvane/zorv98.cfg").c_str(), &st), 0);  // nothing saved
}

int blits;
uint64 firstblit, lastblit;
void CountBlit(uint8 *x) {
  lastblit = plat::ClockTicks();
  if (!blits++) firstblit = lastblit;
  ZORVD_BlitScreen(x);
}

TEST_F(FrontRun, GamePacedByTheClock) {
  const std::string game = TestGame();
  if (game.rfind("/nonexistent", 0) == 0) GTEST_SKIP() << "no test ROMs";
  PaceHooks saved = pace;
  pace.blit = CountBlit;
  blits = 0;
  EXPECT_EQ(RunProgram({"zorvane", game}, 700), 0);
  pace = saved;
  ASSERT_TRUE(gamewhenpressed);
  ASSERT_GE(blits, 10);  // it ran
  double secs = (lastblit - firstblit) / 1e9;
  // Never faster than the console: at most one picture per NTSC frame period.
  EXPECT_LE(blits, static_cast<int>(secs * 60.0998) + 2) << secs << " s";
}

TEST_F(FrontRun, ExitQuestionAnsweredNoThenYes) {
  goptions = GOO_CONFIRMEXIT;
  ASSERT_EQ(SaveZORVConfig((dir + "/zorv98.cfg").c_str(), zorvconfig), 1);
  SetConfigDefaults();
  fronttest::answers = {plat::Answer::No, plat::Answer::Yes};
  EXPECT_EQ(RunProgram({"zorvane"}), 0);
  EXPECT_EQ(presses, 2);
  int questions = 0;
  for (auto &b : fronttest::boxes) questions += b.caption == "Exit Zorvane?";
  EXPECT_EQ(questions, 2);
}

TEST_F(FrontRun, NoFullScreenWithoutAGame) {
  fullscreen = 1;
  ASSERT_EQ(SaveZORVConfig((dir + "/zorv98.cfg").c_str(), zorvconfig), 1);
  SetConfigDefaults();
  EXPECT_EQ(RunProgram({"zorvane"}), 0);
  EXPECT_EQ(fullscreen, 0);
  std::string bytes = fronttest::ReadFile(dir + "/zorv98.cfg");
  EXPECT_NE(bytes.find(std::string("\"fs\"\0\4\0\0\0\0\0\0\0", 12)), std::string::npos);
}

// Every number of a table (nested ones too) set to one extreme: v in every 32-bit word, d in
// every double.
void SetNumbers(const CFGSTRUCT *t, int32_t v, double d) {
  for (; t->ptr; t++) {
    if (!t->name) {
      SetNumbers(static_cast<const CFGSTRUCT *>(t->ptr), v, d);
    } else if (t->ptr == &winsizemulx || t->ptr == &winsizemuly || t->ptr == &saspectw ||
               t->ptr == &saspecth) {
      *static_cast<double *>(t->ptr) = d;
    } else if (t->len > 0 && t->len % 4 == 0) {
      for (int i = 0; i < t->len / 4; i++) static_cast<int32_t *>(t->ptr)[i] = v;
    }
  }
}

// Whatever the numbers of the configuration hold (and an empty base folder), the program
// starts with a picture and Esc ends it (a question, when one is asked, answered Yes). Its
// priority stays below the top, where an unthrottled loop starves the display server of
// the time to deliver the keys; no folder is made at the root.
TEST_F(FrontRun, ExtremeConfigurationStillExitsOnEscape) {
  const std::string game = TestGame();
  if (game.rfind("/nonexistent", 0) == 0) GTEST_SKIP() << "no test ROMs";
  const struct {
    int32_t v;
    double d;
  } cases[] = {{INT32_MAX, 1e308}, {INT32_MIN, -1e308}, {-1, 0.0}, {INT32_MAX, std::nan("")}};
  struct stat st;
  const bool rootcheats = stat("/cheats", &st) == 0;
  for (const auto &c : cases) {
    SetConfigDefaults();
    SetNumbers(zorvconfig, c.v, c.d);
    DOvers[5] = static_cast<char *>(calloc(1, 1));
    ASSERT_EQ(SaveZORVConfig((dir + "/zorv98.cfg").c_str(), zorvconfig), 1);
    SetConfigDefaults();
    fronttest::HookDialogs();
    fronttest::answers.assign(4, plat::Answer::Yes);
    exitkey = Qt::Key_Escape;
    maxpresses = 30;
    EXPECT_EQ(RunProgram({"zorvane", game}), 0);
    EXPECT_LE(presses, 1) << c.v;
    EXPECT_TRUE(gamewhenpressed) << c.v;
    EXPECT_TRUE(framewhenpressed) << c.v;
    EXPECT_GT(nicewhenpressed, -20) << c.v;
    EXPECT_EQ(stat("/cheats", &st) == 0, rootcheats) << c.v;
  }
}

}  // namespace
