// The configuration dialogs and the message log window, driven as the user would: each control
// set, the dialog closed, and the settings and their effects checked.
#include <gtest/gtest.h>

#include <QWidget>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <sys/stat.h>

#include "configtab.h"
#include "dlg_config.h"
#include "dlg_msglog.h"
#include "dlg_sound.h"
#include "dlg_video.h"
#include "display.h"
#include "driver.h"
#include "form.h"
#include "fronttest.h"
#include "frontstate.h"
#include "menu.h"
#include "msglog.h"
#include "palette.h"
#include "plat.h"
#include "sound.h"
#include "soundout.h"
#include "throttle.h"
#include "window.h"
#include "events.h"

namespace {

// What the test does with the next modal dialog while it is open.
std::function<void(int)> onform;
// Kept outside the form because a modal dialog is already closed when MenuCommand returns and the
// test checks its caption.
std::string formcaption;

// Runs the test's step for one modal dialog. The step is moved out and cleared before it is
// called, so it serves a single dialog, and a dialog opened without a new step is just closed.
void FormHook(int form, const char *caption) {
  formcaption = caption;
  auto fn = std::move(onform);
  onform = nullptr;
  if (fn) fn(form);
  if (plat::FormOpen(form)) plat::CloseForm(form);  // never left waiting for a user
}

// A missing path and a plain file both give false, so a false result also stands for a folder that
// was removed or never made.
bool IsDir(const std::string &d) {
  struct stat st;
  return stat(d.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Modal dialogs are driven through onform: a test sets it, calls MenuCommand, and checks the
// settings once that returns. The palette, sound and log windows stay open beside the test, which
// works on them directly through their handles.
class FrontDialogs : public ::testing::Test {
 protected:
  void SetUp() override {
    fronttest::ResetFront();
    ASSERT_TRUE(plat::Init(0, nullptr));
    plat::SetFormHook(FormHook);
    onform = nullptr;
    formcaption.clear();
  }
  void TearDown() override {
    // The hook goes first, then windows a failed test may have left open, then the sound output
    // and the game. The defaults come last, so nothing still open can write a setting after them.
    plat::SetFormHook(nullptr);
    if (PaletteWindow()) plat::CloseForm(PaletteWindow());
    if (LogWindow()) plat::CloseForm(LogWindow());
    if (SoundWindow()) plat::CloseForm(SoundWindow());
    TrashSound();
    soundo = 0;
    if (GI) MenuCommand(MENU_CLOSE);
    SetConfigDefaults();
  }
};

TEST_F(FrontDialogs, TimingStoresEveryControl) {
  // Starting with no option bits makes each click below set its bit, so the whole value can be
  // compared afterwards.
  eoptions = 0;
  maxconbskip = 3;
  ffbskip = 4;
  onform = [](int f) {
    EXPECT_EQ(plat::GetSel(f, TIM_MAXSKIP), 3);  // the lists show the settings
    EXPECT_EQ(plat::GetSel(f, TIM_FFSKIP), 4);
    // Ten entries numbered from 0 make 9 the highest choice, which is the one picked below.
    EXPECT_EQ(plat::ItemCount(f, TIM_MAXSKIP), 10);
    plat::UserClick(f, TIM_NOTHROTTLE);
    plat::UserClick(f, TIM_HIGHPRIO);
    plat::UserChoose(f, TIM_MAXSKIP, 9);
    plat::UserChoose(f, TIM_FFSKIP, 0);
    plat::UserClick(f, DLG_CLOSE);
    EXPECT_FALSE(plat::FormOpen(f));
  };
  MenuCommand(MENU_TIMING);
  EXPECT_EQ(formcaption, "Timing Configuration");
  EXPECT_EQ(eoptions, EO_NOTHROTTLE | EO_HIGHPRIO);
  EXPECT_EQ(maxconbskip, 9);
  EXPECT_EQ(ffbskip, 0);
  // Closed by the close box without touching anything: all kept, the boxes cleared again.
  onform = [](int f) {
    EXPECT_TRUE(plat::GetCheck(f, TIM_HIGHPRIO));
    // The boxes were on, so a click clears them. Nothing presses the close button here; FormHook
    // closes the form, which shows that this way of closing stores the settings too.
    plat::UserClick(f, TIM_NOTHROTTLE);
    plat::UserClick(f, TIM_HIGHPRIO);
  };
  MenuCommand(MENU_TIMING);
  EXPECT_EQ(eoptions, 0u);
  EXPECT_EQ(maxconbskip, 9);
  EXPECT_EQ(ffbskip, 0);
}

// The four boxes are split over two option words, two bits in eoptions and two in goptions.
// EO_BGRUN is set beforehand and has no box in this test, so it must come through both rounds
// untouched.
TEST_F(FrontDialogs, GUIStoresEveryBox) {
  eoptions = EO_BGRUN;
  goptions = 0;
  onform = [](int f) {
    for (int id : {GUI_OPENATSTART, GUI_HIDEMENU, GUI_CONFIRMEXIT, GUI_NOSCREENSAVER}) {
      EXPECT_FALSE(plat::GetCheck(f, id));
      plat::UserClick(f, id);
    }
  };
  MenuCommand(MENU_GUI);
  EXPECT_EQ(formcaption, "GUI Configuration");
  EXPECT_EQ(eoptions, EO_BGRUN | EO_FOAFTERSTART | EO_HIDEMENU);
  EXPECT_EQ(goptions, GOO_CONFIRMEXIT | GOO_DISABLESS);
  // Only two boxes are clicked this time, one from each option word, so the other bit in each word
  // must stay set.
  onform = [](int f) {
    plat::UserClick(f, GUI_HIDEMENU);
    plat::UserClick(f, GUI_NOSCREENSAVER);
    plat::UserClick(f, DLG_CLOSE);
  };
  MenuCommand(MENU_GUI);
  EXPECT_EQ(eoptions, EO_BGRUN | EO_FOAFTERSTART);
  EXPECT_EQ(goptions, static_cast<uint32>(GOO_CONFIRMEXIT));
}

TEST_F(FrontDialogs, DirectoriesOverridesAndTheirFolders) {
  std::string base = fronttest::ScratchDir();
  std::string other = fronttest::ScratchDir();
  BaseDir = base;
  // The default cheats folder is made empty beforehand, so that its removal can be seen once an
  // override takes its place.
  ASSERT_EQ(mkdir((base + "/cheats").c_str(), 0755), 0);
  eoptions = 0;
  // There is one answer for two browse clicks: the first takes it, and the second finds none left
  // and counts as cancelled.
  fronttest::files = {other};  // the folder browser's answer
  onform = [&](int f) {
    EXPECT_EQ(plat::GetText(f, DIR_EDIT0 + 5), "");
    plat::UserClick(f, DIR_BROWSE0 + 0);  // cheats: browsed
    EXPECT_EQ(plat::GetText(f, DIR_EDIT0 + 0), other);
    plat::UserClick(f, DIR_BROWSE0 + 3);  // states: browser cancelled, field unchanged
    // Typing a path works like browsing for one, but the folder named here does not exist, which
    // the check on mystates below relies on.
    plat::UserType(f, DIR_EDIT0 + 3, base + "/mystates");
    plat::UserClick(f, DIR_SNAPNAME);
    plat::UserClick(f, DLG_CLOSE);
  };
  MenuCommand(MENU_DIRECTORIES);
  EXPECT_EQ(formcaption, "Directories Configuration");
  // Both browse clicks leave a title, the cancelled one included, so the count is two although
  // only one path came back.
  ASSERT_EQ(fronttest::filetitles.size(), 2u);
  EXPECT_EQ(fronttest::filetitles[0], "Cheats");
  EXPECT_EQ(fronttest::filetitles[1], "Save States");
  ASSERT_TRUE(DOvers[0] && DOvers[3]);
  EXPECT_EQ(std::string(DOvers[0]), other);
  EXPECT_EQ(std::string(DOvers[3]), base + "/mystates");
  // A field left empty is stored as a null pointer, not as an empty text.
  EXPECT_EQ(DOvers[1], nullptr);
  EXPECT_TRUE(eoptions & EO_SNAPNAME);
  EXPECT_FALSE(IsDir(base + "/cheats"));  // the empty default folder went with its override
  EXPECT_TRUE(IsDir(base + "/sav"));
  EXPECT_FALSE(IsDir(base + "/mystates"));  // overrides are never made
  // Clearing the cheats field gives the default folder back, made anew.
  onform = [](int f) {
    EXPECT_TRUE(plat::GetCheck(f, DIR_SNAPNAME));
    plat::UserType(f, DIR_EDIT0 + 0, "");
  };
  MenuCommand(MENU_DIRECTORIES);
  EXPECT_EQ(DOvers[0], nullptr);
  EXPECT_TRUE(IsDir(base + "/cheats"));
  // BaseDir is a global, so it is emptied here to keep the scratch folder from reaching later
  // tests.
  BaseDir.clear();
}

TEST_F(FrontDialogs, PaletteFileTintAndHueReachTheColours) {
  fronttest::InitCore();
  ASSERT_TRUE(ALoad(ZORV_FIXTURE_DIR "/runner_pads.nes"));
  std::string dir = fronttest::ScratchDir();
  std::string pal(100, '\0');
  // Byte i holds 200 - i, so colour c has red 200 - 3c, green 199 - 3c and blue 198 - 3c. Colour 5
  // is therefore 185, 184, 183, as checked below.
  for (int i = 0; i < 100; i++) pal[i] = static_cast<char>(200 - i);
  fronttest::WriteFile(dir + "/my.pal", pal);
  // Filling the table with 7 makes bytes the short file does not reach easy to tell from loaded
  // ones.
  memset(cpalette, 7, sizeof cpalette);
  eoptions &= ~EO_CPALETTE;
  ntsccol = 0;
  MenuCommand(MENU_PALETTE);
  int f = PaletteWindow();
  ASSERT_NE(f, 0);
  EXPECT_FALSE(plat::CtlEnabled(f, PAL_RESET));
  MenuCommand(MENU_PALETTE);  // a second time: the same window, in front
  EXPECT_EQ(PaletteWindow(), f);
  // A missing file: a message, nothing changes.
  fronttest::files = {dir + "/none.pal"};
  plat::UserClick(f, PAL_LOAD);
  EXPECT_EQ(fronttest::filetitles.back(), "Zorvane Open Palette File...");
  ASSERT_FALSE(fronttest::boxes.empty());
  EXPECT_EQ(fronttest::boxes.back().text, "Error opening palette file!");
  EXPECT_FALSE(eoptions & EO_CPALETTE);
  EXPECT_FALSE(plat::CtlEnabled(f, PAL_RESET));
  // 100 bytes: colours 0-32 and the red of colour 33 change, the rest stays.
  fronttest::files = {dir + "/my.pal"};
  plat::UserClick(f, PAL_LOAD);
  EXPECT_TRUE(eoptions & EO_CPALETTE);
  EXPECT_TRUE(plat::CtlEnabled(f, PAL_RESET));
  // The file's 100 bytes are 33 whole colours and one byte more. Index 99 is the last one loaded,
  // 200 - 99 = 101, and index 100 still has the fill value.
  EXPECT_EQ(cpalette[99], 101);
  EXPECT_EQ(cpalette[100], 7);
  uint8 r, g, b;
  ZORVD_GetPalette(0x80 | 5, &r, &g, &b);  // colour 5 without emphasis
  EXPECT_EQ(r, 185);
  EXPECT_EQ(g, 184);
  EXPECT_EQ(b, 183);
  // The game's picture is drawn in the file's colours.
  uint8 *gfx;
  int32 *snd;
  int32 n;
  ZORVI_Emulate(&gfx, &snd, &n, 0);
  // A pixel near the middle of the picture: row 120, column 128, with 256 bytes to a row.
  uint8 px = gfx[120 * 256 + 128];
  // The low six bits are the colour number. Only colours 0-32 came whole from the file, so the
  // formula below holds for no higher one.
  ASSERT_LT(px & 63, 33);
  ZORVD_GetPalette(px, &r, &g, &b);
  EXPECT_EQ(r, 200 - 3 * (px & 63));
  EXPECT_EQ(b, 198 - 3 * (px & 63));
  // Back to the built-in palette.
  plat::UserClick(f, PAL_RESET);
  EXPECT_FALSE(eoptions & EO_CPALETTE);
  EXPECT_FALSE(plat::CtlEnabled(f, PAL_RESET));
  uint8 r0, g0, b0;
  ZORVD_GetPalette(0x80 | 5, &r0, &g0, &b0);
  // The three parts are compared together, since a single part could be the same in both palettes
  // by chance.
  EXPECT_FALSE(r0 == 185 && g0 == 184 && b0 == 183);
  // NTSC colour: on, then the tint and hue move the colours.
  plat::UserClick(f, PAL_NTSC);
  EXPECT_EQ(ntsccol, 1);
  // The colour before the tint and hue change is kept in r, g and b, to be compared with the one
  // read into r0, g0 and b0 afterwards.
  ZORVD_GetPalette(0x80 | 0x21, &r, &g, &b);
  plat::UserChoose(f, PAL_TINT, 128);
  plat::UserChoose(f, PAL_HUE, 10);
  EXPECT_EQ(ntsctint, 128);
  EXPECT_EQ(ntschue, 10);
  int t, h;
  // The values are read back from the core as well, to show that they went further than the
  // dialog's own settings.
  ZORVI_GetNTSCTH(&t, &h);
  EXPECT_EQ(t, 128);
  EXPECT_EQ(h, 10);
  ZORVD_GetPalette(0x80 | 0x21, &r0, &g0, &b0);
  EXPECT_FALSE(r == r0 && g == g0 && b == b0);
  plat::UserClick(f, DLG_CLOSE);
  EXPECT_EQ(PaletteWindow(), 0);
  plat::UserClick(f, PAL_NTSC);  // a closed dialog takes nothing more
  EXPECT_EQ(ntsccol, 1);
}

// The count is that of a single frame. At NTSC's rate of about 60.1 frames a second, 44100 Hz
// gives about 734 samples and 22050 Hz about 367, hence the tolerance of 2 in the checks.
int SamplesPerFrame() { return fronttest::Frames(2); }

// The sound window has no step that applies its settings: each choice must change the setting and
// the running output at once. The samples per frame show the rate really in use, not just the one
// stored.
TEST_F(FrontDialogs, SoundChangesTakeEffectAtOnce) {
  fronttest::InitCore();
  ASSERT_TRUE(ALoad(ZORV_FIXTURE_DIR "/apu_pulse440.nes"));
  soundrate = 44100;
  soundquality = 1;
  soundoptions = 0;
  soundbuftime = 50;
  soundvolume = 100;
  // The output must really open, as the checks below measure it and see it restart.
  soundo = InitSound();
  ASSERT_EQ(soundo, 1);
  EXPECT_NEAR(SamplesPerFrame(), 735, 2);
  MenuCommand(MENU_SOUND);
  int f = SoundWindow();
  ASSERT_NE(f, 0);
  EXPECT_TRUE(plat::GetCheck(f, SND_ENABLED));
  EXPECT_EQ(plat::GetSel(f, SND_RATE), 2);
  EXPECT_EQ(plat::GetSel(f, SND_QUALITY), 1);
  // The slider runs opposite to the volume, its position being 150 - volume. Volume 100 shows as
  // 50, position 0 gives 150 and position 150 gives silence.
  EXPECT_EQ(plat::GetPos(f, SND_VOLUME), 50);
  EXPECT_EQ(plat::GetText(f, SND_BUFTEXT), "50");
  MenuCommand(MENU_SOUND);
  EXPECT_EQ(SoundWindow(), f);
  // 22050 Hz with "High": quality falls to "Low", the output restarts at the new rate.
  plat::UserChoose(f, SND_RATE, 1);
  EXPECT_EQ(soundrate, 22050);
  EXPECT_EQ(soundquality, 0);
  EXPECT_EQ(plat::GetSel(f, SND_QUALITY), 0);
  EXPECT_EQ(soundo, 1);
  EXPECT_NEAR(SamplesPerFrame(), 367, 2);
  plat::UserChoose(f, SND_QUALITY, 2);  // not below 44100 Hz
  EXPECT_EQ(soundquality, 0);
  EXPECT_EQ(plat::GetSel(f, SND_QUALITY), 0);
  // The rate has to be raised first, because the best quality was refused at 22050 Hz just above.
  plat::UserChoose(f, SND_RATE, 4);
  plat::UserChoose(f, SND_QUALITY, 2);
  EXPECT_EQ(soundquality, 2);
  // About 1597 samples at 60.1 frames a second is an output of 96000 Hz.
  EXPECT_NEAR(SamplesPerFrame(), 1597, 2);
  plat::UserChoose(f, SND_BUFTIME, 200);
  EXPECT_EQ(soundbuftime, 200);
  EXPECT_EQ(plat::GetText(f, SND_BUFTEXT), "200");
  // The fill level must follow the new buffer time at once, or the output would go on aiming at
  // the old length.
  EXPECT_EQ(BufHowMuch, FillTarget());
  plat::UserChoose(f, SND_VOLUME, 0);
  EXPECT_EQ(soundvolume, 150);
  plat::UserChoose(f, SND_VOLUME, 150);
  EXPECT_EQ(soundvolume, 0);
  plat::UserClick(f, SND_FORCE8);
  EXPECT_EQ(soundoptions, 1);
  EXPECT_EQ(bittage, 0);  // restarted with 8-bit samples
  // Off: the output closes; an option changed meanwhile is used by the next enabling.
  plat::UserClick(f, SND_ENABLED);
  EXPECT_EQ(soundo, 0);
  EXPECT_FALSE(plat::GetCheck(f, SND_ENABLED));
  plat::UserClick(f, SND_FORCE8);
  EXPECT_EQ(soundoptions, 0);
  EXPECT_EQ(soundo, 0);
  plat::UserClick(f, SND_ENABLED);
  EXPECT_EQ(soundo, 1);
  // The 8-bit option was cleared while the output was closed, so the samples are 16-bit again only
  // now.
  EXPECT_EQ(bittage, 1);
  plat::UserClick(f, SND_CLOSE);
  EXPECT_EQ(SoundWindow(), 0);
}

// A whole number stops at the first character that is not a digit, so "2.5x" gives 2 and "-3"
// gives 0, and it is capped at 65535. A real number takes at most seven characters: "99999999" is
// read as 9999999 and "1.23456789" as 1.23456.
TEST(FrontVideoDialog, FieldsReadAsTheDialogReadsThem) {
  struct Case {
    const char *text;
    unsigned num;
    double real;
  } cases[] = {{"240", 240, 240}, {"2.5x", 2, 2.5}, {"abc", 0, 0}, {"", 0, 0},
               {"99999999", 65535, 9999999}, {"1.23456789", 1, 1.23456}, {"-3", 0, -3}};
  for (const Case &c : cases) {
    EXPECT_EQ(ReadNumberField(c.text), c.num) << c.text;
    EXPECT_DOUBLE_EQ(ReadRealField(c.text), c.real) << c.text;
  }
}

TEST_F(FrontDialogs, VideoStoresEveryControlAndRedrawsTheLines) {
  fronttest::InitCore();
  // This test needs a real main window, because the last checks measure its client area after the
  // dialog has closed.
  ASSERT_TRUE(CreateMainWindow());
  ASSERT_TRUE(ALoad(ZORV_FIXTURE_DIR "/runner_pads.nes"));
  eoptions = 0;
  winsizemulx = winsizemuly = 1;
  saspectw = saspecth = 1;
  onform = [](int f) {
    EXPECT_EQ(plat::GetText(f, VID_NTSCFIRST), "8");
    EXPECT_EQ(plat::GetText(f, VID_WINMULX), "1.000000");
    EXPECT_TRUE(plat::GetCheck(f, VID_SCALE));
    plat::UserType(f, VID_NTSCFIRST, "20");
    plat::UserType(f, VID_NTSCLAST, "250");  // becomes 239
    plat::UserType(f, VID_PALFIRST, "100");
    plat::UserType(f, VID_PALLAST, "50");    // the first line follows it down
    plat::UserClick(f, VID_CLIPSIDES);
    plat::UserClick(f, VID_NOSPRLIM);
    plat::UserClick(f, VID_FSAFTERLOAD);
    plat::UserClick(f, VID_FORCEISCALE);
    // Clicked twice on purpose: the box ends as it began, and its bit must be missing from
    // eoptions below.
    plat::UserClick(f, VID_FORCEASPECT);
    plat::UserClick(f, VID_FORCEASPECT);
    plat::UserClick(f, VID_WINNOACCEL);
    plat::UserClick(f, VID_FSNOACCEL);
    plat::UserClick(f, VID_STRETCH);
    plat::UserChoose(f, VID_MODE, 3);
    // The list is chosen by position, and entry 1 stands for 16 bits per pixel, as the check on
    // vmodes[0].bpp shows.
    plat::UserChoose(f, VID_CUSTBPP, 1);
    plat::UserChoose(f, VID_FSSPECIAL, 2);
    plat::UserChoose(f, VID_WINSPECIAL, 0);
    plat::UserChoose(f, VID_WINSYNC, 2);
    plat::UserChoose(f, VID_FSSYNC, 3);
    plat::UserType(f, VID_CUSTX, "800");
    plat::UserType(f, VID_CUSTY, "600");
    plat::UserType(f, VID_XSCALE, "3");
    plat::UserType(f, VID_YSCALE, "2");
    plat::UserType(f, VID_WINMULX, "2.5x");
    plat::UserType(f, VID_WINMULY, "2");
    plat::UserType(f, VID_ASPECTW, "1.5");
    plat::UserType(f, VID_ASPECTH, "1");
    plat::UserClick(f, VID_CLOSE);
  };
  MenuCommand(MENU_VIDEO);
  EXPECT_EQ(formcaption, "Video Configuration");
  EXPECT_EQ(srendlinen, 20);
  EXPECT_EQ(erendlinen, 239);
  EXPECT_EQ(srendlinep, 50);
  // A last line of 50 below the first line of 100 pulls the first down to 50, which leaves a range
  // of one line rather than a reversed one.
  EXPECT_EQ(erendlinep, 50);
  EXPECT_EQ(srendline, 20);  // NTSC in use: the picture now has lines 20-239
  EXPECT_EQ(erendline, 239);
  // Both ends count: 239 - 20 + 1 = 220.
  EXPECT_EQ(totallines, 220);
  EXPECT_EQ(eoptions, EO_CLIPSIDES | EO_NOSPRLIM | EO_FSAFTERLOAD | EO_FORCEISCALE);
  // The window and full-screen boxes each give one bit of this value, so both together make 3.
  EXPECT_EQ(disvaccel, 3);
  EXPECT_EQ(vmod, 3);
  EXPECT_EQ(vmodes[0].x, 800);
  EXPECT_EQ(vmodes[0].y, 600);
  EXPECT_EQ(vmodes[0].bpp, 16);
  EXPECT_EQ(vmodes[0].xscale, 3);
  EXPECT_EQ(vmodes[0].yscale, 2);
  EXPECT_EQ(vmodes[0].special, 2);
  EXPECT_TRUE(vmodes[0].flags & VMF_STRETCH);
  EXPECT_EQ(winspecial, 0);
  EXPECT_EQ(winsync, 2);
  EXPECT_EQ(fssync, 3);
  EXPECT_EQ(saspectw, 1.5);
  EXPECT_EQ(winsizemuly, 2);
  EXPECT_EQ(winsizemulx, 3);  // 2.5 read, then rounded to whole by the integral scaling
  // The window shows the new range: 240 columns by 220 lines, x3 by x2.
  int cw, ch;
  plat::GetClientSize(&cw, &ch);
  // Clipping the sides leaves 240 of the 256 columns, and 240 x 3 = 720. The height is 220 x 2 =
  // 440.
  EXPECT_EQ(cw, 720);
  EXPECT_EQ(ch, 440);
  // TearDown does not close the main window, so the test that made it does.
  plat::DestroyMainWindow();
}

TEST_F(FrontDialogs, MessageLogWindowFollowsTheLog) {
  // The log outlives its window and may hold lines from earlier tests, which would spoil the exact
  // comparisons below.
  ClearLog();
  AddLogText("before", 1);
  MenuCommand(MENU_MSGLOG);
  int f = LogWindow();
  ASSERT_NE(f, 0);
  auto *w = static_cast<QWidget *>(plat::FormWidget(f));
  EXPECT_EQ(w->windowTitle().toStdString(), "Message Log");
  EXPECT_EQ(plat::GetText(f, LOG_TEXT), "before\n");
  AddLogText("two\nlines", 1);
  // The last argument tells whether the text ends its line. With 0 the line stays open, so "same "
  // and "line" join into one, while the line break inside "two\nlines" makes two.
  AddLogText("same ", 0);
  AddLogText("line", 1);
  EXPECT_EQ(plat::GetText(f, LOG_TEXT), "before\ntwo\nlines\nsame line\n");
  MenuCommand(MENU_MSGLOG);
  EXPECT_EQ(LogWindow(), f);
  plat::UserClick(f, LOG_CLOSE);
  EXPECT_EQ(LogWindow(), 0);
  AddLogText("after", 1);  // closed: only the ring
  MenuCommand(MENU_MSGLOG);
  ASSERT_NE(LogWindow(), 0);
  // A window opened again is filled from the stored log, so it also shows the line added while no
  // window was there.
  EXPECT_EQ(plat::GetText(LogWindow(), LOG_TEXT), "before\ntwo\nlines\nsame line\nafter\n");
}

}  // namespace
