// The main menu: its commands, greying and check marks, the recent files and folders, the Open
// dialog with the sequence every game opening shares, the state and sound-log dialogs, About.
#pragma once
#include <string>
#include <vector>
#include "plat.h"

enum MenuId {
  MENU_OPEN = 100, MENU_CLOSE = 101, MENU_RECENT = 102, MENU_RECENTDIRS = 103,
  MENU_SAVESTATE = 110, MENU_LOADSTATE = 111, MENU_LOGSOUND = 120, MENU_EXIT = 130,
  MENU_RESET = 200, MENU_POWER = 201, MENU_DEBUGGER = 203, MENU_CHEATS = 204, MENU_PPUVIEW = 205,
  MENU_HIDEMENU = 300, MENU_BGRUN = 301, MENU_GENIE = 310, MENU_PAL = 311,
  MENU_DIRECTORIES = 320, MENU_INPUT = 321, MENU_TIMING = 322, MENU_NETPLAY = 323,
  MENU_PALETTE = 324, MENU_SOUND = 325, MENU_VIDEO = 326, MENU_GUI = 327,
  MENU_ABOUT = 400, MENU_MSGLOG = 401,
  MENU_RFILE0 = 600, MENU_RDIR0 = 700,
};

constexpr int RECENT_MAX = 10, RECENT_SHOWN = 127;

extern char *rfiles[RECENT_MAX];
extern char *rdirs[RECENT_MAX];
extern char *gfsdir;
extern const plat::MenuEntry ZorvMenu[];

// The menu as the program last set it.
struct MenuItemState {
  bool enabled = true;
  bool checked = false;
  std::string text;
};
const MenuItemState &MenuState(int id);
// The commands and labels of a recent submenu (MENU_RECENT or MENU_RECENTDIRS), top first.
const std::vector<std::pair<int, std::string>> &RecentItems(int parentid);
// The label of entry i of a recent list.
std::string RecentLabel(int i, const char *path);
// False for commands whose part of the program is not in this build.
bool CommandAvailable(int id);

// Sets up the state of a new menu: recent submenus, greying, check marks.
void MenuInit(void);
void RedoMenuGI(int gi);
void UpdateMenu(void);
void AddRecent(const char *path);
void AddRecentDir(const char *path);
void MenuCommand(int id);
// The game-open sequence: load, window size, recent files, frame rate, menu hiding, full
// screen, input devices, greying. Returns 1 when the game loaded.
int ALoad(const char *path);
void LoadNewGamey(const char *initdir);
void SaveStateAs(void);
void LoadStateFrom(void);
int CreateSoundSave(void);
void CloseWave(void);
void ShowAboutBox(void);
std::string AboutText(void);
