// The network console and the play-server connection.
#include "netconsole.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "driver.h"
#include "drivers/common/netlink.h"
#include "frontstate.h"
#include "netplay.h"
#include "netwin.h"
#include "plat.h"

// Runs the console window and the link to the play server. Settings go from the variables below
// into the window's fields when it opens, and back through StoreNetFields before a connect or when
// it closes. ZORVD_NetworkConnect logs in and starts network play in the core, which then uses the
// send, receive and text services at the end. While a connect or receive waits, window events
// still arrive, so ending the connection then only sets abortwait, and the waiting call unwinds by
// itself.
int remotetport = 6731;
int netlocalplayers = 1;
char *netgamekey = nullptr;
char *netplayhost = nullptr;
char *netplaynick = nullptr;
char *netpassword = nullptr;

CFGSTRUCT NetplayConfig[] = {
    AC(remotetport),
    AC(netlocalplayers),
    ACS(netgamekey),
    ACS(netplayhost),
    ACS(netplaynick),
    {"netpassword", &netpassword, CFG_PROTECTED},
    ENDCFGSTRUCT,
};

// A ring of heap strings. netstattcount counts the lines added since the last clearing, not the
// lines held, and gives the next slot modulo NETSTAT_LINES.
char *netstatt[NETSTAT_LINES];
int netstattcount = 0;

namespace {

constexpr size_t kFieldMax = 255;
constexpr size_t kChatMax = 1023;

// A count, raised and lowered around each blocking netlink call; above 0, the connection must not
// be closed directly.
int waiting = 0;     // connects and receives under way
bool abortwait = false;  // the user ended the connection while it waited

void ClearLines(void) {
  for (char *&l : netstatt) {
    std::free(l);
    l = nullptr;
  }
  netstattcount = 0;
}

std::string Setting(const char *s) { return s ? s : ""; }

// Frees the old string, so no pointer to a setting may be kept across a store. Empty text leaves
// null, which Setting turns back into "".
void Replace(char **setting, const std::string &text) {
  std::free(*setting);
  *setting = nullptr;
  if (!text.empty()) *setting = CfgStrDup(text.substr(0, kFieldMax).c_str());
}

const int kFields[] = {plat::NET_HOST, plat::NET_PORT, plat::NET_PLAYERS, plat::NET_NICK,
                       plat::NET_GAMEKEY, plat::NET_PASSWORD};

// The console's look for a connection open (Disconnect, settings locked) or none.
void ConnectedLook(bool on) {
  if (!plat::NetWindowOpen()) return;
  plat::SetNetText(plat::NET_CONNECT, on ? "Disconnect" : "Connect");
  for (int id : kFields) plat::EnableNetControl(id, !on);
}

NetFields ReadFields(void) {
  NetFields f;
  f.host = plat::NetText(plat::NET_HOST);
  f.port = plat::NetText(plat::NET_PORT);
  f.nick = plat::NetText(plat::NET_NICK);
  f.gamekey = plat::NetText(plat::NET_GAMEKEY);
  f.password = plat::NetText(plat::NET_PASSWORD);
  f.players = plat::NetChoice(plat::NET_PLAYERS);
  return f;
}

// Ends the connection: at once, or, while a connect or receive waits, through that wait.
void EndConnection(void) {
  // Closing at once would take the link away from the netlink call still running on it further up
  // the stack.
  if (waiting) abortwait = true;
  else if (ZORVDnetplay || netlink::IsOpen()) ZORVD_NetworkClose();
}

// A termination signal gives the wait up too; it is delivered once the frame is over.
bool Pump(void) {
  // Once the wait is given up, no further window events are handled while it unwinds.
  if (!abortwait) plat::PumpNetWindowOnly();
  if (plat::TerminatePending()) abortwait = true;
  return !abortwait;
}

void OnButton(void) {
  // One button serves both ways. waiting counts too, because ZORVDnetplay is still 0 during the
  // first connect, when a press has to mean giving up.
  if (ZORVDnetplay || waiting) {
    EndConnection();
    return;
  }
  if (!GI) return;
  StoreNetFields(ReadFields());
  // A failure needs nothing here: ZORVD_NetworkClose has already put the button and fields back.
  if (ZORVD_NetworkConnect()) ConnectedLook(true);
}

void OnChat(void) {
  if (!ZORVDnetplay) return;
  std::string line = plat::NetText(plat::NET_CHAT), text;
  if (!TakeChatLine(&line, &text)) return;
  plat::SetNetText(plat::NET_CHAT, line);
  // The own line shows when the server's echo comes back.
  ZORVI_NetplayText(text.c_str());
}

void OnClosed(void) {
  // The fields are read while the window still exists. The connection ends last, and its closing
  // message is dropped because the console is gone.
  StoreNetFields(ReadFields());
  plat::CloseNetWindow();
  ClearLines();
  EndConnection();
}

const plat::NetWindowCalls kCalls = {OnButton, OnChat, OnClosed};

}  // namespace

void NetStatAdd(const char *text) {
  if (!plat::NetWindowOpen() || !text) return;
  char *&slot = netstatt[netstattcount % NETSTAT_LINES];
  std::free(slot);
  slot = strdup(text);
  netstattcount++;
  std::string all;
  for (const std::string &l : NetConsoleLines()) {
    if (!all.empty()) all += '\n';
    all += l;
  }
  plat::SetNetText(plat::NET_CONSOLE, all);
}

