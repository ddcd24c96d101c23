// The Game Genie accessory: its own code screen in front of the cartridge.
#pragma once
#include "bus.h"  // geniestage
#include "types.h"


void OpenGenie(void);
void CloseGenie(void);
void ZORV_KillGenie(void);
void GeniePower(void);
