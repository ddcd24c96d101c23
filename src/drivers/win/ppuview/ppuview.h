// The picture-unit viewer: both pattern tables as 16 by 16 tiles in a chosen palette and the 32
// palette entries as swatches, captured once per frame before a chosen scanline (so mid-frame
// bank switches can be inspected) and repainted every (refresh + 1)-th frame.
#pragma once
#include <cstdint>
#include "types.h"

enum PPUViewId {
  PPUV_SCANLINE = 102, PPUV_TILE0 = 103, PPUV_TILE1 = 104, PPUV_PALGROUP = 105,
  PPUV_REFRESH = 201, PPUV_PATTERN0 = 900, PPUV_PATTERN1 = 901, PPUV_PALETTE = 902,
};

extern int PPUViewScanline;  // the line before which the tables are captured
extern int PPUViewRefresh;   // 0-25
extern int PPUViewSkip;      // frames since the last repaint

// The menu command: the window opened (or brought up) and filled at once.
void DoPPUView(void);
void KillPPUView(void);
bool PPUViewOpen(void);
int PPUViewWindow(void);
// Rebuilds the pictures (pattern data too with refreshchr) when this frame will be painted.
void UpdatePPUView(int refreshchr);
// Once per frame: the paint step.
void PPUViewDoBlit(void);

// The pictures, 0x00RRGGBB, rows top first.
// A 4 KiB pattern table as 128 by 128 pixels, coloured with entries 4 * pal + 0-3 of palcache.
void DrawPatternTable(uint32_t *bitmap, const uint8 *table, int pal, const uint8 *palcache);
// The 32 entries as a 512 by 64 strip of 32-pixel swatches, with black lines between the rows
// and the palettes; entries 16, 20, 24 and 28 show entry 0.
void DrawPaletteStrip(uint32_t *bitmap, const uint8 *palram);
// The colour the active palette gives an entry value (black without one).
uint32_t PPUViewColour(uint8 v);
