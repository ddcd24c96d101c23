// The display layer on Qt: surfaces are plain memory in the display's pixel format; what reaches
// the primary is wrapped in a QImage of the same format and painted by the client widget.
#include "surface_qt.h"

#include <QGuiApplication>
#include <QScreen>

#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

#include "plat.h"
#include "plat_qt_image.h"

namespace plat {

// Carries drawing calls from a pixel buffer to the main window. A display must exist before
// surfaces can be made, and a mode needs exclusive use first; the mode in force then decides the
// size and format of new surfaces. Pixels arrive by lock or blit, and a change to a full-screen
// primary goes out through ShowFull, while a windowed primary passes each blit straight to
// PresentImage. A mode change marks the listed surfaces lost, and locks, blits and flips then
// report Lost until RestoreSurface or a new surface. The mode, the surface list and the pending
// test fault are shared by the whole file.
struct Palette {
  uint8_t entries[1024];
};

struct Clipper {
  bool window = false;
};

struct Surface {
  bool primary = false;
  bool back = false;   // the back buffer of a flipping primary
  bool lost = false;
  bool locked = false;
  int w = 0, h = 0, pitch = 0;
  PixelFormat pf{};
  std::vector<uint8_t> pixels;  // empty for the windowed primary
  Surface *backbuf = nullptr;
  // Palette and clipper are borrowed: releasing a surface leaves them alive, and releasing one of
  // them clears these pointers.
  Palette *palette = nullptr;
  Clipper *clipper = nullptr;
};

namespace {

constexpr int kMaxSide = 4096;

bool created = false;
unsigned serial = 0;  // counts display objects
bool emulation = false;
bool exclusive = false;
int modew = 0, modeh = 0, modebits = 0;  // 0 while the desktop's mode is in use
int desktopoverride = 0;
int presents = 0;
DisplayFault fault = DisplayFault::None;
// Holds back buffers too. ReleasePalette and ReleaseClipper walk it to clear pointers, so a
// surface must leave it before it is deleted.
std::vector<Surface *> surfaces;  // every surface alive, to lose them together

// Fires once and disarms itself; a fault of another kind stays armed. Callers test it after their
// basic preconditions, so a call refused by those does not use it up.
bool Fault(DisplayFault f) {
  if (fault != f) return false;
  fault = DisplayFault::None;
  return true;
}

PixelFormat FormatFor(int bits) {
  switch (bits) {
    case 8: return {false, 8, 0, 0, 0};
    case 16: return {true, 16, 0xF800, 0x07E0, 0x001F};
    case 24: return {true, 24, 0xFF0000, 0x00FF00, 0x0000FF};
    default: return {true, 32, 0xFF0000, 0x00FF00, 0x0000FF};
  }
}

PixelFormat DisplayFormat() { return FormatFor(modebits ? modebits : DesktopBits()); }

bool ValidBits(int bits) { return bits == 8 || bits == 16 || bits == 24 || bits == 32; }

Surface *NewSurface(int w, int h, const PixelFormat &pf, bool withpixels) {
  Surface *s = new Surface;
  s->w = w;
  s->h = h;
  s->pf = pf;
  if (withpixels) {
    // Rows are padded to a multiple of 4 bytes: 5 pixels at 24 bits are 15 bytes, giving a pitch
    // of 16.
    s->pitch = (w * (pf.bits / 8) + 3) & ~3;
    s->pixels.assign(static_cast<size_t>(s->pitch) * h, 0);
  }
  surfaces.push_back(s);
  return s;
}

void Forget(Surface *s) {
  for (size_t i = 0; i < surfaces.size(); i++) {
    if (surfaces[i] == s) {
      surfaces.erase(surfaces.begin() + static_cast<long>(i));
      break;
    }
  }
}

// The image reads the surface's own memory without copying it, so it must be used up before those
// pixels are freed or swapped. Keeping the surface's pitch lets r select a part of a wider row.
QImage Wrap(const Surface *s, const int r[4]) {
  static const QImage::Format formats[5] = {QImage::Format_Invalid, QImage::Format_Indexed8,
                                            QImage::Format_RGB16, QImage::Format_BGR888,
                                            QImage::Format_RGB32};
  int bytes = s->pf.bits / 8;
  const uint8_t *p = s->pixels.data() + static_cast<size_t>(r[1]) * s->pitch + r[0] * bytes;
  // The format is looked up by bytes per pixel; 3 gives BGR888 because 24-bit pixels are stored
  // blue byte first.
  QImage img(p, r[2] - r[0], r[3] - r[1], s->pitch, formats[bytes]);
  if (bytes == 1) {
    // Without a palette, every index shows black. The fourth byte of an entry, its flags, is not
    // used.
    QList<QRgb> table(256, qRgb(0, 0, 0));
    if (s->palette) {
      const uint8_t *e = s->palette->entries;
      for (int i = 0; i < 256; i++) table[i] = qRgb(e[i * 4], e[i * 4 + 1], e[i * 4 + 2]);
    }
    img.setColorTable(table);
  }
  return img;
}

// The front picture of the full-screen display, as a monitor in that mode would show it.
void ShowFull(const Surface *front) {
  int all[4] = {0, 0, front->w, front->h};
  PresentMode(Wrap(front, all));
  presents++;
}

// A rectangle inside w by h that is not empty.
bool RectInside(const int r[4], int w, int h) {
  return r[0] >= 0 && r[1] >= 0 && r[2] <= w && r[3] <= h && r[0] < r[2] && r[1] < r[3];
}

// One destination row of n pixels of B bytes from the source row through the column table.
template <int B>
void StretchRow(uint8_t *d, const uint8_t *s, const int *cols, int n) {
  for (int x = 0; x < n; x++) memcpy(d + x * B, s + cols[x] * B, B);
}

// Nearest-neighbour stretch between two surfaces of the same depth: the columns from a table
// worked out once, a row that repeats the one above copied whole.
void Stretch(Surface *d, const int dr[4], const Surface *s, const int sr[4]) {
  int bytes = s->pf.bits / 8;
  int dw = dr[2] - dr[0], dh = dr[3] - dr[1], sw = sr[2] - sr[0], sh = sr[3] - sr[1];
  static std::vector<int> cols;  // the GUI thread's only: kept from frame to frame
  cols.resize(static_cast<size_t>(dw));
  // Rounds down: 2 source columns over 4 destination columns give 0, 0, 1, 1, and 4 over 2 give 0,
  // 2.
  for (int x = 0; x < dw; x++) cols[static_cast<size_t>(x)] = sr[0] + x * sw / dw;
  int last = -1;
  for (int y = 0; y < dh; y++) {
    const int sy = sr[1] + y * sh / dh;
    uint8_t *drow = d->pixels.data() + static_cast<size_t>(dr[1] + y) * d->pitch + dr[0] * bytes;
    // Cannot hold for the first row, since last starts at -1, so the row above is one this call
    // has written.
    if (sy == last) {
      memcpy(drow, drow - d->pitch, static_cast<size_t>(dw) * bytes);
      continue;
    }
    const uint8_t *srow = s->pixels.data() + static_cast<size_t>(sy) * s->pitch;
    switch (bytes) {
      case 1: StretchRow<1>(drow, srow, cols.data(), dw); break;
      case 2: StretchRow<2>(drow, srow, cols.data(), dw); break;
      case 3: StretchRow<3>(drow, srow, cols.data(), dw); break;
      default: StretchRow<4>(drow, srow, cols.data(), dw); break;
    }
    last = sy;
  }
}

uint64_t NowNs() {
  return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                   std::chrono::steady_clock::now().time_since_epoch())
                                   .count());
}

