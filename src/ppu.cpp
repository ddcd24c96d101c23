// The picture unit: registers, video memory, the lazy tile renderer, sprites and the frame loop.
//
//   $2000 W  control: 0-1 name table, 2 +32 step, 3 sprite table, 4 background table,
//            5 8x16 sprites, 7 NMI at vertical blank
//   $2001 W  mask: 0 greyscale, 1 show left background, 2 show left sprites, 3 background,
//            4 sprites, 5-7 emphasis
//   $2002 R  status: 7 vertical blank, 6 sprite 0 hit, 5 overflow; 0-4 from the data latch
//   $2003 W  OAM address          $2004 W  OAM data (not readable here)
//   $2005 W  scroll x, y (pair)   $2006 W  VRAM address high, low (pair)
//   $2007 RW VRAM data            $4014 W  sprite DMA from CPU page V
//   $2008-$3FFF mirror $2000-$2007.
//
// Time: a line is kDotsPerLine (341) dots. The processor runs in slices of dots (X6502_Run); the renderer
// draws a line lazily, eight pixels at a time, up to the dot the processor has reached whenever
// something visible is about to change, and the rest at the end of the line.
#include "ppu.h"
#include <bit>
#include <cstring>
#include "bus.h"
#include "cart.h"
#include "git.h"
#include "palette.h"
#include "timing.h"
#include "video.h"
#include "x6502.h"
#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

uint8 PPU[4];
uint8 PPUSPL;
uint8 PPUGenLatch;
uint8 VRAMBuffer;
uint32 RefreshAddr;
uint32 TempAddr;
uint8 vtoggle;
uint8 XOffset;
uint8 NTARAM[0x800];
uint8 *vnapage[4];
uint8 PPUNTARAM;
uint8 PPUCHRRAM;
uint8 PALRAM[0x20];
uint8 SPRAM[0x100];
uint8 SPRBUF[0x100];

void (*PPU_hook)(uint32 A);
void (*GameHBIRQHook)(void);
void (*GameHBIRQHook2)(void);
void (*InputScanlineHook)(uint8 *bg, uint8 *spr, uint32 linets, int final) = nullptr;

void (*MMC5_hb)(int scanline);
void (*PPU_NSFFrameHook)(void);
void (*PPU_ViewHook)(int refreshchr);
int PPU_ViewLine;

int MMC5Hack;
uint8 MMC5HackCHRMode;
uint8 MMC5HackSPMode;
uint8 MMC5HackSPScroll;
uint8 MMC5HackSPPage;
uint8 *MMC5HackExNTARAMPtr;
uint8 *MMC5HackVROMPTR;
uint32 MMC5HackVROMMask;

int scanline = 240;

// Frame state.
static uint32 scanlines_per_frame = kLinesPerFrameNTSC;
static uint8 ppudead = 2;       // dead frames still to run after power or reset
static uint8 kook;              // odd-frame toggle
static uint8 deemp;             // emphasis of the line being drawn
static int deempcnt[8];         // lines drawn with each emphasis value this frame
static int rendis;              // host layer switches: bit 0 hides sprites, bit 1 background
static uint16 TempAddrT, RefreshAddrT;  // 16-bit copies for save states

// Line state.
static uint8 *Pline;            // next byte of the line to draw; null between lines
static uint8 *Plinef;           // first byte of the line
static int firsttile;           // next tile to fetch, 0-34
static uint32 linestartts;      // timestamp * kBudgetPerCycle + X.count when the line started
static int tofix;               // the vertical scroll step of this line is still due
static int norecurse;           // the hook tile loop runs: catching up is skipped
// The line's fetched tiles as eight palette indices each, tile t at byte (t + 2) * 8; a tile
// shows fine X pixels later, so a step's pixels are read across two neighbouring tiles.
static uint8 tilebuf[38 * 8];
static uint64 tilecarry[2];     // the last two tiles fetched, older first: the shift registers

// Pattern byte to eight one-byte pixels, leftmost pixel in the first byte in memory: bit 0 of
// each pixel (lo), bit 1 (hi).
static uint64 ppulut8lo[256];
static uint64 ppulut8hi[256];
// (attributes << 3 | fine X) to the palette-select bits (2-3) of the eight pixels.
static uint64 ppulut8at[128];

// Sprites.
static int maxsprites = 8;
static uint8 numsprites;
static uint8 SpriteBlurp;       // OAM sprite 0 is among the chosen ones
static uint8 sprlinebuf[256 + 8]; // next line's sprite pixels; $80 = none
static int spork;               // sprlinebuf holds sprites not yet merged
static int sphitx = 0x100;      // X of sprite 0 on this line, 0x100 for none
static uint8 sphitdata;         // sprite 0's opaque pixels, leftmost in bit 7

static inline bool RenderingOn(void) { return (PPU[1] & 0x18) != 0; }
static inline bool HookableLine(void) { return (PPU[0] & 0x38) != 0x18; }

static inline void Store4(uint8 *p, uint32 v) { std::memcpy(p, &v, 4); }
static inline uint64 Load8(const uint8 *p) {
  uint64 v;
  std::memcpy(&v, p, 8);
  return v;
}
static inline void Store8(uint8 *p, uint64 v) { std::memcpy(p, &v, 8); }
// Eight bytes with the first in the low bits.
static inline uint64 LoadLE8(const uint8 *p) {
  uint64 v = Load8(p);
  return std::endian::native == std::endian::little ? v : __builtin_bswap64(v);
}
// Bit position of byte k of a word stored with Store8.
static constexpr int PixelShift(int k) {
  return std::endian::native == std::endian::little ? 8 * k : 56 - 8 * k;
}
static inline void Fill4(uint8 *p, uint8 b, int n) {
  uint32 v = 0x01010101u * b;
  for (int i = 0; i < n; i += 4) Store4(p + i, v);
}

