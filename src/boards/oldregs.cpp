/*
 * Both counters advance iNESIRQCount by the CPU cycles passed in, and freeze while iNESIRQa is
 * clear.
 */
#include "boards/oldregs.h"
#include "oldboards.h"
#include "x6502.h"

void OldCountDown(int cycles, int32 below, int32 reload) {
  if (!iNESIRQa) return;
  iNESIRQCount -= cycles;
  if (iNESIRQCount < below) {
    X6502_IRQBegin(ZORV_IQEXT);
    iNESIRQa = 0;
    iNESIRQCount = reload;
  }
}

int32 KonamiPrescaler;

void KonamiIRQHook(int cycles) {
  if (!iNESIRQa) return;
  KonamiPrescaler += 3 * cycles;
  // From 0, 114 cycles make 342 dots: one count, with 1 dot carried into the next call.
  while (KonamiPrescaler > 340) {
    KonamiPrescaler -= 341;
    if (++iNESIRQCount & 0x100) {
      X6502_IRQBegin(ZORV_IQEXT);
      iNESIRQCount = iNESIRQLatch;
    }
  }
}