std::vector<std::string> NetConsoleLines(void) {
  std::vector<std::string> out;
  // With 70 lines added, k runs from 6 to 69: slots 6 to 63, then 0 to 5, which is oldest first.
  const int first = netstattcount > NETSTAT_LINES ? netstattcount - NETSTAT_LINES : 0;
  for (int k = first; k < netstattcount; k++) {
    const char *l = netstatt[k % NETSTAT_LINES];
    out.emplace_back(l ? l : "");
  }
  return out;
}

void ShowNetplayConsole(void) {
  if (plat::NetWindowOpen()) return;
  if (!plat::OpenNetWindow("Network Play", kCalls)) return;
  ClearLines();
  const NetFields f = NetFieldsFromSettings();
  plat::SetNetText(plat::NET_HOST, f.host);
  plat::SetNetText(plat::NET_PORT, f.port);
  plat::SetNetText(plat::NET_NICK, f.nick);
  plat::SetNetText(plat::NET_GAMEKEY, f.gamekey);
  plat::SetNetText(plat::NET_PASSWORD, f.password);
  plat::SetNetChoices(plat::NET_PLAYERS, {"1", "2", "3", "4"}, f.players);
  ConnectedLook(ZORVDnetplay != 0);
}

NetFields NetFieldsFromSettings(void) {
  NetFields f;
  f.host = Setting(netplayhost);
  f.port = std::to_string(static_cast<unsigned>(remotetport));
  f.nick = Setting(netplaynick);
  f.gamekey = Setting(netgamekey);
  f.password = Setting(netpassword);
  // The setting counts from 1 and the list from 0: 2 players select entry 1, and a value outside 1
  // to 4 selects entry 0.
  f.players = netlocalplayers >= 1 && netlocalplayers <= 4 ? netlocalplayers - 1 : 0;
  return f;
}

void StoreNetFields(const NetFields &f) {
  Replace(&netplayhost, f.host);
  Replace(&netplaynick, f.nick);
  Replace(&netgamekey, f.gamekey);
  Replace(&netpassword, f.password);
  remotetport = NetPortNumber(f.port);
  netlocalplayers = f.players >= 0 && f.players < 4 ? f.players + 1 : 1;
}

// Digits only, so a sign or an inner blank gives 0: " 6731 " is 6731, "67 31" is 0.
int NetPortNumber(const std::string &field) {
  // Blanks around the number are allowed, as in a dialog's number field.
  size_t a = field.find_first_not_of(" \t"), b = field.find_last_not_of(" \t");
  if (a == std::string::npos) return 0;
  long v = 0;
  for (size_t i = a; i <= b; i++) {
    if (field[i] < '0' || field[i] > '9') return 0;
    v = v * 10 + (field[i] - '0');
    if (v > 0x7FFFFFFF) return 0;
  }
  return static_cast<int>(v);
}

bool TakeChatLine(std::string *line, std::string *send) {
  if (line->find_first_of("\r\n") == std::string::npos) return false;
  send->clear();
  // The cut at 1,023 comes before line breaks are dropped, so they count towards it. Text beyond
  // the cut is lost, as the line is emptied.
  for (char c : line->substr(0, kChatMax))
    if (c != '\r' && c != '\n') *send += c;
  line->clear();
  return true;
}

bool NetWaiting(void) { return waiting > 0; }

int ZORVD_NetworkConnect(void) {
  if (!GI) return 0;
  netlink::Login l;
  l.host = Setting(netplayhost);
  l.port = remotetport;
  l.players = netlocalplayers;
  l.gamekey = Setting(netgamekey);
  l.password = Setting(netpassword);
  l.nick = Setting(netplaynick);
  std::memcpy(l.md5, GI->MD5, sizeof l.md5);
  abortwait = false;
  // A press during the attempt gives it up.
  if (plat::NetWindowOpen()) {
    plat::SetNetText(plat::NET_CONNECT, "Disconnect");
    for (int id : kFields) plat::EnableNetControl(id, false);
  }
  waiting++;
  const int divisor = netlink::Connect(l, NetStatAdd, Pump);
  waiting--;
  // abortwait is tested even after a successful login, since the user may have given up just
  // before it finished. The core is started only if both tests pass; on failure the close resets
  // the link, the flags and the console.
  if (!divisor || abortwait || !ZORVI_NetplayStart(netlocalplayers, divisor)) {
    ZORVD_NetworkClose();
    return 0;
  }
  ZORVDnetplay = 1;
  return 1;
}

// Also serves failed attempts, so it must work with the link half open or the window closed. Only
// bit 2 of NoWaiting belongs to this code; the other bits are kept.
void ZORVD_NetworkClose(void) {
  NetStatAdd("*** Connection lost.");
  ConnectedLook(false);
  netlink::Close();
  NoWaiting &= ~2;
  ZORVDnetplay = 0;
  abortwait = false;
  if (ZORVnetplay) ZORVI_NetplayStop();
}

int ZORVD_SendData(void *data, uint32 len) {
  return netlink::IsOpen() && netlink::Send(data, len) ? 1 : 0;
}

int ZORVD_RecvData(void *data, uint32 len) {
  // Cleared first, so the bit is set only when this receive succeeded and netlink reported more
  // data. After an abort, receives fail at once until a close or a new connect resets abortwait.
  NoWaiting &= ~2;
  if (!netlink::IsOpen() || abortwait) return 0;
  bool more = false;
  waiting++;
  const bool ok = netlink::Recv(data, len, &more);
  waiting--;
  if (!ok) return 0;
  if (more) NoWaiting |= 2;
  return 1;
}

void ZORVD_NetplayText(uint8 *text) {
  if (text) NetStatAdd(reinterpret_cast<const char *>(text));
}