static void makeppulut(void) {
  for (int i = 0; i < 256; i++) {
    uint64 v = 0;
    for (int k = 0; k < 8; k++) v |= (uint64)((i >> (7 - k)) & 1) << PixelShift(k);
    ppulut8lo[i] = v;
    ppulut8hi[i] = v << 1;
  }
  for (int a = 0; a < 16; a++)
    for (int x = 0; x < 8; x++) {
      uint64 v = 0;
      for (int k = 0; k < 8; k++)
        v |= (uint64)(((a >> (((x + k) >> 3) * 2)) & 3) << 2) << PixelShift(k);
      ppulut8at[(a << 3) | x] = v;
    }
}

// Colours n pixels (a multiple of 8) from their 4-bit palette indices.
static void PaletteSpanScalar(uint8 *dst, const uint8 *src, int n, const uint8 *pal) {
  for (int i = 0; i < n; i += 8) {
    uint64 v = Load8(src + i), w = 0;
    for (int k = 0; k < 8; k++) w |= (uint64)pal[(v >> PixelShift(k)) & 0xF] << PixelShift(k);
    Store8(dst + i, w);
  }
}

#if (defined(__x86_64__) || defined(__i386__)) && defined(__GNUC__)
#define ZORV_PPU_SSSE3 1
// One byte shuffle looks up sixteen pixels.
__attribute__((target("ssse3"))) static void PaletteSpanSSSE3(uint8 *dst, const uint8 *src, int n,
                                                               const uint8 *pal) {
  const __m128i t = _mm_loadu_si128((const __m128i *)pal);
  int i = 0;
  for (; i + 16 <= n; i += 16) {
    __m128i v = _mm_loadu_si128((const __m128i *)(src + i));
    _mm_storeu_si128((__m128i *)(dst + i), _mm_shuffle_epi8(t, v));
  }
  if (i < n) {
    __m128i v = _mm_loadl_epi64((const __m128i *)(src + i));
    _mm_storel_epi64((__m128i *)(dst + i), _mm_shuffle_epi8(t, v));
  }
}
// Asked while the program starts, perhaps before the run-time library's own probe: probe first.
static const bool have_ssse3 = [] {
  __builtin_cpu_init();
  return __builtin_cpu_supports("ssse3") != 0;
}();
#endif

// The vector code paths in use; off, the portable code draws the same pictures.
static bool vectorunits = true;

static inline void PaletteSpan(uint8 *dst, const uint8 *src, int n, const uint8 *pal) {
#ifdef ZORV_PPU_SSSE3
  if (have_ssse3 && vectorunits) {
    PaletteSpanSSSE3(dst, src, n, pal);
    return;
  }
#endif
  PaletteSpanScalar(dst, src, n, pal);
}

// ---------------------------------------------------------------------------------------------
// Background

// Vertical scroll step at the end of the visible part of a line.
static void Fixit1(void) {
  if (!RenderingOn()) return;
  uint32 rad = RefreshAddr;
  if ((rad & 0x7000) == 0x7000) {
    rad ^= 0x7000;
    if ((rad & 0x3E0) == 0x3A0)
      rad ^= 0x3A0 | 0x800;  // row 29: wrap and switch to the other name table vertically
    else if ((rad & 0x3E0) == 0x3E0)
      rad ^= 0x3E0;          // rows 30-31 are attribute bytes: wrap without switching
    else
      rad += 0x20;
  } else {
    rad += 0x1000;
  }
  RefreshAddr = rad;
}

// Horizontal reload from t after the visible part of a line.
static void Fixit2(void) {
  if (!RenderingOn()) return;
  RefreshAddr = (RefreshAddr & 0xFBE0) | (TempAddr & 0x041F);
}

static void CheckSpriteHit(int limit) {
  if (sphitx == 0x100) return;
  for (int x = sphitx; x < sphitx + 8 && x < limit; x++) {
    if ((sphitdata & (0x80 >> (x - sphitx))) && !(Plinef[x] & 0x40)) {
      PPU[2] |= 0x40;
      sphitx = 0x100;
      break;
    }
  }
}

// The palettes of a line's 16 tile pairs from the row of 8 attribute bytes at p: each byte
// holds four 2-bit quadrants, of which the line's vertical half (shift 0 or 4) keeps two.
static inline uint32 AttrRow(const uint8 *p, uint32 half) {
  uint64 t = (LoadLE8(p) >> half) & 0x0F0F0F0F0F0F0F0Full;
  t = (t | (t >> 4)) & 0x00FF00FF00FF00FFull;
  t = (t | (t >> 8)) & 0x0000FFFF0000FFFFull;
  return (uint32)(t | (t >> 16));
}

// The eight palette indices of a tile from its two pattern bytes and its palette.
static inline uint64 TilePixels(uint8 lo, uint8 hi, uint32 cc) {
  return ppulut8lo[lo] | ppulut8hi[hi] | cc * 0x0404040404040404ull;
}

