// The menu: recent lists and their labels, greying with and without a game, check marks, the
// Open dialog's folders, Close and Exit.
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

#include "config.h"
#include "configtab.h"
#include "corecalls.h"
#include "driver.h"
#include "fronttest.h"
#include "main.h"
#include "menu.h"
#include "msglog.h"
#include "window.h"
#include "events.h"

namespace {

// Drives the front end's menu through MenuCommand and AppWndProc and reads the result back from
// MenuState, the recent lists, the log and the recorded boxes. Dialogs never wait for a user: a
// test queues file names and answers in fronttest before the command that will ask for them, and
// an emptied file queue acts as a cancel. The settings and GI are globals shared by all the tests,
// so TearDown resets them. It does not close a game, so a test that loads one ends with
// MENU_CLOSE.
class FrontMenu : public ::testing::Test {
 protected:
  void SetUp() override {
    fronttest::ResetFront();
    MenuInit();
  }
  void TearDown() override {
    SetConfigDefaults();
    GI = nullptr;
  }
};

// Keeps the label of each recent item and drops its command id, in menu order.
std::vector<std::string> Labels(int parent) {
  std::vector<std::string> out;
  for (auto &i : RecentItems(parent)) out.push_back(i.second);
  return out;
}

TEST_F(FrontMenu, RecentLabelsNumberedOneToNineThenZero) {
  EXPECT_EQ(RecentLabel(0, "/a.nes"), "&1. /a.nes");
  EXPECT_EQ(RecentLabel(8, "/i.nes"), "&9. /i.nes");
  EXPECT_EQ(RecentLabel(9, "/j.nes"), "&0. /j.nes");
  // A label keeps at most the last 127 characters of a path, so p128 loses its leading y and p200
  // its 73 z's. The end is what tells files apart.
  std::string p127(127, 'x'), p128 = "y" + p127, p200 = std::string(73, 'z') + p127;
  EXPECT_EQ(RecentLabel(0, p127.c_str()), "&1. " + p127);
  EXPECT_EQ(RecentLabel(0, p128.c_str()), "&1. " + p127);
  EXPECT_EQ(RecentLabel(1, p200.c_str()), "&2. " + p127);
}

TEST_F(FrontMenu, RecentListMovesAndDrops) {
  EXPECT_FALSE(MenuState(MENU_RECENT).enabled);  // empty list: greyed
  for (int i = 0; i < 3; i++) AddRecent(("/g" + std::to_string(i) + ".nes").c_str());
  EXPECT_TRUE(MenuState(MENU_RECENT).enabled);
  // The list now reads g2, g1, g0. Keeping the pointer lets the next check prove that the same
  // string was moved, not copied.
  char *third = rfiles[2];
  AddRecent("/g0.nes");  // third in the list: to the top, no copy made
  EXPECT_EQ(rfiles[0], third);
  EXPECT_STREQ(rfiles[1], "/g2.nes");
  EXPECT_STREQ(rfiles[2], "/g1.nes");
  EXPECT_EQ(rfiles[3], nullptr);
  for (int i = 3; i < 11; i++) AddRecent(("/g" + std::to_string(i) + ".nes").c_str());
  // Eleven distinct files: the oldest is gone.
  EXPECT_STREQ(rfiles[0], "/g10.nes");
  // g1 is the one dropped, because adding g0 again had moved it ahead of g2 and g1. The eight
  // later files fill slots 0 to 7, g0 sits in 8 and g2 in 9.
  EXPECT_STREQ(rfiles[9], "/g2.nes");
  auto labels = Labels(MENU_RECENT);
  ASSERT_EQ(labels.size(), 10u);
  EXPECT_EQ(labels[0], "&1. /g10.nes");
  EXPECT_EQ(labels[9], "&0. /g2.nes");
  EXPECT_EQ(RecentItems(MENU_RECENT)[9].first, MENU_RFILE0 + 9);
}

TEST_F(FrontMenu, RecentListsFromTheFileWithGaps) {
  rdirs[0] = CfgStrDup("/a/");
  rdirs[4] = CfgStrDup("/e/");
  // The slots were filled directly and not through AddRecent, so the menu has to be built again to
  // see them.
  MenuInit();
  auto items = RecentItems(MENU_RECENTDIRS);
  ASSERT_EQ(items.size(), 2u);
  // Both id and label come from the slot, not from the place in the menu: the second item is slot
  // 4 and shows 5. A command can then find its entry by subtracting MENU_RDIR0.
  EXPECT_EQ(items[1].first, MENU_RDIR0 + 4);
  EXPECT_EQ(items[1].second, "&5. /e/");
  EXPECT_TRUE(MenuState(MENU_RECENTDIRS).enabled);
}

TEST_F(FrontMenu, GreyingWithAndWithoutAGame) {
  const int gameitems[] = {MENU_CLOSE, MENU_LOADSTATE, MENU_SAVESTATE, MENU_RESET,
                           MENU_POWER, MENU_CHEATS, MENU_DEBUGGER};
  for (int id : gameitems) EXPECT_FALSE(MenuState(id).enabled) << id;
  RedoMenuGI(1);
  // Compared with CommandAvailable and not with true, since a game alone does not enable a command
  // that is unavailable. Only Close is required outright below.
  for (int id : gameitems) EXPECT_EQ(MenuState(id).enabled, CommandAvailable(id)) << id;
  EXPECT_TRUE(MenuState(MENU_CLOSE).enabled);
  RedoMenuGI(0);
  for (int id : gameitems) EXPECT_FALSE(MenuState(id).enabled) << id;
  // Always there.
  for (int id : {MENU_OPEN, MENU_EXIT, MENU_HIDEMENU, MENU_BGRUN, MENU_GENIE, MENU_PAL, MENU_ABOUT,
                 MENU_PPUVIEW, MENU_NETPLAY})
    EXPECT_TRUE(MenuState(id).enabled) << id;
  // The configuration dialogs and the message log are always there.
  for (int id : {MENU_DIRECTORIES, MENU_GUI, MENU_PALETTE, MENU_TIMING, MENU_MSGLOG, MENU_SOUND,
                 MENU_VIDEO, MENU_INPUT})
    EXPECT_TRUE(MenuState(id).enabled) << id;
  // Sound logging does not depend on a loaded game either.
  EXPECT_TRUE(MenuState(MENU_LOGSOUND).enabled);
}

TEST_F(FrontMenu, MenuTextsAsTheyAppear) {
  // The ampersand marks the mnemonic letter, and the text after the tab is the shortcut shown at
  // the right.
  EXPECT_EQ(MenuState(MENU_EXIT).text, "E&xit\tF12");
  EXPECT_EQ(MenuState(MENU_LOGSOUND).text, "Log &Sound As...");
  EXPECT_EQ(MenuState(MENU_RECENTDIRS).text, "Recent &Directories");
}

TEST_F(FrontMenu, CheckMarksFollowTheSettings) {
  EXPECT_TRUE(MenuState(MENU_BGRUN).checked);  // default eoptions 0x4001
  EXPECT_FALSE(MenuState(MENU_PAL).checked);
  // The same command switches a setting off and on, and the mark is read from the setting itself.
  MenuCommand(MENU_BGRUN);
  EXPECT_EQ(eoptions & EO_BGRUN, 0u);
  EXPECT_FALSE(MenuState(MENU_BGRUN).checked);
  MenuCommand(MENU_GENIE);
  EXPECT_EQ(genie, 1);
  EXPECT_TRUE(MenuState(MENU_GENIE).checked);
  MenuCommand(MENU_PAL);
  EXPECT_EQ(palyo, 1);
  EXPECT_TRUE(MenuState(MENU_PAL).checked);
  // Changing the region must also renew the throttle's rate, which is the core's value shifted
  // right by 8; otherwise the game would keep running at the old speed.
  EXPECT_EQ(desiredfps, static_cast<uint64>(ZORVI_GetDesiredFPS()) >> 8);
  MenuCommand(MENU_PAL);
  EXPECT_EQ(palyo, 0);
}

TEST_F(FrontMenu, OpenDialogFoldersAndGfsdir) {
  fronttest::files = {"/roms/a/x.nes"};
  MenuCommand(MENU_OPEN);
  ASSERT_EQ(fronttest::filetitles.size(), 1u);
  EXPECT_EQ(fronttest::filetitles[0], "Zorvane Open File...");
  // The folder is kept with its closing slash, both here and in the recent list.
  EXPECT_STREQ(gfsdir, "/roms/a/");
  EXPECT_STREQ(rdirs[0], "/roms/a/");
  // The core was asked for the chosen file.
  EXPECT_NE(LogView().find("Loading /roms/a/x.nes..."), std::string::npos);
  // From a recent folder: the folder goes into the list, gfsdir stays.
  fronttest::files = {"/other/y.nes"};
  // Slot 0 holds /roms/a/ at this point. The file picked lies elsewhere, so a change of gfsdir
  // would show.
  MenuCommand(MENU_RDIR0);
  EXPECT_STREQ(gfsdir, "/roms/a/");
  EXPECT_STREQ(rdirs[0], "/other/");
  // Cancelled: nothing changes.
  MenuCommand(MENU_OPEN);
  EXPECT_STREQ(rdirs[0], "/other/");
  EXPECT_EQ(GI, nullptr);
}

TEST_F(FrontMenu, RecentFileCommandLoadsIt) {
  rfiles[2] = CfgStrDup("/recent/z.nes");
  MenuInit();
  // The id is the base plus the slot, so slot 2 is reached although slots 0 and 1 are empty.
  MenuCommand(MENU_RFILE0 + 2);
  EXPECT_NE(LogView().find("Loading /recent/z.nes..."), std::string::npos);
  // A file that no longer opens stays in the list.
  EXPECT_STREQ(rfiles[2], "/recent/z.nes");
  MenuCommand(MENU_RFILE0 + 5);  // empty entry: nothing
}

TEST_F(FrontMenu, CloseClosesTheGameOnly) {
  static ZORVGI game{};
  GI = &game;  // the core holds no game, so closing it there does nothing
  // Setting GI by hand does not touch the menu, so the greying has to be told. The Close command
  // below must do both: clear GI and grey its own item.
  RedoMenuGI(1);
  EXPECT_TRUE(MenuState(MENU_CLOSE).enabled);
  MenuCommand(MENU_CLOSE);
  EXPECT_EQ(exiting, 0);
  EXPECT_EQ(GI, nullptr);
  EXPECT_FALSE(MenuState(MENU_CLOSE).enabled);
  EXPECT_TRUE(fronttest::boxes.empty());
}

TEST_F(FrontMenu, ExitAsksWhenConfigured) {
  goptions = GOO_CONFIRMEXIT;
  fronttest::answers = {plat::Answer::No};
  MenuCommand(MENU_EXIT);
  EXPECT_EQ(exiting, 0);
  ASSERT_EQ(fronttest::boxes.size(), 1u);
  EXPECT_EQ(fronttest::boxes[0].caption, "Exit Zorvane?");
  const std::string texts[] = {"Are you sure you want to leave?  I'll become lonely!",
                               "If you exit, I'll... EAT YOUR MOUSE.",
                               "You can never really exit, you know.", "E-x-i-t?"};
  // One of four texts is shown and the test cannot know which, so any of them passes.
  EXPECT_NE(std::find(std::begin(texts), std::end(texts), fronttest::boxes[0].text),
            std::end(texts));
  fronttest::answers = {plat::Answer::Yes};
  MenuCommand(MENU_EXIT);
  EXPECT_EQ(exiting, 1);
  MenuCommand(MENU_EXIT);  // already exiting: not asked again
  // Still two boxes: one from the No and one from the Yes.
  EXPECT_EQ(fronttest::boxes.size(), 2u);
}

TEST_F(FrontMenu, ExitWithoutQuestion) {
  goptions = 0;
  MenuCommand(MENU_EXIT);
  EXPECT_EQ(exiting, 1);
  EXPECT_TRUE(fronttest::boxes.empty());
}

TEST_F(FrontMenu, DroppedFileIsOpened) {
  plat::Event ev{plat::EventType::DropFiles};
  ev.files = {"/dropped/first.nes", "/dropped/second.nes"};
  // The event goes straight to the window procedure. Of several dropped files only the first is
  // loaded, so the second name must not reach the log.
  AppWndProc(ev);
  std::string log = LogView();
  EXPECT_NE(log.find("Loading /dropped/first.nes..."), std::string::npos);
  EXPECT_EQ(log.find("second.nes"), std::string::npos);
}

TEST_F(FrontMenu, HotKeysOfTheWindow) {
  plat::Event ev{plat::EventType::KeyDown};
  ev.key = plat::Key::F2;
  AppWndProc(ev);
  EXPECT_EQ(userpause, 1);
  // F2 toggles, so an auto-repeat that counted would turn the pause off again while the key is
  // held.
  ev.repeat = true;
  AppWndProc(ev);  // auto-repeat: no effect
  EXPECT_EQ(userpause, 1);
  ev.repeat = false;
  AppWndProc(ev);
  EXPECT_EQ(userpause, 0);
  ev.key = plat::Key::F3;
  AppWndProc(ev);
  EXPECT_EQ(tog, 1);
  AppWndProc(ev);
  EXPECT_EQ(tog, 0);
  // With the confirm bit clear, Escape sets exiting at once and no answer has to be queued.
  goptions = 0;
  ev.key = plat::Key::Escape;
  AppWndProc(ev);
  EXPECT_EQ(exiting, 1);
}

TEST_F(FrontMenu, ResetKeyOutsideTheFrontEndsPumpReports) {
  plat::Event ev{plat::EventType::KeyDown};
  ev.key = plat::Key::F10;
  // A nonzero moocow keeps F10 silent; with zero the same key brings up the box.
  moocow = 1;
  AppWndProc(ev);
  EXPECT_TRUE(fronttest::boxes.empty());
  moocow = 0;
  AppWndProc(ev);
  ASSERT_EQ(fronttest::boxes.size(), 1u);
  EXPECT_EQ(fronttest::boxes[0].text, "Iyee");
}

// The environment variable wins over the built-in folder. An empty result means the ROM is not
// there, and the caller then skips its test.
std::string TestGame() {
  const char *roms = getenv("ZORV_TESTROMS");
  std::string f = std::string(roms ? roms : ZORV_TESTROMS_DEFAULT) + "/nestest/nestest.nes";
  struct stat st;
  return stat(f.c_str(), &st) == 0 ? f : std::string();
}

TEST_F(FrontMenu, StateSaveAsAndLoadFrom) {
  const std::string game = TestGame();
  if (game.empty()) GTEST_SKIP() << "no test ROMs";
  std::string dir = fronttest::ScratchDir();
  ASSERT_TRUE(ALoad(game.c_str()));
  char real[PATH_MAX];
  // The recent list stores the resolved path, so the expected one is resolved in the same way
  // before comparing.
  ASSERT_NE(realpath(game.c_str(), real), nullptr);
  EXPECT_STREQ(rfiles[0], real);
  EXPECT_TRUE(MenuState(MENU_SAVESTATE).enabled);
  fronttest::files = {dir + "/mine.zv3"};
  MenuCommand(MENU_SAVESTATE);
  struct stat st;
  EXPECT_EQ(stat((dir + "/mine.zv3").c_str(), &st), 0);
  // The save used up the queued name, so it is queued again for the load.
  fronttest::files = {dir + "/mine.zv3"};
  MenuCommand(MENU_LOADSTATE);
  EXPECT_EQ(fronttest::filetitles, (std::vector<std::string>{"Save State As...", "Load State From..."}));
  // No box means that neither the save nor the load reported an error.
  EXPECT_TRUE(fronttest::boxes.empty());
  MenuCommand(MENU_CLOSE);
  EXPECT_EQ(GI, nullptr);
  EXPECT_FALSE(MenuState(MENU_SAVESTATE).enabled);
}

// True for a folder as well as a file; a path that cannot be examined counts as missing.
bool Exists(const std::string &f) {
  struct stat st;
  return stat(f.c_str(), &st) == 0;
}

TEST_F(FrontMenu, SaveStateAsAddsTheExtensionToABareName) {
  std::string dir = fronttest::ScratchDir();
  ASSERT_TRUE(ALoad(ZORV_FIXTURE_DIR "/runner_pads.nes"));
  const struct {
    const char *chosen, *written;
  } cases[] = {
      {"/mystate", "/mystate.zvs"},
      {"/slot.zv4", "/slot.zv4"},  // a name with an extension is kept as chosen
  };
  for (const auto &c : cases) {
    fronttest::files = {dir + c.chosen};
    MenuCommand(MENU_SAVESTATE);
    EXPECT_TRUE(Exists(dir + c.written)) << c.chosen;
  }
  // The bare name must not be written beside the one with the extension.
  EXPECT_FALSE(Exists(dir + "/mystate"));
  MenuCommand(MENU_CLOSE);
}

TEST_F(FrontMenu, RelativePathEntersTheRecentListOnceAsAbsolute) {
  char cwd[PATH_MAX];
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  ASSERT_EQ(chdir(ZORV_FIXTURE_DIR), 0);
  char here[PATH_MAX];
  ASSERT_NE(getcwd(here, sizeof here), nullptr);
  // Built from getcwd after the chdir, which gives an absolute path without symbolic links, the
  // form expected in the list.
  const std::string want = std::string(here) + "/runner_pads.nes";
  EXPECT_TRUE(ALoad("runner_pads.nes"));
  // Leaves the folder and comes back, so this is another spelling of the same file and must not
  // become a second entry.
  EXPECT_TRUE(ALoad("./../fixtures/runner_pads.nes"));
  ASSERT_EQ(chdir("/"), 0);
  EXPECT_TRUE(ALoad(want.c_str()));
  // The working folder belongs to the whole process, so it is put back before the results are
  // checked.
  ASSERT_EQ(chdir(cwd), 0);
  ASSERT_NE(rfiles[0], nullptr);
  EXPECT_EQ(std::string(rfiles[0]), want);
  EXPECT_EQ(rfiles[1], nullptr);
  // The working folder is no longer the fixture's, so a stored relative name would not open here.
  MenuCommand(MENU_RFILE0);  // opens from any folder
  EXPECT_NE(GI, nullptr);
  MenuCommand(MENU_CLOSE);
}

TEST_F(FrontMenu, FailedLoadShowsItsMessagesInOneBox) {
  std::string dir = fronttest::ScratchDir();
  std::string game = fronttest::ReadFile(ZORV_FIXTURE_DIR "/runner_pads.nes");
  // Makes sure that the cut below really shortens the file; a smaller fixture would be written
  // whole and might load.
  ASSERT_GT(game.size(), 16u + 100u);
  fronttest::WriteFile(dir + "/cut.nes", game.substr(0, 16 + 100));  // header, part of PRG
  EXPECT_FALSE(ALoad((dir + "/cut.nes").c_str()));
  ASSERT_EQ(fronttest::boxes.size(), 1u);
  const std::string &text = fronttest::boxes[0].text;
  EXPECT_NE(text.find("An error occurred while loading the file."), std::string::npos) << text;
  EXPECT_NE(text.find('\n'), std::string::npos) << text;  // the loader's reason too
  // The general sentence must start right after the last line break, so the loader's reason comes
  // before it and nothing follows on a line of its own.
  EXPECT_EQ(text.find("An error occurred"), text.rfind('\n') + 1) << text;
}

TEST_F(FrontMenu, LogSoundNamesTheItemAfterTheOutcome) {
  std::string dir = fronttest::ScratchDir();
  fronttest::files = {dir + "/out.wav"};
  MenuCommand(MENU_LOGSOUND);  // sound is off in this build: the core refuses, with a message
  ASSERT_EQ(fronttest::filetitles.size(), 1u);
  EXPECT_EQ(fronttest::filetitles[0], "Log Sound As...");
  // After an attempt the item is renamed without the ampersand it starts with. Since nothing was
  // started, it still offers to log.
  EXPECT_EQ(MenuState(MENU_LOGSOUND).text, "Log Sound As...");
  MenuCommand(MENU_LOGSOUND);  // cancelled: nothing started
  EXPECT_EQ(MenuState(MENU_LOGSOUND).text, "Log Sound As...");
}

TEST_F(FrontMenu, AboutBox) {
  MenuCommand(MENU_ABOUT);
  ASSERT_EQ(fronttest::boxes.size(), 1u);
  EXPECT_EQ(fronttest::boxes[0].caption, "About Zorvane");
  // A search from the right limited to position 0 matches only at the start, so this tests the
  // prefix and leaves the rest of the text free.
  EXPECT_EQ(fronttest::boxes[0].text.rfind("Zorvane ", 0), 0u);
}

}  // namespace
