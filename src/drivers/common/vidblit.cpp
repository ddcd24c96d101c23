// Frame conversion: palette translation, integer magnification and the special scalers.
//
// Translation table (palettetranslate), built from the host palette and the output masks:
//   16 bits:        65,536 entries; entry i = pixel of (i & 0xFF) | pixel of (i >> 8) << 16, so
//                   two source bytes read as one 16-bit word give two output pixels in one
//                   32-bit store (byte order cancels out); entry i < 256 holds i's own pixel
//                   in its low half.
//   24, 32 bits:    256 entries, one pixel each.
//   with blending:  65,536 entries indexed by previous << 8 | current, one pixel each.
//
// Special scalers: Scale2x and Scale3x run on the 8-bit frame into specbuf8bpp, which is then
// translated. hq2x and hq3x take 5-6-5 pixels: the frame is translated into specbuf with a
// 5-6-5 table, filtered into 0x00RRGGBB pixels, straight into a 32-bit display of that layout,
// otherwise into specbuf32bpp and converted back to the display's masks.
#include "vidblit.h"
#include <cstring>
#include <new>
#include "hqx.h"
#include "scale2x.h"

enum { kSrcPitch = 256, kSrcWidth = 256, kSrcRows = 240 };

static int Bpp;         // bytes per translated pixel: 2, 3 or 4 (2 for the hq filters' input)
static uint32 CBM[3];   // red, green, blue masks of the translated pixels
static int highefx;     // 1 scanlines, 2 blending
static int silt;        // the Special scaler in use
static uint32 *palettetranslate;
static int translateEntries;
static uint16 *specbuf;        // hq input, 256 x 240
static uint32 *specbuf32bpp;   // hq output when it cannot go straight to the display
static uint8 *specbuf8bpp;     // Scale2x / Scale3x output
static int hqHeld;             // the hq filter whose tables are held (1 or 3), 0 none
static int backBpp;            // display bytes per pixel behind specbuf32bpp
static int backshiftr[3], backshiftl[3];

int BlitMaskShifts(uint32 mask, int *shiftl, int *shiftr) {
  if (!mask) return 0;
  int low = 0;
  while (!(mask >> low & 1)) low++;
  const uint32 run = mask >> low;
  if (run & (run + 1)) return 0;  // a gap in the mask
  int bits = 0;
  while (bits < 32 && (run >> bits)) bits++;
  if (bits > 8) return 0;
  *shiftl = low;
  *shiftr = 8 - bits;
  return 1;
}

const uint32 *BlitTranslateTable(int *entries) {
  if (entries) *entries = palettetranslate ? translateEntries : 0;
  return palettetranslate;
}

static bool MasksUsable(int b, const uint32 *m) {
  int l, r;
  for (int i = 0; i < 3; i++) {
    if (!BlitMaskShifts(m[i], &l, &r)) return false;
    if (b < 4 && (m[i] >> (8 * b))) return false;
  }
  return !((m[0] & m[1]) | (m[0] & m[2]) | (m[1] & m[2]));
}

void KillBlitToHigh(void) {
  delete[] palettetranslate;
  delete[] specbuf;
  delete[] specbuf32bpp;
  delete[] specbuf8bpp;
  palettetranslate = nullptr;
  specbuf = nullptr;
  specbuf32bpp = nullptr;
  specbuf8bpp = nullptr;
  if (hqHeld == 3)
    hq3x_Kill();
  else if (hqHeld == 1)
    hq2x_Kill();
  hqHeld = 0;
  translateEntries = 0;
  Bpp = highefx = silt = backBpp = 0;
}

static int FailInit(void) {
  KillBlitToHigh();
  return 0;
}

int SpecialFactor(int special) {
  switch (special) {
    case SPECIAL_HQ2X:
    case SPECIAL_SCALE2X: return 2;
    case SPECIAL_HQ3X:
    case SPECIAL_SCALE3X: return 3;
    default: return 1;
  }
}

