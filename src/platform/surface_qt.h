// The display layer under the front end's video code: one display object on the main window,
// a primary surface (the window's client area, or in full screen the picture of a display mode),
// off-screen surfaces in the display's pixel format, an 8-bit palette, a clipper, waiting for
// vertical blank, and lost surfaces with their restore.
//
// Qt cannot change the screen's own mode: a full-screen "display mode" is a primary surface of
// that size and depth, shown scaled over the whole screen. Pixel formats:
//   8 bits  palette indices (256-entry palette of red, green, blue, flags)
//   16 bits 5-6-5: red 0xF800, green 0x07E0, blue 0x001F
//   24 bits red 0xFF0000, green 0x00FF00, blue 0x0000FF, stored blue byte first
//   32 bits red 0xFF0000, green 0x00FF00, blue 0x0000FF
// Rectangles are {left, top, right, bottom}, right and bottom exclusive.
#pragma once
#include <cstdint>

namespace plat {

struct Surface;
struct Palette;
struct Clipper;

enum class SurfResult { Ok, Lost, Failed };

struct PixelFormat {
  bool rgb;  // false for palette indices
  int bits;
  uint32_t rmask, gmask, bmask;
};

// ---- Display object ----
// emulationonly: no hardware help (no stretching blits). False without a main window or when a
// display already exists.
bool DisplayCreate(bool emulationonly);
void DisplayRelease();
bool DisplayExists();
// Tells one display object from the next in reports; null without one.
const void *DisplayId();
// Whether blits may stretch in hardware (the off-screen surface can stay in video memory).
bool DisplayCanStretch();
// Normal (windowed) or exclusive full-screen use of the main window.
bool DisplaySetExclusive(bool exclusive);
// A full-screen display mode: 8, 16, 24 or 32 bits, 1 to 4096 pixels each way. Needs exclusive
// use. Surfaces made before are lost.
bool DisplaySetMode(int w, int h, int bits);
// Back to the desktop's mode; surfaces made before are lost.
void DisplayRestoreMode();
// The desktop's colour depth (the screen's 24-bit depth counts as 32).
int DesktopBits();
// Tests: pretend the desktop has this depth (0: the screen's own).
void SetDesktopBits(int bits);

// ---- Surfaces ----
// The primary: the client area (windowed) or the mode's picture (full screen), optionally with
// one back buffer for flipping (full screen only).
Surface *CreatePrimary(bool backbuffer);
// An off-screen surface of w by h pixels (1 to 4096) in the display's format.
Surface *CreateOffscreen(int w, int h, bool sysmem);
Surface *GetBackBuffer(Surface *primary);
// Frees the surface (a primary takes its back buffer along; a back buffer is freed with it).
void ReleaseSurface(Surface *s);
bool GetPixelFormat(const Surface *s, PixelFormat *pf);
int SurfaceWidth(const Surface *s);
int SurfaceHeight(const Surface *s);
// Direct access to the pixels (pitch bytes per row). The windowed primary has no pixels.
SurfResult LockSurface(Surface *s, uint8_t **bits, int *pitch);
// Ends the access; a full-screen primary shows its new contents.
void UnlockSurface(Surface *s);
// Makes a lost surface usable again; its contents are undefined until redrawn.
SurfResult RestoreSurface(Surface *s);
// Copies srect of src into drect of dst, stretching. A windowed primary's drect is in screen
// coordinates and lands in the client area (clipped to it with a clipper attached); a
// full-screen primary shows the result at once. Both surfaces need the same format.
SurfResult BlitSurface(Surface *dst, const int drect[4], Surface *src, const int srect[4]);
// Shows the back buffer and swaps it with the front.
SurfResult FlipSurface(Surface *primary);

// ---- Palette of an 8-bit display ----
Palette *CreatePalette(const uint8_t entries[1024]);
bool AttachPalette(Surface *primary, Palette *p);
SurfResult SetPaletteEntries(Palette *p, const uint8_t entries[1024]);
void ReleasePalette(Palette *p);

// ---- Clipper ----
Clipper *CreateClipper();
bool ClipperSetWindow(Clipper *c);
bool AttachClipper(Surface *primary, Clipper *c);
void ReleaseClipper(Clipper *c);

// ---- Vertical blank (a 60 Hz timed wait: the screen's own is not reachable) ----
bool WaitForVerticalBlank();
// in: whether the beam is in vertical blank now; false when it cannot be told.
bool VerticalBlankStatus(bool *in);

// ---- Tests ----
// Marks every surface lost, as a mode change by another program would.
void LoseSurfaces();
// Makes the next call of this kind fail.
enum class DisplayFault { None, Create, Exclusive, Mode, Primary, Offscreen, Attached, Palette, Clipper };
void InjectDisplayFault(DisplayFault f);
// Counts of presented pictures (for checks that something was shown).
int PresentCount();

}  // namespace plat
