// Battery saves: a cartridge's battery-backed areas kept in one raw "sav" file per game.
#pragma once
#include "cart.h"

// Writes the areas of a cartridge with a battery, in order, to the game's save file. The old
// file is replaced only once the new one is complete; a failure keeps it and says so.
void ZORV_SaveGameSave(CartInfo *info);
// Fills the areas from the game's save file as far as it reaches; a missing file changes nothing.
void ZORV_LoadGameSave(CartInfo *info);
