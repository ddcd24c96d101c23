// Between the Qt files of the platform layer: how the display layer puts a picture into the main
// window's client area, and the pixel work on the way.
#pragma once
#include <QImage>
#include <QRect>
#include <QRegion>

namespace plat {

// Shows a copy of img scaled into target (client coordinates; an empty target: the whole client
// area), drawn only inside clip when clip is not empty; the rest of the client area is black.
void PresentImage(const QImage &img, const QRect &target, const QRect &clip);
// Shows a copy of img as a full-screen display mode shows (FitPicture over the client area).
void PresentMode(const QImage &img);
// The client area's size; false without a main window.
bool ClientArea(QRect *r);

// Copies src into *dst as 0xFFRRGGBB pixels, reusing dst's buffer when it has src's size.
// Returns what changed (all of it when dst was made anew), in bands of rows. indices (may be
// null) keeps an 8-bit source's indices and table from one call to the next, so that its
// unchanged rows are found without converting them; every copy into dst must pass it.
QRegion CopyPicture(const QImage &src, QImage *dst, QImage *indices = nullptr);
// Nearest-neighbour magnification of n pixels to m: the source pixel under the centre of
// destination pixel d, and the first destination pixel that shows source pixel v or a later one.
int Nearest(int d, int n, int m);
int NearestFirst(int v, int n, int m);
// Writes the part `part` of src magnified (nearest neighbour) to tw by th pixels into *dst (32
// bits a pixel), part's top left corner at `at`; what falls outside the picture or dst is left
// out. src must be Format_RGB32. stream: dst is memory another process reads next (the window
// system's image of the window), written past this core's caches.
void ScalePicture(const QImage &src, int tw, int th, const QRect &part, QImage *dst,
                  const QPoint &at, bool stream = false);

}  // namespace plat
