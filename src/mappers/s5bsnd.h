// The Sunsoft 5B's sound: three square-wave tone channels with 4-bit volume (its noise and
// envelope generators are not rendered). The FME-7 board and the NSF player drive it.
//
//   $C000-$DFFF   register select (V mod 14)
//   $E000-$FFFF   register data:
//     0/1, 2/3, 4/5   tone period of channel 0, 1, 2: low byte, then bits 8-11
//     7               bit n set = tone of channel n off
//     8, 9, 10        volume of channel 0, 1, 2 (bits 0-3)
//     6, 11-13        stored only
#pragma once
#include "types.h"

void Mapper69_SWL(uint32 A, uint8 V);
void Mapper69_SWH(uint32 A, uint8 V);
// Clears the registers and the render state and sets the rate-change hooks; the frame hooks
// join at the first data write.
void S5BSound_Init(void);
void Mapper69_ESI(void);
// Installs the two ports on $C000-$FFFF (the NSF player's entry).
void NSFAY_Init(void);
// State rows: the 14 registers and the selected register.
void S5BSound_AddState(void);
// After a state load: masks the selection and re-reads the registers.
void S5BSound_Restore(void);
uint8 S5BSound_Reg(int r);
uint8 S5BSound_Index(void);