int InitBlitToHigh(int b, uint32 rmask, uint32 gmask, uint32 bmask, int efx, int specfilt) {
  KillBlitToHigh();
  uint32 masks[3] = {rmask, gmask, bmask};
  if (b < 2 || b > 4 || specfilt < 0 || specfilt >= SPECIALS || !MasksUsable(b, masks)) return 0;
  efx &= 3;
  if (SpecialCopies(specfilt)) {
    const size_t f = SpecialFactor(specfilt);
    specbuf8bpp = new (std::nothrow) uint8[kSrcWidth * f * kSrcRows * f];
    if (!specbuf8bpp) return FailInit();
  } else if (SpecialBlends(specfilt)) {
    const size_t f = SpecialFactor(specfilt);
    const bool direct = b == 4 && rmask == 0xFF0000 && gmask == 0xFF00 && bmask == 0xFF;
    if (!direct) {
      backBpp = b;
      for (int i = 0; i < 3; i++) BlitMaskShifts(masks[i], &backshiftl[i], &backshiftr[i]);
      backshiftr[0] += 16;  // the filter's output keeps red in bits 16-23
      backshiftr[1] += 8;   // and green in bits 8-15
      specbuf32bpp = new (std::nothrow) uint32[kSrcWidth * f * kSrcRows * f];
      if (!specbuf32bpp) return FailInit();
    }
    if (!(specfilt == SPECIAL_HQ3X ? hq3x_InitLUTs() : hq2x_InitLUTs())) return FailInit();
    hqHeld = specfilt;
    specbuf = new (std::nothrow) uint16[kSrcWidth * kSrcRows];
    if (!specbuf) return FailInit();
    efx = 0;
    b = 2;
    masks[0] = 0xF800;
    masks[1] = 0x07E0;
    masks[2] = 0x001F;
  }
  silt = specfilt;
  Bpp = b;
  highefx = efx;
  translateEntries = (efx & 2) || b == 2 ? 65536 : 256;
  // Cleared, so that a frame converted before the first palette comes out black.
  palettetranslate = new (std::nothrow) uint32[translateEntries]();
  if (!palettetranslate) return FailInit();
  for (int i = 0; i < 3; i++) CBM[i] = masks[i];
  return 1;
}

void SetPaletteBlitToHigh(const uint8 *src) {
  if (!palettetranslate || !src) return;
  int sl[3], sr[3];
  for (int i = 0; i < 3; i++) BlitMaskShifts(CBM[i], &sl[i], &sr[i]);
  auto pixel = [&](int r, int g, int b) {
    return uint32(r >> sr[0]) << sl[0] | uint32(g >> sr[1]) << sl[1] | uint32(b >> sr[2]) << sl[2];
  };
  if (highefx & 2) {
    for (int prev = 0; prev < 256; prev++) {
      const uint8 *p = src + 4 * prev;
      for (int cur = 0; cur < 256; cur++) {
        const uint8 *c = src + 4 * cur;
        palettetranslate[prev << 8 | cur] =
            pixel((p[0] + 4 * c[0]) / 5, (p[1] + 4 * c[1]) / 5, (p[2] + 9 * c[2]) / 10);
      }
    }
    return;
  }
  uint32 one[256];
  for (int i = 0; i < 256; i++) one[i] = pixel(src[4 * i], src[4 * i + 1], src[4 * i + 2]);
  if (Bpp == 2) {
    for (int i = 0; i < 65536; i++) palettetranslate[i] = one[i & 0xFF] | one[i >> 8] << 16;
  } else {
    std::memcpy(palettetranslate, one, sizeof one);
  }
}

template <int B>
static inline void PutPixel(uint8 *d, uint32 e) {
  if constexpr (B == 2) {
    const uint16 v = uint16(e);
    std::memcpy(d, &v, 2);
  } else if constexpr (B == 3) {
    d[0] = uint8(e);
    d[1] = uint8(e >> 8);
    d[2] = uint8(e >> 16);
  } else {
    std::memcpy(d, &e, 4);
  }
}

