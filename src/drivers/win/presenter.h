// The picture in the main window: the 256-colour host palette the core fills, and a frame
// presenter that turns the frame buffer's drawn lines into pixels scaled over the client area.
// The display-mode table and its settings are kept here for the configuration file.
#pragma once
#include "types.h"

struct vmdef {
  int x, y, bpp, flags, xscale, yscale;
  int srect[4], drect[4];
  int special;  // 0 none, 1 hq2x, 2 Scale2x, 3 hq3x, 4 Scale3x
};

enum { VMODES = 11, SPECIALS = 5 };
extern vmdef vmodes[VMODES];
extern int vmod;        // full-screen mode in use
extern int winspecial;  // special scaler in the window
extern int disvaccel;
extern int winsync;
extern int fssync;

// The scaler factor of a special scaler (1 for none or an unknown one).
int SpecialFactor(int special);

// Builds the windowed (fs 0) or full-screen (fs 1) output; 1 on success.
int SetVideoMode(int fs);
void ResetVideo(void);
void ZORVD_BlitScreen(uint8 *XBuf);
// The host palette as 0x00RRGGBB.
uint32 HostColour(uint8 index);
// Converts the drawn part of a frame (lines srendline..erendline, 240 columns when the sides
// are clipped) to pixels; returns the width.
int ConvertFrame(const uint8 *XBuf, uint32 *out);