// Tiles are fetched into tilebuf: tile t at step t, shown at step t + 2 after the two tiles
// fetched before it (tilecarry at a line's start or after a gap without rendering).
static inline uint8 *BeginFetch(int first) {
  Store8(tilebuf + first * 8, tilecarry[0]);
  Store8(tilebuf + first * 8 + 8, tilecarry[1]);
  return tilebuf + first * 8 + 16;
}

static inline void EndFetch(const uint8 *T) {
  tilecarry[0] = Load8(T - 16);
  tilecarry[1] = Load8(T - 8);
}

// Fetches the tiles first..last-1 without hooks: nothing remaps memory meanwhile, so each run
// of tiles up to the edge of a name table takes its table, attribute row and (Flat: the pattern
// table is one piece of memory) pattern pointer once.
template <bool Flat>
static void FetchPlain(int first, int last, uint32 vofs) {
  uint32 ra = RefreshAddr;
  uint8 *T = BeginFetch(first);
  const uint8 *const flat = VPage[(vofs >> 10) & 4] + vofs;
  // Along a line only the coarse X and the horizontal table change.
  const uint32 attrow = 0x3C0 + ((ra & 0x380) >> 4), half = (ra & 0x40) >> 4;
  for (int x = first; x < last;) {
    const uint8 *n = vnapage[(ra >> 10) & 3];
    const uint32 aw = AttrRow(n + attrow, half);
    const uint8 *row = n + (ra & 0x3E0);
    uint32 col = ra & 0x1F;
    const uint32 end = col + (uint32)(last - x) < 32 ? col + (uint32)(last - x) : 32;
    x += (int)(end - col);
    for (; col < end; col++, T += 8) {
      const uint32 tile = row[col] * 16u;
      const uint8 *C = Flat ? flat + tile : VPage[(tile + vofs) >> 10] + tile + vofs;
      Store8(T, TilePixels(C[0], C[8], (aw >> (col & 0x1E)) & 3));
    }
    // Past column 31: column 0 of the horizontally adjacent name table.
    ra = end == 32 ? (ra & ~0x1Fu) ^ 0x400 : (ra & ~0x1Fu) | end;
  }
  RefreshAddr = ra;
  EndFetch(T);
}

// Fetch variants with hooks: the board's PPU hook, and the MMC5's (its own pattern pages,
// extended attributes, the split screen beside a normal screen, the split alone).
enum FetchKind { FK_HOOK, FK_MMC5, FK_MMC5EXT, FK_MMC5SPLIT0, FK_MMC5SPLIT1 };

template <FetchKind K>
static void FetchTiles(int first, int last, uint32 vofs) {
  uint32 ra = RefreshAddr;
  uint8 *T = BeginFetch(first);
  // Split-screen state: the tile column counter and the split's row.
  int tochange = (MMC5HackSPMode & 0x1F) - first;
  uint32 ys = 0;
  if (K == FK_MMC5SPLIT0 || K == FK_MMC5SPLIT1) {
    ys = ((uint32)(scanline >> 3) + MMC5HackSPScroll) & 0x1F;
    if (ys >= 30) ys -= 30;
  }
  for (int x = first; x < last; x++, T += 8) {
    bool split = false;
    if (K == FK_MMC5SPLIT1) {
      split = true;
    } else if (K == FK_MMC5SPLIT0) {
      bool right = (MMC5HackSPMode & 0x40) != 0;
      split = (tochange <= 0 && right) || (tochange > 0 && !right);
      tochange--;
    }
    uint32 cc;
    const uint8 *C;
    uint32 a;
    if (split) {
      // The split region has its own name table in ExRAM and its own 4 KiB CHR bank; the
      // column wraps within its 32-tile row so the fetch stays inside ExRAM.
      const uint8 *ex = MMC5HackExNTARAMPtr;
      uint32 col = (uint32)x & 0x1F;
      uint32 tile = ex[ys * 32 + col];
      cc = (ex[(0x3C0 + (ys & 0x1C) * 2 + (col >> 2)) & 0x3FF] >> ((col & 2) + (ys & 2) * 2)) & 3;
      C = MMC5HackVROMPTR + ((MMC5HackSPPage & 0x3F & MMC5HackVROMMask) << 12) + tile * 16 +
          (vofs & 7);
      a = 0;
    } else {
      const uint8 *n = vnapage[(ra >> 10) & 3];
      uint32 tile = n[ra & 0x3FF];
      if (K == FK_HOOK) PPU_hook(0x2000 | (ra & 0xFFF));
      a = tile * 16 + vofs;
      if (K == FK_MMC5EXT) {
        // Extended attributes: one ExRAM byte per tile gives its palette and 4 KiB bank.
        uint32 e = MMC5HackExNTARAMPtr[ra & 0x3FF];
        cc = e >> 6;
        C = MMC5HackVROMPTR + ((e & 0x3F & MMC5HackVROMMask) << 12) + (a & 0xFFF);
        a = 0;
      } else {
        uint32 attr = n[0x3C0 + ((ra >> 2) & 7) + ((ra & 0x380) >> 4)];
        cc = (attr >> ((ra & 2) | ((ra & 0x40) >> 4))) & 3;
        C = K == FK_HOOK ? VPage[a >> 10] : MMC5BGVPage[a >> 10];
      }
    }
    if (K == FK_HOOK) PPU_hook(a);  // the page was taken before: a bank switch acts next tile
    Store8(T, TilePixels(C[a], C[a + 8], cc));
    if ((ra & 0x1F) == 0x1F)
      ra ^= 0x41F;  // wrap to column 0 of the horizontally adjacent name table
    else
      ra++;
    if (K == FK_HOOK) PPU_hook(0x2000 | (ra & 0xFFF));
  }
  RefreshAddr = ra;
  EndFetch(T);
}

