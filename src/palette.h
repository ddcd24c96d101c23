// Built-in and per-game palettes, colour emphasis, the NTSC colour model and the host palette.
//
// Host palette entries written through ZORVD_SetPalette:
//     0-6    overlay colours            128-191  the base palette (palo)
//    64-127  base with the frame's dominant emphasis
//   192-255  base with all three emphasis bits
// Entries 7-63 are never set. For NSF files only 0-6 are.
#pragma once
#include "types.h"

struct pal {
  uint8 r, g, b;
};

extern int pale;         // which built-in palette the game uses; 0 = the standard one, 1-4 arcade
extern const pal *palo;  // the active base palette; null for NSF files or before any game

void ZORV_ResetPalette(void);
void ZORV_LoadGamePalette(void);
void WritePalette(void);
// Fills the emphasis rows of the host palette for emphasis group d (0-7).
void SetNESDeemph(uint8 d, int force);
// The tint or hue bar while a hot key has it showing; called by the frame end (ZORV_PutImage) each frame.
void ZORV_DrawNTSCControlBars(uint8 *XBuf);

// ---- Core interface ----
// 64 RGB triples (192 bytes) from the host, or null for the built-in standard palette again.
void ZORVI_SetPaletteArray(const uint8 *p);
void ZORVI_SetNTSCTH(int n, int tint, int hue);
void ZORVI_GetNTSCTH(int *tint, int *hue);
// Hot keys of the NTSC model: select hue or tint, lower or raise the selected value.
void ZORVI_NTSCSELHUE(void);
void ZORVI_NTSCSELTINT(void);
void ZORVI_NTSCDEC(void);
void ZORVI_NTSCINC(void);
