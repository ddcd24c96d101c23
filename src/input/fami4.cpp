// The Famicom four-player adapter on the expansion port: pad 3 on bit 1 of $4016, pad 4 on
// bit 1 of $4017, A first; bit 1 reads 1 after eight reads. It has no host data of its own:
// pads 3 and 4 come from the gamepad ports' updates.
#include "input/share.h"
#include "bus.h"

static uint8 F4ReadBit[2] = {0, 0};  // reads since the last strobe, per port

static uint8 ReadFami4(int w, uint8 ret) {
  ret &= 1;  // the port's pad bit
  // While the strobe is high the adapter's shift registers keep reloading.
  if (LastStrobe & 1) return ret | ((joy[w + 2] & 1) << 1);
  uint8 b = F4ReadBit[w];
  if (b >= 8) return ret | 2;
  if (!zorvindbg) F4ReadBit[w] = b + 1;  // a tool peeking at the bus does not shift
  return ret | (((joy[w + 2] >> b) & 1) << 1);
}

static void StrobeFami4(void) { F4ReadBit[0] = F4ReadBit[1] = 0; }

static INPUTCFC FAMI4C = {ReadFami4, nullptr, StrobeFami4, nullptr, nullptr, nullptr};

INPUTCFC *ZORV_InitFami4(void) {
  F4ReadBit[0] = F4ReadBit[1] = 0;
  return &FAMI4C;
}
