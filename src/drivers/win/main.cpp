// The program's life on its one thread: start-up, the main loop, the exit procedure and
// shut-down. Every wait sleeps with the event pump running, so the window stays responsive.
#include "main.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "args.h"
#include "configtab.h"
#include "corecalls.h"
#include "debug/debugger.h"
#include "driver.h"
#include "events.h"
#include "general.h"
#include "hostinput.h"
#include "hotkeys.h"
#include "menu.h"
#include "message.h"
#include "msglog.h"
#include "plat.h"
#include "ppuview/ppuview.h"
#include "display.h"
#include "sound.h"
#include "soundout.h"
#include "throttle.h"
#include "window.h"

static const char kConfigName[] = "zorv98.cfg";

int BlockingCheck(void) {
  // A running game has the keyboard: Alt and the menu letters are its keys. Paused or without a
  // game the menus take the keyboard again.
  plat::SetMenuKeys(!GI || userpause);
  moocow = 1;
  plat::Pump();
  moocow = 0;
  return exiting ? 0 : 1;
}

// Items 1 to 5 of every pass: a changed desktop, the pump, the focus and pause waits.
static void MainUpdateWindow(void) {
  if (vchanged && !fullscreen && !changerecursive && !nofocus) {
    SetVideoMode(0);
    vchanged = 0;
  }
  BlockingCheck();
  if (!(eoptions & EO_BGRUN)) {
    while (nofocus && !exiting) {
      StopSound();
      plat::SleepMs(75);
      BlockingCheck();
    }
  }
  if (userpause) {
    StopSound();
    while (userpause && !exiting) {
      plat::SleepMs(50);
      BlockingCheck();
    }
  }
}

static void MainExit(void) {
  static const char *const texts[4] = {
      "Are you sure you want to leave?  I'll become lonely!",
      "If you exit, I'll... EAT YOUR MOUSE.",
      "You can never really exit, you know.",
      "E-x-i-t?",
  };
  if (exiting) return;
  StopSound();
  if (goptions & GOO_CONFIRMEXIT) {
    if (plat::MessageBox(plat::BoxKind::Question, texts[rand() & 3], "Exit Zorvane?", true) !=
        plat::Answer::Yes)
      return;
  }
  EndProgram();
}

static void CloseForExit(void) {
  if (!GI) return;
  KillDebugger();
  ZORVI_CloseGame();
  GI = nullptr;
  RedoMenuGI(0);
}

static void MainEndProgram(void) {
  if (exiting) return;
  exiting = 1;
  // At a debugger stop the game closes once the processor has left the waiting instruction.
  if (!DebuggerHoldsGame()) CloseForExit();
}

void DoPriority(void) {
  bool high = eoptions & EO_HIGHPRIO;
  // A raise over the other programs, not the most there is: an unthrottled loop at the very
  // top starves the display server, which then delivers no key (not even the exit key).
  if (setpriority(PRIO_PROCESS, 0, high ? kHighNice : 0) != 0) {
    AddLogText(high ? "Error setting thread priority to THREAD_PRIORITY_HIGHEST."
                    : "Error setting thread priority to THREAD_PRIORITY_NORMAL.",
               1);
  }
}

// An empty base override counts for nothing: no folder may ever be made at the root.
const char *DataBase(void) { return DOvers[5] && *DOvers[5] ? DOvers[5] : BaseDir.c_str(); }

void CreateDirs(void) {
  if (!*DataBase()) return;
  for (int i = 0; i < 5; i++) {
    if (DOvers[i]) continue;
    std::string d = std::string(DataBase()) + "/" + defaultds[i];
    mkdir(d.c_str(), 0755);  // an existing folder stays; failures are not fatal
  }
}

void RemoveDirs(void) {
  if (!*DataBase()) return;
  for (int i = 0; i < 5; i++) {
    if (DOvers[i]) continue;
    std::string d = std::string(DataBase()) + "/" + defaultds[i];
    rmdir(d.c_str());  // only empty folders go
  }
}

void SetDirs(void) {
  ZORVI_SetSnapName(eoptions & EO_SNAPNAME);
  for (int i = 0; i < 5; i++) ZORVI_SetDirOverride(jlist[i], DOvers[i]);
  ZORVI_SetBaseDirectory(DataBase());
}

static bool MakeDirs(const std::string &dir) {
  for (size_t p = 1; p <= dir.size(); p++) {
    if (p == dir.size() || dir[p] == '/') {
      std::string part = dir.substr(0, p);
      if (mkdir(part.c_str(), 0755) != 0 && errno != EEXIST) return false;
    }
  }
  return true;
}

std::string GetBaseDirectory(const std::string &programfile) {
  size_t sep = programfile.find_last_of('/');
  if (sep != std::string::npos) {
    // A portable copy: the program's folder already holds its configuration.
    std::string dir = sep ? programfile.substr(0, sep) : std::string(1, '/');
    if (access((dir + "/" + kConfigName).c_str(), F_OK) == 0) return dir;
  }
  // Otherwise the user's data folder: never the build folder, whose cleaning would take the
  // saves and settings along, nor wherever the program was started from.
  std::string data;
  const char *x = getenv("XDG_DATA_HOME");
  if (x && *x == '/') {
    data = x;
  } else {
    const char *h = getenv("HOME");
    if (!h || !*h) return {};
    data = std::string(h) + "/.local/share";
  }
  data += "/zorvane";
  if (!MakeDirs(data)) return {};
  return data;
}

