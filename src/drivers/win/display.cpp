// Display modes and presentation. The frame is 256 palette indices per line; only the lines
// srendline..erendline are shown, and 240 columns (from column 8) with clipped sides. The
// conversion into surface pixels is vidblit's; this file decides where the picture goes.
#include "display.h"

#include <cstdio>
#include <cstring>

#include "corecalls.h"
#include "driver.h"
#include "frontstate.h"
#include "message.h"
#include "plat.h"
#include "surface_qt.h"

// Rows 4 and 5 are drawn by BlitOwn, which FullScreenLayout picks by row number, so the order
// matters. Rows 6 to 9 are scaled by the display: row 7 turns 256 by 240 into 1024 by 720. Row 10
// is stretched, so its scales of 0 are not used.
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

// Names in the order of vmodes; a row moved in one table must move in the other.
const char *const vmstr[VMODES] = {
    "Custom",
    "320x240 Full Screen",
    "512x384 Centered",
    "640x480 Centered",
    "640x480 Scanlines",
    "640x480 \"4 per 1\"",
    "640x480 2x,2y",
    "1024x768 4x,3y",
    "1280x1024 5x,4y",
    "1600x1200 6x,5y",
    "800x600 Stretched",
};

int vmod = 0;
int winspecial = 0;
int disvaccel = 0;
int winsync = 0;
int fssync = 0;

static uint8 color_palette[256 * 4];  // red, green, blue, flags
// Set when the colours must be handed on again, cleared by the blit functions once they have done
// so. It starts at 1 so that the first picture gets its colours.
static int PaletteChanged = 1;
static int veflags = 0;  // 1: clear the surfaces before the next picture, 2: the screen too,
                         // 4: the second flipping buffer was cleared
static int mustrestore = 0;
// Stays 1 until SetWindowed has finished every step; ZORVD_BlitScreen draws nothing in the window
// while it is set.
static int windowedfailed = 1;
static int layoutlines = 0;  // totallines the current mode was set up for

static plat::Surface *lpDDSPrimary = nullptr;
static plat::Surface *lpDDSDBack = nullptr;  // the flipping back buffer
static plat::Surface *lpDDSBack = nullptr;   // the off-screen ("secondary") surface
static plat::Clipper *lpClipper = nullptr;
static plat::Palette *lpddpal = nullptr;
// Depth of the primary surface as reported, not as requested, with 15 counted as 16.
static int bpp = 0;
static uint32 CBM[3];

enum { kMaxScale = 64 };  // far beyond any screen, small enough for the products below

static int Clipping(void) { return (eoptions & EO_CLIPSIDES) != 0; }
int PictureWidth(int scale) { return (Clipping() ? 240 : 256) * scale; }

// A maximized window gives its whole client area; otherwise the size comes from the multipliers,
// so 256 columns at 2.0 are 512 pixels wide.
int GetClientAbsRect(int r[4]) {
  int x, y;
  if (!plat::ClientOrigin(&x, &y)) return 0;
  r[0] = x;
  r[1] = y;
  if (ismaximized) {
    int cw, ch;
    plat::GetClientSize(&cw, &ch);
    r[2] = x + cw;
    r[3] = y + ch;
  } else {
    r[2] = x + static_cast<int>(PictureWidth() * winsizemulx);
    r[3] = y + static_cast<int>(totallines * winsizemuly);
  }
  return 1;
}

static int cursorstate = 0;  // 0 shown, -1 hidden

// Calls the platform only when the state changes, so repeated calls with the same value do
// nothing.
void ShowCursorAbs(int show) {
  if (show && cursorstate == -1) {
    cursorstate = 0;
    plat::SetCursorVisible(true);
  } else if (!show && cursorstate == 0) {
    cursorstate = -1;
    plat::SetCursorVisible(false);
  }
}

int CursorShown(void) { return cursorstate == 0; }

