// The VRC6's sound: two pulse channels with eight duty widths and a sawtooth. The VRC6 board and
// the NSF player both drive it through these entries.
//
//   reg   pulse 1/2 ($9000/$A000 + r)           sawtooth ($B000 + r)
//   0     7 constant output, 4-6 duty, 0-3 vol  0-5 accumulator rate
//   1     period bits 0-7                       period bits 0-7
//   2     7 on, 0-3 period bits 8-11            7 on, 0-3 period bits 8-11
#pragma once
#include "types.h"

// Joins the chip to the mix (all four frame hooks) and restarts its render state.
void VRC6Sound_Init(void);
// The hooks' rate-change entry: picks the renderers and restarts the positions, timers and
// duty positions.
void VRC6_ESI(void);
// Channel ch (0 pulse 1, 1 pulse 2, 2 sawtooth), register r (0-2): the byte is stored first and
// the channel rendered after, so the new value counts from the channel's last render point.
void VRC6Sound_Write(int ch, int r, uint8 V);
// The NSF player's handler: $9000-$9002, $A000-$A002, $B000-$B002 by A & $F003.
void VRC6SW(uint32 A, uint8 V);
// Installs VRC6SW on $8000-$BFFF and the hooks.
void NSFVRC6_Init(void);
// Registers the nine sound registers as a state row.
void VRC6Sound_AddState(void);
uint8 VRC6Sound_Reg(int ch, int r);
