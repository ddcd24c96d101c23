// The network console window: a modeless top-level window with the console lines, the chat
// line, the connection settings and the Connect button. It only shows and forwards: the front
// end fills the controls, reads them back and is told of the button, of every change of the
// chat line and of the window being closed by the user.
#pragma once
#include <string>
#include <vector>

namespace plat {

// Control ids.
enum NetControl {
  NET_CONSOLE = 101,   // read-only lines, kept scrolled to the end
  NET_CHAT = 102,      // the chat line; Enter goes into its text
  NET_SETTINGS = 100,  // the group box around 200-206
  NET_HOST = 200,
  NET_PORT = 201,
  NET_NICK = 203,
  NET_PLAYERS = 204,   // a drop-down list
  NET_GAMEKEY = 205,
  NET_PASSWORD = 206,  // hidden characters
  NET_CONNECT = 250,   // the default button
};

struct NetWindowCalls {
  void (*button)(void);       // NET_CONNECT pressed (or Enter in a settings field)
  void (*chatchanged)(void);  // the text of NET_CHAT changed
  void (*closed)(void);       // the user closed the window; it stays until CloseNetWindow
};

// Creates and shows the window; false when there is no application or it is already open.
bool OpenNetWindow(const char *title, const NetWindowCalls &calls);
// Destroys the window; safe from inside its own calls.
void CloseNetWindow();
bool NetWindowOpen();

void SetNetText(int id, const std::string &text);  // text controls and the button's label
std::string NetText(int id);
void SetNetChoices(int id, const std::vector<std::string> &choices, int selected);
int NetChoice(int id);  // the selected entry, -1 without one
void EnableNetControl(int id, bool on);
bool NetControlEnabled(int id);

// Handles pending events while the program waits inside a frame: every window is repainted,
// but only the network console takes the user's input, so nothing else can change the game
// under the waiting frame.
void PumpNetWindowOnly();

}  // namespace plat
