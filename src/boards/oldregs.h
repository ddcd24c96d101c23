// Pieces several older boards share.
#pragma once
#include "types.h"

// The down-counter: while iNESIRQa is set, iNESIRQCount runs down with CPU cycles; once it drops
// below `below` the line goes up, the counter disables itself and takes `reload`.
void OldCountDown(int cycles, int32 below, int32 reload);

// The scanline counter of the VRC6 and VRC7: while iNESIRQa is set, one count per 341 PPU dots
// (three a CPU cycle, kept in KonamiPrescaler); at 256 the line goes up and iNESIRQLatch
// reloads the count.
extern int32 KonamiPrescaler;
void KonamiIRQHook(int cycles);

// A register written as two 4-bit halves: the low or the high nibble of reg replaced by V.
constexpr uint8 Nibble(uint8 reg, uint8 V, bool high) {
  return high ? static_cast<uint8>((reg & 0x0F) | (V << 4))
              : static_cast<uint8>((reg & 0xF0) | (V & 0x0F));
}