// Catches the current line up to pixel position lastpixel (screen pixel + 16).
static void RefreshLine(int lastpixel) {
  if (norecurse) return;
  int lasttile = lastpixel >> 3;
  // Draw the tile under a sprite 0 candidate before it is tested.
  if (sphitx != 0x100 && !(PPU[2] & 0x40) && sphitx < lastpixel - 16 &&
      sphitx >= lasttile * 8 - 16)
    lasttile++;
  if (lasttile > 34) lasttile = 34;
  if (lasttile <= firsttile) return;
  uint32 vofs = ((uint32)(PPU[0] & 0x10) << 8) | ((RefreshAddr >> 12) & 7);
  const uint8 backdrop = PALRAM[0] | 0x40;

  if (!RenderingOn()) {
    // Only tiles from 2 on show pixels, so the line never runs past its 256 bytes and a line
    // that turns rendering on later keeps its columns in place.
    int shown = lasttile - (firsttile < 2 ? 2 : firsttile);
    if (shown > 0) {
      Fill4(Pline, backdrop, shown * 8);
      Pline += shown * 8;
    }
    firsttile = lasttile;
    if (lastpixel >= 268 && tofix) {
      Fixit1();
      tofix = 0;
    }
    if (InputScanlineHook && lastpixel - 16 >= 0)
      InputScanlineHook(Plinef, spork ? sprlinebuf : nullptr, linestartts, lasttile * 8 - 16);
    return;
  }

  if (MMC5Hack && geniestage != 1) {
    bool spliton = (MMC5HackSPMode & 0x80) != 0;
    if (MMC5HackCHRMode == 1 && spliton)
      FetchTiles<FK_MMC5SPLIT1>(firsttile, lasttile, vofs);
    else if (MMC5HackCHRMode == 1)
      FetchTiles<FK_MMC5EXT>(firsttile, lasttile, vofs);
    else if (MMC5HackCHRMode == 0 && spliton)
      FetchTiles<FK_MMC5SPLIT0>(firsttile, lasttile, vofs);
    else
      FetchTiles<FK_MMC5>(firsttile, lasttile, vofs);  // other modes never use the split
  } else if (PPU_hook) {
    norecurse = 1;
    FetchTiles<FK_HOOK>(firsttile, lasttile, vofs);
    norecurse = 0;
  } else {
    const uint32 pg = (vofs >> 10) & 4;
    if (VPage[pg] == VPage[pg + 1] && VPage[pg] == VPage[pg + 2] && VPage[pg] == VPage[pg + 3])
      FetchPlain<true>(firsttile, lasttile, vofs);
    else
      FetchPlain<false>(firsttile, lasttile, vofs);
  }
  {
    // Transparent background pixels carry bit 6.
    alignas(16) uint8 pal[16];
    std::memcpy(pal, PALRAM, 16);
    pal[0] |= 0x40;
    pal[4] |= 0x40;
    pal[8] |= 0x40;
    pal[12] |= 0x40;
    // Step x shows the pixels fine X on from the start of tile x - 2.
    const int from = firsttile < 2 ? 2 : firsttile;
    const int n = (lasttile - from) * 8;
    if (n > 0) {
      PaletteSpan(Pline, tilebuf + from * 8 + (XOffset & 7), n, pal);
      Pline += n;
    }
  }

  if (firsttile <= 2 && lasttile > 2 && !(PPU[1] & 0x02)) Fill4(Plinef, backdrop, 8);
  if (!(PPU[1] & 0x08)) {
    // Sprites on, background off: the tiles just output show the backdrop.
    int tstart = firsttile - 2, tcount = lasttile - firsttile;
    if (tstart < 0) {
      tcount += tstart;
      tstart = 0;
    }
    if (tcount > 0) Fill4(Plinef + tstart * 8, backdrop, tcount * 8);
  }
  if (lastpixel >= 268 && tofix) {
    Fixit1();
    tofix = 0;
  }
  CheckSpriteHit(lastpixel - 16);
  if (InputScanlineHook && lastpixel - 16 >= 0)
    InputScanlineHook(Plinef, spork ? sprlinebuf : nullptr, linestartts, lasttile * 8 - 16);
  firsttile = lasttile;
}

void ZORVPPU_LineUpdate(void) {
  if (zorvindbg || !Pline) return;
  uint32 units = timestamp * kBudgetPerCycle - linestartts;
  RefreshLine((int)(PAL ? units / kBudgetPerDotPAL : units / kBudgetPerDotNTSC));
}

static void ResetRL(uint8 *target) {
  std::memset(target, 0xFF, 256);
  if (InputScanlineHook) InputScanlineHook(nullptr, nullptr, 0, 0);
  Plinef = target;
  Pline = target;
  firsttile = 0;
  linestartts = timestamp * kBudgetPerCycle + (uint32)X.count;
  tofix = 0;
  ZORVPPU_LineUpdate();
  tofix = 1;
}

// ---------------------------------------------------------------------------------------------
// Sprites

