// The 6502 processor: state, time budget, interrupt lines, DMA cycles.
#pragma once
#include "x6502struct.h"

// Interrupt lines, bits of X.IRQlow. Every bit but RESET, NMI2 and NMI requests an IRQ.
enum : uint32 {
  ZORV_IQEXT = 0x001,    // cartridge counters, disk-system timer
  ZORV_IQEXT2 = 0x002,   // disk-system transfer
  ZORV_IQRESET = 0x020,  // reset pending
  ZORV_IQNMI2 = 0x040,   // NMI one instruction later
  ZORV_IQNMI = 0x080,    // NMI at the next boundary
  ZORV_IQDPCM = 0x100,   // DMC sample channel
  ZORV_IQFCOUNT = 0x200, // APU frame counter
  ZORV_IQTEMP = 0x800,   // one-shot debugger IRQ
};

extern X6502 X;
extern X6502 XSave;          // processor state across the debug core's trial pass
extern uint32 timestamp;     // CPU cycles since the start of the frame
extern void (*MapIRQHook)(int cycles);
extern void (*X6502_Run)(int32 cycles); // cycles are PPU dots
extern uint8 CycTable[256];
extern uint8 ZNTable[256];

void X6502_Init(void);
void X6502_Power(void);
void X6502_Reset(void);
void X6502_RunNormal(int32 cycles);
void X6502_RunDebug(int32 cycles);
void X6502_Debug(void (*CPUHook)(X6502 *), uint8 (*ReadHook)(X6502 *, uint32),
                 void (*WriteHook)(X6502 *, uint32, uint8));

void X6502_IRQBegin(int w);
void X6502_IRQEnd(int w);
void TriggerNMI(void);
void TriggerNMI2(void);

uint8 X6502_DMR(uint32 A);
void X6502_DMW(uint32 A, uint8 V);

void ZORVI_NMI(void);
void ZORVI_IRQ(void);
void ZORVI_GetIVectors(uint16 *reset, uint16 *irq, uint16 *nmi);
