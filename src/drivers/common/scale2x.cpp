// Scale2x and Scale3x. Around each pixel E:
//
//   A B C
//   D E F
//   G H I
//
// Nothing changes unless the pixel sits where a vertical pair and a horizontal pair of its
// neighbours differ (B != H and D != F): there, an output sub-pixel takes the colour of the
// two edge neighbours that meet at its corner when they are equal, which turns staircases into
// diagonals without inventing colours.
#include "scale2x.h"
#include <cstdint>
#include <cstring>

namespace {

template <typename T>
inline T Load(const unsigned char *p) {
  T v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

template <typename T>
inline void Store(unsigned char *p, T v) {
  std::memcpy(p, &v, sizeof v);
}

// Does a block of rows of rowbytes bytes, pitch apart, fit in bytes?
bool Fits(uint64_t rows, uint64_t rowbytes, uint64_t pitch, uint64_t bytes) {
  return rows > 0 && rowbytes <= pitch && (rows - 1) * pitch + rowbytes <= bytes;
}

template <typename T, unsigned F>
void Scale(unsigned char *dst, unsigned dst_pitch, const unsigned char *src, unsigned src_pitch,
           unsigned width, unsigned height) {
  const unsigned n = sizeof(T);
  for (unsigned y = 0; y < height; y++) {
    const unsigned char *up = src + (y ? y - 1 : 0) * size_t(src_pitch);
    const unsigned char *row = src + y * size_t(src_pitch);
    const unsigned char *down = src + (y + 1 < height ? y + 1 : y) * size_t(src_pitch);
    unsigned char *o = dst + F * y * size_t(dst_pitch);
    for (unsigned x = 0; x < width; x++) {
      const unsigned l = x ? x - 1 : 0, r = x + 1 < width ? x + 1 : x;
      const T a = Load<T>(up + l * n), b = Load<T>(up + x * n), c = Load<T>(up + r * n);
      const T d = Load<T>(row + l * n), e = Load<T>(row + x * n), f = Load<T>(row + r * n);
      const T g = Load<T>(down + l * n), h = Load<T>(down + x * n), i = Load<T>(down + r * n);
      T p[F * F];
      for (T &v : p) v = e;
      if (b != h && d != f) {
        if constexpr (F == 2) {
          if (d == b) p[0] = d;
          if (b == f) p[1] = f;
          if (d == h) p[2] = d;
          if (h == f) p[3] = f;
        } else {
          if (d == b) p[0] = d;
          if ((d == b && e != c) || (b == f && e != a)) p[1] = b;
          if (b == f) p[2] = f;
          if ((d == b && e != g) || (d == h && e != a)) p[3] = d;
          if ((b == f && e != i) || (h == f && e != c)) p[5] = f;
          if (d == h) p[6] = d;
          if ((d == h && e != i) || (h == f && e != g)) p[7] = h;
          if (h == f) p[8] = f;
        }
      }
      for (unsigned k = 0; k < F; k++)
        for (unsigned j = 0; j < F; j++)
          Store<T>(o + k * size_t(dst_pitch) + (F * x + j) * n, p[k * F + j]);
    }
  }
}

template <typename T>
void Scale(unsigned factor, unsigned char *dst, unsigned dst_pitch, const unsigned char *src,
           unsigned src_pitch, unsigned width, unsigned height) {
  if (factor == 2)
    Scale<T, 2>(dst, dst_pitch, src, src_pitch, width, height);
  else
    Scale<T, 3>(dst, dst_pitch, src, src_pitch, width, height);
}

}  // namespace

int scale(unsigned factor, void *dst, unsigned dst_pitch, const void *src, unsigned src_pitch,
          unsigned pixel_bytes, unsigned width, unsigned height, size_t dst_bytes,
          size_t src_bytes) {
  if ((factor != 2 && factor != 3) || !dst || !src || !width || !height) return 0;
  if (pixel_bytes != 1 && pixel_bytes != 2 && pixel_bytes != 4) return 0;
  if (!Fits(height, uint64_t(width) * pixel_bytes, src_pitch, src_bytes)) return 0;
  if (!Fits(uint64_t(height) * factor, uint64_t(width) * factor * pixel_bytes, dst_pitch,
            dst_bytes))
    return 0;
  unsigned char *d = static_cast<unsigned char *>(dst);
  const unsigned char *s = static_cast<const unsigned char *>(src);
  switch (pixel_bytes) {
    case 1: Scale<uint8_t>(factor, d, dst_pitch, s, src_pitch, width, height); break;
    case 2: Scale<uint16_t>(factor, d, dst_pitch, s, src_pitch, width, height); break;
    default: Scale<uint32_t>(factor, d, dst_pitch, s, src_pitch, width, height); break;
  }
  return 1;
}
