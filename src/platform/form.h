// Dialogs described as plain data: a list of controls with numeric ids, built into a window with
// labels beside their controls, group boxes and rows. The front end reads and writes the
// controls by id and learns what the user did through one handler per dialog; the widgets only
// show and forward. Nothing here knows about the emulator.
#pragma once
#include <string>
#include <vector>

namespace plat {

enum class Ctl {
  Group,     // a group box titled text; the following items go inside until EndGroup
  EndGroup,
  Row,       // the following items side by side until EndRow
  EndRow,
  Label,     // static text (wrapped)
  Check,     // check box
  Radio,     // radio button; those in one group box exclude each other
  Combo,     // drop-down list, label text beside it
  Edit,      // one-line text field, label text beside it (lo: most characters, 0 any)
  Slider,    // horizontal track bar lo..hi, tick every step, label text beside it
  VSlider,   // vertical track bar
  Button,    // push button
  Default,   // the default push button (Enter)
  List,      // list box, label text above it
  Log,       // multi-line read-only text in a fixed-pitch font
};

struct FormItem {
  Ctl kind;
  int id;
  const char *text;
  int lo = 0, hi = 0, step = 0;
};

enum class FormEv {
  Clicked,    // a button, check box or radio button pressed
  Changed,    // a list's selection chosen, a track bar moved, a text edited
  Activated,  // a list row double-clicked or Enter pressed on it
  Closed,     // the window closed (close box, Escape): the form is gone after the call
};

// The handler gets the form, the control and what happened.
typedef void (*FormHandler)(int form, int id, FormEv ev);

// A modal form: builds it, calls init(form) to fill it, shows it and returns when it closes.
// The main window is disabled meanwhile; nothing else of the program runs but the handler.
void RunForm(const char *caption, const std::vector<FormItem> &items, FormHandler handler,
             void (*init)(int form));
// A modeless form without owner; returns its handle (0 on failure).
int OpenForm(const char *caption, const std::vector<FormItem> &items, FormHandler handler,
             void (*init)(int form));
// Closes a form (its handler sees Closed).
void CloseForm(int form);
bool FormOpen(int form);
void RaiseForm(int form);
void SetFormTitle(int form, const char *title);
// The form's window, for tests that look at it.
void *FormWidget(int form);

void SetCheck(int form, int id, bool on);
bool GetCheck(int form, int id);
void SetText(int form, int id, const std::string &text);  // edit, label, log (scrolled down)
std::string GetText(int form, int id);                     // edit, button or label text
void SetItems(int form, int id, const std::vector<std::string> &items);  // combo or list
void SetSel(int form, int id, int index);  // combo or list; -1 none
int GetSel(int form, int id);
int ItemCount(int form, int id);
std::string ItemText(int form, int id, int index);
void SetPos(int form, int id, int pos);  // track bar
int GetPos(int form, int id);
void EnableCtl(int form, int id, bool on);
bool CtlEnabled(int form, int id);
// Keeps the keyboard focus on the form (a wait for keys reads every key through keyfn: the
// key's platform code; no key reaches any control meanwhile). Null ends it.
void GrabKeys(int form, void (*keyfn)(int form, int key));

// For automated runs and tests: called with every modal form right after init, before it is
// shown; a form the hook closes is never shown.
void SetFormHook(void (*hook)(int form, const char *caption));
// Acts on a control as the user would: clicks it, chooses entry v of a list, moves a track bar
// to v, types text into an edit, double-clicks row v of a list. The handler sees the events.
void UserClick(int form, int id);
void UserChoose(int form, int id, int v);
void UserType(int form, int id, const std::string &text);
void UserActivate(int form, int id, int row);
void UserKey(int form, int key);

}  // namespace plat
