// Pointing devices fed from the host mouse, and the arrow cursor the drawing tablet shows.
//
//   paddle, controller port  bit 4 position, 8 bits most significant first, then 1; bit 3 button
//   paddle, expansion port   $4016 bit 1 button; $4017 bit 1 position as above
//   mouse, controller port   bit 0: 8 bits of the report, bit 0 first, then 1
//                            report: buttons | $0C moved left, $04 right | $30 up, $10 down
//
// Host data of all three: x (0-255), y (0-239), button mask, as 32-bit integers.
#include <cstring>
#include "input/share.h"
#include "ppu.h"

namespace {

void HostXYB(void *data, int32 v[3]) {
  v[0] = v[1] = v[2] = 0;
  if (data) std::memcpy(v, data, 3 * sizeof(int32));
}

// ---- Paddle ----

struct Paddle {
  uint32 mzx;  // the position as sent, already complemented
  uint32 mzb;  // button, 0 or 1
  uint32 readbit;
};

Paddle PD[2];  // controller ports
Paddle PF;     // expansion port

// The knob's range maps the screen's width onto 98-242, sent inverted.
void PaddleUpdate(Paddle &p, void *data) {
  int32 v[3];
  HostXYB(data, v);
  int32 x = v[0] < 0 ? 0 : v[0];
  uint32 pos = uint32(x) * 144 / 240 + 98;
  if (pos > 242) pos = 242;
  p.mzx = ~pos;
  p.mzb = v[2] ? 1 : 0;
}

// The next position bit (most significant first), then 1 once all eight went out.
uint8 PaddleBit(Paddle &p) {
  if (p.readbit >= 8) return 1;
  uint8 b = (p.mzx >> (7 - p.readbit)) & 1;
  if (!zorvindbg) p.readbit++;
  return b;
}

uint8 ReadARK(int w) {
  uint8 r = uint8(PaddleBit(PD[w]) << 4);
  return r | uint8((PD[w].mzb & 1) << 3);
}
void StrobeARK(int w) { PD[w].readbit = 0; }
void UpdateARK(int w, void *data, int arg) { PaddleUpdate(PD[w], data); }

uint8 ReadARKFC(int w, uint8 ret) {
  uint8 b = w ? PaddleBit(PF) : uint8(PF.mzb & 1);
  return uint8((ret & ~2) | (b << 1));
}
void StrobeARKFC(void) { PF.readbit = 0; }
void UpdateARKFC(void *data, int arg) { PaddleUpdate(PF, data); }

INPUTC ARKC = {ReadARK, nullptr, StrobeARK, UpdateARK, nullptr, nullptr};
INPUTCFC ARKCFC = {ReadARKFC, nullptr, StrobeARKFC, UpdateARKFC, nullptr, nullptr};

// ---- Mouse ----

struct MOUSE {
  int32 mzx, mzy, mzxold, mzyold;
  uint32 readbit;
  uint32 data;  // the report byte
};

MOUSE MD[2];

uint32 Directions(const MOUSE &m) {
  int32 dx = m.mzxold - m.mzx, dy = m.mzyold - m.mzy;
  uint32 d = 0;
  if (dx > 0)
    d |= 0x0C;
  else if (dx < 0)
    d |= 0x04;
  if (dy > 0)
    d |= 0x30;
  else if (dy < 0)
    d |= 0x10;
  return d;
}

void UpdateMOUSE(int w, void *data, int arg) {
  MOUSE &m = MD[w];
  int32 v[3];
  HostXYB(data, v);
  m.mzxold = m.mzx;
  m.mzyold = m.mzy;
  m.mzx = v[0];
  m.mzy = v[1];
  m.data = uint32(v[2]) | Directions(m);
}

void StrobeMOUSE(int w) {
  MD[w].readbit = 0;
  MD[w].data |= Directions(MD[w]);
}

uint8 ReadMOUSE(int w) {
  MOUSE &m = MD[w];
  if (m.readbit >= 8) return 1;
  uint8 b = (m.data >> m.readbit) & 1;
  if (!zorvindbg) m.readbit++;
  return b;
}

INPUTC MOUSEC = {ReadMOUSE, nullptr, StrobeMOUSE, UpdateMOUSE, nullptr, nullptr};

// Arrow cursor, 11 x 19: 0 transparent, v drawn as host palette entry 127 + v (colours 0 and 1
// of the base palette).
constexpr char kCursor[19][12] = {
    "10000000000", "11000000000", "12100000000", "12210000000", "12221000000",
    "12222100000", "12222210000", "12222221000", "12222222100", "12222222210",
    "12222211111", "12212210000", "12101221000", "11001221000", "10000122100",
    "00000122100", "00000012210", "00000012210", "00000001100",
};

}  // namespace

INPUTC *ZORV_InitArkanoid(int w) {
  PD[w].mzx = 98;
  PD[w].mzb = 0;
  return &ARKC;
}

INPUTCFC *ZORV_InitArkanoidFC(void) {
  PF.mzx = 98;
  PF.mzb = 0;
  return &ARKCFC;
}

INPUTC *ZORV_InitMouse(int w) {
  uint32 keep = MD[w].readbit;
  std::memset(&MD[w], 0, sizeof MD[w]);
  MD[w].readbit = keep;
  return &MOUSEC;
}

// Negative corners are clipped as well as far ones, so a cursor half off the top-left edge
// still draws its visible part.
void ZORV_DrawCursor(uint8 *buf, int xc, int yc) {
  if (!buf || xc > 255 || yc > 239) return;
  for (int y = 0; y < 19; y++) {
    int py = yc + y;
    if (py < 0 || py > 239) continue;
    for (int x = 0; x < 11; x++) {
      int px = xc + x;
      if (px < 0 || px > 255) continue;
      char v = kCursor[y][x];
      if (v != '0') buf[py * 256 + px] = uint8(127 + (v - '0'));
    }
  }
}
