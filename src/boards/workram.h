// Work RAM of a newer board: allocated and cleared, registered as PRG chip 16 (writable), saved
// as "WRAM", and the battery area of a cartridge with a battery.
#pragma once
#include "cart.h"

uint8 *AddWorkRAM(CartInfo *info, uint32 size);
// Frees what AddWorkRAM gave and forgets it.
void FreeWorkRAM(uint8 *&p);
