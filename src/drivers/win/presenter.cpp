// A plain presenter: palette lookup into 32-bit pixels, scaled by the window's client area.
#include "presenter.h"

#include <vector>

#include "driver.h"
#include "main.h"
#include "plat.h"
#include "soundout.h"
#include "window.h"

// Turns the core's 8-bit frames into 32-bit pixels for the main window. ZORVD_SetPalette fills the
// lookup table, ZORVD_BlitScreen runs a frame through ConvertFrame and passes the result to the
// platform, and SetVideoMode switches between window and full screen. The mode table and the
// settings beside it take no part in that path.
vmdef vmodes[VMODES] = {
    {320, 240, 8, 0, 1, 1, {0, 0, 0, 0}, {0, 0, 0, 0}, 0},
    {320, 240, 8, 0, 1, 1, {0, 0, 0, 0}, {0, 0, 0, 0}, 0},
    {512, 384, 8, 0, 1, 1, {0, 0, 0, 0}, {0, 0, 0, 0}, 0},
    {640, 480, 8, 0, 1, 1, {0, 0, 0, 0}, {0, 0, 0, 0}, 0},
    {640, 480, 8, 0, 1, 1, {0, 0, 0, 0}, {0, 0, 0, 0}, 0},
    {640, 480, 8, 0, 1, 1, {0, 0, 0, 0}, {0, 0, 0, 0}, 0},
    {640, 480, 8, 1, 2, 2, {0, 0, 0, 0}, {0, 0, 0, 0}, 0},
    {1024, 768, 8, 1, 4, 3, {0, 0, 0, 0}, {0, 0, 0, 0}, 0},
    {1280, 1024, 8, 1, 5, 4, {0, 0, 0, 0}, {0, 0, 0, 0}, 0},
    {1600, 1200, 8, 1, 6, 5, {0, 0, 0, 0}, {0, 0, 0, 0}, 0},
    {800, 600, 8, 3, 0, 0, {0, 0, 0, 0}, {0, 0, 0, 0}, 0},
};
int vmod = 0;
int winspecial = 0;
int disvaccel = 0;
int winsync = 0;
int fssync = 0;

// The same colours twice, as bytes to read back and packed for conversion; ZORVD_SetPalette has to
// write both.
static uint8 color_palette[256][3];
static uint32 lut[256];

int SpecialFactor(int special) {
  static const int specialmlut[SPECIALS] = {1, 2, 2, 3, 3};
  return special >= 0 && special < SPECIALS ? specialmlut[special] : 1;
}

void ZORVD_SetPalette(uint8 index, uint8 r, uint8 g, uint8 b) {
  color_palette[index][0] = r;
  color_palette[index][1] = g;
  color_palette[index][2] = b;
  lut[index] = (uint32(r) << 16) | (uint32(g) << 8) | b;
}

void ZORVD_GetPalette(uint8 index, uint8 *r, uint8 *g, uint8 *b) {
  *r = color_palette[index][0];
  *g = color_palette[index][1];
  *b = color_palette[index][2];
}

uint32 HostColour(uint8 index) { return lut[index]; }

int ConvertFrame(const uint8 *XBuf, uint32 *out) {
  // Both ends are clamped to 0-239 and last is never below first, so at least one line comes out;
  // 8 and 231 give 224.
  int first = srendline < 0 ? 0 : (srendline > 239 ? 239 : srendline);
  int last = erendline < first ? first : (erendline > 239 ? 239 : erendline);
  int x0 = (eoptions & EO_CLIPSIDES) ? 8 : 0;
  int w = (eoptions & EO_CLIPSIDES) ? 240 : 256;
  for (int y = first; y <= last; y++) {
    const uint8 *src = XBuf + y * 256 + x0;
    for (int x = 0; x < w; x++) *out++ = lut[src[x]];
  }
  return w;
}

void ZORVD_BlitScreen(uint8 *XBuf) {
  // Remembered even when there is no window to draw in.
  xbsave = XBuf;
  if (!XBuf || !plat::HasMainWindow()) return;
  static std::vector<uint32> pixels(256 * 240);
  int w = ConvertFrame(XBuf, pixels.data());
  // Must clamp exactly as ConvertFrame does, or the height passed on would not match the rows
  // written.
  int first = srendline < 0 ? 0 : (srendline > 239 ? 239 : srendline);
  int last = erendline < first ? first : (erendline > 239 ? 239 : erendline);
  plat::PresentFrame(pixels.data(), w, last - first + 1);
}

void ResetVideo(void) { ShowCursorAbs(1); }

int SetVideoMode(int fs) {
  if (!plat::HasMainWindow()) return 0;
  // Puts the cursor back first; the full-screen branch hides it again.
  ResetVideo();
  StopSound();
  if (fs) {
    HideFWindow(1);
    ShowCursorAbs(0);
    fullscreen = 1;
    return 1;
  }
  HideFWindow(0);
  SetMainWindowStuff();
  fullscreen = 0;
  return 1;
}
