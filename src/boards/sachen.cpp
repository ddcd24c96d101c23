// Sachen boards. One module state serves them all (one game at a time): the register file
// `latch`, the selected register `cmd`, the 74LS374N reset toggle `dip`.
//
//   board (iNES)          registers                                   mapping
//   74LS374N (150)        $4100 (A&$4101) cmd; others latch by cmd     32K l0; CHR l3|l1|l4; mirroring l2
//                         $4100 reads (~cmd & $3F) ^ dip
//   74LS374NA (243)       as 374N, other bit layout, no read-back      32K l0; CHR l1; mirroring l2
//   8259A/B/C/D (141/138/139/137)  $4100 cmd; others l[cmd]           32K l5&7; CHR by variant (ROM only);
//                                                                     l7.0 V, else mirroring l7>>1
//   SA-016-1M (146), SA-72007 (145), SA-72008 (133), SA-009:  l0 at $4100-$5FFF with A.8 set
//   SA-0036 (149), SA-0037 (148):                              l0 at $8000-$FFFF
//                         SA-016-1M/0037 32K (l0>>3)&1, CHR l0&7; 72007/0036 CHR l0>>7;
//                         72008 32K (l0>>2)&1, CHR l0&3; SA-009 CHR l0&1
//   TC-U01 (147)          A&$103 = $102: l0                            32K (l0.7<<1)|l0.2, CHR (l0>>3)&15
//   SA-002 (136)          A&$103 = $102: l0 = V + 3                    CHR l0&3; $4100 reads l0 & $3F
//   SA-NROM (143)         none                                         $4100-$5FFF read (~A & $3F)
// Mirroring codes 0-3: vertical, horizontal, slot 0 on page 0 and the others on page 1, page 0.
// Read-backs fill bits 6-7 (or all bits, off their addresses) from the open bus.
#include <cstring>
#include "boards/boards.h"
#include "bus.h"
#include "state.h"
#include "x6502.h"
#include "zorv.h"

static uint8 cmd, dip, latch[8];
static int type;
static void (*WSync)(void);

static void SachenMirror(uint8 m) {
  switch (m & 3) {
    case 0: setmirror(MI_V); break;
    case 1: setmirror(MI_H); break;
    case 2: setmirrorw(0, 1, 1, 1); break;
    case 3: setmirror(MI_0); break;
  }
}

static bool IsCommand(uint32 A) { return (A & 0x4101) == 0x4100; }

// ---- 74LS374N ----

static void S74LS374NSynco(void) {
  setprg32(0x8000, latch[0]);
  setchr8(latch[3] | latch[1] | latch[4]);
  SachenMirror(latch[2]);
}
static void S74LS374NWrite(uint32 A, uint8 V) {
  if (IsCommand(A)) {
    cmd = V & 7;
    return;
  }
  switch (cmd & 7) {
    case 2:
      latch[0] = V & 1;
      latch[3] = (V & 1) << 3;
      break;
    case 4: latch[4] = (V & 1) << 2; break;
    case 5: latch[0] = V & 7; break;
    case 6: latch[1] = V & 3; break;
    case 7: latch[2] = V >> 1; break;
  }
  S74LS374NSynco();
}
static uint8 S74LS374NRead(uint32 A) {
  if ((A & 0x4100) == 0x4100) return ((~cmd) & 0x3F) ^ dip;
  return X.DB;
}
static void S74LS374NReset(void) {
  dip ^= 1;
  std::memset(latch, 0, 5);
  S74LS374NSynco();
}
static void S74LS374NPower(void) {
  dip = 0;
  std::memset(latch, 0, 5);
  S74LS374NSynco();
  SetReadHandler(0x8000, 0xFFFF, CartBR);
  SetWriteHandler(0x4100, 0x7FFF, S74LS374NWrite);
  SetReadHandler(0x4100, 0x5FFF, S74LS374NRead);
}
static void SachenRestore(int version) {
  cmd &= 7;
  WSync();
}

void S74LS374N_Init(CartInfo *info) {
  info->Power = S74LS374NPower;
  info->Reset = S74LS374NReset;
  WSync = S74LS374NSynco;
  GameStateRestore = SachenRestore;
  AddExState(latch, 5, 0, "LATC");
  AddExState(&cmd, 1, 0, "CMD");
  AddExState(&dip, 1, 0, "DIP");
}

