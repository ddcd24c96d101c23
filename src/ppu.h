// The picture unit: registers, video memory, board hooks and the frame loop.
#pragma once
#include "types.h"

extern uint8 PPU[4];
extern uint8 NTARAM[0x800];
extern uint8 *vnapage[4];
extern uint8 PPUNTARAM;
extern uint8 PPUCHRRAM;
extern uint8 PALRAM[0x20];
extern uint8 SPRAM[0x100];

extern void (*PPU_hook)(uint32 A);
extern void (*GameHBIRQHook)(void);
extern void (*GameHBIRQHook2)(void);
extern int zorvindbg;   // set while a tool peeks at the bus: reads skip side effects

extern int MMC5Hack;
extern uint8 MMC5HackCHRMode;
extern uint8 MMC5HackSPMode;
extern uint8 MMC5HackSPScroll;
extern uint8 MMC5HackSPPage;
extern uint8 *MMC5HackExNTARAMPtr;
extern uint8 *MMC5HackVROMPTR;
extern uint32 MMC5HackVROMMask;

extern int scanline;

void ZORVPPU_Init(void);
void ZORVPPU_Power(void);
void ZORVPPU_Reset(void);
void ZORVPPU_Loop(int skip);
void ZORVPPU_SetVideoSystem(int w);
void ZORVPPU_LineUpdate(void);
void ZORVPPU_SaveState(void);
void ZORVPPU_LoadState(int version);
