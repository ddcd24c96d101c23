// The core calls the front end uses beyond driver.h. Save states are not in the core yet: their
// two calls are declared weak, so the program links without them, and CoreHas() tells whether
// they are there (their menu items stay greyed until then).
#pragma once
#include "input.h"
#include "palette.h"
#include "ppu.h"
#include "types.h"
#include "wave.h"

__attribute__((weak)) void ZORVI_SaveState(char *fname);
__attribute__((weak)) void ZORVI_LoadState(char *fname);

template <typename F>
inline bool CoreHas(F *fn) {
  return fn != nullptr;
}
