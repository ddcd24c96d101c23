// The processor record shared by the fast core and the debug core.
#pragma once
#include "types.h"

struct X6502 {
  int32 tcount;  // cycles beyond the base count since the hooks last ran
  uint16 PC;
  uint8 A, X, Y, S, P;
  uint8 mooPI;   // P as it was before the current instruction; the IRQ test reads its I bit
  uint8 jammed;  // set by a jam opcode, cleared only by reset or power
  int32 count;   // time budget in 1/48 CPU cycles, may go negative
  uint32 IRQlow; // pending interrupt lines (ZORV_IQ* bits)
  uint8 DB;      // last byte on the data bus (open bus)
  int preexec;   // 1 during the debug core's trial pass
  void (*CPUHook)(X6502 *);
  uint8 (*ReadHook)(X6502 *, uint32);
  void (*WriteHook)(X6502 *, uint32, uint8);
};