constexpr uint64_t kFrameNs = 1000000000ull / 60;
// Integer division makes a frame 16666666 ns and the blank 1388888 ns.
constexpr uint64_t kBlankNs = kFrameNs / 12;  // the blank takes about a twelfth of a frame

}  // namespace

bool DisplayCreate(bool emulationonly) {
  if (created || !HasMainWindow() || Fault(DisplayFault::Create)) return false;
  created = true;
  serial++;
  emulation = emulationonly;
  exclusive = false;
  return true;
}

// Frees no surfaces, palettes or clippers; their holders still have to release them.
void DisplayRelease() {
  created = false;
  exclusive = false;
  modew = modeh = modebits = 0;
}

bool DisplayExists() { return created; }

const void *DisplayId() {
  static int generations[2];
  // The address is the identity and the array's contents are never read. The parity of serial
  // makes consecutive displays differ, while the third gets the first one's address again.
  return created ? &generations[serial & 1] : nullptr;
}

// Only a report for the caller: BlitSurface stretches in either case.
bool DisplayCanStretch() { return created && !emulation; }

bool DisplaySetExclusive(bool ex) {
  if (!created || Fault(DisplayFault::Exclusive)) return false;
  exclusive = ex;
  return true;
}

bool DisplaySetMode(int w, int h, int bits) {
  if (!created || !exclusive || Fault(DisplayFault::Mode)) return false;
  if (w < 1 || h < 1 || w > kMaxSide || h > kMaxSide || !ValidBits(bits)) return false;
  modew = w;
  modeh = h;
  modebits = bits;
  // Existing surfaces keep their old size and format, so they are marked lost to make their users
  // restore or recreate them.
  LoseSurfaces();
  return true;
}