// Translates h rows of w pixels (srcpitch apart): each pixel written xscale times, each row
// `repeat` times, then `skip` rows left alone.
template <int B, bool Blend>
static void ConvertRows(const uint8 *src, int srcpitch, int w, int h, uint8 *dest, int pitch,
                        int xscale, int repeat, int skip) {
  const uint32 *t = palettetranslate;
  const size_t rowbytes = size_t(w) * xscale * B;
  for (int y = 0; y < h; y++) {
    const uint8 *s = src + size_t(y) * srcpitch;
    uint8 *d = dest + size_t(y) * (repeat + skip) * pitch;
    if (!Blend && xscale == 1) {
      if constexpr (B == 2) {
        int x = 0;
        for (; x + 1 < w; x += 2) {
          uint16 pair;
          std::memcpy(&pair, s + x, 2);
          const uint32 e = t[pair];
          std::memcpy(d + 2 * x, &e, 4);
        }
        if (x < w) PutPixel<2>(d + 2 * x, t[s[x]]);
      } else {
        for (int x = 0; x < w; x++) PutPixel<B>(d + B * x, t[s[x]]);
      }
    } else {
      uint8 *o = d;
      uint32 prev = 0;
      for (int x = 0; x < w; x++) {
        const uint32 cur = s[x];
        const uint32 e = t[Blend ? prev << 8 | cur : cur];
        prev = cur;
        for (int k = 0; k < xscale; k++, o += B) PutPixel<B>(o, e);
      }
    }
    for (int r = 1; r < repeat; r++) std::memcpy(d + size_t(r) * pitch, d, rowbytes);
  }
}

static void Convert(const uint8 *src, int srcpitch, int w, int h, uint8 *dest, int pitch,
                    int xscale, int repeat, int skip) {
  const bool blend = highefx & 2;
  switch (Bpp) {
    case 2:
      (blend ? ConvertRows<2, true> : ConvertRows<2, false>)(src, srcpitch, w, h, dest, pitch,
                                                            xscale, repeat, skip);
      break;
    case 3:
      (blend ? ConvertRows<3, true> : ConvertRows<3, false>)(src, srcpitch, w, h, dest, pitch,
                                                            xscale, repeat, skip);
      break;
    default:
      (blend ? ConvertRows<4, true> : ConvertRows<4, false>)(src, srcpitch, w, h, dest, pitch,
                                                            xscale, repeat, skip);
      break;
  }
}

template <int B>
static void ConvertBack(const uint32 *p, int w, int h, uint8 *dest, int pitch) {
  for (int y = 0; y < h; y++, p += w) {
    uint8 *d = dest + size_t(y) * pitch;
    for (int x = 0; x < w; x++, d += B) {
      const uint32 v = p[x];
      PutPixel<B>(d, ((v & 0xFF) >> backshiftr[2]) << backshiftl[2] |
                         ((v & 0xFF00) >> backshiftr[1]) << backshiftl[1] |
                         ((v & 0xFF0000) >> backshiftr[0]) << backshiftl[0]);
    }
  }
}

static bool SourceFits(const uint8 *src, int xr, int yr, size_t srclen) {
  return src && xr >= 1 && xr <= kSrcWidth && yr >= 1 && yr <= kSrcRows &&
         uint64(yr - 1) * kSrcPitch + uint64(xr) <= srclen;
}

static bool DestFits(const uint8 *dest, int64 outw, int64 outrows, int bytes, int pitch,
                     int destw, int desth) {
  return dest && pitch > 0 && destw > 0 && int64(destw) * bytes <= pitch && outw <= destw &&
         outrows <= desth;
}

// The bytes of a destination block, for the scaler kits.
static size_t DestBytes(int pitch, int destw, int desth, int bytes) {
  return size_t(desth - 1) * size_t(pitch) + size_t(destw) * bytes;
}

