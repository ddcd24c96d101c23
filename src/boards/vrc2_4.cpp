// Konami VRC2 and VRC4 boards, and the pirate VRC4 of board 27.
//
// Every board of the family has the same registers; the boards differ in which CPU address
// lines reach the chip's two register-select inputs and in the order of the IRQ registers.
// The address is folded onto a select number r (0-3) by the variant's table, then:
//
//   $8000-$8FFF  PRG R0: 8 KiB at $8000, or at $C000 with the swap flag (bit 1)
//   $9000 + r    mirroring (0 vertical, 1 horizontal, 2/3 one-screen) or the swap register
//   $A000-$AFFF  PRG R1: 8 KiB at $A000
//   $B000-$E003  CHR: register ((A >> 12) - 11) * 2 + index bit of r, low or high nibble
//   $F000 + r    IRQ: latch low and high nibble, control (enable, enable after acknowledge),
//                acknowledge
//
//   board   select bit 0 from   select bit 1 from   CHR high nibble   IRQ (r = 0, 1, 2, 3)
//   21      A1, A6              A2, A7              r bit 0           lo hi ctrl ack, x4/455
//   22      A0                  A1                  r bit 1           none; CHR value >> 1
//   23      A0, A2, A4, A6      A1, A3, A5, A7      r bit 0           lo hi ctrl ack, x3/341
//   25      A0, A2              A1, A3              r bit 1           lo ctrl hi ack, x3/341
//   27      A0 (A2, A3 clear)   A1                  r bit 0           lo hi ctrl ack, scanlines
//
// 21, 22, 25 and 27 are older boards (registers in MapperBytes: byte 0 the swap register, byte 1
// enable after acknowledge, bytes 8-15 the CHR registers); 23 and the UNIF board T-230 are newer
// boards with their own registers and 8 KiB of work RAM.
#include <cstring>
#include "boards/boards.h"
#include "boards/mmc3.h"
#include "boards/oldinits.h"
#include "boards/oldregs.h"
#include "boards/workram.h"
#include "bus.h"
#include "cart.h"
#include "ines.h"
#include "oldboards.h"
#include "ppu.h"
#include "state.h"
#include "x6502.h"
#include "zorv.h"

