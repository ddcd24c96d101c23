// The 256x240 frame buffer, on-screen messages and snapshots.
#pragma once
#include "types.h"

extern uint8 *XBuf;

int ZORV_InitVirtualVideo(void);
void ZORV_KillVirtualVideo(void);
void ZORV_PutImage(void);
void ZORV_ResetMessages(void);
void ZORV_DispMessage(const char *format, ...) ZORV_PRINTF(1, 2);
