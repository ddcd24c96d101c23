// Menu commands and the recent lists. The program's own model of the menu (enabled, checked,
// text, recent items) is kept here and handed to the menu bar as it changes.
#include "menu.h"

#include <cstdio>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <map>
#include <unistd.h>

#include "config.h"
#include "corecalls.h"
#include "debug/debugger.h"
#include "driver.h"
#include "hostinput.h"
#include "hostsvc.h"
#include "netconsole.h"
#include "ppuview/ppuview.h"
#include "frontstate.h"
#include "dlg_cheat.h"
#include "dlg_config.h"
#include "dlg_input.h"
#include "dlg_msglog.h"
#include "dlg_sound.h"
#include "dlg_video.h"
#include "display.h"
#include "soundout.h"
#include "window.h"

// Carries out the menu's commands and keeps a copy of each item's state next to the menu bar's.
// MenuInit starts the model afresh from ZorvMenu; after that, Enable, Check and SetText change the
// model and the bar together. A picked id enters at MenuCommand, and each way of opening a game
// ends in ALoad and LoadGame, which set GI, the recent files, the window and the greying. The
// recent lists hold heap strings, newest first, with null in empty slots, so a path taken from
// them can be freed once a new entry goes in.
char *rfiles[RECENT_MAX];
char *rdirs[RECENT_MAX];
// The folder where the Open dialog starts when no recent folder was picked; a heap string, or null
// until one is known.
char *gfsdir;

using plat::MenuEntry;
using plat::MenuRow;

// Each Popup row opens a level that an End row closes. The second End at the bottom has no Popup
// of its own and marks the end of the table, so it must stay last.
const MenuEntry ZorvMenu[] = {
    {MenuRow::Popup, 0, "&File"},
    {MenuRow::Item, MENU_OPEN, "&Open..."},
    {MenuRow::Item, MENU_CLOSE, "&Close"},
    {MenuRow::Submenu, MENU_RECENT, "&Recent"},
    {MenuRow::Submenu, MENU_RECENTDIRS, "Recent &Directories"},
    {MenuRow::Separator, 0, nullptr},
    {MenuRow::Item, MENU_LOADSTATE, "Load State From..."},
    {MenuRow::Item, MENU_SAVESTATE, "Save State As..."},
    {MenuRow::Separator, 0, nullptr},
    {MenuRow::Item, MENU_LOGSOUND, "Log &Sound As..."},
    {MenuRow::Separator, 0, nullptr},
    {MenuRow::Item, MENU_EXIT, "E&xit\tF12"},
    {MenuRow::End, 0, nullptr},
    {MenuRow::Popup, 0, "&NES"},
    {MenuRow::Item, MENU_RESET, "&Reset\tF10"},
    {MenuRow::Item, MENU_POWER, "&Power\tF11"},
    {MenuRow::Separator, 0, nullptr},
    {MenuRow::Item, MENU_CHEATS, "&Cheats..."},
    {MenuRow::Item, MENU_DEBUGGER, "&Debugger..."},
    {MenuRow::Item, MENU_PPUVIEW, "PPU View..."},
    {MenuRow::End, 0, nullptr},
    {MenuRow::Popup, 0, "&Config"},
    {MenuRow::Item, MENU_HIDEMENU, "Hide Menu\tF3"},
    {MenuRow::Item, MENU_BGRUN, "Active While Focus Lost"},
    {MenuRow::Separator, 0, nullptr},
    {MenuRow::Item, MENU_GENIE, "Game Genie"},
    {MenuRow::Item, MENU_PAL, "PAL Emulation"},
    {MenuRow::Separator, 0, nullptr},
    {MenuRow::Item, MENU_DIRECTORIES, "&Directories..."},
    {MenuRow::Item, MENU_GUI, "&GUI..."},
    {MenuRow::Item, MENU_INPUT, "&Input..."},
    {MenuRow::Item, MENU_NETPLAY, "&Network Play..."},
    {MenuRow::Item, MENU_PALETTE, "&Palette..."},
    {MenuRow::Item, MENU_SOUND, "&Sound..."},
    {MenuRow::Item, MENU_TIMING, "&Timing..."},
    {MenuRow::Item, MENU_VIDEO, "&Video..."},
    {MenuRow::End, 0, nullptr},
    {MenuRow::Popup, 0, "&Help"},
    {MenuRow::Item, MENU_MSGLOG, "&Message Log..."},
    {MenuRow::Separator, 0, nullptr},
    {MenuRow::Item, MENU_ABOUT, "&About..."},
    {MenuRow::End, 0, nullptr},
    {MenuRow::End, 0, nullptr},
};