namespace {

enum IrqReg : uint8 { kLatchLo, kLatchHi, kControl, kAck, kNone };

struct Wiring {
  uint16 sel0, sel1;   // address bits ORed into select bit 0 and bit 1
  uint16 reject;       // address bits that must be clear for the chip to answer
  uint8 chrHigh;       // the select bit (1 or 2) that picks the high nibble
  uint8 mirrorRegs;    // select numbers (bit r) of the mirroring register at $9000
  uint8 swapRegs;      // select numbers of the swap register
  IrqReg irq[4];       // what $F000 + r is
  uint8 mult;          // IRQ prescaler step per CPU cycle (0: no cycle IRQ)
  uint16 period;       // prescaler period
  uint8 chrShift;      // the CHR register value is shifted right by this before mapping
  bool pirate;         // 27: wider CHR registers and a line counter
};

constexpr Wiring k21{0x42, 0x84, 0, 1, 0x1, 0xE, {kLatchLo, kLatchHi, kControl, kAck}, 4, 455, 0,
                     false};
constexpr Wiring k22{0x01, 0x02, 0, 2, 0x1, 0x0, {kNone, kNone, kNone, kNone}, 0, 0, 1, false};
constexpr Wiring k23{0x55, 0xAA, 0, 1, 0x3, 0xC, {kLatchLo, kLatchHi, kControl, kAck}, 3, 341, 0,
                     false};
constexpr Wiring k25{0x05, 0x0A, 0, 2, 0x1, 0x2, {kLatchLo, kControl, kLatchHi, kAck}, 3, 341, 0,
                     false};
constexpr Wiring k27{0x01, 0x02, 0x0C, 1, 0x1, 0x5, {kLatchLo, kLatchHi, kControl, kAck}, 0, 0, 0,
                     true};

// The select number of address A, or -1 when the chip does not answer.
constexpr int Select(const Wiring &w, uint32 A) {
  if (A & w.reject) return -1;
  return ((A & w.sel0) ? 1 : 0) | ((A & w.sel1) ? 2 : 0);
}

// CHR register index (0-7) and whether the write is the high nibble, for $B000-$EFFF.
constexpr int ChrIndex(const Wiring &w, uint32 A, int r) {
  return static_cast<int>(((A >> 12) - 11) * 2 + ((r & (w.chrHigh ^ 3)) ? 1 : 0));
}

// Mirroring values 0-3 through the framework's calls.
void OldMirror(uint8 V) {
  switch (V & 3) {
    case 0: MIRROR_SET(0); break;
    case 1: MIRROR_SET(1); break;
    default: onemir(V & 1); break;
  }
}

// ---- The older boards ----

const Wiring *old;        // the running older board's wiring
int prescaler;            // cycle prescaler (not saved)
uint16 regchr[8];         // board 27's wider CHR registers

void OldSwap(uint8 V) {
  if ((V ^ MapperBytes[0]) & 2) {
    const uint8 at8000 = iNESPRGBankList[0], atC000 = iNESPRGBankList[2];
    ROM_BANK8(0x8000, atC000);
    ROM_BANK8(0xC000, at8000);
  }
  MapperBytes[0] = V;
}

void OldIRQ(IrqReg reg, uint8 V) {
  switch (reg) {
    case kLatchLo: iNESIRQLatch = (iNESIRQLatch & 0xF0) | (V & 0x0F); break;
    case kLatchHi: iNESIRQLatch = (iNESIRQLatch & 0x0F) | ((V & 0x0F) << 4); break;
    case kControl:
      if (old->pirate) {
        iNESIRQa = V & 3;
        if (V & 2) iNESIRQCount = (iNESIRQLatch - 1) & 0xFF;
        break;
      }
      iNESIRQCount = iNESIRQLatch;
      prescaler = 0;
      iNESIRQa = V & 2;
      MapperBytes[1] = V & 1;
      X6502_IRQEnd(ZORV_IQEXT);
      break;
    case kAck:
      if (old->pirate)
        iNESIRQa = (iNESIRQa & 1) ? 3 : 0;
      else
        iNESIRQa = MapperBytes[1] ? 2 : 0;
      X6502_IRQEnd(ZORV_IQEXT);
      break;
    case kNone: break;
  }
}

void OldChr(int i, bool high, uint8 V) {
  if (old->pirate) {
    // Wider registers: the high half takes bits 4 and up, the low half bits 0-3.
    if (high)
      regchr[i] = static_cast<uint16>((regchr[i] & 0x0F) | (V << 4));
    else
      regchr[i] = static_cast<uint16>((regchr[i] & 0x1F0) | (V & 0x0F));
    VROM_BANK1(i * 0x400, regchr[i]);
    return;
  }
  uint8 &reg = MapperBytes[8 + i];
  reg = Nibble(reg, V, high);
  VROM_BANK1(i * 0x400, reg >> old->chrShift);
}

void OldWrite(uint32 A, uint8 V) {
  const Wiring &w = *old;
  if (A < 0x9000) {
    const bool swap = w.swapRegs && (MapperBytes[0] & 2);
    ROM_BANK8(swap ? 0xC000 : 0x8000, V);
    return;
  }
  if (A >= 0xA000 && A < 0xB000) {
    ROM_BANK8(0xA000, V);
    return;
  }
  const int r = Select(w, A);
  if (r < 0) return;
  if (A < 0xA000) {
    if (w.mirrorRegs & (1 << r)) OldMirror(V);
    if (w.swapRegs & (1 << r)) OldSwap(V);
    return;
  }
  if (A < 0xF000) {
    OldChr(ChrIndex(w, A, r), (r & w.chrHigh) != 0, V);
    return;
  }
  OldIRQ(w.irq[r], V);
}

void OldCycles(int c) {
  if (!iNESIRQa) return;
  prescaler += old->mult * c;
  while (prescaler >= old->period) {
    prescaler -= old->period;
    iNESIRQCount = (iNESIRQCount & 0xFF) + 1;
    if (iNESIRQCount & 0x100) {
      X6502_IRQBegin(ZORV_IQEXT);
      iNESIRQCount = iNESIRQLatch & 0xFF;
    }
  }
}

void M27Line(void) {
  if (!(iNESIRQa & 2)) return;
  if ((iNESIRQCount & 0xFF) == 0xFF) {
    X6502_IRQBegin(ZORV_IQEXT);
    iNESIRQCount = (iNESIRQLatch + 1) & 0xFF;
  } else {
    iNESIRQCount = (iNESIRQCount + 1) & 0xFF;
  }
}

// The prescaler is not saved: a loaded state starts it from 0.
void OldRestore(int version) { prescaler = 0; }

void OldInit(const Wiring &w) {
  old = &w;
  prescaler = 0;
  SetWriteHandler(0x8000, 0xFFFF, OldWrite);
  if (w.mult) {
    MapIRQHook = OldCycles;
    MapStateRestore = OldRestore;
  }
}

}  // namespace

void Mapper21_init(void) { OldInit(k21); }
void Mapper22_init(void) { OldInit(k22); }
void Mapper25_init(void) { OldInit(k25); }
void Mapper27_init(void) {
  OldInit(k27);
  for (uint16 &r : regchr) r = 0;
  GameHBIRQHook = M27Line;
  static const char *const tags[8] = {"RCH0", "RCH1", "RCH2", "RCH3",
                                      "RCH4", "RCH5", "RCH6", "RCH7"};
  for (int x = 0; x < 8; x++) AddExState(&regchr[x], 2, 1, tags[x]);
}

// ---- Board 23 and T-230: newer boards ----

