// Tengen RAMBO1 (iNES 64): an MMC3-like command/data pair with eleven bank registers and an IRQ
// counter that counts either scanlines or CPU cycles (one count per four). An older board: its
// init runs at every power-on and is its power.
//
//   A & 0xF001  register
//   $8000       cmd: bits 0-3 register index, bit 5 CHR 1 KiB mode
//   $8001       DRegs[index] for 0-9, DRegs[10] for 15 (10-14 ignored)
//   $A000       mirroring bit 0 (0 vertical, 1 horizontal)
//   $C000       latch (and the counter while a reload is pending)
//   $C001       reload pending, counter = latch, mode = V bit 0 (1 CPU cycles)
//   $E000       IRQ off, line dropped; $E001 IRQ on (both reload the counter while pending)
//
//   DRegs  0, 1: CHR $0000/$0800 (2 KiB, or 1 KiB in 1 KiB mode); 8, 9: $0400/$0C00 in 1 KiB
//          mode; 2-5: 1 KiB at $1000-$1C00; 6, 7, 10: 8 KiB at $8000, $A000, $C000
#include "boards/mmc3.h"
#include "boards/oldinits.h"
#include "bus.h"
#include "ines.h"
#include "cart.h"
#include "ppu.h"
#include "state.h"
#include "x6502.h"
#include "zorv.h"

namespace {

uint8 cmd, DRegs[11], mir, IRQLatch, IRQCount, IRQa, IRQmode, rmode;
int smallcount;  // CPU cycles not yet counted (cycle mode; not saved)
void (*setchr1wrap)(uint32 A, uint32 V);

void CHRWrap(uint32 A, uint32 V) { setchr1(A, V); }

void Sync(void) {
  if (cmd & 0x20) {
    setchr1wrap(0x0000, DRegs[0]);
    setchr1wrap(0x0800, DRegs[1]);
    setchr1wrap(0x0400, DRegs[8]);
    setchr1wrap(0x0C00, DRegs[9]);
  } else {
    setchr1wrap(0x0000, DRegs[0] & 0xFE);
    setchr1wrap(0x0400, DRegs[0] | 1);
    setchr1wrap(0x0800, DRegs[1] & 0xFE);
    setchr1wrap(0x0C00, DRegs[1] | 1);
  }
  for (uint32 x = 0; x < 4; x++) setchr1wrap(0x1000 + x * 0x400, DRegs[2 + x]);
  setprg8(0x8000, DRegs[6]);
  setprg8(0xA000, DRegs[7]);
  setprg8(0xC000, DRegs[10]);
}

void RAMBO1_write(uint32 A, uint8 V) {
  switch (A & 0xF001) {
    case 0x8000: cmd = V; break;
    case 0x8001: {
      const uint8 index = cmd & 0x0F;
      if (index < 10)
        DRegs[index] = V;
      else if (index == 15)
        DRegs[10] = V;
      Sync();
      break;
    }
    case 0xA000:
      mir = V & 1;
      setmirror(mir ^ 1);
      break;
    case 0xC000:
      IRQLatch = V;
      if (rmode == 1) IRQCount = IRQLatch;
      break;
    case 0xC001:
      rmode = 1;
      IRQCount = IRQLatch;
      IRQmode = V & 1;
      break;
    case 0xE000:
      IRQa = 0;
      X6502_IRQEnd(ZORV_IQEXT);
      if (rmode == 1) IRQCount = IRQLatch;
      break;
    case 0xE001:
      IRQa = 1;
      if (rmode == 1) IRQCount = IRQLatch;
      break;
  }
}

void RAMBO1_hb(void) {
  if (IRQmode || scanline == 240) return;
  rmode = 0;
  const uint8 was = IRQCount--;
  if (!was && IRQa) {
    rmode = 1;
    X6502_IRQBegin(ZORV_IQEXT);
  }
}

void RAMBO1_IRQHook(int cycles) {
  if (!IRQmode) return;
  smallcount += cycles;
  while (smallcount > 3) {
    smallcount -= 4;
    const uint8 was = IRQCount--;
    if (!was && IRQa) X6502_IRQBegin(ZORV_IQEXT);
  }
}

void RAMBO1_Restore(int version) {
  smallcount = 0;  // not saved
  Sync();
  setmirror((mir & 1) ^ 1);
}

void RAMBO1_init(void) {
  for (uint8 &r : DRegs) r = 0xFF;
  mir = cmd = 0;
  setmirror(MI_V);
  Sync();
  GameHBIRQHook = RAMBO1_hb;
  MapIRQHook = RAMBO1_IRQHook;
  GameStateRestore = RAMBO1_Restore;
  SetWriteHandler(0x8000, 0xFFFF, RAMBO1_write);
  // The framework's rows come first; a tag they use gets a distinct one here.
  AddExState(&cmd, 1, 0, "CMD");
  AddExState(&mir, 1, 0, "MIR");
  AddExState(&rmode, 1, 0, "RMOD");
  AddExState(&IRQmode, 1, 0, "IRQM");
  AddExState(&IRQCount, 1, 0, "IRQC");
  AddExState(&IRQa, 1, 0, "IRQA");
  AddExState(&IRQLatch, 1, 0, "IRQL");
  AddExState(DRegs, 11, 0, "DREG");
}

}  // namespace

void Mapper64_init(void) {
  setchr1wrap = CHRWrap;
  RAMBO1_init();
}
