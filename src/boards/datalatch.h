// The data-latch core: one 8-bit register that takes the data byte of any CPU write inside an
// address window; a per-board sync routine turns the latched byte into banks and mirroring.
#pragma once
#include "cart.h"

extern uint8 latche;        // the latched byte, saved as "LATC"
extern uint16 latcheaddr;  // an address latch's latched address, saved as "LATC" (2 bytes)

// Sets up a latch board: power-on value, sync routine, inclusive write window; installs
// LatchPower as the board's power, the sync as the state restore, and registers "LATC".
void LatchInit(CartInfo *info, void (*sync)(void), uint8 init, uint16 adr0, uint16 adr1);
// Power: latch = power-on value, sync, ROM reads at $8000-$FFFF, LatchWrite on the window.
void LatchPower(void);
// A write anywhere in the window latches its data byte and re-syncs.
void LatchWrite(uint32 A, uint8 V);

// Sets up an address latch: every write to $8000-$FFFF is traced and latches its address (the
// data is ignored); power and reset load the power-on value and sync; `read` serves
// $8000-$FFFF. Registers "LATC" (2 bytes).
void AddrLatchInit(CartInfo *info, void (*sync)(void), uint16 init, readfunc read);
// Reset of an address latch: the power-on value again, then the sync.
void LatchReset(void);
