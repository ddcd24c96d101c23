// Konami VRC7: the older board of mapper 85 (its init is in oldinits.h), and the synthesiser
// ports alone for the NSF player.
#pragma once

// The NSF player's VRC7: the index and data ports at $9010 and $9030 with the synthesiser.
void NSFVRC7_Init(void);
// The running game's synthesiser (null without one), for tools and tests.
const struct OPLL *VRC7_Sound(void);
