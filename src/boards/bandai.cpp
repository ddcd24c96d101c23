// Bandai FCG boards: 16 and 153 (newer boards) and the Datach Joint ROM System 157 (an older
// board) with its barcode reader. The serial EEPROM of these boards is not emulated: its register
// ($xxxD) is ignored.
//
//   A & 0xF  register
//   0-7      1 KiB CHR bank of page A & 7 (153: bit 0 of register 0 picks the 256 KiB half)
//   8        16 KiB PRG bank at $8000 (the last bank stays at $C000)
//   9        mirroring: 0 vertical, 1 horizontal, 2 one-screen 0, 3 one-screen 1
//   A        IRQ enable (bit 0), counter = latch, line dropped
//   B, C     latch low and high byte
// The counter runs down with CPU cycles; below 0 it raises the line and disables itself.
//
// The Datach reader sends the bars of an EAN-13 or EAN-8 code, one module every 1000 CPU
// cycles, as bit 3 of reads of $6000-$7FFF (8 for a space, 0 for a bar).
#include <cstring>
#include "boards/boards.h"
#include "boards/mmc3.h"
#include "boards/oldinits.h"
#include "boards/oldregs.h"
#include "boards/workram.h"
#include "bus.h"
#include "ines.h"
#include "cart.h"
#include "driver.h"
#include "git.h"
#include "oldboards.h"
#include "state.h"
#include "x6502.h"
#include "zorv.h"

// ---- Boards 16 and 153 ----

namespace {

uint8 reg[16], IRQa;
int16 IRQCount, IRQLatch;
bool is153;
uint8 *WRAM153;

void Mirror(uint8 v) {
  static constexpr int kMirror[4] = {MI_V, MI_H, MI_0, MI_1};
  if (v < 4) setmirror(kMirror[v]);
}

void BandaiSync(void) {
  if (is153) {
    setchr8(0);
    const uint32 b = (reg[0] & 1) << 4;
    setprg16(0x8000, (reg[8] & 0x0F) | b);
    setprg16(0xC000, b | 0x0F);
  } else {
    for (int x = 0; x < 8; x++) setchr1(x * 0x400, reg[x]);
    setprg16(0x8000, reg[8]);
    setprg16(0xC000, ~0u);
  }
  Mirror(reg[9]);
}

void BandaiWrite(uint32 A, uint8 V) {
  A &= 0x0F;
  if (A <= 9) {
    reg[A] = V;
    BandaiSync();
    return;
  }
  switch (A) {
    case 0x0A:
      X6502_IRQEnd(ZORV_IQEXT);
      IRQa = V & 1;
      IRQCount = IRQLatch;
      break;
    case 0x0B: IRQLatch = static_cast<int16>((IRQLatch & 0xFF00) | V); break;
    case 0x0C: IRQLatch = static_cast<int16>((IRQLatch & 0x00FF) | (V << 8)); break;
  }
}

void BandaiCycles(int c) {
  if (!IRQa) return;
  IRQCount = static_cast<int16>(IRQCount - c);
  if (IRQCount < 0) {
    X6502_IRQBegin(ZORV_IQEXT);
    IRQa = 0;
    IRQCount = -1;
  }
}

void BandaiPower(void) {
  BandaiSync();
  SetReadHandler(0x8000, 0xFFFF, CartBR);
  if (is153) {
    setprg8r(0x10, 0x6000, 0);
    SetReadHandler(0x6000, 0x7FFF, CartBR);
    SetWriteHandler(0x6000, 0x7FFF, CartBW);
    SetWriteHandler(0x8000, 0xFFFF, BandaiWrite);
  } else {
    SetWriteHandler(0x6000, 0xFFFF, BandaiWrite);
  }
}

void BandaiClose(void) { FreeWorkRAM(WRAM153); }

void BandaiRestore(int version) { BandaiSync(); }

void BandaiInit(CartInfo *info, bool b153) {
  is153 = b153;
  // A new cartridge starts with cleared registers (power-on keeps them).
  std::memset(reg, 0, sizeof reg);
  IRQa = 0;
  IRQCount = IRQLatch = 0;
  MapIRQHook = BandaiCycles;
  info->Power = BandaiPower;
  GameStateRestore = BandaiRestore;
  AddExState(reg, 16, 0, "REGS");
  AddExState(&IRQa, 1, 0, "IRQA");
  AddExState(&IRQCount, 2, 1, "IRQC");
  AddExState(&IRQLatch, 2, 1, "IRQL");
  if (b153) {
    WRAM153 = AddWorkRAM(info, 8192);
    info->Close = BandaiClose;
  }
}

}  // namespace

void Mapper16_Init(CartInfo *info) { BandaiInit(info, false); }
void Mapper153_Init(CartInfo *info) { BandaiInit(info, true); }

// ---- Board 157: Datach ----

