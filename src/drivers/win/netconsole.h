// The network console and the play-server connection: the console window (its lines, the chat
// line, the connection settings, Connect and Disconnect), connecting and logging in, and the
// host services through which network play sends and receives bytes, shows chat and ends.
// Every wait for the server keeps the console answering, and Disconnect ends the wait.
#pragma once
#include <string>
#include <vector>
#include "config.h"

extern int remotetport;
extern int netlocalplayers;
extern char *netgamekey;
extern char *netplayhost;
extern char *netplaynick;
extern char *netpassword;  // stored sealed, never in clear text

extern CFGSTRUCT NetplayConfig[];

// The console keeps its last 64 lines; line k sits in slot k % 64.
constexpr int NETSTAT_LINES = 64;
extern char *netstatt[NETSTAT_LINES];
extern int netstattcount;

// Menu command: opens the console unless it is already open.
void ShowNetplayConsole(void);
// Adds a line to the console; dropped while the console is closed.
void NetStatAdd(const char *text);
// The lines the console holds, oldest first.
std::vector<std::string> NetConsoleLines(void);

// What the console's settings fields hold.
struct NetFields {
  std::string host, port, nick, gamekey, password;
  int players = 0;  // the list's selection: 0 to 3
};
NetFields NetFieldsFromSettings(void);
// Each text replaces its setting (up to 255 characters; empty leaves it unset); the port is
// the field's number, 0 when it is not one; the players are the selection + 1.
void StoreNetFields(const NetFields &f);
// The port field's number, 0 when the field is not an unsigned number that fits.
int NetPortNumber(const std::string &field);
// The chat line after a change: when it holds a line break (Enter), *send is its text without
// line breaks (at most 1,023 characters), the line is emptied and true returned.
bool TakeChatLine(std::string *line, std::string *send);

// Connects to the server and logs in with the settings and the loaded game; 1 on success.
int ZORVD_NetworkConnect(void);
// Whether a connect or a receive is waiting for the server now.
bool NetWaiting(void);