void DisplayRestoreMode() {
  // With the desktop's mode already in use nothing changes, so surfaces are not lost needlessly.
  if (!modebits) return;
  modew = modeh = modebits = 0;
  LoseSurfaces();
}

int DesktopBits() {
  if (desktopoverride) return desktopoverride;
  QScreen *s = QGuiApplication::primaryScreen();
  int d = s ? s->depth() : 32;
  if (d == 15) d = 16;
  return d == 24 || d > 32 ? 32 : d;
}

void SetDesktopBits(int bits) { desktopoverride = bits; }

Surface *CreatePrimary(bool backbuffer) {
  if (!created || Fault(DisplayFault::Primary)) return nullptr;
  if (!modebits) {
    // The client area: blits land in it, there is nothing to lock.
    if (backbuffer) return nullptr;
    QRect r;
    if (!ClientArea(&r)) return nullptr;
    // No pixels are allocated, and that emptiness is how the other functions recognise the
    // windowed primary. The size is the client area's at this moment and does not follow later
    // resizing.
    Surface *s = NewSurface(r.width(), r.height(), DisplayFormat(), false);
    s->primary = true;
    return s;
  }
  Surface *s = NewSurface(modew, modeh, DisplayFormat(), true);
  s->primary = true;
  if (backbuffer) {
    s->backbuf = NewSurface(modew, modeh, DisplayFormat(), true);
    s->backbuf->back = true;
  }
  ShowFull(s);  // the new mode starts black
  return s;
}

Surface *CreateOffscreen(int w, int h, bool sysmem) {
  (void)sysmem;  // every surface is in memory here
  if (!created || Fault(DisplayFault::Offscreen)) return nullptr;
  if (w < 1 || h < 1 || w > kMaxSide || h > kMaxSide) return nullptr;
  return NewSurface(w, h, DisplayFormat(), true);
}

Surface *GetBackBuffer(Surface *primary) {
  if (!primary || Fault(DisplayFault::Attached)) return nullptr;
  return primary->backbuf;
}

void ReleaseSurface(Surface *s) {
  // A back buffer belongs to its primary; ignoring it here prevents a second delete when the
  // primary goes.
  if (!s || s->back) return;
  if (s->backbuf) {
    Forget(s->backbuf);
    delete s->backbuf;
  }
  Forget(s);
  delete s;
}

bool GetPixelFormat(const Surface *s, PixelFormat *pf) {
  if (!s) return false;
  *pf = s->pf;
  return true;
}

int SurfaceWidth(const Surface *s) { return s ? s->w : 0; }
int SurfaceHeight(const Surface *s) { return s ? s->h : 0; }

SurfResult LockSurface(Surface *s, uint8_t **bits, int *pitch) {
  // A second lock is refused. Blits and flips also refuse a locked surface, so the returned
  // pointer keeps referring to the same picture until the unlock.
  if (!s || s->pixels.empty() || s->locked) return SurfResult::Failed;
  if (s->lost) return SurfResult::Lost;
  s->locked = true;
  *bits = s->pixels.data();
  *pitch = s->pitch;
  return SurfResult::Ok;
}

void UnlockSurface(Surface *s) {
  if (!s || !s->locked) return;
  s->locked = false;
  // A back buffer is not marked primary, so unlocking it shows nothing until the flip.
  if (s->primary && !s->pixels.empty()) ShowFull(s);
}

SurfResult RestoreSurface(Surface *s) {
  if (!s || !created) return SurfResult::Failed;
  // After DisplayRestoreMode the mode's size is 0 by 0, so a full-screen primary always fails
  // here.
  if (s->primary && !s->pixels.empty() && (s->w != modew || s->h != modeh))
    return SurfResult::Failed;  // made for another mode: only a new one will do
  if (!s->lost) return SurfResult::Ok;
  s->lost = false;
  // What a restored surface holds is undefined: make that visible rather than plausible.
  std::fill(s->pixels.begin(), s->pixels.end(), 0xCD);
  if (s->backbuf) {
    s->backbuf->lost = false;
    std::fill(s->backbuf->pixels.begin(), s->backbuf->pixels.end(), 0xCD);
  }
  return SurfResult::Ok;
}