namespace {

uint8 BarcodeData[256];   // bar values 0/1, ended by 0xFF
uint8 BarcodeReadPos;
int BarcodeCycleCount;
uint8 BarcodeOut;         // what $6000-$7FFF read: 0 or 8

void DatachWrite(uint32 A, uint8 V) {
  A &= 0x0F;
  if (!(A & 8)) {
    VROM_BANK1(A * 0x400, V);
    return;
  }
  switch (A) {
    case 0x08: ROM_BANK16(0x8000, V); break;
    case 0x09:
      switch (V & 3) {
        case 0: MIRROR_SET2(1); break;
        case 1: MIRROR_SET2(0); break;
        default: onemir(V & 1); break;
      }
      break;
    case 0x0A:
      X6502_IRQEnd(ZORV_IQEXT);
      iNESIRQa = V & 1;
      iNESIRQCount = iNESIRQLatch;
      break;
    case 0x0B: iNESIRQLatch = (iNESIRQLatch & 0xFF00) | V; break;
    case 0x0C: iNESIRQLatch = (iNESIRQLatch & 0x00FF) | (V << 8); break;
  }
}

uint8 DatachRead(uint32 A) { return BarcodeOut; }

void DatachCycles(int c) {
  OldCountDown(c, 0, 0xFFFF);
  BarcodeCycleCount += c;
  if (BarcodeCycleCount >= 1000) {
    BarcodeCycleCount -= 1000;
    if (BarcodeData[BarcodeReadPos] == 0xFF) {
      BarcodeOut = 0;
    } else {
      BarcodeOut = BarcodeData[BarcodeReadPos] ? 0 : 8;
      BarcodeReadPos++;
    }
  }
}

// EAN digit codes, seven modules each, most significant first.
constexpr uint8 kCodeL[10] = {0x0D, 0x19, 0x13, 0x3D, 0x23, 0x31, 0x2F, 0x3B, 0x37, 0x0B};
constexpr uint8 kCodeG[10] = {0x27, 0x33, 0x1B, 0x21, 0x1D, 0x39, 0x05, 0x11, 0x09, 0x17};
constexpr uint8 kCodeR[10] = {0x72, 0x66, 0x6C, 0x42, 0x5C, 0x4E, 0x50, 0x44, 0x48, 0x74};
// Per first digit of an EAN-13 code: bit 5 - i set when left digit i + 1 takes the G code.
constexpr uint8 kParity[10] = {0x00, 0x0B, 0x0D, 0x0E, 0x13, 0x19, 0x1C, 0x15, 0x16, 0x1A};

struct Bars {
  int n = 0;
  void Put(uint8 v) { BarcodeData[n++] = v; }
  void Code(uint8 c) {
    for (int b = 6; b >= 0; b--) Put((c >> b) & 1);
  }
  void Guard(int count, uint8 first) {
    for (int x = 0; x < count; x++) Put(static_cast<uint8>((first + x) & 1));
  }
  void Quiet() {
    for (int x = 0; x < 32; x++) Put(0);
  }
};

}  // namespace

void Mapper157_init(void) {
  MapIRQHook = DatachCycles;
  if (ZORVGameInfo) ZORVGameInfo->cspecial = SIS_DATACH;
  SetWriteHandler(0x6000, 0xFFFF, DatachWrite);
  SetReadHandler(0x6000, 0x7FFF, DatachRead);
  BarcodeData[0] = 0xFF;
  BarcodeReadPos = 0;
  BarcodeOut = 0;
  BarcodeCycleCount = 0;
}

int ZORVI_DatachSet(const char *rcode) {
  uint8 d[13];
  int len = 0;
  for (; len < 13 && rcode[len]; len++) {
    if (rcode[len] < '0' || rcode[len] > '9') return 0;
    d[len] = static_cast<uint8>(rcode[len] - '0');
  }
  if (len != 7 && len != 8 && len != 12 && len != 13) return 0;

  Bars s;
  s.Quiet();
  s.Guard(3, 1);
  if (len >= 12) {
    int sum = 0;
    for (int x = 0; x < 12; x++) sum += d[x] * ((x & 1) ? 3 : 1);
    const int check = (10 - sum % 10) % 10;
    for (int x = 1; x <= 6; x++)
      s.Code((kParity[d[0]] >> (6 - x)) & 1 ? kCodeG[d[x]] : kCodeL[d[x]]);
    s.Guard(5, 0);
    for (int x = 7; x <= 11; x++) s.Code(kCodeR[d[x]]);
    s.Code(kCodeR[check]);
  } else {
    int sum = 0;
    for (int x = 0; x < 7; x++) sum += d[x] * ((x & 1) ? 1 : 3);
    const int check = (10 - sum % 10) % 10;
    for (int x = 0; x < 4; x++) s.Code(kCodeL[d[x]]);
    s.Guard(5, 0);
    for (int x = 4; x < 7; x++) s.Code(kCodeR[d[x]]);
    s.Code(kCodeR[check]);
  }
  s.Guard(3, 1);
  s.Quiet();
  s.Put(0xFF);

  BarcodeReadPos = 0;
  BarcodeOut = 8;
  BarcodeCycleCount = 0;
  return 1;
}
