// The game lifecycle: power, reset, the loaded game's event handler and the loader chain. The
// headers below hold what lifecycle users also need (machine, cartridge, state hook, cycles).
#pragma once
#include "cart.h"
#include "git.h"
#include "state.h"
#include "timing.h"
#include "types.h"
#include "x6502.h"

void PowerNES(void);
void ResetNES(void);
void ZORV_ResetVidSys(void);
