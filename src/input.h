// Controller ports, port devices and queued console commands.
#pragma once
#include "types.h"

void InitializeInput(void);
void ZORV_UpdateInput(void);
void ZORV_QSimpleCommand(int cmd);
void ZORV_DoSimpleCommand(int cmd);

// The per-line hook of the device in use (light guns), called by the picture unit; or null.
extern void (*InputScanlineHook)(uint8 *bg, uint8 *spr, uint32 linets, int final);
void ZORVI_SetInput(int port, int type, void *ptr, int attrib);
void ZORVI_SetInputFC(int type, void *ptr, int attrib);
void ZORV_DrawInput(uint8 *buf);