static void DDError(const char *what) {
  char text[160];
  snprintf(text, sizeof text, "DirectDraw: %s", what);
  ZORVD_PrintError(text);
}

// Only marks the palette as changed; the next frame passes it on. The fourth byte of the entry is
// left at 0.
void ZORVD_SetPalette(uint8 index, uint8 r, uint8 g, uint8 b) {
  color_palette[index * 4] = r;
  color_palette[index * 4 + 1] = g;
  color_palette[index * 4 + 2] = b;
  PaletteChanged = 1;
}

void ZORVD_GetPalette(uint8 index, uint8 *r, uint8 *g, uint8 *b) {
  *r = color_palette[index * 4];
  *g = color_palette[index * 4 + 1];
  *b = color_palette[index * 4 + 2];
}

const uint8 *HostPalette(void) { return color_palette; }

// The last line is bounded first because the first line is then held to it: 250 and 300 become 239
// and 239, -5 and -1 become 0 and 0.
void ClampRenderedLines(int *first, int *last) {
  if (*last > 239) *last = 239;
  if (*last < 0) *last = 0;
  if (*first < 0) *first = 0;
  if (*first > *last) *first = *last;
}

// Both pairs of lines are clamped before the core gets them, and the lines in use are read back
// last, since the layout functions work from those.
void DoVideoConfigFix(void) {
  ClampRenderedLines(&srendlinen, &erendlinen);
  ClampRenderedLines(&srendlinep, &erendlinep);
  ZORVI_DisableSpriteLimitation(eoptions & EO_NOSPRLIM);
  ZORVI_SetRenderedLines(srendlinen, erendlinen, srendlinep, erendlinep);
  RefreshRenderedLines();
}

// Works on row 0 in place: scales may be raised or reset, the rectangles rewritten and the depth
// changed, so callers that care about the old values must save them first. It depends on
// srendline, erendline and totallines being current.
int RecalcCustom(void) {
  vmdef &c = vmodes[0];
  int special = c.special >= 0 && c.special < SPECIALS ? c.special : 0;
  // Derived anew each time from the stretch flag, the scales and the scaler, so an earlier result
  // cannot linger.
  c.flags &= ~VMF_DDSCALE;
  if (c.flags & VMF_STRETCH) {
    c.flags |= VMF_DDSCALE;
  } else if (c.xscale != 1 || c.yscale != 1 || special) {
    if (special) {
      int f = SpecialFactor(special);
      // A scaler enlarges by its own factor, so smaller scales are raised to it. With factor 2,
      // scales of 2 and 2 are drawn directly, while 3 and 2 need the display to scale the rest.
      if (c.xscale < f) c.xscale = f;
      if (c.yscale < f) c.yscale = f;
      if (c.xscale != f || c.yscale != f) c.flags |= VMF_DDSCALE;
    } else {
      c.flags |= VMF_DDSCALE;
    }
    // Scales come from the configuration file: bound them before multiplying.
    if (c.xscale < 1 || c.xscale > kMaxScale || PictureWidth(c.xscale) > c.x) {
      // Falling back to a scale of 1 would go below the scaler's factor, so with a scaler the mode
      // is refused instead.
      if (special) {
        ZORVD_PrintError("Scaled width is out of range.");
        return 0;
      }
      ZORVD_PrintError("Scaled width is out of range.  Reverting to no horizontal scaling.");
      c.xscale = 1;
    }
    if (c.yscale < 1 || c.yscale > kMaxScale || totallines * c.yscale > c.y) {
      if (special) {
        ZORVD_PrintError("Scaled height is out of range.");
        return 0;
      }
      ZORVD_PrintError("Scaled height is out of range.  Reverting to no vertical scaling.");
      c.yscale = 1;
    }
    c.srect[0] = Clipping() ? 8 : 0;
    c.srect[1] = srendline;
    c.srect[2] = Clipping() ? 248 : 256;
    c.srect[3] = erendline + 1;
    // Centres the picture: 224 lines at 3x are 672 pixels, so on a 768-line screen it runs from 48
    // to 720.
    c.drect[1] = (c.y - totallines * c.yscale) / 2;
    c.drect[3] = c.drect[1] + totallines * c.yscale;
    c.drect[0] = (c.x - PictureWidth(c.xscale)) / 2;
    c.drect[2] = c.drect[0] + PictureWidth(c.xscale);
  }
  if (SpecialBlends(special) && c.bpp == 8) c.bpp = 32;  // the hq filters need colour
  // Tested for every kind of mode, since unscaled and stretched ones skip the range checks above.
  if (c.x < PictureWidth(1)) {
    ZORVD_PrintError("Horizontal resolution is too low.");
    return 0;
  }
  // A stretched picture may be squeezed into fewer lines than are drawn; the other kinds may not.
  if (c.y < totallines && !(c.flags & VMF_STRETCH)) {
    ZORVD_PrintError(
        "Vertical resolution must not be less than the total number of drawn scanlines.");
    return 0;
  }
  return 1;
}

