// Modeless tool windows of the front end (debugger, memory viewer, picture viewer): a window of
// controls placed by pixel, each named by a number, whose user actions reach the owner's
// handler as plain events. Nothing here knows about the emulator.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace plat {

enum class Ctl {
  Label,    // static text
  Group,    // a frame with a title
  Edit,     // one-line text field
  Button,
  Check,    // check box
  List,     // list box, one selection
  Text,     // multi-line read-only text
  VScroll,  // vertical scroll bar
  Slider,   // horizontal track bar
  Image,    // a picture, scaled to the control's size
};

struct Control {
  Ctl kind;
  int id;
  const char *text;
  int x, y, w, h;
};

enum class ToolEv {
  Click,        // id: a button pressed
  Toggle,       // id: a check box clicked (value: its new state)
  EditDone,     // id: a text field lost the focus or took Enter
  EditChanged,  // id: a text field's text changed by the user
  DoubleClick,  // id, value: a list row double-clicked
  Scrolled,     // id, value: a scroll bar or slider moved to value
  MouseMove,    // x, y: the mouse in window coordinates
  RightClick,   // x, y: right button pressed or any double click
  Moved,        // x, y: the window's new top-left corner on the screen
  Activated,    // the window became active
  Closed,       // the user asked to close the window
};

struct ToolEvent {
  ToolEv type;
  int id = 0;
  int value = 0;
  int x = 0, y = 0;
};

typedef void (*ToolHandler)(const ToolEvent &ev);

// Opens a window of w by h pixels with the given controls (mono: a fixed-pitch font throughout)
// at no particular place; returns its handle, 0 on failure. Closing goes through the handler:
// the window stays until CloseToolWindow.
int OpenToolWindow(const char *title, int w, int h, const std::vector<Control> &controls,
                   ToolHandler handler, bool mono);
void CloseToolWindow(int win);
bool ToolWindowOpen(int win);
// Shows the window above the others and gives it the focus, without moving it.
void RaiseToolWindow(int win);
void MoveToolWindow(int win, int x, int y);

void SetControlText(int win, int id, const std::string &text);
std::string ControlText(int win, int id);
void EnableControl(int win, int id, bool on);
bool ControlEnabled(int win, int id);
void SetChecked(int win, int id, bool on);
bool Checked(int win, int id);
void SetEditLimit(int win, int id, int chars);

void ListClear(int win, int id);
void ListAdd(int win, int id, const std::string &text);
void ListRemove(int win, int id, int row);
void ListSelect(int win, int id, int row);  // -1: none
int ListSelection(int win, int id);         // -1 when none
std::vector<std::string> ListRows(int win, int id);

// Range, page step and position of a scroll bar or slider.
void SetScroll(int win, int id, int min, int max, int page, int pos);
int ScrollPos(int win, int id);

// A picture of 0x00RRGGBB pixels, pw by ph, shown over the whole control.
void SetImage(int win, int id, const uint32_t *pixels, int pw, int ph);
std::vector<uint32_t> ImagePixels(int win, int id, int *pw, int *ph);

// Acting as the user would, for automated runs and tests: the events go through the widgets.
void ClickControl(int win, int id);
void EnterText(int win, int id, const std::string &text);  // typed, then the focus leaves
void DoubleClickRow(int win, int id, int row);
void ScrollTo(int win, int id, int pos);
void RightClickAt(int win, int x, int y);
void CloseByUser(int win);

}  // namespace plat