namespace {

bool isT230;
uint8 prgreg[2], chrreg[8], regcmd, irqcmd, mirr, big_bank, IRQLatch, IRQa;
uint16 IRQCount;
int IRQPre;
uint8 *WRAMData;

void Sync23(void) {
  const uint32 block = big_bank & 0x20;
  if (regcmd & 2) {
    setprg8(0xC000, block | (prgreg[0] & 0x1F));
    setprg8(0x8000, block | 0x1E);
  } else {
    setprg8(0x8000, block | (prgreg[0] & 0x1F));
    setprg8(0xC000, block | 0x1E);
  }
  setprg8(0xA000, block | (prgreg[1] & 0x1F));
  setprg8(0xE000, block | 0x1F);
  if (UNIFchrrama)
    setchr8(0);
  else
    for (int x = 0; x < 8; x++) setchr1(x * 0x400, chrreg[x]);
  static constexpr int kMirror[4] = {MI_V, MI_H, MI_0, MI_1};
  setmirror(kMirror[mirr & 3]);
}

void Write23(uint32 A, uint8 V) {
  const int r = Select(k23, A);
  if (A >= 0xB000 && A < 0xF000) {
    if (UNIFchrrama) {
      big_bank = (V & 8) ? 32 : 0;
    } else {
      uint8 &reg = chrreg[ChrIndex(k23, A, r)];
      reg = Nibble(reg, V, r & 1);
    }
    Sync23();
    return;
  }
  switch (A & 0xF000) {
    case 0x8000:
      if (!isT230) prgreg[0] = V & 0x1F;
      Sync23();
      break;
    case 0x9000:
      if (r < 2) {
        if (V != 0xFF) mirr = V;
      } else {
        regcmd = V;
      }
      Sync23();
      break;
    case 0xA000:
      if (isT230) {
        prgreg[0] = static_cast<uint8>((V & 0x0F) << 1);
        prgreg[1] = static_cast<uint8>(((V & 0x0F) << 1) | 1);
      } else {
        prgreg[1] = V & 0x1F;
      }
      Sync23();
      break;
    case 0xF000:
      X6502_IRQEnd(ZORV_IQEXT);
      switch (k23.irq[r]) {
        case kLatchLo: IRQLatch = (IRQLatch & 0xF0) | (V & 0x0F); break;
        case kLatchHi: IRQLatch = static_cast<uint8>((IRQLatch & 0x0F) | (V << 4)); break;
        case kControl:
          IRQPre = 0;
          IRQCount = IRQLatch;
          IRQa = V & 2;
          irqcmd = V & 1;
          break;
        default: IRQa = irqcmd; break;
      }
      break;
  }
}

void Cycles23(int c) {
  if (!IRQa) return;
  IRQPre += 3 * c;
  while (IRQPre >= 341) {
    IRQPre -= 341;
    if (++IRQCount & 0x100) {
      X6502_IRQBegin(ZORV_IQEXT);
      IRQCount = IRQLatch;
    }
  }
}

void Power23(void) {
  big_bank = 0x20;
  Sync23();
  setprg8r(0x10, 0x6000, 0);
  SetReadHandler(0x6000, 0x7FFF, CartBR);
  SetWriteHandler(0x6000, 0x7FFF, CartBW);
  SetReadHandler(0x8000, 0xFFFF, CartBR);
  SetWriteHandler(0x8000, 0xFFFF, Write23);
}

void Close23(void) { FreeWorkRAM(WRAMData); }

void Restore23(int version) {
  IRQPre = 0;  // not saved
  IRQCount &= 0xFF;
  Sync23();
}

void Init23(CartInfo *info, bool t230) {
  isT230 = t230;
  // A new cartridge starts with cleared registers (power-on keeps them).
  std::memset(prgreg, 0, sizeof prgreg);
  std::memset(chrreg, 0, sizeof chrreg);
  regcmd = irqcmd = mirr = big_bank = IRQLatch = IRQa = 0;
  IRQCount = 0;
  IRQPre = 0;
  MapIRQHook = Cycles23;
  info->Power = Power23;
  info->Close = Close23;
  GameStateRestore = Restore23;
  // A cartridge with the battery bit keeps its work RAM in the save file.
  WRAMData = AddWorkRAM(info, 8192);
  AddExState(prgreg, 2, 0, "PRGREGS");
  AddExState(chrreg, 8, 0, "CHRREGS");
  AddExState(&regcmd, 1, 0, "REGCMD");
  AddExState(&irqcmd, 1, 0, "IRQCMD");
  AddExState(&mirr, 1, 0, "MIRR");
  AddExState(&big_bank, 1, 0, "MIRR");  // the registry gives it a tag of its own
  AddExState(&IRQCount, 2, 1, "IRQC");
  AddExState(&IRQLatch, 1, 0, "IRQL");
  AddExState(&IRQa, 1, 0, "IRQA");
}

}  // namespace

void Mapper23_Init(CartInfo *info) { Init23(info, false); }
void UNLT230_Init(CartInfo *info) { Init23(info, true); }
