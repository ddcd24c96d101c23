// The oeka kids drawing tablet on the expansion port.
//
//   $4016 write  bit 0 clear: latch a new word; bit 0 set: bit 1 rising shifts the word
//   $4017 read   bit 2 1 while bit 1 is low (ready), bit 3 the data bit inverted
//
// The 18-bit word goes out from bit 17 down: bits 17-10 X, bits 9-2 Y, bit 1 in the drawing
// area or touching, bit 0 touching. The pen comes from the host mouse: x, y, button mask.
#include <cstring>
#include "input/share.h"

namespace {

uint32 OKX, OKY, OKB;  // host values
uint32 OKData;         // the word being shifted out
uint8 OKValR;          // the answer on $4017
uint8 LastWR;          // the last value written

uint32 Clamp255(int64 v) { return uint32(v < 0 ? 0 : (v > 255 ? 255 : v)); }

void OK_Write(uint8 V) {
  if (!(V & 1)) {
    OKData = 0;
    OKValR = 0;
    if (OKB) OKData |= 1;
    // The top 48 lines are the tablet's menu strip: bit 1 shows the pen is off it.
    if (OKY >= 48)
      OKData |= 2;
    else if (OKB)
      OKData |= 2;
    uint32 x = Clamp255(int64(OKX) * 240 / 256 + 8);
    uint32 y = Clamp255(int64(OKY) * 256 / 240 - 12);
    OKData |= (x << 10) | (y << 2);
  } else {
    if ((V & 2) && !(LastWR & 2)) OKData <<= 1;
    if (!(V & 2))
      OKValR = 4;
    else
      OKValR = (OKData & 0x40000) ? 0 : 8;
  }
  LastWR = V;
}

uint8 OK_Read(int w, uint8 ret) { return w ? uint8(ret | OKValR) : ret; }

void OK_Update(void *data, int arg) {
  uint32 v[3] = {0, 0, 0};
  if (data) std::memcpy(v, data, sizeof v);
  OKX = v[0];
  OKY = v[1];
  OKB = v[2];
}

// The pen is shown over the menu strip, where the game draws no pointer of its own.
void DrawOeka(uint8 *buf, int arg) {
  if (arg && OKY < 44) ZORV_DrawCursor(buf, int(OKX), int(OKY));
}

INPUTCFC OEKAC = {OK_Read, OK_Write, nullptr, OK_Update, nullptr, DrawOeka};

}  // namespace

INPUTCFC *ZORV_InitOekaKids(void) {
  OKValR = 0;
  return &OEKAC;
}
