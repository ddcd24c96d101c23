// The cheat engine: RAM visible to cheats, periodic and read-substitution cheats, cheat files.
#pragma once
#include <cstdio>
#include "types.h"

extern uint8 *CheatRPtrs[64];  // per 1 KiB of CPU space, biased like the page tables

void ZORV_CheatResetRAM(void);
void ZORV_CheatAddRAM(int s, uint32 A, uint8 *p);
void ZORV_ApplyPeriodicCheats(void);
void ZORV_PowerCheats(void);
void ZORV_LoadGameCheats(FILE *override);
void ZORV_FlushGameCheats(FILE *override, int nosave);