static std::map<int, MenuItemState> items;
// Index 0 holds the recent files, index 1 the recent folders; each pair is a command id and its
// unescaped label.
static std::vector<std::pair<int, std::string>> recentitems[2];

const MenuItemState &MenuState(int id) {
  auto it = items.find(id);
  if (it != items.end()) return it->second;
  // Looked up with find, so asking for an unknown id adds nothing to the map. The answer is then
  // this shared default (enabled, unchecked, no text), static because a reference to it is
  // returned.
  static const MenuItemState none{};
  return none;
}

const std::vector<std::pair<int, std::string>> &RecentItems(int parentid) {
  return recentitems[parentid == MENU_RECENTDIRS ? 1 : 0];
}

static void Enable(int id, bool on) {
  items[id].enabled = on;
  plat::EnableItem(id, on);
}

static void Check(int id, bool on) {
  items[id].checked = on;
  plat::CheckItem(id, on);
}

static void SetText(int id, const char *text) {
  items[id].text = text;
  plat::SetItemText(id, text);
}

// Every command's window or dialog is in this build.
bool CommandAvailable(int id) {
  (void)id;
  return true;
}

// The commands greyed while no game is loaded.
static const int gameitems[] = {MENU_CLOSE, MENU_LOADSTATE, MENU_SAVESTATE, MENU_RESET,
                                MENU_POWER, MENU_CHEATS, MENU_DEBUGGER};

void RedoMenuGI(int gi) {
  for (int id : gameitems) Enable(id, gi && CommandAvailable(id));
}

// Reads the check marks back from the settings themselves, so call it after changing genie, palyo
// or EO_BGRUN by whatever route.
void UpdateMenu(void) {
  Check(MENU_GENIE, genie != 0);
  Check(MENU_PAL, palyo != 0);
  Check(MENU_BGRUN, (eoptions & EO_BGRUN) != 0);
}

std::string RecentLabel(int i, const char *path) {
  size_t n = strlen(path);
  // A long path keeps its end, where the file name is: with 130 characters the label starts at
  // offset 3 and shows the last 127.
  const char *shown = n >= RECENT_SHOWN + 1 ? path + n - RECENT_SHOWN : path;
  char head[8];
  // The tenth entry gets the digit 0, so the number is one digit wide and the head is four
  // characters long, which MenuEscape counts on.
  snprintf(head, sizeof head, "&%d. ", (i + 1) % 10);
  return std::string(head) + shown;
}

// The menu bar reads '&' as a mnemonic mark: a path's own ampersands are doubled.
static std::string MenuEscape(const std::string &label) {
  // The head's own ampersand is the mnemonic and must stay single, so doubling starts after it:
  // "&1. /a&b" becomes "&1. /a&&b".
  std::string out = label.substr(0, 4);  // "&N. "
  for (size_t i = 4; i < label.size(); i++) {
    out += label[i];
    if (label[i] == '&') out += '&';
  }
  return out;
}