#if defined(__SSE2__)
// SpritesOnLine with the Y bytes of sixteen sprites at a time.
static uint64 SpritesOnLineSSE2(int line, uint32 h) {
  // line - Y must lie in 0 .. h - 1.
  const __m128i lo = _mm_set1_epi32(0xFF);
  const __m128i l = _mm_set1_epi8((char)line), hm = _mm_set1_epi8((char)(h - 1));
  uint64 mask = 0;
  for (int g = 0; g < 4; g++) {
    const __m128i *q = (const __m128i *)(SPRAM + g * 64);
    __m128i y01 = _mm_packs_epi32(_mm_and_si128(_mm_loadu_si128(q), lo),
                                  _mm_and_si128(_mm_loadu_si128(q + 1), lo));
    __m128i y23 = _mm_packs_epi32(_mm_and_si128(_mm_loadu_si128(q + 2), lo),
                                  _mm_and_si128(_mm_loadu_si128(q + 3), lo));
    __m128i y = _mm_packus_epi16(y01, y23);
    __m128i below = _mm_cmpeq_epi8(_mm_max_epu8(y, l), l);
    __m128i d = _mm_sub_epi8(l, y);
    __m128i near = _mm_cmpeq_epi8(_mm_min_epu8(d, hm), d);
    mask |= (uint64)(uint32)_mm_movemask_epi8(_mm_and_si128(below, near)) << (16 * g);
  }
  return mask;
}
#endif

// Bit n set: OAM sprite n covers line `line` (its top row at Y + 1 .. Y + h).
static uint64 SpritesOnLine(int line, uint32 h) {
#if defined(__SSE2__)
  if (vectorunits) return SpritesOnLineSSE2(line, h);
#endif
  uint64 mask = 0;
  for (int n = 0; n < 64; n++) mask |= (uint64)((uint32)(line - SPRAM[n * 4]) < h) << n;
  return mask;
}

// Chooses the sprites of the line after `scanline` and fetches their pattern bytes.
static void FetchSpriteData(void) {
  const uint8 p0 = PPU[0];
  const bool tall = (p0 & 0x20) != 0;
  const uint32 h = tall ? 16 : 8;
  const uint32 base = tall ? 0 : (uint32)(p0 & 0x08) << 9;
  const int line = scanline;
  uint8 *const *pages = VPage;
  if (MMC5Hack && (PPU_hook || geniestage != 1)) pages = MMC5SPRVPage;
  uint64 on = SpritesOnLine(line, h);
  const uint8 sb = on & 1;
  int ns = 0;
  for (; on && ns < maxsprites; on &= on - 1) {
    const uint8 *spr = SPRAM + std::countr_zero(on) * 4;
    uint32 r = (uint32)(line - spr[0]);
    uint8 tile = spr[1], atr = spr[2];
    uint32 a = tall ? ((uint32)(tile & 1) << 12) + (uint32)(tile >> 1) * 32 : base + tile * 16u;
    if (atr & 0x80)
      a += 7 - r - (r & 8) + (tall ? 16 : 0);  // vertical flip; rows 8-15 in the second tile
    else
      a += r + (r & 8);
    const uint8 *C = pages[a >> 10];
    uint8 *dst = SPRBUF + ns * 4;
    dst[0] = C[a];
    if (PPU_hook && ns < 8) {
      PPU_hook(0x2000);
      PPU_hook(a);
    }
    dst[1] = C[a + 8];
    dst[2] = atr;
    dst[3] = spr[3];
    ns++;
  }
  // More than eight on the line raise the overflow flag, with or without the sprite limit (`on`
  // keeps the ones left over).
  if (ns + (on != 0) > 8) {
    PPU[2] |= 0x20;
  } else if (PPU_hook) {
    for (int n = ns; n < 8; n++) {
      PPU_hook(0x2000);
      PPU_hook(base);
    }
  }
  numsprites = (uint8)ns;
  SpriteBlurp = sb;
}

static inline uint8 BitReverse(uint8 b) {
  b = (uint8)((b & 0xF0) >> 4 | (b & 0x0F) << 4);
  b = (uint8)((b & 0xCC) >> 2 | (b & 0x33) << 2);
  return (uint8)((b & 0xAA) >> 1 | (b & 0x55) << 1);
}

// Draws the chosen sprites into the sprite line, last to first so lower entries end on top;
// eight pixels at a time.
static void RefreshSprites(void) {
  spork = 0;
  if (!numsprites) return;
  std::memset(sprlinebuf, 0x80, 256);
  const uint64 ones = 0x0101010101010101ull;
  for (int n = numsprites - 1; n >= 0; n--) {
    const uint8 *spr = SPRBUF + n * 4;
    uint8 lo = spr[0], hi = spr[1], atr = spr[2], x = spr[3];
    uint8 J = lo | hi;
    if (!J) continue;
    if (n == 0 && SpriteBlurp && !(PPU[2] & 0x40)) {
      sphitx = x;
      sphitdata = (atr & 0x40) ? BitReverse(J) : J;
    }
    uint64 pix = ppulut8lo[lo] | ppulut8hi[hi];
    if (atr & 0x40) pix = __builtin_bswap64(pix);  // horizontal flip
    const uint8 *pal = PALRAM + 0x10 + (atr & 3) * 4;
    const uint64 pri = (atr & 0x20) ? 0x40 : 0x00;
    // Each pixel's colour 1-3 picks its palette entry; colour 0 keeps what is below.
    const uint64 b0 = pix & ones, b1 = (pix >> 1) & ones;
    const uint64 c =
        (b0 & ~b1) * (pal[1] | pri) + (b1 & ~b0) * (pal[2] | pri) + (b0 & b1) * (pal[3] | pri);
    const uint64 m = (b0 | b1) * 0xFF;
    uint8 *C = sprlinebuf + x;
    Store8(C, (Load8(C) & ~m) | c);
  }
  SpriteBlurp = 0;
  spork = 1;
}

