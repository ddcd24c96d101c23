// The picture's pixels on their way to the client area: copied into a buffer that lives as long
// as its size does, and magnified by nearest neighbour straight into what is painted. Both run
// once per shown frame, so neither allocates once the sizes have settled.
#include "plat_qt_image.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace plat {

namespace {

// Widens the band of changed rows by row y's changed columns, or ends the band at a clean row.
struct Bands {
  QRegion region;
  int top = -1, left = 0, right = 0;  // the open band: rows top.., columns left..right-1
  void Row(int y, int x0, int x1) {
    if (top < 0) {
      top = y;
      left = x0;
      right = x1;
      return;
    }
    left = std::min(left, x0);
    right = std::max(right, x1);
  }
  void Clean(int y) {
    if (top < 0) return;
    region += QRect(left, top, right - left, y - top);
    top = -1;
  }
};

// Copies one row of w pixels, and reports in bands what changed in it.
void CopyRow(const QRgb *s, QRgb *d, int w, int y, Bands *b) {
  if (memcmp(s, d, size_t(w) * 4) == 0) {
    b->Clean(y);
    return;
  }
  int x0 = 0, x1 = w;
  while (s[x0] == d[x0]) x0++;
  while (s[x1 - 1] == d[x1 - 1]) x1--;
  memcpy(d + x0, s + x0, size_t(x1 - x0) * 4);
  b->Row(y, x0, x1);
}

}  // namespace

QRegion CopyPicture(const QImage &src, QImage *dst, QImage *indices) {
  const QImage::Format f = src.format();
  const QRect all = src.rect();
  if (f != QImage::Format_Indexed8 && indices) *indices = QImage();  // no longer dst's source
  if (f != QImage::Format_RGB32 && f != QImage::Format_Indexed8) {
    *dst = src.convertToFormat(QImage::Format_RGB32);  // 16- and 24-bit modes
    return all;
  }
  bool fresh = false;
  if (dst->size() != src.size() || dst->format() != QImage::Format_RGB32) {
    *dst = QImage(src.size(), QImage::Format_RGB32);
    fresh = true;
  }
  const int w = src.width(), h = src.height();
  const uchar *sbits = src.constBits();
  uchar *dbits = dst->bits();
  const qsizetype spl = src.bytesPerLine(), dpl = dst->bytesPerLine();
  Bands b;
  if (f == QImage::Format_RGB32) {
    for (int y = 0; y < h; y++)
      CopyRow(reinterpret_cast<const QRgb *>(sbits + y * spl),
              reinterpret_cast<QRgb *>(dbits + y * dpl), w, y, &b);
    b.Clean(h);
    return fresh ? QRegion(all) : b.region;
  }
  // An index the table does not cover shows black, as Qt's own conversion has it.
  const QList<QRgb> ct = src.colorTable();
  QRgb table[256];
  for (int i = 0; i < 256; i++) table[i] = i < ct.size() ? (ct[i] | 0xFF000000u) : 0xFF000000u;
  // A row of the same indices under the same table as last time is the same row of pixels.
  uchar *ibits = nullptr;
  qsizetype ipl = 0;
  bool known = false;
  if (indices) {
    known = !fresh && indices->size() == src.size() &&
            indices->format() == QImage::Format_Indexed8 && indices->colorTable() == ct;
    if (!known) {
      *indices = QImage(src.size(), QImage::Format_Indexed8);
      indices->setColorTable(ct);
    }
    ibits = indices->bits();
    ipl = indices->bytesPerLine();
  }
  static std::vector<QRgb> row;  // the GUI thread's only
  row.resize(static_cast<size_t>(w));
  for (int y = 0; y < h; y++) {
    const uchar *s = sbits + y * spl;
    if (ibits) {
      uchar *last = ibits + y * ipl;
      if (known && memcmp(s, last, size_t(w)) == 0) {
        b.Clean(y);
        continue;
      }
      memcpy(last, s, size_t(w));
    }
    for (int x = 0; x < w; x++) row[static_cast<size_t>(x)] = table[s[x]];
    CopyRow(row.data(), reinterpret_cast<QRgb *>(dbits + y * dpl), w, y, &b);
  }
  b.Clean(h);
  return fresh ? QRegion(all) : b.region;
}

// Source column or row of destination position d when n source pixels cover m: the one under
// the centre of d.
int Nearest(int d, int n, int m) {
  return static_cast<int>((int64_t(2 * d + 1) * n) / (int64_t(2) * m));
}

