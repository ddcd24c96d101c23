// The data-latch core: one 8-bit register that takes the data byte of any CPU write inside an
// address window; a per-board sync routine turns the latched byte into banks and mirroring.
#pragma once
#include "cart.h"

extern uint8 latche;  // the latched byte, saved as "LATC"

// Sets up a latch board: power-on value, sync routine, inclusive write window; installs
// LatchPower as the board's power, the sync as the state restore, and registers "LATC".
void LatchInit(CartInfo *info, void (*sync)(void), uint8 init, uint16 adr0, uint16 adr1);
// Power: latch = power-on value, sync, ROM reads at $8000-$FFFF, LatchWrite on the window.
void LatchPower(void);
// A write anywhere in the window latches its data byte and re-syncs.
void LatchWrite(uint32 A, uint8 V);