// Rebuilds one submenu from its list, in the model and in the bar. The id is the base plus the
// slot number, so MenuCommand can get back to the entry by subtraction: 602 is rfiles[2]. An empty
// list greys the whole submenu.
static void UpdateRMenu(char **list, int item, int baseid) {
  Enable(item, list[0] != nullptr);
  auto &model = recentitems[item == MENU_RECENTDIRS ? 1 : 0];
  model.clear();
  plat::ClearSubmenu(item);
  for (int i = 0; i < RECENT_MAX; i++) {
    if (!list[i]) continue;
    std::string label = RecentLabel(i, list[i]);
    model.emplace_back(baseid + i, label);
    plat::AppendSubmenuItem(item, baseid + i, MenuEscape(label));
  }
}

// Puts path at the top without making a duplicate. A path already held is moved: adding C to A, B,
// C gives C, A, B with the same strings. A new one pushes the others down and the last is freed.
static void AddToList(char **list, const char *path) {
  for (int x = 0; x < RECENT_MAX; x++) {
    if (list[x] && !strcmp(list[x], path)) {
      char *t = list[x];
      for (int y = x; y > 0; y--) list[y] = list[y - 1];
      list[0] = t;
      return;
    }
  }
  // Copied before anything is freed or moved, so a failed allocation leaves the list as it was.
  char *copy = CfgStrDup(path);
  if (!copy) return;
  free(list[RECENT_MAX - 1]);
  for (int y = RECENT_MAX - 1; y > 0; y--) list[y] = list[y - 1];
  list[0] = copy;
}

// A file's one name from anywhere: the resolved path of an existing file, else the path made
// absolute against the working folder.
static std::string AbsoluteFile(const char *path) {
  char resolved[PATH_MAX];
  if (realpath(path, resolved)) return resolved;
  if (path[0] == '/') return path;
  char cwd[PATH_MAX];
  if (!getcwd(cwd, sizeof cwd)) return path;
  return std::string(cwd) + "/" + path;
}

// The path is made absolute first, so one file opened through two spellings takes a single entry,
// and the entry still works after the working folder changes.
void AddRecent(const char *path) {
  AddToList(rfiles, AbsoluteFile(path).c_str());
  UpdateRMenu(rfiles, MENU_RECENT, MENU_RFILE0);
}

void AddRecentDir(const char *path) {
  AddToList(rdirs, path);
  UpdateRMenu(rdirs, MENU_RECENTDIRS, MENU_RDIR0);
}

static int LoadGame(const char *path);

void MenuInit(void) {
  items.clear();
  int depth = 0;
  for (const MenuEntry *m = ZorvMenu;; m++) {
    if (m->row == MenuRow::Popup) {
      depth++;
    } else if (m->row == MenuRow::End) {
      // Only the End row met at depth 0 stops the walk; an End that closes a popup just lowers the
      // depth.
      if (depth-- == 0) break;
    } else if (m->row != MenuRow::Separator) {
      items[m->id].text = m->text;
      Enable(m->id, CommandAvailable(m->id));
    }
  }
  UpdateRMenu(rfiles, MENU_RECENT, MENU_RFILE0);
  UpdateRMenu(rdirs, MENU_RECENTDIRS, MENU_RDIR0);
  // Starts with the game commands greyed, whatever GI holds; RedoMenuGI has to be called again if
  // a game is already loaded.
  RedoMenuGI(0);
  UpdateMenu();
}

int ALoad(const char *path) {
  if (DebugRefuseAtStop()) return 0;
  BeginErrorGroup();  // the loader's reason and the general failure: one box
  int loaded = LoadGame(path);
  EndErrorGroup();
  return loaded;
}