// Computes from the mode table alone and touches no surface. BlitScreenFull and
// FullScreenPicturePoint both use it, so the mouse position follows the picture wherever it is
// drawn.
int FullScreenLayout(int row, FullLayout *l) {
  if (row < 0 || row >= VMODES) return 0;
  const vmdef &r = vmodes[row];
  int special = r.special >= 0 && r.special < SPECIALS ? r.special : 0;
  int m = SpecialFactor(special);
  int w = PictureWidth(1);
  // Fields not set below rely on this zeroing: the source rectangle's left and top, the stretched
  // target's corner, and own for ordinary rows.
  memset(l, 0, sizeof *l);
  l->scale = m;
  l->w = w * m;
  l->h = totallines * m;
  if (row == 4 || row == 5) {
    l->own = row;
    l->surfw = r.x;
    l->surfh = r.y;
    // Centres the doubled width on 640 pixels: (640 - 512) / 2 is 64, or (640 - 480) / 2 is 80
    // with clipped sides.
    l->x = Clipping() ? 80 : 64;
    l->y = (240 - totallines) / 2;
    l->w = w * 2;
    l->h = totallines * 2;
  } else if (r.flags & VMF_DDSCALE) {
    // RecalcCustom may not have run for this row, so the scales are bounded again before they are
    // multiplied. Stretched rows do not use them.
    if (!(r.flags & VMF_STRETCH) &&
        (r.xscale < 1 || r.xscale > kMaxScale || r.yscale < 1 || r.yscale > kMaxScale))
      return 0;
    // Must agree with the size SetFull gives the off-screen surface, or BlitScreenFull finds it
    // too small and draws nothing.
    l->surfw = 256 * m;
    l->surfh = 240 * m;
    l->srect[2] = w * m;
    l->srect[3] = totallines * m;
    if (r.flags & VMF_STRETCH) {
      l->drect[2] = r.x;
      l->drect[3] = r.y;
    } else {
      // For row 7 with 224 lines and unclipped sides this gives 0, 48 to 1024, 720.
      l->drect[1] = (r.y - totallines * r.yscale) / 2;
      l->drect[3] = l->drect[1] + totallines * r.yscale;
      l->drect[0] = (r.x - w * r.xscale) / 2;
      l->drect[2] = l->drect[0] + w * r.xscale;
    }
    // Refuses a target that is empty or reaches off the screen, for instance when more lines are
    // drawn than the scale leaves room for.
    if (l->drect[0] < 0 || l->drect[1] < 0 || l->drect[2] > r.x || l->drect[3] > r.y ||
        l->drect[0] >= l->drect[2] || l->drect[1] >= l->drect[3])
      return 0;
  } else {
    l->surfw = r.x;
    l->surfh = r.y;
    // Reached when the scales equal the scaler's factor; the corner is the one RecalcCustom
    // centred for the enlarged picture.
    if (special) {
      l->x = r.drect[0];
      l->y = r.drect[1];
    } else {
      // In 512x384 with 224 lines the unscaled picture starts at 128, 80.
      l->x = (r.x - w) / 2;
      l->y = (r.y - totallines) / 2;
    }
  }
  // With display scaling x and y are 0 and the test is against the off-screen surface, as the
  // target was checked above.
  return l->x >= 0 && l->y >= 0 && l->x + l->w <= l->surfw && l->y + l->h <= l->surfh;
}