static void MainRefreshLines(void) {
  ZORVI_GetCurrentVidSystem(&srendline, &erendline);
  if (srendline < 0) srendline = 0;
  if (erendline > 239) erendline = 239;
  if (erendline < srendline) erendline = srendline;
  totallines = erendline - srendline + 1;
}

// A display rebuilt: quiet first (the frame loop stops meanwhile), then the window's size and
// the pointing devices follow the new output.
static void MainModeChanging(void) { StopSound(); }

static void MainModeChanged(int fs) {
  if (!fs) SetMainWindowStuff();
  InputScreenChanged(fs);
}

static void MainSetDirs(void) {
  CreateDirs();
  SetDirs();
}

const MainCalls maincalls = {MainUpdateWindow, MainExit,         MainEndProgram,
                             MainRefreshLines, MainModeChanging, MainModeChanged,
                             BlockingCheck,    DoPriority,       RemoveDirs,
                             MainSetDirs};

void ZORVD_Update(uint8 *XBuf, int32 *Buffer, int Count) {
  if (Count > 0 && Buffer) SoundStep(XBuf, Buffer, Count);
  else ThrottleStep(XBuf);
  UpdateZORVWindow();
  UpdateDebugger();
  ZORVD_UpdateInput();
  PPUViewDoBlit();
}

void ZORVD_UpdateInput(void) {
  ReadHostInput();
  KeyboardCommands();
  UpdateDevices();
}

// Everything a run starts from, so that a second run in the same process starts alike.
static void StartState(void) {
  GI = nullptr;
  exiting = moocow = nofocus = userpause = 0;
  vchanged = changerecursive = 0;
  xbsave = nullptr;
  tog = 0;
  winwidth = winheight = 0;
  mousex = mousey = mouseb = 0;
  cidisabled = 0;
  NoWaiting = 0;
  ResetHotKeys();
  ResetPacing();
  BaseDir.clear();
  SetConfigDefaults();
}

static void RunGames(void) {
  bool ran = false;
  while (GI) {
    ran = true;
    uint8 *gfx = nullptr;
    int32 *sound = nullptr;
    int32 ssize = 0;
    ZORVI_Emulate(&gfx, &sound, &ssize, 0);
    xbsave = gfx;
    ZORVD_Update(gfx, sound, ssize);
    if (exiting) CloseForExit();
  }
  if (ran) {
    xbsave = nullptr;
    plat::ClearFrame();
    StopSound();
  }
}

int ZorvMain(int argc, char *argv[]) {
  int status = 0;
  StartState();
  // The host's sleeps are already accurate to the millisecond: no timer resolution to ask for.
  char *game = nullptr;
  if (!ZORVI_Initialize()) goto doexito;

  srand(static_cast<unsigned>(plat::TickCountMs()));
  BaseDir = GetBaseDirectory(zorv_programfile.empty() ? plat::ProgramFile() : zorv_programfile);
  ZORV_SetLogFile(BaseDir.empty() ? "" : (BaseDir + "/stdout.txt").c_str());

  ZORVI_GetNTSCTH(&ntsctint, &ntschue);
  if (!BaseDir.empty()) LoadZORVConfig((BaseDir + "/" + kConfigName).c_str(), zorvconfig);
  CheckConfigValues();
  ZORVI_SetNTSCTH(ntsccol, ntsctint, ntschue);

  if (argc > 1) game = ParseArgies(argc, argv);

  palyo &= 1;
  genie &= 1;
  fullscreen &= 1;
  soundo &= 1;
  ZORVI_SetVidSystem(palyo);
  ZORVI_SetGameGenie(genie);
  ZORVI_SetSoundVolume(soundvolume);
  ZORVI_SetSoundQuality(soundquality);
  ParseGIInput(nullptr);

  CreateDirs();
  SetDirs();

  DoVideoConfigFix();
  DoPriority();
  if (eoptions & EO_CPALETTE) ZORVI_SetPaletteArray(cpalette);
  if (!game) fullscreen = 0;

  // Without a window nothing could be shown or ended by the user: report and leave.
  if (!plat::Init(argc, argv)) {
    const char *d = getenv("DISPLAY");
    fprintf(stderr, "Zorvane: cannot open a display (DISPLAY is %s%s%s).\n", d ? "\"" : "",
            d ? d : "not set", d ? "\"" : "");
    status = 1;
    goto doexito;
  }
  if (!CreateMainWindow()) {
    ZORVD_PrintError("Error creating the main window.");
    goto doexito;
  }
  if (!InitDInput()) goto doexito;
  if (soundo) soundo = InitSound();
  SetVideoMode(fullscreen);
  InitInputStuff();

  // Pacing always uses the high-resolution clock.
  tmethod = 1;
  tfreq = plat::ClockFreq() << 16;

  UpdateMenu();
  if (game) ALoad(game);
  else if (eoptions & EO_FOAFTERSTART) LoadNewGamey(nullptr);

  while (!exiting) {
    UpdateZORVWindow();
    UpdateDebugger();
    RunGames();
    if (!exiting) plat::SleepMs(static_cast<unsigned>(zorv_idlesleep));
  }

doexito:
  // Before the base folder is known there is no file to write; a start that failed keeps it.
  if (!BaseDir.empty() && status == 0) SaveZORVConfig((BaseDir + "/" + kConfigName).c_str(), zorvconfig);
  DestroyInput();
  ResetVideo();
  if (soundo) TrashSound();
  CloseWave();
  plat::DestroyMainWindow();
  ZORVI_Kill();
  return status;
}