// ---- 74LS374NA ----

static void S74LS374NASynco(void) {
  setprg32(0x8000, latch[0]);
  setchr8(latch[1]);
  SachenMirror(latch[2]);
}
static void S74LS374NAWrite(uint32 A, uint8 V) {
  if (IsCommand(A)) {
    cmd = V & 7;
    return;
  }
  switch (cmd & 7) {
    case 0:
      latch[0] = 0;
      latch[1] = 3;
      break;
    case 2: latch[3] = (V & 1) << 3; break;
    case 4: latch[1] = (latch[1] & 6) | (V & 3); break;
    case 5: latch[0] = V & 1; break;
    case 6: latch[1] = (latch[1] & 1) | latch[3] | ((V & 3) << 1); break;
    case 7: latch[2] = V & 1; break;
  }
  S74LS374NASynco();
}
static void S74LS374NAPower(void) {
  latch[0] = latch[2] = latch[3] = latch[4] = 0;
  latch[1] = 3;
  S74LS374NASynco();
  SetReadHandler(0x8000, 0xFFFF, CartBR);
  SetWriteHandler(0x4100, 0x7FFF, S74LS374NAWrite);
}

// Restores with its own layout: the 374N sync would add latch[3] to the CHR bank.
void S74LS374NA_Init(CartInfo *info) {
  info->Power = S74LS374NAPower;
  WSync = S74LS374NASynco;
  GameStateRestore = SachenRestore;
  AddExState(latch, 5, 0, "LATC");
  AddExState(&cmd, 1, 0, "CMD");
}

// ---- 8259 A-D ----

static void S8259Synco(void) {
  setprg32(0x8000, latch[5] & 7);
  if (!UNIFchrrama) {
    for (uint32 i = 0; i < 4; i++) {
      const uint32 b = (((latch[7] & 1) ? latch[0] : latch[i]) & 7) | ((latch[4] & 7) << 3);
      switch (type) {
        case 0: setchr2(i * 0x800, (b << 1) | (i & 1)); break;
        case 1: setchr2(i * 0x800, b); break;
        case 2: setchr2(i * 0x800, (b << 2) | (i & 3)); break;
        case 3: {
          uint32 bank = latch[i] & 7;
          if (i == 1) bank |= (latch[4] & 1) << 4;
          if (i == 2) bank |= (latch[4] & 2) << 3;
          if (i == 3) bank |= ((latch[4] & 4) << 2) | ((latch[6] & 1) << 3);
          setchr1(i * 0x400, bank);
          setchr4(0x1000, ~0u);
          break;
        }
      }
    }
  }
  if (latch[7] & 1)
    setmirror(MI_V);
  else
    SachenMirror(latch[7] >> 1);
}
static void S8259Write(uint32 A, uint8 V) {
  if (IsCommand(A)) {
    cmd = V;
    return;
  }
  latch[cmd & 7] = V;
  S8259Synco();
}
static void S8259Reset(void) {
  cmd = 0;
  std::memset(latch, 0, sizeof latch);
  setchr8(0);
  S8259Synco();
  SetReadHandler(0x8000, 0xFFFF, CartBR);
  SetWriteHandler(0x4100, 0x7FFF, S8259Write);
}
static void S8259Restore(int version) { S8259Synco(); }

static void S8259Init(CartInfo *info, int t) {
  type = t;
  info->Power = S8259Reset;
  GameStateRestore = S8259Restore;
  AddExState(latch, 8, 0, "LATC");
  AddExState(&cmd, 1, 0, "CMD");
}
void S8259A_Init(CartInfo *info) { S8259Init(info, 0); }
void S8259B_Init(CartInfo *info) { S8259Init(info, 1); }
void S8259C_Init(CartInfo *info) { S8259Init(info, 2); }
void S8259D_Init(CartInfo *info) { S8259Init(info, 3); }

// ---- One-latch boards ----

