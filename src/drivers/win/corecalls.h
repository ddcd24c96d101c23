// The core calls the front end uses beyond driver.h: console commands, palettes, the sprite
// limit, save states and the sound log.
#pragma once
#include "input.h"
#include "palette.h"
#include "ppu.h"
#include "savestate.h"
#include "types.h"
#include "wave.h"
