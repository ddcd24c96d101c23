// Save states: ZVS files and their slots.
#pragma once
#include "types.h"

void ZORVSS_CheckStates(void);
