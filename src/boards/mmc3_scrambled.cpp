// MMC3 clones whose registers are reached through scrambled addresses or data bits.
//
//   H2288   $8000 command (m114_perm, mode bits kept)  $8001 data  ($9000-$BFFF: the core)
//           $5800 even E0, odd E1 (address bit 11 set): E0 bit 6 replaces the MMC3 PRG banks
//           with 16 KiB bank c at both halves, or 32 KiB bank c >> 1 when bit 1 is set,
//           c = E0 bits 0, 2 with bit 3 as bit 1 and bit 5 as bit 3
//           $5000-$5FFF reads: open bus with bit 0 = NOT(A.8 AND NOT A.0)
//   KOF97   data bits unscrambled (1->4, 2->1, 4->$20, $20->2); writes to $8000-$A000 and
//           $C000-$F000 only, with $9000 as $8001, $D000 as $C001, $F000 as $E001
//   SL1632  (A & $A131) = $A131 sets brk: bit 1 set is an MMC3 whose R0/R1, R2/R3, R4/R5 take
//           $100 from brk bits 3, 5, 7; clear is a second register set:
//           $8000 PRG0  $A000 PRG1  $9000 mirroring  $9001 swap (stored)
//           $B000-$E003 CHR registers 0-7 a nibble at a time (odd address: high nibble)
#include "boards/mmc3.h"
#include "bus.h"
#include "state.h"
#include "x6502.h"

// ---- H2288 ----

static void H2288PW(uint32 A, uint8 V) {
  const uint8 e = EXPREGS[0];
  if (!(e & 0x40)) {
    setprg8(A, V & 0x3F);
    return;
  }
  const uint32 bank = (e & 5) | ((e & 8) >> 2) | ((e & 0x20) >> 2);
  if (e & 2) {
    setprg32(0x8000, bank >> 1);
  } else {
    setprg16(0x8000, bank);
    setprg16(0xC000, bank);
  }
}
static void H2288ExWrite(uint32 A, uint8 V) {
  if (!(A & 0x800)) return;
  EXPREGS[A & 1] = V;
  FixMMC3PRG(MMC3_cmd);
}
static uint8 H2288ExRead(uint32 A) {
  const uint32 low = ((A >> 8) & 1) & (~A & 1);
  return static_cast<uint8>((X.DB & 0xFE) | (low ^ 1));
}
static void H2288Write(uint32 A, uint8 V) {
  if ((A & 0x8001) == 0x8000)
    MMC3_CMDWrite(0x8000, (V & 0xC0) | m114_perm[V & 7]);
  else
    MMC3_CMDWrite(0x8001, V);
}
void UNLH2288_Init(CartInfo *info) {
  GenMMC3_Init(info, 256, 256, 0, 0);
  pwrap = H2288PW;
  MMC3_Power(info, {0, 0},
             {{0x5000, 0x5FFF, H2288ExWrite, H2288ExRead}, {0x8000, 0x8FFF, H2288Write}});
  MMC3_SaveExtra(2);
}

// ---- KOF97 ----

static uint8 KOF97Unscramble(uint8 V) {
  return (V & 0xD8) | ((V & 0x20) >> 4) | ((V & 4) << 3) | ((V & 2) >> 1) | ((V & 1) << 2);
}
static void KOF97CMDWrite(uint32 A, uint8 V) {
  MMC3_CMDWrite(A == 0x9000 ? 0x8001 : A, KOF97Unscramble(V));
}
static void KOF97IRQWrite(uint32 A, uint8 V) {
  if (A == 0xD000) A = 0xC001;
  if (A == 0xF000) A = 0xE001;
  MMC3_IRQWrite(A, KOF97Unscramble(V));
}
void UNLKOF97_Init(CartInfo *info) {
  GenMMC3_Init(info, 128, 256, 0, 0);
  MMC3_Power(info, {}, {{0x8000, 0xA000, KOF97CMDWrite}, {0xC000, 0xF000, KOF97IRQWrite}});
}

// ---- SL1632 ----

static uint8 chrcmd[8], prg0, prg1, brk, latc, mirr, swap;

static SFORMAT SL1632_StateRegs[] = {
    {chrcmd, 8, "CHRC"}, {&prg0, 1, "PRG0"}, {&prg1, 1, "PRG1"}, {&brk, 1, "BRK"},
    {&mirr, 1, "MIRR"},  {&swap, 1, "SWAP"}, {nullptr, 0, nullptr},
};

// MMC3 mode: every CHR re-map re-applies all eight banks with the brk bits.
static void SL1632CW(uint32 A, uint8 V) {
  const uint32 base = (MMC3_cmd & 0x80) << 5;
  const uint32 hi01 = (brk & 0x08) << 5, hi23 = (brk & 0x20) << 3, hi45 = (brk & 0x80) << 1;
  setchr1(base ^ 0x0000, (DRegBuf[0] & 0xFE) | hi01);
  setchr1(base ^ 0x0400, DRegBuf[0] | 1 | hi01);
  setchr1(base ^ 0x0800, (DRegBuf[1] & 0xFE) | hi01);
  setchr1(base ^ 0x0C00, DRegBuf[1] | 1 | hi01);
  setchr1(base ^ 0x1000, DRegBuf[2] | hi23);
  setchr1(base ^ 0x1400, DRegBuf[3] | hi23);
  setchr1(base ^ 0x1800, DRegBuf[4] | hi45);
  setchr1(base ^ 0x1C00, DRegBuf[5] | hi45);
}

// The second register set's banks and mirroring.
static void SL1632Sync(void) {
  setprg8(0x8000, prg0);
  setprg8(0xA000, prg1);
  setprg8(0xC000, ~1u);
  setprg8(0xE000, ~0u);
  for (uint32 i = 0; i < 8; i++) setchr1(i << 10, chrcmd[i]);
  setmirror(mirr ^ 1);
}

static void SL1632Write(uint32 A, uint8 V) {
  if ((A & 0xA131) == 0xA131) brk = latc = V;
  if (brk & 2) {
    FixMMC3PRG(MMC3_cmd);
    FixMMC3CHR(MMC3_cmd);
    MMC3_Write(A, V);
    return;
  }
  if (A >= 0xB000 && A <= 0xE003) {
    const int i = ((((A >> 10) | (A & 2)) >> 1) + 2) & 7;
    if (A & 1)
      chrcmd[i] = static_cast<uint8>((chrcmd[i] & 0x0F) | ((V & 0x0F) << 4));
    else
      chrcmd[i] = static_cast<uint8>((chrcmd[i] & 0xF0) | (V & 0x0F));
  } else {
    switch (A & 0xF003) {
      case 0x8000: prg0 = V; break;
      case 0x9000: mirr = V & 1; break;
      case 0x9001: swap = V & 3; break;
      case 0xA000: prg1 = V; break;
    }
  }
  SL1632Sync();
}

static void SL1632Restore(int version) {
  if (brk & 2)
    GenMMC3Restore(version);
  else
    SL1632Sync();
}

void UNLSL1632_Init(CartInfo *info) {
  GenMMC3_Init(info, 256, 512, 0, 0);
  cwrap = SL1632CW;
  MMC3_Power(info, {}, {{0x8000, 0xFFFF, SL1632Write, CartBR}});
  GameStateRestore = SL1632Restore;
  // Kept across power-on; a new game starts from zeros.
  for (uint8 &c : chrcmd) c = 0;
  prg0 = prg1 = brk = latc = mirr = swap = 0;
  AddExState(SL1632_StateRegs, SFNESTED, 0, nullptr);
}
