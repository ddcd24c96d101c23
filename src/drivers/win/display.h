// The picture on the desktop: the windowed output (an off-screen surface stretched over the
// client area) or one of eleven full-screen display modes, the 256-entry host palette the core
// fills, the sync methods, lost surfaces, and the custom mode's checks.
#pragma once
#include "drivers/common/vidblit.h"
#include "types.h"

// One display mode.
struct vmdef {
  int x, y;   // resolution
  int bpp;    // 8, 16, 24 or 32
  int flags;  // 1: drawn at its own size and scaled by the display; 2: stretched over the screen
  int xscale, yscale;
  int srect[4], drect[4];  // computed for the custom mode: left, top, right, bottom
  int special;             // a Special scaler
};

enum { VMODES = 11 };
enum { VMF_DDSCALE = 1, VMF_STRETCH = 2 };
extern vmdef vmodes[VMODES];  // row 0 is the custom mode
extern const char *const vmstr[VMODES];
extern int vmod;        // full-screen mode in use
extern int winspecial;  // special scaler in the window
extern int disvaccel;   // 1: no hardware help in the window, 2: none in full screen
extern int winsync;     // 0 none, 1 wait for vertical blank, 2 lazy wait
extern int fssync;      // the same, and 3 double buffering

// The magnification of a special scaler (1 for none or an unknown one).
int SpecialFactor(int special);
// The width of the picture (240 columns with clipped sides, else 256) times scale.
int PictureWidth(int scale = 1);

// The picture's rectangle on the screen in the window (left, top, right, bottom); 0 when
// unknown.
int GetClientAbsRect(int r[4]);
// The mouse cursor over the window: shown (1) or hidden (0).
void ShowCursorAbs(int show);
int CursorShown(void);

// Builds the windowed (fs 0) or full-screen (fs 1) output from scratch; 1 on success, 0 on any
// failure (then the caller falls back to the window).
int SetVideoMode(int fs);
// The mode-change sequence: full screen when wanted, else (or when that fails) the window.
void ApplyVideoMode(void);
// Frees every display object; restores the desktop's mode after a full-screen one.
void ResetVideo(void);
// Presents one frame (256 bytes per line, 240 lines of palette indices).
void ZORVD_BlitScreen(uint8 *XBuf);
// Checks and derives the custom mode (row 0) for the drawn lines; 1 when it may be used.
int RecalcCustom(void);
// Brings a first and last drawn line into 0-239 with first <= last.
void ClampRenderedLines(int *first, int *last);
// Applies the sprite limit and the drawn lines to the core, and reads the lines in use back.
void DoVideoConfigFix(void);

// ---- For checks ----
// Where a full-screen frame goes. The picture (w by h pixels at x, y) is drawn into the locked
// surface: the off-screen surface (surfw by surfh) with display scaling, else the screen.
struct FullLayout {
  int surfw, surfh;
  int x, y, w, h;
  int scale;          // per-axis magnification of the conversion (the scaler's factor or 1)
  int srect[4], drect[4];  // the display-scaled blit; drect on the screen
  int own;            // 4 or 5: the scanline or "4 per 1" routine draws it
};
// The layout of mode row for the current drawn lines and side clipping; 0 when the picture does
// not fit the surface (nothing is drawn then).
int FullScreenLayout(int row, FullLayout *l);
// In full screen: the frame position (column, line of the drawn picture, before the first drawn
// line is added) under point (cx, cy) of the display mode's picture (the platform reports the
// mouse in the mode's pixels); 0 when not in full screen or the picture's place is unknown.
int FullScreenPicturePoint(int cx, int cy, int *px, int *py);
// The palette as the display is given it: 256 entries of red, green, blue, flags.
const uint8 *HostPalette(void);
