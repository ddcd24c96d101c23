// The core's interface to its host (ZORVI_*) and the services every host provides (ZORVD_*).
#pragma once
#include <cstdio>
#include "git.h"

// ---- Core interface, called by the host ----
int ZORVI_Initialize(void);
void ZORVI_Kill(void);
ZORVGI *ZORVI_LoadGame(const char *name);
void ZORVI_CloseGame(void);
void ZORVI_Emulate(uint8 **pXBuf, int32 **SoundBuf, int32 *SoundBufSize, int skip);
void ZORVI_SetRenderedLines(int ntscf, int ntscl, int palf, int pall);
void ZORVI_SetVidSystem(int a);
int ZORVI_GetCurrentVidSystem(int *slstart, int *slend);
void ZORVI_SetGameGenie(int a);
void ZORVI_SetSnapName(int a);
int32 ZORVI_GetDesiredFPS(void);
void ZORVI_SetBaseDirectory(const char *dir);
void ZORVI_SetDirOverride(int which, char *n);
uint32 ZORVI_CRC32(uint32 crc, uint8 *buf, uint32 len);
void ZORVI_NMI(void);
void ZORVI_IRQ(void);
void ZORVI_GetIVectors(uint16 *reset, uint16 *irq, uint16 *nmi);
// Hands a barcode (7, 8, 12 or 13 decimal digits) to the Datach board's reader; 1 when taken.
int ZORVI_DatachSet(const char *rcode);

// ---- Host services, called by the core ----
FILE *ZORVD_UTF8fopen(const char *name, const char *mode);
void ZORVD_PrintError(const char *text);
void ZORVD_Message(const char *text);
void ZORVD_SetPalette(uint8 index, uint8 r, uint8 g, uint8 b);
void ZORVD_GetPalette(uint8 index, uint8 *r, uint8 *g, uint8 *b);
void ZORVD_NetworkClose(void);
int ZORVD_SendData(void *data, uint32 len);
int ZORVD_RecvData(void *data, uint32 len);
void ZORVD_NetplayText(uint8 *text);
