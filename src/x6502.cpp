// PLACEHOLDER: replaced by the processor implementation.
#include "x6502.h"
X6502 X;
X6502 XSave;
uint32 timestamp;
void (*MapIRQHook)(int);
uint8 CycTable[256];
uint8 ZNTable[256];
void X6502_RunNormal(int32) {}
void X6502_RunDebug(int32) {}
void (*X6502_Run)(int32) = X6502_RunNormal;
void X6502_Init(void) {}
void X6502_Power(void) {}
void X6502_Reset(void) {}
void X6502_Debug(void (*)(X6502 *), uint8 (*)(X6502 *, uint32), void (*)(X6502 *, uint32, uint8)) {}
void X6502_IRQBegin(int w) { X.IRQlow |= w; }
void X6502_IRQEnd(int w) { X.IRQlow &= ~w; }
void TriggerNMI(void) {}
void TriggerNMI2(void) {}
uint8 X6502_DMR(uint32) { return 0; }
void X6502_DMW(uint32, uint8) {}
void ZORVI_NMI(void) {}
void ZORVI_IRQ(void) {}
void ZORVI_GetIVectors(uint16 *, uint16 *, uint16 *) {}
