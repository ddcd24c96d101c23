// The connection to a play server over TCP (POSIX sockets): connecting and the login, and the
// byte transport the play protocol's host services use. Every wait is made of 100 ms rounds in
// which the caller's pump runs, so a window stays responsive and Disconnect always works.
//
// Login record (client to server):
//   0    4   length of the rest (total - 4), little-endian
//   4   16   game id: MD5 of the game's MD5 followed by the game key, or the game's MD5 alone
//   20  16   MD5 of the password, or 16 zero bytes without one (never the password itself)
//   36  64   zero
//   100  1   local players, 1-4
//   101  n   nickname, no terminator
// The server answers with one byte, the frame divisor (1-255).
#pragma once
#include <string>
#include <vector>
#include "types.h"

namespace netlink {

struct Login {
  std::string host;
  int port = 6731;
  int players = 1;  // local players, 1-4
  std::string gamekey, password, nick;
  uint8 md5[16] = {};  // the loaded game's digest
};

// The login record for these settings.
std::vector<uint8> LoginPacket(const Login &login);

// Called about every 100 ms while a connect or a receive waits; returning false gives up.
typedef bool (*Pump)(void);
// Lines for the console ("*** Connecting to remote host..." and so on).
typedef void (*Log)(const char *line);

// Connects and logs in; returns the frame divisor (1-255), or 0 with the reason logged and no
// connection left open.
int Connect(const Login &login, Log log, Pump pump);
bool IsOpen(void);
// Sends every byte (a peer that went away raises no signal); false on failure.
bool Send(const void *data, uint32 len);
// Receives exactly len bytes; false when the link failed, closed or the pump gave up. *more
// (when given) tells whether further bytes are already waiting.
bool Recv(void *data, uint32 len, bool *more);
void Close(void);

}  // namespace netlink
