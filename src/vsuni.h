// VS UniSystem arcade games.
#pragma once
#include "types.h"

void ZORV_VSUniPower(void);
// The DIP-switch panel while it is on; called by ZORV_PutImage each frame.
void ZORV_VSUniDraw(uint8 *XBuf);