#if defined(__SSE2__)
// FinishLine sixteen pixels at a time.
static void FinishLineSSE2(uint8 *target, bool sprites, bool clip, uint64 keep, uint64 set) {
  const __m128i k = _mm_set1_epi64x((long long)keep), st = _mm_set1_epi64x((long long)set);
  const __m128i b6 = _mm_set1_epi8(0x40), zero = _mm_setzero_si128(), ones = _mm_set1_epi8(-1);
  for (int n = 0; n < 256; n += 16) {
    __m128i p = _mm_loadu_si128((const __m128i *)(target + n));
    if (sprites) {
      const __m128i s = _mm_loadu_si128((const __m128i *)(sprlinebuf + n));
      __m128i t = _mm_and_si128(_mm_or_si128(_mm_xor_si128(s, ones), p), b6);
      __m128i m = _mm_cmplt_epi8(_mm_andnot_si128(s, _mm_add_epi8(t, t)), zero);
      if (n == 0 && clip) m = _mm_and_si128(m, _mm_set_epi64x(-1, 0));
      p = _mm_or_si128(_mm_andnot_si128(m, p), _mm_and_si128(m, s));
    }
    _mm_storeu_si128((__m128i *)(target + n), _mm_or_si128(_mm_and_si128(p, k), st));
  }
}
#endif

// Finishes a drawn line: merges the sprite line into it (`sprites`), then keeps the bits in
// `keep` and sets those in `set` of every pixel (greyscale, emphasis); without branches per
// pixel. A sprite pixel (bit 7 clear) wins when it is in front (bit 6 clear) or the background
// pixel is transparent (bit 6 set); the left eight pixels may be clipped.
static void FinishLine(uint8 *target, bool sprites, uint64 keep, uint64 set) {
  const bool clip = !(PPU[1] & 0x04);
#if defined(__SSE2__)
  if (vectorunits) {
    FinishLineSSE2(target, sprites, clip, keep, set);
    return;
  }
#endif
  const uint64 b6 = 0x4040404040404040ull, b7 = 0x8080808080808080ull;
  for (int n = 0; n < 256; n += 8) {
    uint64 p = Load8(target + n);
    if (sprites) {
      uint64 s = Load8(sprlinebuf + n);
      uint64 m = ~s & (((~s | p) & b6) << 1) & b7;
      m = (m >> 7) * 0xFF;
      if (n == 0 && clip) m = 0;
      p = (p & ~m) | (s & m);
    }
    Store8(target + n, (p & keep) | set);
  }
}

// ---------------------------------------------------------------------------------------------
// Frame loop

static void DoLine(void) {
  uint8 *target = XBuf + scanline * 256;
  if (MMC5Hack && RenderingOn() && MMC5_hb) MMC5_hb(scanline);
  X6502_Run(256);

  RefreshLine(272);
  if (tofix) Fixit1();
  CheckSpriteHit(256);
  Pline = nullptr;

  if (rendis & 2) Fill4(target, PALRAM[0] | 0x40, 256);
  bool sprites = false;
  if ((PPU[1] & 0x10) && spork) {
    spork = 0;
    sprites = !(rendis & 1);
  }
  {
    // Greyscale, then the emphasis group in the top two bits.
    uint64 keep = (RenderingOn() && (PPU[1] & 0x01)) ? 0x30303030u : 0xFFFFFFFFu;
    uint64 set;
    uint8 e = PPU[1] >> 5;
    if (e == 7) {
      set = 0xC0C0C0C0u;
    } else if (e) {
      set = 0x40404040u;
    } else {
      set = 0x80808080u;
      keep &= 0x3F3F3F3Fu;
    }
    FinishLine(target, sprites, keep * 0x100000001ull, set * 0x100000001ull);
  }
  sphitx = 0x100;
  if (RenderingOn()) FetchSpriteData();

  if (GameHBIRQHook && RenderingOn() && HookableLine()) {
    X6502_Run(6);
    Fixit2();
    X6502_Run(4);
    GameHBIRQHook();
    X6502_Run(59);
  } else {
    X6502_Run(6);
    Fixit2();
    X6502_Run(63);
    if (GameHBIRQHook && RenderingOn() && HookableLine()) GameHBIRQHook();
  }
  if (PPU[1] & 0x10) RefreshSprites();
  if (GameHBIRQHook2 && RenderingOn()) GameHBIRQHook2();
  scanline++;
  if (scanline < 240) ResetRL(XBuf + scanline * 256);
  X6502_Run(16);
}