// The column counts from the frame's left edge, so 8 is added when the sides are clipped. Points
// beside the picture still return 1, with coordinates outside its range; the caller has to check
// them.
int FullScreenPicturePoint(int cx, int cy, int *px, int *py) {
  FullLayout l;
  if (!fullscreen || !FullScreenLayout(vmod, &l)) return 0;
  int cw = 0, ch = 0;
  plat::GetClientSize(&cw, &ch);  // nothing is shown without a client area
  const vmdef &r = vmodes[vmod];
  if (cw <= 0 || ch <= 0 || r.x <= 0 || r.y <= 0) return 0;
  // The platform reports the point in the mode's pixels; then on the frame's rectangle there.
  const int64 sx = cx, sy = cy;
  // A directly drawn picture sits at x, y in the screen surface; with display scaling those are
  // off-screen coordinates and the blit's target rectangle counts instead.
  int rect[4] = {l.x, l.y, l.x + l.w, l.y + l.h};
  if ((r.flags & VMF_DDSCALE) && !l.own) memcpy(rect, l.drect, sizeof rect);
  if (rect[2] <= rect[0] || rect[3] <= rect[1]) return 0;
  // Scales back to frame pixels: at 1024 pixels for 256 columns, point 515 gives 515 * 256 / 1024,
  // column 128. The 64-bit type keeps large coordinates from overflowing the product.
  int64 x = (sx - rect[0]) * PictureWidth(1), y = (sy - rect[1]) * totallines;
  // Floor division: a point left of or above the picture stays off it.
  x = x >= 0 ? x / (rect[2] - rect[0]) : -((-x + rect[2] - rect[0] - 1) / (rect[2] - rect[0]));
  // One pixel above a 672-pixel picture of 224 lines gives -((224 + 671) / 672) = -1, where plain
  // division would give 0, the first line.
  y = y >= 0 ? y / (rect[3] - rect[1]) : -((-y + rect[3] - rect[1] - 1) / (rect[3] - rect[1]));
  *px = int(x) + (Clipping() ? 8 : 0);
  *py = int(y);
  return 1;
}

// The pointers are cleared because the draw functions test them for null. lpDDSDBack is only
// cleared, not released, as it belongs to the primary surface. The display object goes last, after
// everything made from it.
static void ReleaseAll(void) {
  plat::ReleasePalette(lpddpal);
  lpddpal = nullptr;
  plat::ReleaseSurface(lpDDSBack);
  lpDDSBack = nullptr;
  plat::ReleaseSurface(lpDDSPrimary);  // takes the back buffer along
  lpDDSPrimary = nullptr;
  lpDDSDBack = nullptr;
  plat::ReleaseClipper(lpClipper);
  lpClipper = nullptr;
  plat::DisplayRelease();
}

void ResetVideo(void) {
  ShowCursorAbs(1);
  KillBlitToHigh();
  // Set only by SetFull, so leaving windowed output does not touch the desktop's mode. The mode is
  // restored while the display object still exists.
  if (mustrestore) {
    plat::DisplayRestoreMode();
    mustrestore = 0;
  }
  ReleaseAll();
  windowedfailed = 1;
}

