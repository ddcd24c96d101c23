// Controller ports, port devices and queued console commands.
#pragma once
#include "types.h"

void InitializeInput(void);
void ZORV_UpdateInput(void);
void ZORV_QSimpleCommand(int cmd);
void ZORV_DoSimpleCommand(int cmd);
