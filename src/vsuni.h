// VS UniSystem arcade games.
#pragma once
#include "types.h"

extern uint8 vsdip;   // the eight DIP switches, bit n = switch n
extern uint8 coinon;  // frames left of the coin signal; the input update counts it down

void ZORV_VSUniPower(void);
void ZORV_VSUniCoin(void);
void ZORV_VSUniToggleDIP(int w);
// The DIP-switch panel while it is on; called by ZORV_PutImage each frame.
void ZORV_VSUniDraw(uint8 *XBuf);