static int PrimaryFormat(void) {
  plat::PixelFormat pf;
  if (!plat::GetPixelFormat(lpDDSPrimary, &pf)) {
    DDError("Error getting primary surface pixel format.");
    return 0;
  }
  // A 15-bit pixel takes two bytes; without this bpp / 8 would give 1.
  bpp = pf.bits == 15 ? 16 : pf.bits;
  CBM[0] = pf.rmask;
  CBM[1] = pf.gmask;
  CBM[2] = pf.bmask;
  // An 8-bit surface holds palette indices, so it needs no colour masks.
  if (!pf.rgb && bpp != 8) {
    DDError("RGB data not valid.");
    return 0;
  }
  return 1;
}

// Each failure returns at once and leaves what was created so far for the next ResetVideo to free.
// windowedfailed then stays 1, which keeps frames off the half-built output.
static int SetWindowed(void) {
  int m = SpecialFactor(winspecial);
  ShowCursorAbs(1);
  windowedfailed = 1;
  plat::SetFullScreenStyle(false);
  if (!plat::DisplaySetExclusive(false)) {
    DDError("Error setting cooperative level.");
    return 0;
  }
  lpDDSPrimary = plat::CreatePrimary(false);
  if (!lpDDSPrimary) {
    ZORV_PrintError("%08x, %p\n", static_cast<unsigned>(plat::SurfResult::Failed),
                    plat::DisplayId());
    DDError("Error creating primary surface.");
    return 0;
  }
  // Sized for all 256 columns and 240 lines, 512 by 480 with a factor of 2, so clipped sides or a
  // new line count need no new surface.
  lpDDSBack = plat::CreateOffscreen(256 * m, 240 * m, !plat::DisplayCanStretch());
  if (!lpDDSBack) {
    DDError("Error creating secondary surface.");
    return 0;
  }
  if (!PrimaryFormat()) return 0;
  // An 8-bit desktop is refused because no palette is created for the window.
  if (bpp != 16 && bpp != 24 && bpp != 32) {
    DDError("Current bit depth not supported!");
    return 0;
  }
  // Needs the depth and masks that PrimaryFormat has just read.
  InitBlitToHigh(bpp / 8, CBM[0], CBM[1], CBM[2], 0, winspecial);
  lpClipper = plat::CreateClipper();
  if (!lpClipper) {
    DDError("Error creating clipper.");
    return 0;
  }
  // The clipper ties the blit to the window, so the picture does not paint over windows lying on
  // top of it.
  if (!plat::ClipperSetWindow(lpClipper)) {
    DDError("Error setting clipper window.");
    return 0;
  }
  if (!plat::AttachClipper(lpDDSPrimary, lpClipper)) {
    DDError("Error attaching clipper to primary surface.");
    return 0;
  }
  windowedfailed = 0;
  fullscreen = 0;  // before the window is sized: a full-screen window is not
  maincalls.modechanged(0);
  return 1;
}

// Like SetWindowed it returns at the first failure without freeing anything; the next ResetVideo
// does that and restores the mode.
static int SetFull(void) {
  const vmdef &r = vmodes[vmod];
  int m = SpecialFactor(r.special);
  plat::SetFullScreenStyle(true);
  if (!plat::DisplaySetExclusive(true)) {
    DDError("Error setting cooperative level.");
    return 0;
  }
  if (!plat::DisplaySetMode(r.x, r.y, r.bpp)) {
    DDError("Error setting display mode.");
    return 0;
  }
  mustrestore = 1;  // from here on the desktop's mode needs restoring, whatever follows
  // Other modes draw straight into the screen surface and need no off-screen one.
  if (r.flags & VMF_DDSCALE) {
    lpDDSBack = plat::CreateOffscreen(256 * m, 240 * m, !plat::DisplayCanStretch());
    if (!lpDDSBack) {
      DDError("Error creating secondary surface.");
      return 0;
    }
  }
  lpDDSPrimary = plat::CreatePrimary(fssync == 3);
  if (!lpDDSPrimary) {
    DDError("Error creating primary surface.");
    return 0;
  }
  // Frames are then drawn into the back buffer and shown by a flip.
  if (fssync == 3) {
    lpDDSDBack = plat::GetBackBuffer(lpDDSPrimary);
    if (!lpDDSDBack) {
      DDError("Error getting attached surface.");
      return 0;
    }
  }
  if (!PrimaryFormat()) return 0;
  // From 16 bits up indices are converted to colours while drawing; at 8 bits the indices are
  // copied and the display's own palette supplies the colours.
  if (bpp >= 16) {
    InitBlitToHigh(bpp / 8, CBM[0], CBM[1], CBM[2], 0, r.special);
  } else if (bpp == 8) {
    lpddpal = plat::CreatePalette(color_palette);
    if (!lpddpal) {
      DDError("Error creating palette object.");
      return 0;
    }
    if (!plat::AttachPalette(lpDDSPrimary, lpddpal)) {
      DDError("Error setting palette object.");
      return 0;
    }
  }
  ShowCursorAbs(0);
  maincalls.modechanged(1);
  fullscreen = 1;
  return 1;
}

