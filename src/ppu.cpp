// PLACEHOLDER: replaced by the picture unit.
#include "ppu.h"
uint8 PPU[4], NTARAM[0x800], *vnapage[4], PPUNTARAM, PPUCHRRAM, PALRAM[0x20], SPRAM[0x100];
void (*PPU_hook)(uint32);
void (*GameHBIRQHook)(void);
void (*GameHBIRQHook2)(void);
int zorvindbg;
int MMC5Hack;
uint8 MMC5HackCHRMode, MMC5HackSPMode, MMC5HackSPScroll, MMC5HackSPPage;
uint8 *MMC5HackExNTARAMPtr, *MMC5HackVROMPTR;
uint32 MMC5HackVROMMask;
int scanline;
void ZORVPPU_Init(void) {}
void ZORVPPU_Power(void) {}
void ZORVPPU_Reset(void) {}
void ZORVPPU_Loop(int) {}
void ZORVPPU_SetVideoSystem(int) {}
void ZORVPPU_LineUpdate(void) {}
void ZORVPPU_SaveState(void) {}
void ZORVPPU_LoadState(int) {}
