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
