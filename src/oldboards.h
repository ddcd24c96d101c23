// The older boards' framework: boards that take no cartridge record and are reached by iNES
// mapper number through MapInitTab. They share one power-on (iNESPower), one block of board
// memory carved into fixed areas, a set of shared registers the save state keeps for them, and
// bank calls that record what they map so that the generic restore can re-apply it.
#pragma once
#include <array>
#include "types.h"
#include "cart.h"
#include "state.h"

// Fixed areas of GameMemBlock (the rest of the block is free for boards).
//   offset  bytes  area              state tag
//   0       8192   BoardWRAM         "WRAM"  work RAM at $6000-$7FFF, the battery area
//   8192    32768  BoardExRAM        "MEXR"  extra RAM of boards 6, 19, 69, 85, 96
//   40960   8192   BoardCHRRAM       "CHRR"  CHR RAM of a cartridge without CHR ROM
//   49152   2048   BoardExtraNTRAM   "EXNR"  name tables of slots 2-3 of a four-screen cartridge
//   51200   4      iNESPRGBankList   "PBL"   8 KiB PRG banks at $8000, $A000, $C000, $E000
//   51204   32     MapperBytes       "MPBY"  board registers, four groups of 8
inline uint8 *const BoardWRAM = GameMemBlock;
inline uint8 *const BoardExRAM = GameMemBlock + 8192;
inline uint8 *const BoardCHRRAM = GameMemBlock + 40960;
inline uint8 *const BoardExtraNTRAM = GameMemBlock + 49152;
inline uint8 *const iNESPRGBankList = GameMemBlock + 51200;
inline uint8 *const MapperBytes = GameMemBlock + 51204;

// Shared registers, saved as "IRQA", "IQL1", "IRQC", "MIRR" and "CBL0" ... "CBL7".
extern uint8 iNESIRQa;             // IRQ enable or state
extern int32 iNESIRQLatch;         // IRQ reload value
extern int32 iNESIRQCount;         // IRQ counter
extern uint16 iNESCHRBankList[8];  // the 1 KiB CHR bank of each pattern page
// iNESMirroring (declared with the iNES loader) is shared too: 2 locks four-screen.

// Hooks a board may set; iNESPower clears them before the board's init runs.
extern void (*MapperReset)(void);              // soft reset, before the cartridge's Reset
extern void (*MapStateRestore)(int version);   // after the generic restore of a loaded state
extern void (*MapClose)(void);                 // game close

// Older boards by mapper number; null where there is none.
extern const std::array<void (*)(void), 256> MapInitTab;

// The Power of an older board's cartridge: default banks, work RAM, the shared state rows, then
// the board's MapInitTab entry.
void iNESPower(void);
// GameStateRestore of the older boards: re-maps the recorded banks, then MapStateRestore.
void iNESStateRestore(int version);
// Work RAM handlers over $6000-$7FFF.
uint8 AWRAM(uint32 A);
void BWRAM(uint32 A, uint8 V);

// Bank calls that record what they map (A a CPU or pattern address, V a bank number). PRG calls
// record only windows at $8000 and above.
void ROM_BANK8(uint32 A, uint32 V);
void ROM_BANK16(uint32 A, uint32 V);
void ROM_BANK32(uint32 V);
void VROM_BANK1(uint32 A, uint32 V);
void VROM_BANK2(uint32 A, uint32 V);
void VROM_BANK4(uint32 A, uint32 V);
void VROM_BANK8(uint32 V);
// Pattern page A >> 10 shows 1 KiB page V & 7 of BoardCHRRAM, writable.
void VRAM_BANK1(uint32 A, uint8 V);
// Mirroring, none of which changes a four-screen cartridge (iNESMirroring 2):
void MIRROR_SET(uint8 V);   // 0 vertical, 1 horizontal
void MIRROR_SET2(uint8 V);  // 0 horizontal, 1 vertical
void onemir(uint8 V);       // one-screen page V (above 1 means 1); iNESMirroring = 16 + V
