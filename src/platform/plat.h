// A thin desktop layer for the front end, over Qt Widgets: one main window with a menu bar and a
// client area that shows the picture, the event pump, message boxes, file and folder dialogs,
// cursor visibility, timers, a high-resolution clock and sleeping.
//
// The front end keeps its own loop: it calls Pump() where it wants pending events handled, and
// every window event reaches it through one handler, as plain data. Nothing here knows about the
// emulator.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace plat {

// ---- Application, pump, time ----
// Creates the application object once (later calls reuse it); false when no display is usable.
bool Init(int argc, char **argv);
bool Ready();
// Handles every pending event, including timers and repaints.
void Pump();
// While held, a termination signal is kept for later instead of delivered (a network wait
// pumps events in the middle of a frame); TerminatePending tells whether one waits.
void HoldTerminate(bool hold);
bool TerminatePending();
void SleepMs(unsigned ms);
// A monotonic high-resolution clock and its ticks per second.
uint64_t ClockTicks();
uint64_t ClockFreq();
// Milliseconds of a monotonic clock (the low-resolution clock).
uint64_t TickCountMs();
// The program's own file, as the system reports it; empty when unknown.
std::string ProgramFile();

// ---- Events of the main window ----
enum class Key {
  Other, Escape, Enter, Alt, ScrollLock, F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
};

enum class EventType {
  Close,          // the user asked to close the window
  Activate,       // active: the application gained (1) or lost (0) activation
  KeyDown,        // key, repeat, alt
  Command,        // id: a menu command
  MenuLoop,       // a menu is about to open (a modal loop starts)
  MouseMove,      // x, y in client coordinates
  MouseButton,    // buttons: bit 0 left, bit 1 right, bit 2 middle (the state after the change)
  Resized,        // width, height: the window's new outer size, not caused by SetOuterSize
  Maximized,      // the window was maximised
  Restored,       // the window left the maximised state
  DropFiles,      // files: the dropped files' names
  DisplayChange,  // the screen's resolution or depth changed
  Terminate,      // the system asked the program to end (SIGTERM, SIGINT, SIGHUP)
};

struct Event {
  explicit Event(EventType t) : type(t) {}
  EventType type;
  Key key = Key::Other;
  bool repeat = false;
  bool alt = false;
  int active = 0;
  int id = 0;
  int x = 0, y = 0;
  int buttons = 0;
  int width = 0, height = 0;
  std::vector<std::string> files;
};

typedef void (*EventHandler)(const Event &ev);

// ---- The main window ----
// A menu bar description: rows in order; a popup row opens a menu that the next End row closes.
enum class MenuRow { Item, Separator, Popup, Submenu, End };
struct MenuEntry {
  MenuRow row;
  int id;  // command id of an item; for a submenu the id its parent item carries
  const char *text;
};

bool CreateMainWindow(const char *title, int clientw, int clienth, const MenuEntry *menu,
                      EventHandler handler);
void DestroyMainWindow();
bool HasMainWindow();
// Size of the window as the front end sets it: client area plus menu bar when shown.
void SetOuterSize(int w, int h);
void GetOuterSize(int *w, int *h);
void GetClientSize(int *w, int *h);
// Height the menu bar adds above the client area while shown.
int MenuBarHeight();
// Top left of the client area on the screen; false when it cannot be mapped.
bool ClientOrigin(int *x, int *y);
void ShowNormal();
void ShowMaximized();
bool IsMaximized();
// Plain full-screen window without frame or menu (true), or back to the framed window with the
// place, size, state and menu bar it had before.
void SetFullScreenStyle(bool fs);
void SetCursorVisible(bool show);

// ---- Menu bar ----
void SetMenuShown(bool shown);
// Whether the keyboard reaches the menu bar (on by default). Off, a lone Alt does not move the
// focus into it and its mnemonics do not fire: those keys stay with the window. The mouse still
// opens the menus.
void SetMenuKeys(bool on);
bool MenuKeys();
bool MenuShown();
void EnableItem(int id, bool enabled);
void CheckItem(int id, bool checked);
void SetItemText(int id, const char *text);
// The items of a submenu (named by its parent's id): removed all, or appended one.
void ClearSubmenu(int parentid);
void AppendSubmenuItem(int parentid, int cmd, const std::string &text);
// What the menu bar shows, for checks: item state by id.
bool ItemEnabled(int id);
bool ItemChecked(int id);
std::string ItemText(int id);

// ---- The picture ----
// Copies a picture of 0x00RRGGBB pixels and shows it scaled over the whole client area.
void PresentFrame(const uint32_t *pixels, int w, int h);
// Forgets the picture; the client area is painted black.
void ClearFrame();
// The last presented picture as 0x00RRGGBB pixels; empty when none.
std::vector<uint32_t> LastFrame(int *w, int *h);
// Where a full-screen display mode of w by h pixels shows on an area of areaw by areah, as on a
// monitor switched to that mode: its aspect kept, centred (black bars around it), magnified by
// the largest whole number that fits, or shrunk to fit when even 1 does not. r: left, top,
// right, bottom.
void FitPicture(int w, int h, int areaw, int areah, int r[4]);
// The rectangle the last picture covers in the client area (left, top, right, bottom); false
// when there is none.
bool PictureRect(int r[4]);

// ---- Dialogs ----
enum class BoxKind { Error, Question, Info };
enum class Answer { Ok, Yes, No };
// A modal message box; owned boxes belong to the main window, the others are top-most.
Answer MessageBox(BoxKind kind, const char *text, const char *caption, bool owned);

struct FileFilter {
  const char *desc;
  const char *patterns;  // "*.nes;*.zip"
};
// Modal file dialogs; the chosen file's name, or empty when cancelled.
std::string OpenFileDialog(const char *title, const std::vector<FileFilter> &filters,
                           const char *startdir, bool existingonly);
std::string SaveFileDialog(const char *title, const std::vector<FileFilter> &filters,
                           const char *startdir);
std::string BrowseFolder(const char *title, const char *startdir);

// Answers every box and dialog instead of showing it (automated runs and tests).
struct DialogHook {
  Answer (*box)(BoxKind kind, const char *text, const char *caption);
  std::string (*file)(const char *title, bool save);
};
void SetDialogHook(const DialogHook *hook);

// ---- Timers ----
// Calls fn(id) every ms milliseconds from inside Pump(); returns the timer's id (0 on failure).
int StartTimer(int ms, void (*fn)(int id));
void KillTimer(int id);

}  // namespace plat