static void SA0161MSynco(void) {
  setprg32(0x8000, (latch[0] >> 3) & 1);
  setchr8(latch[0] & 7);
}
static void SA72007Synco(void) {
  setprg32(0x8000, 0);
  setchr8(latch[0] >> 7);
}
static void SA72008Synco(void) {
  setprg32(0x8000, (latch[0] >> 2) & 1);
  setchr8(latch[0] & 3);
}
static void SA009Synco(void) {
  setprg32(0x8000, 0);
  setchr8(latch[0] & 1);
}
static void SAWrite(uint32 A, uint8 V) {
  if (!(A & 0x100)) return;
  latch[0] = V;
  WSync();
}
static void SADWrite(uint32 A, uint8 V) {
  latch[0] = V;
  WSync();
}
static void SAPower(void) {
  latch[0] = 0;
  WSync();
  SetReadHandler(0x8000, 0xFFFF, CartBR);
  SetWriteHandler(0x4100, 0x5FFF, SAWrite);
}
static void SADPower(void) {
  latch[0] = 0;
  WSync();
  SetReadHandler(0x8000, 0xFFFF, CartBR);
  SetWriteHandler(0x8000, 0xFFFF, SADWrite);
}
static void SARestore(int version) { WSync(); }

static void SAInit(CartInfo *info, void (*sync)(void), void (*power)(void)) {
  WSync = sync;
  info->Power = power;
  GameStateRestore = SARestore;
  AddExState(&latch[0], 1, 0, "LATC");
}
void SA0161M_Init(CartInfo *info) { SAInit(info, SA0161MSynco, SAPower); }
void SA72007_Init(CartInfo *info) { SAInit(info, SA72007Synco, SAPower); }
void SA72008_Init(CartInfo *info) { SAInit(info, SA72008Synco, SAPower); }
void SA009_Init(CartInfo *info) { SAInit(info, SA009Synco, SAPower); }
void SA0036_Init(CartInfo *info) { SAInit(info, SA72007Synco, SADPower); }
void SA0037_Init(CartInfo *info) { SAInit(info, SA0161MSynco, SADPower); }

// ---- TC-U01, SA-002: the latch answers where A & $103 = $102 ----

static bool AtLatch(uint32 A) { return (A & 0x103) == 0x102; }

static void TCU01Synco(void) {
  setprg32(0x8000, ((latch[0] & 0x80) >> 6) | ((latch[0] >> 2) & 1));
  setchr8((latch[0] >> 3) & 0x0F);
}
static void TCU01Write(uint32 A, uint8 V) {
  if (!AtLatch(A)) return;
  latch[0] = V;
  TCU01Synco();
}
static void TCU01Power(void) {
  latch[0] = 0;
  SetReadHandler(0x8000, 0xFFFF, CartBR);
  SetWriteHandler(0x4100, 0xFFFF, TCU01Write);
  TCU01Synco();
}

static void TCU02Synco(void) {
  setprg32(0x8000, 0);
  setchr8(latch[0] & 3);
}
static void TCU02Write(uint32 A, uint8 V) {
  if (!AtLatch(A)) return;
  latch[0] = static_cast<uint8>(V + 3);
  TCU02Synco();
}
static uint8 TCU02Read(uint32 A) { return (X.DB & 0xC0) | (latch[0] & 0x3F); }
static void TCU02Power(void) {
  latch[0] = 0;
  SetReadHandler(0x8000, 0xFFFF, CartBR);
  SetWriteHandler(0x4100, 0xFFFF, TCU02Write);
  SetReadHandler(0x4100, 0x4100, TCU02Read);
  TCU02Synco();
}

void TCU01_Init(CartInfo *info) { SAInit(info, TCU01Synco, TCU01Power); }
void TCU02_Init(CartInfo *info) { SAInit(info, TCU02Synco, TCU02Power); }

// ---- SA-NROM ----

static uint8 TCA01Read(uint32 A) {
  if ((A & 0x4100) == 0x4100) return (X.DB & 0xC0) | ((~A) & 0x3F);
  return X.DB;
}
static void TCA01Power(void) {
  setprg16(0x8000, 0);
  setprg16(0xC000, 1);
  setchr8(0);
  SetReadHandler(0x8000, 0xFFFF, CartBR);
  SetReadHandler(0x4100, 0x5FFF, TCA01Read);
}

void TCA01_Init(CartInfo *info) { info->Power = TCA01Power; }