int NearestFirst(int v, int n, int m) {
  if (v <= 0 || n <= 0) return 0;
  // The least d with (2d + 1) n >= 2 m v.
  const int64_t num = int64_t(2) * m * v - n, den = int64_t(2) * n;
  return num <= 0 ? 0 : static_cast<int>((num + den - 1) / den);
}

namespace {

// Copies n pixels. Streaming stores write around the caches: the window system reads the
// backing store's rows in another process, so reading them in first and keeping them in this
// core's cache would only double the memory traffic of the biggest write of the frame.
void PutRow(QRgb *d, const QRgb *s, int n, bool stream) {
#if defined(__SSE2__)
  if (stream) {
    int i = 0;
    for (; i < n && (reinterpret_cast<uintptr_t>(d + i) & 15); i++) d[i] = s[i];
    for (; i + 4 <= n; i += 4)
      _mm_stream_si128(reinterpret_cast<__m128i *>(d + i),
                       _mm_loadu_si128(reinterpret_cast<const __m128i *>(s + i)));
    for (; i < n; i++) d[i] = s[i];
    return;
  }
#else
  (void)stream;
#endif
  memcpy(d, s, size_t(n) * 4);
}

// n source pixels, each k times over.
template <int K>
void Widen(const QRgb *s, QRgb *d, int n) {
  for (int i = 0; i < n; i++)
    for (int j = 0; j < K; j++) d[i * K + j] = s[i];
}

// Builds destination columns x0..x0+n-1 of a row magnified k times: into line, from where the
// row starts at the returned offset.
int WidenRow(const QRgb *s, int k, int x0, int n, QRgb *line) {
  const int first = x0 / k, count = (x0 + n - 1) / k - first + 1;
  switch (k) {
    case 1: memcpy(line, s + first, size_t(count) * 4); break;
    case 2: Widen<2>(s + first, line, count); break;
    case 3: Widen<3>(s + first, line, count); break;
    case 4: Widen<4>(s + first, line, count); break;
    default:
      for (int i = 0; i < count; i++)
        for (int j = 0; j < k; j++) line[i * k + j] = s[first + i];
  }
  return x0 - first * k;
}

}  // namespace

void ScalePicture(const QImage &src, int tw, int th, const QRect &part, QImage *dst,
                  const QPoint &at, bool stream) {
  if (src.format() != QImage::Format_RGB32 || dst->depth() != 32 || tw <= 0 || th <= 0) return;
  // What of the part lands inside the picture and inside dst.
  const QRect inside = dst->rect().translated(part.topLeft() - at);
  const QRect area = part & QRect(0, 0, tw, th) & inside;
  if (area.isEmpty()) return;
  const QPoint origin = area.topLeft() - part.topLeft() + at;  // in dst
  const int sw = src.width(), sh = src.height(), aw = area.width();
  // A whole-number magnification widens each pixel; any other takes every column from a
  // table. The table and the row being built are kept between calls (painting is on the one
  // GUI thread): the table is worked out again only for other columns or another scale.
  const int k = tw % sw == 0 ? tw / sw : 0;
  static std::vector<int> cols;
  static std::vector<QRgb> line;
  static int colsx = -1, colssw = 0, colstw = 0;
  if (!k && (colsx != area.x() || cols.size() != static_cast<size_t>(aw) || colssw != sw ||
             colstw != tw)) {
    cols.resize(static_cast<size_t>(aw));
    for (int x = 0; x < aw; x++) cols[static_cast<size_t>(x)] = Nearest(area.x() + x, sw, tw);
    colsx = area.x();
    colssw = sw;
    colstw = tw;
  }
  line.resize(static_cast<size_t>(aw) + static_cast<size_t>(2 * k));
  const uchar *sbits = src.constBits();
  uchar *dbits = dst->bits();
  const qsizetype spl = src.bytesPerLine(), dpl = dst->bytesPerLine();
  int lastrow = -1, from = 0;
  for (int y = 0; y < area.height(); y++) {
    const int sy = Nearest(area.y() + y, sh, th);
    if (sy != lastrow) {  // a magnified row repeats the one above it
      const QRgb *s = reinterpret_cast<const QRgb *>(sbits + sy * spl);
      if (k) {
        from = WidenRow(s, k, area.x(), aw, line.data());
      } else {
        for (int x = 0; x < aw; x++) line[static_cast<size_t>(x)] = s[cols[static_cast<size_t>(x)]];
      }
      lastrow = sy;
    }
    PutRow(reinterpret_cast<QRgb *>(dbits + (origin.y() + y) * dpl) + origin.x(),
           line.data() + from, aw, stream);
  }
#if defined(__SSE2__)
  if (stream) _mm_sfence();  // the streamed rows are out before the window system is told
#endif
}

}  // namespace plat
