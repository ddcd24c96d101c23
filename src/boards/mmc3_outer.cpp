// MMC3 variants with an outer-bank register that widens or narrows the MMC3's banks.
// E0-E4 are EXPREGS[0-4]; V is the bank the core passes to the hook.
//
//   board  register                    PRG bank                         CHR bank
//   12     $4100-$5FFF E0=V&1,E1=V>>4&1 core                            (E[A.12] << 8) + V
//   37     $6000-$7FFF E0=V>>1&3       (V & (E0==2?15:7)) | E0<<3      E0<<6 | V&127
//   44     $A001 odd   E0=V&7          V & (E0<6?15:31) | E0<<4        (E0>5?V:V&127) | E0<<7
//   45     $6000-$7FFF E[E4++] (until E3.6 locks; then work RAM)
//                                      (V & ~E3 & 63) | E1             (V & mask(E2)) | E0 | (E2&F0)<<4
//   47     $6000-$7FFF E0=V&1          E0<<4 | V&15                    V&127 | E0<<7
//   49     $6000-$7FFF E0 (while $A001.7) E0.0: V&15 | E0>>6<<4; else 32K (E0>>4)&3
//                                                                      V&127 | E0>>6<<7
//   52     $6000-$7FFF E0 once (then work RAM)
//   115    $5080 E2 (read back at $5000-$5FFF), $6000 E0, $6001 E1
//                                      E0.7: 32K (E0>>1)&3; else V     (E1&1)<<8 | V
//   134    $6001 E0                    V&31 | (E0&2)<<4                V | (E0&0x20)<<3
//   205    $68xx/$78xx E0              V & (E0.1?15:31) | (E0&3)<<4    V | (E0&3)<<7
//   245    (the CHR hook)              V&63 | (E0&2)<<5                V&7; E0 = V
//   249    $5000 E0                    E0.1: address lines scrambled   E0.1: scrambled
#include "boards/mmc3.h"
#include "bus.h"
#include "state.h"

// The common set-up: the core with these hooks and n registers saved.
static void Variant(CartInfo *info, int prg, int chr, int wram, int battery,
                    void (*pw)(uint32, uint8), void (*cw)(uint32, uint8), int saved) {
  GenMMC3_Init(info, prg, chr, wram, battery);
  if (pw) pwrap = pw;
  if (cw) cwrap = cw;
  MMC3_SaveExtra(saved);
}

static void FixBoth(void) {
  FixMMC3PRG(MMC3_cmd);
  FixMMC3CHR(MMC3_cmd);
}

// ---- 12 ----

// The outer CHR bit is latched only; the CHR banks take it at their next update.
static void M12CW(uint32 A, uint8 V) { setchr1(A, (EXPREGS[(A & 0x1000) >> 12] << 8) + V); }
static void M12Write(uint32 A, uint8 V) {
  EXPREGS[0] = V & 1;
  EXPREGS[1] = (V >> 4) & 1;
}
void Mapper12_Init(CartInfo *info) {
  Variant(info, 512, 256, 8, info->battery, nullptr, M12CW, 2);
  MMC3_Power(info, {0, 0}, {{0x4100, 0x5FFF, M12Write}});
}

// ---- 37 ----

static void M37PW(uint32 A, uint8 V) {
  const uint8 mask = EXPREGS[0] == 2 ? 0x0F : 0x07;
  setprg8(A, (V & mask) | (EXPREGS[0] << 3));
}
static void M37CW(uint32 A, uint8 V) { setchr1(A, (EXPREGS[0] << 6) | (V & 0x7F)); }
static void M37Write(uint32 A, uint8 V) {
  EXPREGS[0] = (V >> 1) & 3;
  FixBoth();
}
void Mapper37_Init(CartInfo *info) {
  Variant(info, 512, 256, 8, info->battery, M37PW, M37CW, 1);
  MMC3_Power(info, {0}, {{0x6000, 0x7FFF, M37Write}});
  MMC3_Reset(info, {0});
}

// ---- 44 ----

static void M44PW(uint32 A, uint8 V) {
  setprg8(A, (V & (EXPREGS[0] < 6 ? 0x0F : 0x1F)) | (EXPREGS[0] << 4));
}
static void M44CW(uint32 A, uint8 V) {
  setchr1(A, (EXPREGS[0] > 5 ? V : (V & 0x7F)) | (EXPREGS[0] << 7));
}
// The odd addresses of $A000-$BFFF are the block register; the even ones stay mirroring.
static void M44Write(uint32 A, uint8 V) {
  if (A & 1) {
    EXPREGS[0] = V & 7;
    FixBoth();
  } else {
    MMC3_CMDWrite(A, V);
  }
}
void Mapper44_Init(CartInfo *info) {
  Variant(info, 512, 256, 8, info->battery, M44PW, M44CW, 1);
  MMC3_Power(info, {0}, {{0xA000, 0xBFFF, M44Write}});
}

