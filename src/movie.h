// Movies: recorded pad input replayed from a save state.
#pragma once
#include "types.h"

void ZORVMOV_AddCommand(int cmd);
void ZORVMOV_CheckMovies(void);
// The slot row while a slot was just selected; called by ZORV_PutImage each frame.
void ZORV_DrawMovies(uint8 *XBuf);