SurfResult BlitSurface(Surface *dst, const int drect[4], Surface *src, const int srect[4]) {
  if (!dst || !src || src->pixels.empty() || dst->locked || src->locked) return SurfResult::Failed;
  // Loss is reported before formats and rectangles are compared, so after a mode change the caller
  // hears Lost rather than Failed.
  if (dst->lost || src->lost) return SurfResult::Lost;
  if (dst->pf.bits != src->pf.bits || !RectInside(srect, src->w, src->h)) return SurfResult::Failed;
  if (dst->pixels.empty()) {
    // The windowed primary: screen coordinates into the client area.
    int ox, oy;
    if (!ClientOrigin(&ox, &oy)) return SurfResult::Failed;
    // With the client area's origin at 100, 50 on the screen, {110, 70, 430, 310} becomes a 320 by
    // 240 target at 10, 20.
    QRect target(drect[0] - ox, drect[1] - oy, drect[2] - drect[0], drect[3] - drect[1]);
    if (target.isEmpty()) return SurfResult::Failed;
    // Stays empty without a clipper tied to the window, which PresentImage takes as no clipping.
    QRect clip;
    if (dst->clipper && dst->clipper->window && !ClientArea(&clip)) return SurfResult::Failed;
    PresentImage(Wrap(src, srect), target, clip);
    presents++;
    return SurfResult::Ok;
  }
  if (!RectInside(drect, dst->w, dst->h)) return SurfResult::Failed;
  Stretch(dst, drect, src, srect);
  if (dst->primary) ShowFull(dst);
  return SurfResult::Ok;
}

SurfResult FlipSurface(Surface *primary) {
  if (!primary || !primary->backbuf || primary->locked || primary->backbuf->locked)
    return SurfResult::Failed;
  if (primary->lost) return SurfResult::Lost;
  // Only the buffers change places, without copying pixels; both have the same size and pitch. The
  // Surface objects keep their roles, so the back buffer now holds the former front picture, and
  // bits pointers from before the flip refer to the other surface.
  primary->pixels.swap(primary->backbuf->pixels);
  ShowFull(primary);
  return SurfResult::Ok;
}

Palette *CreatePalette(const uint8_t entries[1024]) {
  if (!created || Fault(DisplayFault::Palette)) return nullptr;
  Palette *p = new Palette;
  memcpy(p->entries, entries, sizeof p->entries);
  return p;
}

bool AttachPalette(Surface *primary, Palette *p) {
  if (!primary || !p || primary->pf.bits != 8) return false;
  // Nothing is repainted here; the new colours appear when the primary is next shown. The back
  // buffer shares the palette.
  primary->palette = p;
  if (primary->backbuf) primary->backbuf->palette = p;
  return true;
}

SurfResult SetPaletteEntries(Palette *p, const uint8_t entries[1024]) {
  if (!p) return SurfResult::Failed;
  // Checked before the copy, so a refused change leaves the palette as it was.
  for (const Surface *s : surfaces)
    if (s->primary && s->palette == p && s->lost) return SurfResult::Lost;
  memcpy(p->entries, entries, sizeof p->entries);
  // The pixels hold indices, so showing the same picture again is enough to recolour it.
  for (const Surface *s : surfaces)
    if (s->primary && s->palette == p && !s->pixels.empty()) ShowFull(s);
  return SurfResult::Ok;
}

void ReleasePalette(Palette *p) {
  if (!p) return;
  // Surfaces that used it fall back to Wrap's black table instead of keeping a dangling pointer.
  for (Surface *s : surfaces)
    if (s->palette == p) s->palette = nullptr;
  delete p;
}

Clipper *CreateClipper() {
  if (!created || Fault(DisplayFault::Clipper)) return nullptr;
  return new Clipper;
}

bool ClipperSetWindow(Clipper *c) {
  if (!c || !HasMainWindow()) return false;
  c->window = true;
  return true;
}

bool AttachClipper(Surface *primary, Clipper *c) {
  if (!primary || !c || !primary->primary) return false;
  primary->clipper = c;
  return true;
}

void ReleaseClipper(Clipper *c) {
  if (!c) return;
  for (Surface *s : surfaces)
    if (s->clipper == c) s->clipper = nullptr;
  delete c;
}

bool WaitForVerticalBlank() {
  if (!created) return false;
  uint64_t now = NowNs();
  // Frames are counted from the steady clock's zero: at 20000000 ns the next one starts at
  // 33333332, a sleep of 13333332. Exactly on a boundary it waits a whole frame, so next - now
  // never wraps below zero.
  uint64_t next = (now / kFrameNs + 1) * kFrameNs;
  std::this_thread::sleep_for(std::chrono::nanoseconds(next - now));
  return true;
}

// Uses the same frame grid as WaitForVerticalBlank, with the blank at the start of each frame, so
// a prompt check after that wait finds the blank.
bool VerticalBlankStatus(bool *in) {
  if (!created) return false;
  *in = NowNs() % kFrameNs < kBlankNs;
  return true;
}

void LoseSurfaces() {
  for (Surface *s : surfaces) s->lost = true;
}

// Holds one fault at a time: a new one replaces a pending one, and None cancels it.
void InjectDisplayFault(DisplayFault f) { fault = f; }

int PresentCount() { return presents; }

}  // namespace plat