int SetVideoMode(int fs) {
  if (vmod < 0 || vmod >= VMODES) vmod = 0;
  // Tested before anything is torn down, so a custom mode that does not fit leaves the current
  // output standing.
  if (fs && vmod == 0 && !RecalcCustom()) return 0;
  // Assigned rather than or-ed, which also drops bits 2 and 4 left from the previous surfaces.
  veflags = 1;
  PaletteChanged = 1;
  ResetVideo();
  maincalls.modechanging();
  // Recorded here so that the next frame does not take the current line count for a change.
  layoutlines = totallines;
  // Without a display nothing can be shown: that is a failure too, so the caller can fall back.
  if (!plat::DisplayCreate((disvaccel & (fs ? 2 : 1)) != 0)) {
    DDError("Error creating DirectDraw object.");
    return 0;
  }
  return fs ? SetFull() : SetWindowed();
}

void ApplyVideoMode(void) {
  changerecursive = 1;
  if (fullscreen) {
    // On failure fullscreen can still be set; SetWindowed clears it once the window output stands.
    if (!SetVideoMode(1)) SetVideoMode(0);
  } else {
    SetVideoMode(0);
  }
  changerecursive = 0;
}

// A restored surface has lost its contents, so it must be cleared again. Dropping bit 4 makes the
// clearing cover both flipping buffers once more.
static void Restore(plat::Surface *s) {
  if (plat::RestoreSurface(s) == plat::SurfResult::Ok) veflags = (veflags | 1) & ~4;
}

// First byte to show: with srendline 8 and clipped sides that is 8 * 256 + 8 = 2056 bytes into the
// frame.
static const uint8 *Source(const uint8 *XBuf) {
  return XBuf + srendline * 256 + (Clipping() ? 8 : 0);
}

// Bytes from Source to the end of the frame, 61440 - 2056 = 59384 in the same example. The two
// must change together, as the converters take this as the source's length.
static size_t SourceLen(void) {
  return static_cast<size_t>(256 * 240 - srendline * 256 - (Clipping() ? 8 : 0));
}

static void ClearRows(uint8 *p, int pitch, int rows) {
  memset(p, 0, static_cast<size_t>(pitch) * rows);
}

