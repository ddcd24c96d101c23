// Pictures of the dialogs for the documentation: run with ZORV_SHOTS=<folder> on an X display
// (tests/drivers/win/xdisplay.sh); skipped otherwise.
#include <gtest/gtest.h>

#include <QPixmap>
#include <QWidget>
#include <cstdlib>
#include <string>

#include "configtab.h"
#include "dlg_config.h"
#include "dlg_msglog.h"
#include "dlg_sound.h"
#include "dlg_input.h"
#include "dlg_cheat.h"
#include "driver.h"
#include "form.h"
#include "fronttest.h"
#include "main.h"
#include "menu.h"
#include "msglog.h"
#include "plat.h"
#include "cheat.h"

namespace {

std::string shotdir;
// File name for the next dialog that opens; empty means no picture is taken.
std::string nextname;

// Pumps events for about 200 ms (20 rounds of 10 ms) before grabbing, so that the window has been
// laid out and painted.
void Save(int form, const std::string &name) {
  auto *w = static_cast<QWidget *>(plat::FormWidget(form));
  ASSERT_NE(w, nullptr);
  w->show();
  w->raise();
  for (int i = 0; i < 20; i++) {
    plat::Pump();
    plat::SleepMs(10);
  }
  EXPECT_TRUE(w->grab().save(QString::fromStdString(shotdir + "/" + name + ".png")));
}

// Clicking the port 1 button opens the gamepad grid inside this call, so Hook runs again before
// the input dialog is closed. The old name must be cleared and the new one set before that click.
void Hook(int form, const char *caption) {
  if (!nextname.empty()) {
    Save(form, nextname);
    nextname.clear();
  }
  if (std::string(caption) == "Input Configuration") {
    nextname = "dialog-gamepad";
    plat::UserClick(form, INP_CONF1);
  }
  plat::CloseForm(form);
}

TEST(FrontDialogShots, EveryKind) {
  const char *d = getenv("ZORV_SHOTS");
  if (!d || !getenv("DISPLAY")) GTEST_SKIP() << "set ZORV_SHOTS on an X display";
  shotdir = d;
  fronttest::ResetFront();
  ASSERT_TRUE(plat::Init(0, nullptr));
  ASSERT_TRUE(ZORVI_Initialize());
  plat::SetFormHook(Hook);
  struct Modal {
    int cmd;
    const char *name;
  } modals[] = {{MENU_TIMING, "dialog-timing"}, {MENU_DIRECTORIES, "dialog-directories"},
                {MENU_VIDEO, "dialog-video"}};
  for (const Modal &m : modals) {
    // Set before the command, since the picture is taken while the command runs.
    nextname = m.name;
    MenuCommand(m.cmd);
  }
  MenuCommand(MENU_PALETTE);
  // The palette, sound and log windows are saved directly through their handles once their
  // commands have returned, not by Hook.
  Save(PaletteWindow(), "dialog-palette");
  MenuCommand(MENU_SOUND);
  Save(SoundWindow(), "dialog-sound");
  AddLogText("Loading " ZORV_FIXTURE_DIR "/cheat_counter.nes...", 1);
  ASSERT_TRUE(ALoad(ZORV_FIXTURE_DIR "/cheat_counter.nes"));
  nextname = "dialog-input";
  MenuCommand(MENU_INPUT);
  MenuCommand(MENU_MSGLOG);
  Save(LogWindow(), "dialog-msglog");
  // A started search and one cheat give both lists of the cheat dialog something to show.
  ZORVI_CheatSearchBegin();
  ZORVI_AddCheat("hold the counter", 0x10, 80, -1, CHEAT_PERIODIC);
  nextname = "dialog-cheats";
  MenuCommand(MENU_CHEATS);
  ButtConfig bc{};
  nextname = "dialog-wait";
  DWaitButton("Start", &bc);
  plat::SetFormHook(nullptr);
  MenuCommand(MENU_CLOSE);
  SetConfigDefaults();
}

}  // namespace