// Loads the game and brings the front end in line with the result. On failure GI is null, and the
// last two calls still run, so the input devices and the greying follow the absence of a game.
static int LoadGame(const char *path) {
  std::string name = path;  // the recent list may free the text path points into
  GI = ZORVI_LoadGame(name.c_str());
  if (GI) {
    RefreshRenderedLines();
    SetMainWindowStuff();
    AddRecent(name.c_str());
    desiredfps = static_cast<uint64>(ZORVI_GetDesiredFPS()) >> 8;
    // The menu is hidden only if it is showing and the window is not full screen; the window is
    // then set up a second time because the menu has gone.
    if ((eoptions & EO_HIDEMENU) && !tog && !fullscreen) {
      tog = 1;
      HideMenu(1);
      SetMainWindowStuff();
    }
    if (eoptions & EO_FSAFTERLOAD) {
      changerecursive = 1;
      // If full screen cannot be set, the windowed mode is set again. changerecursive stays 1
      // across both attempts.
      if (!SetVideoMode(1)) SetVideoMode(0);
      changerecursive = 0;
    }
  } else {
    StopSound();
  }
  ParseGIInput(GI);
  RedoMenuGI(GI != nullptr);
  return GI != nullptr;
}

static const std::vector<plat::FileFilter> gamefilters = {
    {"All usable files(*.nes,*.nsf,*.fds,*.unf,*.zip,*.gz)", "*.nes;*.nsf;*.fds;*.unf;*.zip;*.gz"},
    {"All non-compressed usable files(*.nes,*.nsf,*.fds,*.unf)", "*.nes;*.nsf;*.fds;*.unf"},
    {"All files (*.*)", "*"},
};

// A null initdir means the plain Open command: the dialog starts in gfsdir, and the chosen folder
// becomes the new gfsdir. A pick from the recent folders leaves gfsdir alone. Cancelling changes
// nothing.
void LoadNewGamey(const char *initdir) {
  if (DebugRefuseAtStop()) return;
  std::string start = initdir ? initdir : (gfsdir ? gfsdir : "");
  bool fromgfs = initdir == nullptr;
  std::string path = plat::OpenFileDialog("Zorvane Open File...", gamefilters, start.c_str(), true);
  if (path.empty()) return;
  size_t sep = path.find_last_of('/');
  // The slash is kept: "/roms/a.nes" gives "/roms/".
  std::string dir = sep == std::string::npos ? std::string() : path.substr(0, sep + 1);
  AddRecentDir(dir.c_str());
  if (fromgfs) {
    char *copy = CfgStrDup(dir.c_str());
    if (copy) {
      free(gfsdir);
      gfsdir = copy;
    }
  }
  ALoad(path.c_str());
}

static const char kStateExt[] = ".zvs";
static const std::vector<plat::FileFilter> statefilters = {{"Zorvane Save State(*.zv?)", "*.zv?"}};

void SaveStateAs(void) {
  std::string name = plat::SaveFileDialog("Save State As...", statefilters, nullptr);
  if (name.empty()) return;
  // A bare name gets the state extension, so that Load State From's filter shows the file.
  size_t base = name.find_last_of('/');
  // The dot is looked for after the last slash only, so a dot in a folder name does not count:
  // "/v1.0/boss" becomes "/v1.0/boss.zvs", while "boss.zv1" stays as it is.
  base = base == std::string::npos ? 0 : base + 1;
  if (name.find('.', base) == std::string::npos) name += kStateExt;
  // Begin and End bracket the state call and must stay paired; a cancelled dialog returns before
  // either, here and in LoadStateFrom.
  DebugStateBegin();
  ZORVI_SaveState(name.c_str());
  DebugStateEnd();
}

void LoadStateFrom(void) {
  std::string name = plat::OpenFileDialog("Load State From...", statefilters, nullptr, true);
  if (name.empty()) return;
  DebugStateBegin();
  ZORVI_LoadState(name.c_str());
  DebugStateEnd();
}

void CloseWave(void) {
  ZORVI_EndWaveRecord();
}

int CreateSoundSave(void) {
  // Any recording under way ends before the dialog opens, so cancelling the dialog leaves none
  // running and returns 0.
  CloseWave();
  std::string name = plat::SaveFileDialog("Log Sound As...", {{"MS WAVE(*.wav)", "*.wav"}}, nullptr);
  if (name.empty()) return 0;
  return ZORVI_BeginWaveRecord(name.c_str());
}

