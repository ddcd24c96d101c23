// Movies: recorded pad input replayed from a save state.
#pragma once
#include "types.h"

void ZORVMOV_AddCommand(int cmd);
void ZORVMOV_CheckMovies(void);
