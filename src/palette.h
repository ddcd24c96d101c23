// Built-in and per-game palettes, colour emphasis, the host palette.
#pragma once
#include "types.h"

struct pal {
  uint8 r, g, b;
};

extern int pale;  // which built-in palette the game uses; 0 = the standard one

void ZORV_ResetPalette(void);
void ZORV_LoadGamePalette(void);
// Fills the emphasis rows of the host palette for emphasis group d (0-7).
void SetNESDeemph(uint8 d, int force);