// Converts the frame into the off-screen surface at the scaler's factor, then lets the display
// stretch that part over the client area. The palette must go in before the conversion, which
// bakes the colours into the pixels.
static void BlitScreenWindow(const uint8 *XBuf) {
  if (!lpDDSBack || !lpDDSPrimary) return;
  int m = SpecialFactor(winspecial);
  int w = PictureWidth(1);
  int srect[4] = {0, 0, w * m, totallines * m};
  if (PaletteChanged) {
    SetPaletteBlitToHigh(color_palette);
    PaletteChanged = 0;
  }
  int drect[4];
  if (!GetClientAbsRect(drect)) return;
  uint8 *pix;
  int pitch;
  plat::SurfResult lr = plat::LockSurface(lpDDSBack, &pix, &pitch);
  // The frame is dropped; the next one draws into the restored surface.
  if (lr == plat::SurfResult::Lost) {
    Restore(lpDDSBack);
    return;
  }
  if (lr != plat::SurfResult::Ok) return;
  int sw = plat::SurfaceWidth(lpDDSBack), sh = plat::SurfaceHeight(lpDDSBack);
  if (veflags & 1) {
    ClearRows(pix, pitch, sh);
    veflags &= ~1;
  }
  Blit8ToHigh(Source(XBuf), pix, w, totallines, pitch, m, m, SourceLen(), sw, sh);
  plat::UnlockSurface(lpDDSBack);
  // The result does not tell which surface was lost, so both are restored.
  if (plat::BlitSurface(lpDDSPrimary, drect, lpDDSBack, srect) == plat::SurfResult::Lost) {
    Restore(lpDDSBack);
    Restore(lpDDSPrimary);
  }
}

// Rows 4 and 5 on an 8-bit screen: every source line on every second row, each pixel doubled
// ("Scanlines") or followed by a pixel of index 0 ("4 per 1").
static void BlitOwn(const uint8 *src, uint8 *dest, int pitch, int w, int fourper1) {
  // The rows in between are not written and stay black from ClearRows; source pixel 3 lands in
  // bytes 6 and 7.
  for (int y = 0; y < totallines; y++, src += 256, dest += 2 * pitch) {
    for (int x = 0; x < w; x++) {
      dest[2 * x] = src[x];
      dest[2 * x + 1] = fourper1 ? 0 : src[x];
    }
  }
}

static void BlitScreenFull(const uint8 *XBuf) {
  const vmdef &r = vmodes[vmod];
  int special = r.special >= 0 && r.special < SPECIALS ? r.special : 0;
  plat::Surface *target = fssync == 3 ? lpDDSDBack : lpDDSPrimary;
  if (!target) return;
  FullLayout l;
  if (!FullScreenLayout(vmod, &l)) return;  // does not fit the drawn lines: draw nothing
  if (PaletteChanged) {
    if (bpp > 15) {
      SetPaletteBlitToHigh(color_palette);
    } else if (bpp == 8 && lpddpal) {
      plat::SurfResult pr = plat::SetPaletteEntries(lpddpal, color_palette);
      // PaletteChanged is still 1 on this return, so the next frame tries again.
      if (pr != plat::SurfResult::Ok) {
        if (pr == plat::SurfResult::Lost) Restore(lpDDSPrimary);
        return;
      }
    }
    PaletteChanged = 0;
  }
  // Rows 4 and 5 enlarge the picture themselves, so they go straight to the screen.
  bool ddscale = (r.flags & VMF_DDSCALE) && !l.own;
  plat::Surface *draw = ddscale ? lpDDSBack : target;
  if (!draw) return;
  uint8 *pix;
  int pitch;
  plat::SurfResult lr = plat::LockSurface(draw, &pix, &pitch);
  if (lr != plat::SurfResult::Ok) {
    if (lr == plat::SurfResult::Lost) Restore(ddscale ? lpDDSBack : lpDDSPrimary);
    return;
  }
  int sw = plat::SurfaceWidth(draw), sh = plat::SurfaceHeight(draw);
  if (l.surfw > sw || l.surfh > sh) {  // the surface is not what the layout expects
    plat::UnlockSurface(draw);
    return;
  }
  // With flipping this runs on two frames: the first clears one buffer and sets bits 4 and 1, the
  // second finds bit 4, clears the other buffer and drops both. With display scaling each pass
  // also sets bit 2, so the screen's borders are cleared too.
  if (veflags & 1) {
    ClearRows(pix, pitch, sh);
    if (ddscale) veflags |= 2;
    veflags &= ~1;
    // With flipping the other buffer holds the same leftovers: clear on the next frame too.
    if (fssync == 3 && !(veflags & 4)) veflags |= 4 | 1;
    else veflags &= ~4;
    // Has the colours sent again with the next frame, since the clearing may follow a restored
    // surface.
    PaletteChanged = 1;
  }
  int bytes = bpp / 8;
  // The column is counted in bytes: x 64 at 32 bits is 256 bytes into the row.
  uint8 *start = pix + static_cast<size_t>(l.y) * pitch + l.x * bytes;
  int w = PictureWidth(1);
  if (l.own) {
    if (bpp == 8) BlitOwn(Source(XBuf), start, pitch, w, l.own == 5);
  } else if (bpp == 8) {
    // The last two arguments are the room left right of and below the start, not the whole
    // surface, because drawing begins at l.x, l.y.
    Blit8To8(Source(XBuf), start, w, totallines, pitch, l.scale, l.scale, 0, special,
             SourceLen(), sw - l.x, sh - l.y);
  } else {
    Blit8ToHigh(Source(XBuf), start, w, totallines, pitch, l.scale, l.scale, SourceLen(),
                sw - l.x, sh - l.y);
  }
  plat::UnlockSurface(draw);
  if (ddscale) {
    // The blit covers only drect, so old contents would remain around it. If the lock fails bit 2
    // stays set and the next frame tries again.
    if (veflags & 2) {
      uint8 *tp;
      int tpitch;
      if (plat::LockSurface(target, &tp, &tpitch) == plat::SurfResult::Ok) {
        ClearRows(tp, tpitch, plat::SurfaceHeight(target));
        plat::UnlockSurface(target);
        veflags &= ~2;
      }
    }
    if (plat::BlitSurface(target, l.drect, lpDDSBack, l.srect) == plat::SurfResult::Lost) {
      Restore(lpDDSPrimary);
      Restore(lpDDSBack);
      return;
    }
  }
  // After the flip the buffer just drawn is on the screen and the next frame goes into the other
  // one.
  if (fssync == 3 && plat::FlipSurface(lpDDSPrimary) == plat::SurfResult::Lost)
    Restore(lpDDSPrimary);
}