// ---- 45 ----

static void M45PW(uint32 A, uint8 V) { setprg8(A, (V & ~EXPREGS[3] & 0x3F) | EXPREGS[1]); }
static void M45CW(uint32 A, uint8 V) {
  if (UNIFchrrama) return;
  uint32 mask = 0;
  if (EXPREGS[2] & 8)
    mask = (1u << ((EXPREGS[2] & 7) + 1)) - 1;
  else if (!EXPREGS[2])
    mask = ~0u;
  setchr1(A, (V & mask) | EXPREGS[0] | ((EXPREGS[2] & 0xF0) << 4));
}
// Four writes fill E0-E3 in turn; E3 bit 6 locks them and hands the range to the work RAM.
static void M45Write(uint32 A, uint8 V) {
  if (EXPREGS[3] & 0x40) {
    WRAM[A - 0x6000] = V;
    return;
  }
  EXPREGS[EXPREGS[4]] = V;
  EXPREGS[4] = (EXPREGS[4] + 1) & 3;
  FixBoth();
}
static void M45AfterPower(void) { setchr8(0); }
static void M45Restore(int version) {
  EXPREGS[4] &= 3;  // indexes the registers
  GenMMC3Restore(version);
}
void Mapper45_Init(CartInfo *info) {
  Variant(info, 512, 256, 8, info->battery, M45PW, M45CW, 5);
  MMC3_Power(info, {0, 0, 0, 0, 0}, {{0x6000, 0x7FFF, M45Write}}, M45AfterPower);
  MMC3_Reset(info, {0, 0, 0, 0, 0});
  GameStateRestore = M45Restore;
}

// ---- 47 ----

static void M47PW(uint32 A, uint8 V) { setprg8(A, (EXPREGS[0] << 4) | (V & 0x0F)); }
static void M47CW(uint32 A, uint8 V) { setchr1(A, (V & 0x7F) | (EXPREGS[0] << 7)); }
static void M47Write(uint32 A, uint8 V) {
  EXPREGS[0] = V & 1;
  FixBoth();
}
void Mapper47_Init(CartInfo *info) {
  Variant(info, 512, 256, 8, 0, M47PW, M47CW, 1);
  MMC3_Power(info, {0}, {{0x6000, 0x7FFF, M47Write}});
}

// ---- 49 ----

static void M49PW(uint32 A, uint8 V) {
  if (EXPREGS[0] & 1)
    setprg8(A, (V & 0x0F) | ((EXPREGS[0] >> 6) << 4));
  else
    setprg32(0x8000, (EXPREGS[0] >> 4) & 3);
}
static void M49CW(uint32 A, uint8 V) { setchr1(A, (V & 0x7F) | ((EXPREGS[0] >> 6) << 7)); }
// The register answers only while the last $A001 value has bit 7 set.
static void M49Write(uint32 A, uint8 V) {
  if (!(A001B & 0x80)) return;
  EXPREGS[0] = V;
  FixBoth();
}
void Mapper49_Init(CartInfo *info) {
  Variant(info, 512, 256, 0, 0, M49PW, M49CW, 1);
  MMC3_Power(info, {0}, {{0x6000, 0x7FFF, M49Write}});
  MMC3_Reset(info, {0});
}

// ---- 52 ----

static void M52PW(uint32 A, uint8 V) {
  const uint8 e = EXPREGS[0];
  const uint32 block = (e & 6) | ((e >> 3) & e & 1);
  setprg8(A, (V & ((e & 8) ? 0x0F : 0x1F)) | (block << 4));
}
static void M52CW(uint32 A, uint8 V) {
  const uint8 e = EXPREGS[0];
  const uint32 block = ((e >> 3) & 4) | ((e >> 1) & 2) | ((e >> 6) & (e >> 4) & 1);
  setchr1(A, (V & ((e & 0x40) ? 0x7F : 0xFF)) | (block << 7));
}
// Only the first write after power or reset reaches the register; later ones are work RAM.
static void M52Write(uint32 A, uint8 V) {
  if (EXPREGS[1]) {
    WRAM[A - 0x6000] = V;
    return;
  }
  EXPREGS[1] = 1;
  EXPREGS[0] = V;
  FixBoth();
}
void Mapper52_Init(CartInfo *info) {
  Variant(info, 512, 256, 8, info->battery, M52PW, M52CW, 2);
  MMC3_Power(info, {0, 0}, {{0x6000, 0x7FFF, M52Write}});
  MMC3_Reset(info, {0, 0});
}

// ---- 115 ----

