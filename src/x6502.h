// The 6502 processor: state, time budget, interrupt lines, DMA cycles, the two cores.
//
// Time: X6502_Run(n) hands the processor n PPU dots; the budget X.count is kept in 1/48 CPU
// cycle (16 per dot on NTSC, 15 on PAL), so 3 and 3.2 dots make a CPU cycle with no rounding
// and the overshoot of the last instruction carries into the next call.
#pragma once
#include "x6502struct.h"

struct SFORMAT;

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

// Status register bits.
enum : uint8 {
  C_FLAG = 0x01,
  Z_FLAG = 0x02,
  I_FLAG = 0x04,
  D_FLAG = 0x08,  // kept in P, no decimal arithmetic
  B_FLAG = 0x10,
  U_FLAG = 0x20,
  V_FLAG = 0x40,
  N_FLAG = 0x80,
};

extern X6502 X;
extern X6502 XSave;          // processor state across the debug core's trial pass
extern uint32 timestamp;     // CPU cycles since the start of the frame
extern uint64 timestampbase; // cycles of all finished frames since power-on
extern void (*MapIRQHook)(int cycles);
extern void (*X6502_Run)(int32 cycles); // cycles are PPU dots
extern const uint8 CycTable[256];        // base cycles of each opcode
extern const uint8 ZNTable[256];         // Z and N bits of each byte value

// Saved-state rows: registers and console RAM; interrupt lines and cycle counters.
extern SFORMAT SFCPU[];
extern SFORMAT SFCPUC[];

void X6502_Init(void);
void X6502_Power(void);
void X6502_Reset(void);
void X6502_RunNormal(int32 cycles);
void X6502_RunDebug(int32 cycles);
void X6502_Debug(void (*CPUHook)(X6502 *), uint8 (*ReadHook)(X6502 *, uint32),
                 void (*WriteHook)(X6502 *, uint32, uint8));
// After a save state was read: the interrupt test works on mooPI, which is not saved.
void X6502_StateRestored(void);

void X6502_IRQBegin(int w);
void X6502_IRQEnd(int w);
void TriggerNMI(void);
void TriggerNMI2(void);

// DMA accesses: one CPU cycle each, through the bus tables.
uint8 X6502_DMR(uint32 A);
void X6502_DMW(uint32 A, uint8 V);

void ZORVI_NMI(void);
void ZORVI_IRQ(void);
void ZORVI_GetIVectors(uint16 *reset, uint16 *irq, uint16 *nmi);
