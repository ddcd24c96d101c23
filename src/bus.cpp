// CPU bus handler tables, open bus, console RAM with its mirrors, Game Genie shadow tables.
//
//   $0000-$07FF  console RAM          $0800-$1FFF  three mirrors of it
//   everything else reads open bus (the last byte on the data bus) until someone installs a handler
#include "bus.h"
#include "memory.h"
#include "x6502.h"

readfunc ARead[0x10000];
writefunc BWrite[0x10000];
readfunc *AReadG = nullptr;
writefunc *BWriteG = nullptr;
int RWWrap = 0;
int geniestage = 0;
uint8 RAM[0x800];
int zorvindbg;
uint32 BusGeneration = 0;

uint8 ANull(uint32 A) { return X.DB; }
void BNull(uint32 A, uint8 V) {}
uint8 ARAML(uint32 A) { return RAM[A]; }
void BRAML(uint32 A, uint8 V) { RAM[A] = V; }
uint8 ARAMH(uint32 A) { return RAM[A & 0x7FF]; }
void BRAMH(uint32 A, uint8 V) { RAM[A & 0x7FF] = V; }

void SetReadHandler(int32 start, int32 end, readfunc func) {
  if (!func) func = ANull;
  for (int32 x = end; x >= start; x--) {
    if (RWWrap && x >= 0x8000)
      AReadG[x - 0x8000] = func;
    else
      ARead[x] = func;
  }
}

void SetWriteHandler(int32 start, int32 end, writefunc func) {
  if (!func) func = BNull;
  for (int32 x = end; x >= start; x--) {
    if (RWWrap && x >= 0x8000)
      BWriteG[x - 0x8000] = func;
    else
      BWrite[x] = func;
  }
}

readfunc GetReadHandler(int32 a) {
  if (RWWrap && a >= 0x8000) return AReadG[a - 0x8000];
  return ARead[a];
}

writefunc GetWriteHandler(int32 a) {
  if (RWWrap && a >= 0x8000) return BWriteG[a - 0x8000];
  return BWrite[a];
}

int AllocGenieRW(void) {
  AReadG = static_cast<readfunc *>(ZORV_malloc(0x8000 * sizeof(readfunc)));
  if (!AReadG) return 0;
  BWriteG = static_cast<writefunc *>(ZORV_malloc(0x8000 * sizeof(writefunc)));
  if (!BWriteG) {
    ZORV_free(AReadG);
    AReadG = nullptr;
    return 0;
  }
  // Until someone installs cartridge handlers, the shadow slots hold the defaults.
  for (int x = 0; x < 0x8000; x++) {
    AReadG[x] = ANull;
    BWriteG[x] = BNull;
  }
  RWWrap = 1;
  return 1;
}

void FlushGenieRW(void) {
  if (!RWWrap) return;
  for (int x = 0; x < 0x8000; x++) {
    ARead[x + 0x8000] = AReadG[x];
    BWrite[x + 0x8000] = BWriteG[x];
  }
  ZORV_free(AReadG);
  ZORV_free(BWriteG);
  AReadG = nullptr;
  BWriteG = nullptr;
  RWWrap = 0;
}

void ZORV_InstallDefaultHandlers(void) {
  BusGeneration++;
  SetReadHandler(0x0000, 0xFFFF, ANull);
  SetWriteHandler(0x0000, 0xFFFF, BNull);
  SetReadHandler(0x0000, 0x07FF, ARAML);
  SetWriteHandler(0x0000, 0x07FF, BRAML);
  SetReadHandler(0x0800, 0x1FFF, ARAMH);
  SetWriteHandler(0x0800, 0x1FFF, BRAMH);
}