int ZORVPPU_Loop(int skip) {
  (void)skip;  // a skipped frame is drawn like any other
  if (ppudead) {
    std::memset(XBuf, 0x80, 256 * 240);
    X6502_Run(scanlines_per_frame * kDotsPerLine);
    ppudead--;
    return 1;
  }
  const bool nsf = ZORVGameInfo && ZORVGameInfo->type == GIT_NSF;
  X6502_Run(kDotsPerLine);  // post-render line
  PPU[2] |= 0x80;
  PPU[3] = PPUSPL = 0;
  X6502_Run(12);
  if (nsf) {
    if (PPU_NSFFrameHook) PPU_NSFFrameHook();
  } else if (PPU[0] & 0x80) {
    TriggerNMI();
  }
  X6502_Run(scanlines_per_frame * kDotsPerLine - kDotsOutsideVBlank);  // the rest of vertical blank
  PPU[2] &= 0x1F;

  X6502_Run(256);  // pre-render line
  if (RenderingOn()) {
    if (GameHBIRQHook && HookableLine()) GameHBIRQHook();
    if (PPU_hook)
      for (int x = 0; x < 42; x++) {
        PPU_hook(0x2000);
        PPU_hook(0);
      }
    if (GameHBIRQHook2) GameHBIRQHook2();
  }
  X6502_Run(69);
  if (RenderingOn()) {
    RefreshAddr = TempAddr;
    if (PPU_hook) PPU_hook(RefreshAddr & 0x3FFF);
  }
  numsprites = 0;
  spork = 0;
  ResetRL(XBuf);
  X6502_Run(16 - kook);  // one dot short on every other frame
  kook ^= 1;

  if (nsf) {
    X6502_Run(kVisibleLines * kDotsPerLine);
    Pline = nullptr;  // nothing of the frame is drawn
  } else {
    deemp = PPU[1] >> 5;
    for (scanline = 0; scanline < 240;) {
      deempcnt[deemp]++;
      if (PPU_ViewHook && scanline == PPU_ViewLine) PPU_ViewHook(1);
      DoLine();
    }
    if (MMC5Hack && RenderingOn() && MMC5_hb) MMC5_hb(scanline);
    // The frame shows the emphasis most lines used; lines without and with all three bits
    // keep palettes of their own.
    int best = 0, bestref = 0;
    for (int i = 1; i < 7; i++)
      if (deempcnt[i] > best) {
        best = deempcnt[i];
        bestref = i;
      }
    std::memset(deempcnt, 0, sizeof(deempcnt));
    SetNESDeemph((uint8)bestref, 0);
  }
  return 1;
}

// ---------------------------------------------------------------------------------------------
// Registers

uint8 A2002(uint32 A) {
  ZORVPPU_LineUpdate();
  uint8 ret = PPU[2] | (PPUGenLatch & 0x1F);
  if (!zorvindbg) {
    PPUGenLatch = ret;
    vtoggle = 0;
    PPU[2] &= 0x7F;  // hit and overflow stay until the end of vertical blank
  }
  return ret;
}

uint8 A200x(uint32 A) {
  ZORVPPU_LineUpdate();
  return PPUGenLatch;
}

uint8 A2007(uint32 A) {
  uint32 a = RefreshAddr & 0x3FFF;
  ZORVPPU_LineUpdate();
  uint8 ret = VRAMBuffer;
  if (zorvindbg) return ret;
  if (PPU_hook) PPU_hook(a);
  PPUGenLatch = VRAMBuffer;
  // Palette reads are buffered too and fetch the name-table byte underneath.
  if (a < 0x2000)
    VRAMBuffer = VPage[a >> 10][a];
  else
    VRAMBuffer = vnapage[(a >> 10) & 3][a & 0x3FF];
  RefreshAddr += (PPU[0] & 0x04) ? 32 : 1;
  if (PPU_hook) PPU_hook(RefreshAddr & 0x3FFF);
  return ret;
}

void B2000(uint32 A, uint8 V) {
  ZORVPPU_LineUpdate();
  PPUGenLatch = V;
  // Enabling the NMI while the vertical-blank flag is up raises one, an instruction late.
  if (!(PPU[0] & 0x80) && (V & 0x80) && (PPU[2] & 0x80)) TriggerNMI2();
  PPU[0] = V;
  TempAddr = (TempAddr & 0xF3FF) | ((uint32)(V & 3) << 10);
}

void B2001(uint32 A, uint8 V) {
  ZORVPPU_LineUpdate();
  PPUGenLatch = V;
  PPU[1] = V;
  if (V & 0xE0) deemp = V >> 5;
}

void B2002(uint32 A, uint8 V) { PPUGenLatch = V; }

void B2003(uint32 A, uint8 V) {
  PPUGenLatch = V;
  PPU[3] = V;
  PPUSPL = V & 7;
}

void B2004(uint32 A, uint8 V) {
  PPUGenLatch = V;
  if (PPUSPL < 8)
    SPRAM[PPUSPL] = V;
  else if (PPU[3] >= 8)
    SPRAM[PPU[3]] = V;
  PPU[3]++;
  PPUSPL++;
}

void B2005(uint32 A, uint8 V) {
  uint32 t = TempAddr;
  ZORVPPU_LineUpdate();
  PPUGenLatch = V;
  if (!vtoggle) {
    TempAddr = (t & 0xFFE0) | (V >> 3);
    XOffset = V & 7;
  } else {
    TempAddr = (t & 0x8C1F) | ((uint32)(V & 0xF8) << 2) | ((uint32)(V & 7) << 12);
  }
  vtoggle ^= 1;
}

