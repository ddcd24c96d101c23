// The Game Genie accessory: its own code screen in front of the cartridge.
#pragma once
#include "types.h"

extern int geniestage;  // 0 off, 1 code screen running, 2 codes applied

void OpenGenie(void);
void CloseGenie(void);
void ZORV_KillGenie(void);
void GeniePower(void);