// A changed number of drawn lines (PAL toggle, a PAL game) changes the custom mode's rectangles
// and may no longer fit it: check again, and leave full screen when it does not fit.
static void LinesChanged(void) {
  // Stored before anything else, so one change is handled once even if the rebuild below fails.
  layoutlines = totallines;
  if (!fullscreen || vmod != 0) return;
  int saved = vmodes[0].bpp;
  // RecalcCustom can raise the depth from 8 to 32 for a blending scaler; the screen still runs at
  // the old depth, so that too ends full screen.
  if (RecalcCustom() && vmodes[0].bpp == saved) return;
  fullscreen = 0;
  changerecursive = 1;
  SetVideoMode(0);
  changerecursive = 0;
}

void ZORVD_BlitScreen(uint8 *XBuf) {
  // Kept even when nothing can be drawn, so the latest frame pointer is not lost.
  xbsave = XBuf;
  if (!XBuf || !plat::DisplayExists()) return;
  if (totallines != layoutlines) {
    LinesChanged();
    // Falling back to the window may have failed and left no display object.
    if (!plat::DisplayExists()) return;
  }
  if (!NoWaiting) {
    // Method 3 matches neither wait below; the flip in BlitScreenFull takes their place.
    int sync = fullscreen ? fssync : winsync;
    if (sync == 1) {
      plat::WaitForVerticalBlank();
    } else if (sync == 2) {
      // Gives up its time slice between checks instead of blocking in one call; a failing status
      // query also ends the loop.
      bool in = false;
      while (plat::VerticalBlankStatus(&in) && !in) plat::SleepMs(0);
    }
  }
  if (fullscreen) BlitScreenFull(XBuf);
  else if (!windowedfailed) BlitScreenWindow(XBuf);
}