void B2006(uint32 A, uint8 V) {
  ZORVPPU_LineUpdate();
  PPUGenLatch = V;
  if (!vtoggle) {
    TempAddr = ((uint32)(V & 0x3F) << 8) | (TempAddr & 0xFF);
  } else {
    TempAddr = (TempAddr & 0xFF00) | V;
    RefreshAddr = TempAddr;
    if (PPU_hook) PPU_hook(TempAddr);
  }
  vtoggle ^= 1;
}

void B2007(uint32 A, uint8 V) {
  PPUGenLatch = V;
  uint32 a = RefreshAddr & 0x3FFF;
  if (a >= 0x3F00) {
    // $3F00/$3F10 set the backdrop of all four background palettes; the other colour-0
    // entries are not stored.
    if (!(RefreshAddr & 0xF))
      PALRAM[0] = PALRAM[4] = PALRAM[8] = PALRAM[12] = V & 0x3F;
    else if (RefreshAddr & 3)
      PALRAM[RefreshAddr & 0x1F] = V & 0x3F;
  } else if (a < 0x2000) {
    if (PPUCHRRAM & (1 << (a >> 10))) VPage[a >> 10][a] = V;
  } else {
    uint32 slot = (a >> 10) & 3;
    if (PPUNTARAM & (1 << slot)) vnapage[slot][a & 0x3FF] = V;
  }
  RefreshAddr += (PPU[0] & 0x04) ? 32 : 1;
  if (PPU_hook) PPU_hook(RefreshAddr & 0x3FFF);
}

void B4014(uint32 A, uint8 V) {
  uint32 base = (uint32)V << 8;
  for (uint32 i = 0; i < 256; i++) X6502_DMW(0x2004, X6502_DMR(base + i));
}

// ---------------------------------------------------------------------------------------------
// Lifecycle and settings

void ZORVPPU_Init(void) {
  makeppulut();
  // Until a board maps them, the name-table slots show the console's own RAM.
  for (int i = 0; i < 4; i++)
    if (!vnapage[i]) vnapage[i] = NTARAM + (i & 1) * 0x400;
}

void ZORVPPU_Reset(void) {
  PPU[0] = PPU[1] = PPU[2] = PPU[3] = 0;
  VRAMBuffer = 0;
  PPUSPL = 0;
  PPUGenLatch = 0;
  TempAddr = RefreshAddr = 0;
  vtoggle = 0;
  ppudead = 2;
  kook = 0;
}

void ZORVPPU_Power(void) {
  static const writefunc writers[8] = {B2000, B2001, B2002, B2003, B2004, B2005, B2006, B2007};
  std::memset(NTARAM, 0, sizeof(NTARAM));
  std::memset(PALRAM, 0, sizeof(PALRAM));
  std::memset(SPRAM, 0, sizeof(SPRAM));
  ZORVPPU_Reset();
  for (int32 a = 0x2000; a < 0x4000; a++) {
    int r = a & 7;
    SetReadHandler(a, a, r == 2 ? A2002 : (r == 7 ? A2007 : A200x));
    SetWriteHandler(a, a, writers[r]);
  }
  SetWriteHandler(0x4014, 0x4014, B4014);
}

void ZORVPPU_SetVideoSystem(int w) {
  int i = w ? 1 : 0;
  scanlines_per_frame = w ? kLinesPerFramePAL : kLinesPerFrameNTSC;
  FSettings.FirstSLine = FSettings.UsrFirstSLine[i];
  FSettings.LastSLine = FSettings.UsrLastSLine[i];
}

void ZORVI_SetRenderDisable(int sprites, int bg) {
  if (sprites >= 0) {
    if (sprites == 2)
      rendis ^= 1;
    else
      rendis = (rendis & ~1) | (sprites ? 1 : 0);
  }
  if (bg >= 0) {
    if (bg == 2)
      rendis ^= 2;
    else
      rendis = (rendis & ~2) | (bg ? 2 : 0);
  }
}

void ZORVI_DisableSpriteLimitation(int a) { maxsprites = a ? 64 : 8; }

void ZORVPPU_SetVectorUnits(int on) { vectorunits = on != 0; }

SFORMAT ZORVPPU_STATEINFO[] = {
    {NTARAM, 0x800, "NTAR"},
    {PALRAM, 0x20, "PRAM"},
    {SPRAM, 0x100, "SPRA"},
    {PPU, 0x4, "PPUR"},
    {&kook, 1, "KOOK"},
    {&ppudead, 1, "DEAD"},
    {&PPUSPL, 1, "PSPL"},
    {&XOffset, 1, "XOFF"},
    {&vtoggle, 1, "VTOG"},
    {&RefreshAddrT, 2 | SFMULTI, "RADD"},
    {&TempAddrT, 2 | SFMULTI, "TADD"},
    {&VRAMBuffer, 1, "VBUF"},
    {&PPUGenLatch, 1, "PGEN"},
    {nullptr, 0, nullptr},
};

void ZORVPPU_SaveState(void) {
  TempAddrT = (uint16)TempAddr;
  RefreshAddrT = (uint16)RefreshAddr;
}

// A state file is outside data: everything read is brought back into its valid range before
// the renderer indexes tables with it.
void ZORVPPU_LoadState(int version) {
  (void)version;
  TempAddr = TempAddrT;
  RefreshAddr = RefreshAddrT;
  XOffset &= 7;
  kook &= 1;
  vtoggle &= 1;
  if (ppudead > 2) ppudead = 2;
  PPU[2] &= 0xE0;
  for (uint8 &c : PALRAM) c &= 0x3F;
}
