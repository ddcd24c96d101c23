// Network play: the play protocol as the core speaks it. Every player's machine runs the whole
// emulation; the pads, console commands, save states, cheat lists and chat go through a play
// server, which answers each pad block with the pads of all four players.
//
// On the wire (numbers 32-bit little-endian):
//   pad block      client -> server  the local pads, player 1 first (a first byte $FF is sent
//                                    as $0F: $FF announces a command block)
//   command block  client -> server  $FF, padding to `numlocal` bytes, length L, command;
//                                    L payload bytes follow
//   server block   server -> client  4 bytes, command: command 0 ends the frame and the 4 bytes
//                                    are the pads; otherwise they are a payload length
//   file payload   uncompressed size S, then the file in zlib format (L = compressed + 4)
//   commands       $01 reset, $02 power, $07 coin, $08-$0F DIP switches, $18-$1A disk,
//                  $80 save state, $81 (server) send your cheats and state, $82 cheat file,
//                  $90 chat text
#pragma once
#include <cstdio>
#include "input.h"  // ZORVnetplay
#include "types.h"


enum : int {
  ZORVNET_STATE = 0x80,
  ZORVNET_REQUEST = 0x81,
  ZORVNET_CHEATS = 0x82,
  ZORVNET_TEXT = 0x90,
};

// Limits on what a peer may announce; more counts as a broken connection.
inline constexpr uint32 ZORVNET_MAXFILE = 500000;
inline constexpr uint32 ZORVNET_MAXTEXT = 100000;

// Starts network play after the login: nlocal local players (1-4) and the frame divisor
// (1-255); 0 when either is out of range.
int ZORVI_NetplayStart(int nlocal, int divisor);
// Ends network play; the cheats that came from the server are dropped, the player's own read
// again.
void ZORVI_NetplayStop(void);
// Sends a chat text; 1 on success.
int ZORVI_NetplayText(const char *text);
// Sends a command block without payload (console commands); 1 on success.
int ZORVNET_SendCommand(int cmd, uint32 len);
// Sends a file as a command's payload; 0 when it cannot be read or the connection failed.
int ZORVNET_SendFile(int cmd, const char *path);
int ZORVNET_SendFP(int cmd, FILE *fp);

// The exchange at a gamepad-port update: the four pad bytes become the server's.
void NetplayUpdate(uint8 *joy);
