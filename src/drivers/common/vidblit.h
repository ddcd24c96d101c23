// Pixel conversion for the front end: the core's 8-bit frame (256 bytes per row, each byte an
// index into the 256-entry host palette) into surface pixels, either 8-bit copies with integer
// magnification or 16-, 24- or 32-bit pixels through a palette translation table, optionally
// through a special scaler (1 hq2x, 2 Scale2x, 3 hq3x, 4 Scale3x).
//
// Every blit is bounded: src must hold srclen readable bytes (rows 256 bytes apart), and dest
// is the top-left pixel of a block of destw by desth pixels, pitch bytes from one row to the
// next, all of it writable. A picture that does not fit (or pitch shorter than destw pixels) is
// refused: the blit returns 0 and writes nothing. 1 means drawn.
#pragma once
#include <cstddef>
#include "types.h"

// The special scalers, by the numbers the video settings store.
enum Special {
  SPECIAL_NONE = 0, SPECIAL_HQ2X = 1, SPECIAL_SCALE2X = 2, SPECIAL_HQ3X = 3, SPECIAL_SCALE3X = 4,
  SPECIALS = 5,
};
// The magnification of a special scaler: 2 or 3, and 1 for none or an unknown one.
int SpecialFactor(int special);
// The hq filters blend colours; the Scale filters copy pixels of the input.
inline bool SpecialBlends(int special) {
  return special == SPECIAL_HQ2X || special == SPECIAL_HQ3X;
}
inline bool SpecialCopies(int special) {
  return special == SPECIAL_SCALE2X || special == SPECIAL_SCALE3X;
}

// Prepares the conversion to b bytes per pixel (2, 3 or 4) with the given colour masks
// (contiguous, at most 8 bits each, not overlapping, within the depth), effect bits efx (1
// scanlines, 2 blending with the previous pixel) and special scaler specfilt (a Special). Frees any
// earlier set-up first. Returns 0, with nothing set up, when that cannot be served (hq filters
// on 1 byte per pixel, a bad mask, an unknown scaler) or memory is short.
int InitBlitToHigh(int b, uint32 rmask, uint32 gmask, uint32 bmask, int efx, int specfilt);
// Refills the translation table from 256 palette entries of 4 bytes (red, green, blue, unused).
void SetPaletteBlitToHigh(const uint8 *src);
// Frees every buffer of the conversion (and the hq filter's tables).
void KillBlitToHigh(void);

// 8-bit copy of xr by yr source pixels, each pixel repeated xscale times and each row yscale
// times (with efx bit value 1 only yscale - yscale / 2 of them, the rest of the rows skipped).
// special 2 and 4 run Scale2x and Scale3x instead, at their own factor whatever the scales.
int Blit8To8(const uint8 *src, uint8 *dest, int xr, int yr, int pitch, int xscale, int yscale,
             int efx, int special, size_t srclen, int destw, int desth);
// Conversion of xr by yr source pixels to the prepared depth, scaled by xscale and yscale, or
// through the prepared special scaler at its own factor. Draws nothing before InitBlitToHigh
// succeeded.
int Blit8ToHigh(const uint8 *src, uint8 *dest, int xr, int yr, int pitch, int xscale,
                int yscale, size_t srclen, int destw, int desth);

// The left shift (position of the lowest set bit) and right shift (8 minus the number of set
// bits) that place an 8-bit component under a mask; 0 when the mask is empty, not contiguous
// or wider than 8 bits.
int BlitMaskShifts(uint32 mask, int *shiftl, int *shiftr);
// The translation table as filled by SetPaletteBlitToHigh (null when absent) and its number of
// entries (256 or 65,536).
const uint32 *BlitTranslateTable(int *entries);
