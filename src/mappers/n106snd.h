// The Namco 106's wavetable sound: 128 bytes of internal RAM hold up to eight channels'
// registers and their 4-bit wave samples. The Namco 106 board and the NSF player drive it.
//
//   $F800        address port: bits 0-6 address, bit 7 auto-increment
//   $4800        data port (read and write)
//   RAM $40 + 8c ... $47 + 8c, channel c:
//     0, 2, 4 bits 0-1   frequency bits 0-7, 8-15, 16-17
//     4 bits 2-4         wave length (8 - n) x 4 samples; bits 5-7 all clear silence it
//     6                  wave start, in samples
//     7 bits 0-3         volume; RAM $7F bits 4-6: channels in use - 1 (the highest ones)
//   A sample at position p is the low nibble of RAM[p >> 1] for even p, the high one for odd.
#pragma once
#include "types.h"

void N106Sound_DataWrite(uint8 V);  // $4800
void N106Sound_AddrWrite(uint8 V);  // $F800
uint8 Namco_Read4800(uint32 A);
// Clears the render state and sets the rate-change hook; the frame hooks join at the first
// channel-register write. The RAM keeps its bytes (a battery save may have filled it).
void N106Sound_Init(void);
void N106Sound_ClearRAM(void);
// Rebuilds the per-channel caches from the RAM (after power-on or a state load).
void N106Sound_Rebuild(void);
// After a state load: the caches, and the frame hooks when a channel has a volume.
void N106Sound_Restore(void);
// The sound RAM (128 bytes), for the battery save.
uint8 *N106Sound_RAM(void);
// State rows: the RAM (own tag, apart from the work RAM) and the address port.
void N106Sound_AddState(void);
// The NSF player's entry: the two ports and the RAM read.
void NSFN106_Init(void);