int Blit8To8(const uint8 *src, uint8 *dest, int xr, int yr, int pitch, int xscale, int yscale,
             int efx, int special, size_t srclen, int destw, int desth) {
  if (!SourceFits(src, xr, yr, srclen)) return 0;
  if (SpecialCopies(special)) {
    const int f = SpecialFactor(special);
    if (!DestFits(dest, int64(xr) * f, int64(yr) * f, 1, pitch, destw, desth)) return 0;
    return scale(f, dest, pitch, src, kSrcPitch, 1, xr, yr, DestBytes(pitch, destw, desth, 1),
                 srclen);
  }
  if (xscale < 1 || yscale < 1) return 0;
  const int repeat = efx & 1 ? yscale - yscale / 2 : yscale;
  const int64 rows = int64(yr - 1) * yscale + repeat;
  if (!DestFits(dest, int64(xr) * xscale, rows, 1, pitch, destw, desth)) return 0;
  const size_t rowbytes = size_t(xr) * xscale;
  for (int y = 0; y < yr; y++) {
    const uint8 *s = src + size_t(y) * kSrcPitch;
    uint8 *d = dest + size_t(y) * yscale * pitch;
    if (xscale == 1) {
      std::memcpy(d, s, xr);
    } else {
      uint8 *o = d;
      for (int x = 0; x < xr; x++)
        for (int k = 0; k < xscale; k++) *o++ = s[x];
    }
    for (int r = 1; r < repeat; r++) std::memcpy(d + size_t(r) * pitch, d, rowbytes);
  }
  return 1;
}

int Blit8ToHigh(const uint8 *src, uint8 *dest, int xr, int yr, int pitch, int xscale,
                int yscale, size_t srclen, int destw, int desth) {
  if (!palettetranslate || !SourceFits(src, xr, yr, srclen)) return 0;
  if (specbuf8bpp) {
    const int f = SpecialFactor(silt);
    if (!DestFits(dest, int64(xr) * f, int64(yr) * f, Bpp, pitch, destw, desth)) return 0;
    const int sp = kSrcPitch * f;
    if (!Blit8To8(src, specbuf8bpp, xr, yr, sp, f, f, 0, silt, srclen, sp, kSrcRows * f))
      return 0;
    Convert(specbuf8bpp, sp, xr * f, yr * f, dest, pitch, 1, 1, 0);
    return 1;
  }
  if (specbuf) {
    const int f = SpecialFactor(silt);
    const int outbytes = backBpp ? backBpp : 4;
    if (!DestFits(dest, int64(xr) * f, int64(yr) * f, outbytes, pitch, destw, desth)) return 0;
    uint8 *in = reinterpret_cast<uint8 *>(specbuf);
    Convert(src, kSrcPitch, xr, yr, in, 2 * xr, 1, 1, 0);
    const size_t inlen = size_t(2) * xr * yr;
    auto filter = silt == SPECIAL_HQ2X ? hq2x_32 : hq3x_32;
    if (!backBpp)
      return filter(in, dest, xr, yr, pitch, inlen, DestBytes(pitch, destw, desth, 4));
    const int w = xr * f, h = yr * f;
    if (!filter(in, reinterpret_cast<uint8 *>(specbuf32bpp), xr, yr, 4 * w, inlen,
                size_t(kSrcWidth) * f * kSrcRows * f * 4))
      return 0;
    switch (backBpp) {
      case 2: ConvertBack<2>(specbuf32bpp, w, h, dest, pitch); break;
      case 3: ConvertBack<3>(specbuf32bpp, w, h, dest, pitch); break;
      default: ConvertBack<4>(specbuf32bpp, w, h, dest, pitch); break;
    }
    return 1;
  }
  if (xscale < 1 || yscale < 1) return 0;
  const int repeat = highefx & 1 ? yscale - yscale / 2 : yscale;
  const int64 rows = int64(yr - 1) * yscale + repeat;
  if (!DestFits(dest, int64(xr) * xscale, rows, Bpp, pitch, destw, desth)) return 0;
  Convert(src, kSrcPitch, xr, yr, dest, pitch, xscale, repeat, yscale - repeat);
  return 1;
}
