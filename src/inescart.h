// The loaded iNES image: its header and chips as the loader left them, for the boards and the
// older boards' framework. Data only; the loader (ines.h) fills it.
#pragma once
#include "cart.h"
#include "types.h"

struct iNES_HEADER {
  char ID[4];       // "NES" 0x1A
  uint8 ROM_size;   // PRG ROM in 16 KiB units; 0 means 256
  uint8 VROM_size;  // CHR ROM in 8 KiB units; 0 means CHR RAM
  uint8 ROM_type;   // bit 0 vertical, 1 battery, 2 trainer, 3 four-screen, 4-7 mapper low nibble
  uint8 ROM_type2;  // bits 4-7 mapper high nibble
  uint8 reserve[8];
};

extern iNES_HEADER head;
extern CartInfo iNESCart;
extern int MapperNo;
// 0 horizontal, 1 vertical, 2 four-screen; +4 wired on the board; 16 or more one-screen wired
// (bit 0 the second page).
extern uint8 iNESMirroring;
extern uint32 ROM_size, VROM_size;  // bank counts after rounding to a power of two
extern uint8 *ROM, *VROM;
extern uint8 *trainerpoo;
extern uint32 iNESGameCRC32;
