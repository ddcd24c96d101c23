// Save states: ZVS files and their slots.
#pragma once
#include "types.h"

void ZORVSS_CheckStates(void);
// The slot row while a slot was just selected; called by ZORV_PutImage each frame.
void ZORV_DrawSaveStates(uint8 *XBuf);