std::string AboutText(void) {
  return std::string("Zorvane ") + ZORV_VERSION +
         "\n\nAn emulator of the NES and the Famicom.\n\nBuilt at " __TIME__ "\non " __DATE__
         "\nwith " __VERSION__;
}

void ShowAboutBox(void) {
  std::string t = AboutText();
  plat::MessageBox(plat::BoxKind::Info, t.c_str(), "About Zorvane", true);
}

// The debugger is shut while the game still exists. GI is cleared before the menu and the input
// devices are updated for having no game.
static void CloseGameCommand(void) {
  if (!GI || DebugRefuseAtStop()) return;
  KillDebugger();
  ZORVI_CloseGame();
  GI = nullptr;
  RedoMenuGI(0);
  ParseGIInput(nullptr);
}

void MenuCommand(int id) {
  if (!CommandAvailable(id)) return;
  // Recent entries are id ranges (600 to 609 and 700 to 709), not switch cases. The slot is
  // checked for null before use.
  if (id >= MENU_RFILE0 && id < MENU_RFILE0 + RECENT_MAX) {
    if (rfiles[id - MENU_RFILE0]) ALoad(rfiles[id - MENU_RFILE0]);
    return;
  }
  if (id >= MENU_RDIR0 && id < MENU_RDIR0 + RECENT_MAX) {
    if (rdirs[id - MENU_RDIR0]) {
      // Copied because LoadNewGamey adds to rdirs, which can free this very entry when it is the
      // last one.
      std::string dir = rdirs[id - MENU_RDIR0];
      LoadNewGamey(dir.c_str());
    }
    return;
  }
  switch (id) {
    case MENU_OPEN:
      StopSound();
      LoadNewGamey(nullptr);
      break;
    case MENU_CLOSE: CloseGameCommand(); break;
    case MENU_EXIT: DoZORVExit(); break;
    case MENU_SAVESTATE: SaveStateAs(); break;
    case MENU_LOADSTATE: LoadStateFrom(); break;
    case MENU_LOGSOUND:
      StopSound();
      SetText(MENU_LOGSOUND, CreateSoundSave() ? "Stop Sound Logging" : "Log Sound As...");
      break;
    case MENU_RESET:
      if (GI) ZORVI_ResetNES();
      break;
    case MENU_POWER:
      if (GI && !DebugRefuseAtStop()) ZORVI_PowerNES();
      break;
    case MENU_DEBUGGER: BeginDSeq(); break;
    case MENU_PPUVIEW: DoPPUView(); break;
    case MENU_HIDEMENU: ToggleHideMenu(); break;
    case MENU_BGRUN:
      eoptions ^= EO_BGRUN;
      UpdateMenu();
      break;
    case MENU_GENIE:
      genie ^= 1;
      ZORVI_SetGameGenie(genie);
      UpdateMenu();
      break;
    case MENU_PAL:
      palyo ^= 1;
      ZORVI_SetVidSystem(palyo);
      // The video system changes the frame rate and the rendered lines, so both are read again
      // before the window is sized from them.
      desiredfps = static_cast<uint64>(ZORVI_GetDesiredFPS()) >> 8;
      UpdateMenu();
      RefreshRenderedLines();
      SetMainWindowStuff();
      break;
    case MENU_NETPLAY: ShowNetplayConsole(); break;
    case MENU_ABOUT:
      StopSound();
      ShowAboutBox();
      break;
    case MENU_TIMING: ConfigTiming(); break;
    case MENU_GUI: ConfigGUI(); break;
    case MENU_DIRECTORIES: ConfigDirectories(); break;
    case MENU_PALETTE: ConfigPalette(); break;
    case MENU_SOUND: ConfigSound(); break;
    case MENU_VIDEO: ConfigVideo(); break;
    case MENU_INPUT: ConfigInput(); break;
    case MENU_CHEATS: ConfigAddCheat(); break;
    case MENU_MSGLOG: MakeLogWindow(); break;
    default: break;
  }
}
