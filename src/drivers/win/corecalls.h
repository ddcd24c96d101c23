// Core calls that come from modules which may not be in this build yet (console commands,
// palettes, sprites, save states, the sound log). They are declared weak: the program links
// without them, and each use asks CoreHas() first and treats a missing call as a feature that
// is not available (its menu item stays greyed).
#pragma once
#include "types.h"

#define ZORV_WEAK __attribute__((weak))

ZORV_WEAK void ZORVI_ResetNES(void);
ZORV_WEAK void ZORVI_PowerNES(void);
ZORV_WEAK void ZORVI_GetNTSCTH(int *tint, int *hue);
ZORV_WEAK void ZORVI_SetNTSCTH(int n, int tint, int hue);
ZORV_WEAK void ZORVI_SetPaletteArray(uint8 *pal);
ZORV_WEAK void ZORVI_DisableSpriteLimitation(int a);
ZORV_WEAK void ZORVI_SaveState(char *fname);
ZORV_WEAK void ZORVI_LoadState(char *fname);
ZORV_WEAK int ZORVI_BeginWaveRecord(const char *fn);
ZORV_WEAK int ZORVI_EndWaveRecord(void);

template <typename F>
inline bool CoreHas(F *fn) {
  return fn != nullptr;
}