static void M115PW(uint32 A, uint8 V) {
  if (EXPREGS[0] & 0x80)
    setprg32(0x8000, (EXPREGS[0] >> 1) & 3);
  else
    setprg8(A, V);
}
static void M115CW(uint32 A, uint8 V) { setchr1(A, ((EXPREGS[1] & 1) << 8) | V); }
// A new outer CHR bit waits for the next CHR update.
static void M115Write(uint32 A, uint8 V) {
  if (A == 0x5080) EXPREGS[2] = V;
  if (A == 0x6000) EXPREGS[0] = V;
  if (A == 0x6001) EXPREGS[1] = V;
  FixMMC3PRG(MMC3_cmd);
}
static uint8 M115Read(uint32 A) { return EXPREGS[2]; }
void Mapper115_Init(CartInfo *info) {
  // E2 is read back by the game, so it is saved with the bank registers.
  Variant(info, 128, 512, 0, 0, M115PW, M115CW, 3);
  MMC3_Power(info, {}, {{0x4100, 0x7FFF, M115Write}, {0x5000, 0x5FFF, nullptr, M115Read}});
}

// ---- 134 ----

static void M134PW(uint32 A, uint8 V) { setprg8(A, (V & 0x1F) | ((EXPREGS[0] & 2) << 4)); }
static void M134CW(uint32 A, uint8 V) { setchr1(A, V | ((EXPREGS[0] & 0x20) << 3)); }
static void M134Write(uint32 A, uint8 V) {
  EXPREGS[0] = V;
  FixMMC3CHR(MMC3_cmd);
  FixMMC3PRG(MMC3_cmd);
}
void Mapper134_Init(CartInfo *info) {
  Variant(info, 256, 256, 0, 0, M134PW, M134CW, 4);
  MMC3_Power(info, {0}, {{0x6001, 0x6001, M134Write}});
  MMC3_Reset(info, {0});
}

// ---- 205 ----

static void M205PW(uint32 A, uint8 V) {
  const uint8 mask = (EXPREGS[0] & 2) ? 0x0F : 0x1F;
  setprg8(A, (V & mask) | ((EXPREGS[0] & 3) << 4));
}
static void M205CW(uint32 A, uint8 V) { setchr1(A, V | ((EXPREGS[0] & 3) << 7)); }
static void M205Write(uint32 A, uint8 V) {
  if ((A & 0x6800) == 0x6800) EXPREGS[0] = V;
  FixBoth();
}
void Mapper205_Init(CartInfo *info) {
  Variant(info, 512, 256, 8, 0, M205PW, M205CW, 1);
  MMC3_Power(info, {0}, {{0x4020, 0x7FFF, M205Write}});
  MMC3_Reset(info, {0});
}

// ---- 245 ----

// The last CHR value passed through the hook picks the PRG half.
static void M245PW(uint32 A, uint8 V) { setprg8(A, (V & 0x3F) | ((EXPREGS[0] & 2) << 5)); }
static void M245CW(uint32 A, uint8 V) {
  setchr1(A, V & 7);
  EXPREGS[0] = V;
  FixMMC3PRG(MMC3_cmd);
}
// Re-applying the CHR banks passes other values through the hook; the saved one is kept.
static void M245Restore(int version) {
  const uint8 saved = EXPREGS[0];
  GenMMC3Restore(version);
  EXPREGS[0] = saved;
  FixMMC3PRG(MMC3_cmd);
}
void Mapper245_Init(CartInfo *info) {
  Variant(info, 512, 256, 8, info->battery, M245PW, M245CW, 1);
  MMC3_Power(info, {0}, {});
  GameStateRestore = M245Restore;
}

// ---- 249 ----

// Result bit i is bit order[i] of v.
static uint8 Reorder(uint32 v, const uint8 *order, int n) {
  uint8 r = 0;
  for (int i = 0; i < n; i++) r |= ((v >> order[i]) & 1) << i;
  return r;
}
static const uint8 k249Low[5] = {0, 4, 3, 1, 2};
static const uint8 k249Wide[8] = {0, 1, 3, 7, 6, 2, 4, 5};

static void M249PW(uint32 A, uint8 V) {
  if (!(EXPREGS[0] & 2))
    setprg8(A, V);
  else if (V < 0x20)
    setprg8(A, Reorder(V, k249Low, 5));
  else
    setprg8(A, Reorder(V - 0x20, k249Wide, 8));
}
static void M249CW(uint32 A, uint8 V) {
  setchr1(A, (EXPREGS[0] & 2) ? Reorder(V, k249Wide, 8) : V);
}
static void M249Write(uint32 A, uint8 V) {
  EXPREGS[0] = V;
  FixBoth();
}
void Mapper249_Init(CartInfo *info) {
  Variant(info, 512, 256, 8, info->battery, M249PW, M249CW, 1);
  MMC3_Power(info, {0}, {{0x5000, 0x5000, M249Write}});
}
