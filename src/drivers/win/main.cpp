// The program's life on its one thread: start-up, the main loop, the exit procedure and
// shut-down. Every wait sleeps with the event pump running, so the window stays responsive.
#include "main.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "args.h"
#include "configtab.h"
#include "corecalls.h"
#include "driver.h"
#include "general.h"
#include "hostinput.h"
#include "hotkeys.h"
#include "menu.h"
#include "msglog.h"
#include "plat.h"
#include "video.h"
#include "sound.h"
#include "soundout.h"
#include "throttle.h"
#include "window.h"

ZORVGI *GI = nullptr;
std::string BaseDir;
int exiting = 0;
int moocow = 0;
int nofocus = 0;
int userpause = 0;
int fullscreen = 0;
int soundo = 1;
int vchanged = 0;
int changerecursive = 0;
uint8 *xbsave = nullptr;
int srendline = 8, erendline = 231, totallines = 224;
uint64 tmethod = 1, tfreq = 0, desiredfps = 0;
char *DOvers[6];
const char *const defaultds[5] = {"cheats", "gameinfo", "sav", "zvs", "snaps"};
const int jlist[5] = {ZORVIOD_CHEATS, ZORVIOD_MISC, ZORVIOD_NV, ZORVIOD_STATE, ZORVIOD_SNAPS};
uint32 eoptions = EO_BGRUN | EO_FORCEISCALE;
uint32 goptions = GOO_DISABLESS;
int palyo = 0;
int genie = 0;
int ntsccol = 0, ntsctint = 56, ntschue = 72;
int srendlinen = 8, erendlinen = 231, srendlinep = 0, erendlinep = 239;
uint8 cpalette[192];

std::string zorv_programfile;
int zorv_idlesleep = 50;

static const char kConfigName[] = "zorv98.cfg";

int BlockingCheck(void) {
  moocow = 1;
  plat::Pump();
  moocow = 0;
  return exiting ? 0 : 1;
}

// Items 1 to 5 of every pass: a changed desktop, the pump, the focus and pause waits.
void UpdateZORVWindow(void) {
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

void DoZORVExit(void) {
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

void EndProgram(void) {
  if (exiting) return;
  exiting = 1;
  if (GI) {
    ZORVI_CloseGame();
    GI = nullptr;
    RedoMenuGI(0);
  }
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
    std::string dir = programfile.substr(0, sep);
    if (dir.empty()) dir = "/";
    if (access(dir.c_str(), W_OK) == 0) return dir;
  }
  // An installed program's folder is not the user's: keep the data in the user's data folder.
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

void RefreshRenderedLines(void) {
  ZORVI_GetCurrentVidSystem(&srendline, &erendline);
  if (srendline < 0) srendline = 0;
  if (erendline > 239) erendline = 239;
  if (erendline < srendline) erendline = srendline;
  totallines = erendline - srendline + 1;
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
  }
  if (ran) {
    xbsave = nullptr;
    plat::ClearFrame();
    StopSound();
  }
}

int ZorvMain(int argc, char *argv[]) {
  StartState();
  // The host's sleeps are already accurate to the millisecond: no timer resolution to ask for.
  char *game = nullptr;
  if (!ZORVI_Initialize()) goto doexito;

  srand(static_cast<unsigned>(plat::TickCountMs()));
  BaseDir = GetBaseDirectory(zorv_programfile.empty() ? plat::ProgramFile() : zorv_programfile);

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
  if (!plat::Init(argc, argv) || !CreateMainWindow()) {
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
    RunGames();
    if (!exiting) plat::SleepMs(static_cast<unsigned>(zorv_idlesleep));
  }

doexito:
  // Before the base folder is known there is no file to write.
  if (!BaseDir.empty()) SaveZORVConfig((BaseDir + "/" + kConfigName).c_str(), zorvconfig);
  DestroyInput();
  ResetVideo();
  if (soundo) TrashSound();
  CloseWave();
  plat::DestroyMainWindow();
  ZORVI_Kill();
  return 0;
}
