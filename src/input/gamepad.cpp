// Standard gamepads, and the four-player adapter that extends both controller ports.
//
// After a strobe each port shifts out one bit per read, A first:
//   reads 1-8    pad 1 on $4016, pad 2 on $4017   (A B Select Start Up Down Left Right)
//   reads 9-16   pad 3 on $4016, pad 4 on $4017   (through the adapter)
//   reads 17-24  the adapter's signature: $4016 0 0 0 1 0 0 0 0, $4017 0 0 1 0 0 0 0 0
// A plain pad without the adapter returns 1 from the ninth read on.
#include <cstring>
#include "bus.h"
#include "git.h"
#include "input.h"
#include "input/share.h"
#include "netplay.h"

uint8 joy[4] = {0, 0, 0, 0};
static uint8 joy_readbit[2] = {0, 0};  // reads since the last strobe, per port
static int FSDisable = 0;

SFORMAT ZORVCTRL_STATEINFO[] = {
    {joy_readbit, 2, "JYRB"},
    {joy, 4, "JOYS"},
    {&LastStrobe, 1, "LSTS"},
    {nullptr, 0, nullptr},
};

static uint8 ReadGP(int w) {
  // While the strobe is high the pads' shift registers keep reloading: every read gives A.
  if (LastStrobe & 1) return joy[w] & 1;
  uint8 b = joy_readbit[w];
  uint8 ret;
  if (b < 8)
    ret = (joy[w] >> b) & 1;
  else if (b < 16)
    ret = (joy[w + 2] >> (b - 8)) & 1;
  else
    ret = 0;
  if (FSDisable) {
    if (b >= 8) ret = 1;
  } else if (b == 19 - w) {
    ret = 1;
  }
  if (!zorvindbg) joy_readbit[w] = b + 1;  // a tool peeking at the bus does not shift
  return ret;
}

// The arcade cabinet's pads have no adapter: 1 after eight reads, and the count stops there.
static uint8 ReadGPVS(int w) {
  if (LastStrobe & 1) return joy[w] & 1;
  uint8 b = joy_readbit[w];
  if (b >= 8) return 1;
  if (!zorvindbg) joy_readbit[w] = b + 1;
  return (joy[w] >> b) & 1;
}

static void StrobeGP(int w) { joy_readbit[w] = 0; }

// The host's pads as last read by each port, apart from what network play agreed.
static uint8 localjoy[4];

// Port 0 takes pads 1 and 3 (host bytes 0 and 2), port 1 pads 2 and 4 (bytes 1 and 3). Network
// play and movies then see all four bytes, once per gamepad port, so twice a frame with pads on
// both ports.
static void UpdateGP(int w, void *data, int arg) {
  uint32 v = 0;
  if (data) std::memcpy(&v, data, sizeof(v));
  localjoy[w] = joy[w] = (v >> (8 * w)) & 0xFF;
  localjoy[w + 2] = joy[w + 2] = (v >> (8 * (w + 2))) & 0xFF;
  // The server is sent this player's own pads, never the ones it answered last time.
  if (ZORVnetplay && ZORV_NetplayPadsHook) {
    std::memcpy(joy, localjoy, sizeof localjoy);
    ZORV_NetplayPadsHook(joy);
  }
  if (ZORV_MoviePadsHook) ZORV_MoviePadsHook(joy);
  // The cabinet's exchange once per frame, when both pads' bytes are in: done after each port's
  // update it would hand pad 2 the swapped-back bytes and lose pad 1's buttons.
  if (w == 1 && ZORVGameInfo && ZORVGameInfo->type == GIT_VSUNI && ZORV_VSUniSwapHook)
    ZORV_VSUniSwapHook(&joy[0], &joy[1]);
}

static INPUTC GPC = {ReadGP, nullptr, StrobeGP, UpdateGP, nullptr, nullptr};
static INPUTC GPCVS = {ReadGPVS, nullptr, StrobeGP, UpdateGP, nullptr, nullptr};

INPUTC *ZORV_InitJoyPad(int w) {
  joy_readbit[w] = 0;
  joy[w] = 0;
  joy[w + 2] = 0;
  if (ZORVGameInfo && ZORVGameInfo->type == GIT_VSUNI) return &GPCVS;
  return &GPC;
}

void ZORVI_DisableFourScore(int s) { FSDisable = s; }

uint8 ZORV_GetJoyJoy(void) { return joy[0] | joy[1] | joy[2] | joy[3]; }
