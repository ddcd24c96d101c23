// Boards with 8 KiB PRG banks and 1 or 2 KiB CHR banks set through plain bank registers.
// ~1 and ~0 are the second-last and last 8 KiB banks. One-bit mirroring registers m give
// vertical for 0, horizontal for 1. Registers that power leaves alone start at 0 with each game.
//
//   board    writes                                     mapping
//   112      $8000 cmd (V&7), $A000 reg[cmd],            8K reg0 $8000, reg1 $A000, last 16K at $C000;
//            $C000 bank (CHR bit 8 per 1K page),         2K reg2>>1, reg3>>1; 1K reg4-7 | bank.4-7 << 8;
//            $E000 m; 8 KiB RAM at $6000                 (exact addresses only)
//   117      $8000-3 prg[A&3], $A000-7 chr[A&7],          8K prg0-3, 1K chr0-7; line counter:
//            $C001 latch, $C002 ack, $C003 load,          counts down while IRQa = 3, fires at 0
//            $D000 m (at the next sync), $E000 enable
//   183      CHR halves at $B000-$E00C (A.2 high nibble)  $6000 8K 0 (ROM), prg0-2 at $8000-$C000, last;
//            $8800/$A800/$A000 prg0/1/2, $9800 mirroring  line counter up, fires at count - pre = 238
//            $F000/$F004 count nibbles, $F008 enable, $F00C pre = 16
//   TF1201   CHR halves at $B000-$E003 (A.1 high),        prg0 and ~1 at $8000/$C000 (swapped by swap.1),
//            $8000 prg0, $9000 m, $9001 swap, $A000 prg1, prg1 $A000, last $E000; line counter up,
//            $F000/$F002 count nibbles, $F001/3 enable    fires at 237
//   AX5705   $8000/$A000 prg (bits 1, 3 swapped),          prg0, prg1, ~1, ~0; 1K chr0-7
//            $8008 m, CHR halves (high: bits 1, 2 swapped)
//   C-N22M   $8C00-2 reg0-2, $8D10/11/16/17 reg3-6        8K reg0-2, last; 2K reg3-6
#include <cstring>
#include "boards/boards.h"
#include "boards/workram.h"
#include "bus.h"
#include "memory.h"
#include "ppu.h"
#include "state.h"
#include "x6502.h"
#include "zorv.h"

static void MirrorBit(uint8 m) { setmirror((m & 1) ^ 1); }

static void SetCHR1K(const uint8 *chr) {
  for (uint32 i = 0; i < 8; i++) setchr1(i * 0x400, chr[i]);
}

// One half of an 8-bit bank number written as four bits.
static void SetNibble(uint8 &reg, bool high, uint8 v) {
  reg = high ? static_cast<uint8>((reg & 0x0F) | ((v & 0x0F) << 4)) : static_cast<uint8>((reg & 0xF0) | (v & 0x0F));
}

// ---- 112 ----

static uint8 cmd112, mirror112, bank112, reg112[8];
static uint8 *WRAM112;

static void Sync112(void) {
  MirrorBit(mirror112);
  setprg8(0x8000, reg112[0]);
  setprg8(0xA000, reg112[1]);
  setchr2(0x0000, reg112[2] >> 1);
  setchr2(0x0800, reg112[3] >> 1);
  for (uint32 i = 0; i < 4; i++) setchr1(0x1000 + i * 0x400, reg112[4 + i] | (((bank112 >> (4 + i)) & 1) << 8));
}
static void M112Write(uint32 A, uint8 V) {
  switch (A) {
    case 0x8000: cmd112 = V & 7; return;
    case 0xA000: reg112[cmd112 & 7] = V; break;
    case 0xC000: bank112 = V; break;
    case 0xE000: mirror112 = V & 1; break;
    default: return;
  }
  Sync112();
}
static void M112Power(void) {
  bank112 = 0;
  setprg16(0xC000, ~0u);
  setprg8r(0x10, 0x6000, 0);
  SetReadHandler(0x6000, 0xFFFF, CartBR);
  SetWriteHandler(0x6000, 0x7FFF, CartBW);
  SetWriteHandler(0x8000, 0xFFFF, M112Write);
  SetWriteHandler(0x4020, 0x5FFF, M112Write);
}
static void M112Close(void) { FreeWorkRAM(WRAM112); }
static void M112Restore(int version) {
  cmd112 &= 7;
  Sync112();
}

void Mapper112_Init(CartInfo *info) {
  info->Power = M112Power;
  info->Close = M112Close;
  GameStateRestore = M112Restore;
  cmd112 = mirror112 = bank112 = 0;
  std::memset(reg112, 0, sizeof reg112);
  WRAM112 = static_cast<uint8 *>(ZORV_gmalloc(8192));
  std::memset(WRAM112, 0, 8192);
  SetupCartPRGMapping(0x10, WRAM112, 8192, 1);
  AddExState(WRAM112, 8192, 0, "WRAM");
  AddExState(&cmd112, 1, 0, "CMD");
  AddExState(&mirror112, 1, 0, "MIRR");
  AddExState(&bank112, 1, 0, "BANK");
  AddExState(reg112, 8, 0, "REGS");
}

// ---- 117 ----

static uint8 prgreg117[4], chrreg117[8], mirror117, IRQa117, IRQCount117, IRQLatch117;

static void Sync117(void) {
  for (uint32 i = 0; i < 4; i++) setprg8(0x8000 + i * 0x2000, prgreg117[i]);
  SetCHR1K(chrreg117);
  MirrorBit(mirror117);
}
static void M117Write(uint32 A, uint8 V) {
  if (A >= 0x8000 && A <= 0x8003) {
    prgreg117[A & 3] = V;
    Sync117();
  } else if (A >= 0xA000 && A <= 0xA007) {
    chrreg117[A & 7] = V;
    Sync117();
  } else {
    switch (A) {
      case 0xC001: IRQLatch117 = V; break;
      case 0xC002: X6502_IRQEnd(ZORV_IQEXT); break;
      case 0xC003:
        IRQa117 |= 2;
        IRQCount117 = IRQLatch117;
        break;
      case 0xD000: mirror117 = V & 1; break;  // shows at the next bank write
      case 0xE000:
        IRQa117 = static_cast<uint8>((IRQa117 & ~1) | (V & 1));
        X6502_IRQEnd(ZORV_IQEXT);
        break;
    }
  }
}
static void M117IRQHook(void) {
  if (IRQa117 == 3 && IRQCount117) {
    if (--IRQCount117 == 0) {
      IRQa117 = 1;
      X6502_IRQBegin(ZORV_IQEXT);
    }
  }
}
static void M117Power(void) {
  prgreg117[0] = 0xFC;
  prgreg117[1] = 0xFD;
  prgreg117[2] = 0xFE;
  prgreg117[3] = 0xFF;
  Sync117();
  SetReadHandler(0x8000, 0xFFFF, CartBR);
  SetWriteHandler(0x8000, 0xFFFF, M117Write);
}
static void M117Restore(int version) { Sync117(); }

void Mapper117_Init(CartInfo *info) {
  std::memset(chrreg117, 0, sizeof chrreg117);
  mirror117 = IRQa117 = IRQCount117 = IRQLatch117 = 0;
  info->Power = M117Power;
  GameHBIRQHook = M117IRQHook;
  GameStateRestore = M117Restore;
  AddExState(&IRQa117, 1, 0, "IRQA");
  AddExState(&IRQCount117, 1, 0, "IRQC");
  AddExState(&IRQLatch117, 1, 0, "IRQL");
  AddExState(prgreg117, 4, 0, "PREGS");
  AddExState(chrreg117, 8, 0, "CREGS");
  AddExState(&mirror117, 1, 0, "MREG");
}

// ---- 183 ----

static uint8 prg183[4], chr183[8], IRQCount183, IRQPre183, IRQa183;

static void Sync183PRG(void) {
  setprg8(0x6000, 0);
  setprg8(0x8000, prg183[0]);
  setprg8(0xA000, prg183[1]);
  setprg8(0xC000, prg183[2]);
  setprg8(0xE000, ~0u);
}
static void M183Write(uint32 A, uint8 V) {
  A &= 0xF80C;
  if (A >= 0xB000 && A <= 0xE00C) {
    const uint32 i = (((A >> 11) - 6) | (A >> 3)) & 7;
    SetNibble(chr183[i], A & 4, V);
    SetCHR1K(chr183);
    return;
  }
  switch (A) {
    case 0x8800: prg183[0] = V; Sync183PRG(); break;
    case 0xA800: prg183[1] = V; Sync183PRG(); break;
    case 0xA000: prg183[2] = V; Sync183PRG(); break;
    case 0x9800: {
      static constexpr int kMirror[4] = {MI_V, MI_H, MI_0, MI_1};
      setmirror(kMirror[V & 3]);
      break;
    }
    case 0xF000: SetNibble(IRQCount183, false, V); break;
    case 0xF004: SetNibble(IRQCount183, true, V); break;
    case 0xF008:
      IRQa183 = V;
      if (!V) IRQPre183 = 0;
      X6502_IRQEnd(ZORV_IQEXT);
      break;
    case 0xF00C: IRQPre183 = 16; break;
  }
}
static void M183IRQCounter(void) {
  if (!IRQa183) return;
  IRQCount183++;
  if (int(IRQCount183) - int(IRQPre183) == 238) X6502_IRQBegin(ZORV_IQEXT);
}
static void M183Power(void) {
  IRQa183 = IRQCount183 = IRQPre183 = 0;
  SetReadHandler(0x6000, 0xFFFF, CartBR);
  SetWriteHandler(0x8000, 0xFFFF, M183Write);
  Sync183PRG();
  SetCHR1K(chr183);
}
static void M183Restore(int version) {
  Sync183PRG();
  SetCHR1K(chr183);
}

void Mapper183_Init(CartInfo *info) {
  std::memset(prg183, 0, sizeof prg183);
  std::memset(chr183, 0, sizeof chr183);
  info->Power = M183Power;
  GameHBIRQHook = M183IRQCounter;
  GameStateRestore = M183Restore;
  AddExState(prg183, 4, 0, "PRG");
  AddExState(chr183, 8, 0, "CHR");
  AddExState(&IRQCount183, 1, 0, "IRQCOUNT");
  AddExState(&IRQPre183, 1, 0, "IRQPRE");
  AddExState(&IRQa183, 1, 0, "IRQA");
}

// ---- TF1201 ----

static uint8 prg0tf, prg1tf, mirrtf, swaptf, chrtf[8], IRQCounttf, IRQPretf, IRQatf;

static void SyncTFPRG(void) {
  setprg8((swaptf & 2) ? 0xC000 : 0x8000, prg0tf);
  setprg8((swaptf & 2) ? 0x8000 : 0xC000, ~1u);
  setprg8(0xA000, prg1tf);
  setprg8(0xE000, ~0u);
}
static void SyncTFCHR(void) {
  SetCHR1K(chrtf);
  MirrorBit(mirrtf);
}
static void UNLTF1201Write(uint32 A, uint8 V) {
  if (A >= 0xB000 && A - 0xB000 <= 0x3003) {
    const uint32 i = (((A >> 11) - 6) | (A & 1)) & 7;
    SetNibble(chrtf[i], A & 2, V);
    SyncTFCHR();
    return;
  }
  switch (A & 0xF003) {
    case 0x8000: prg0tf = V; SyncTFPRG(); break;
    case 0x9000: mirrtf = V & 1; SyncTFCHR(); break;
    case 0x9001: swaptf = V & 3; SyncTFPRG(); break;
    case 0xA000: prg1tf = V; SyncTFPRG(); break;
    case 0xF000: SetNibble(IRQCounttf, false, V); break;
    case 0xF002: SetNibble(IRQCounttf, true, V); break;
    case 0xF001:
    case 0xF003:
      IRQatf = V & 2;
      X6502_IRQEnd(ZORV_IQEXT);
      if (scanline < 240) IRQCounttf -= 8;
      break;
  }
}
static void UNLTF1201IRQCounter(void) {
  if (IRQatf && ++IRQCounttf == 237) X6502_IRQBegin(ZORV_IQEXT);
}
static void UNLTF1201Power(void) {
  IRQatf = IRQCounttf = IRQPretf = 0;
  SetReadHandler(0x8000, 0xFFFF, CartBR);
  SetWriteHandler(0x8000, 0xFFFF, UNLTF1201Write);
  SyncTFPRG();
  SyncTFCHR();
}
static void TF1201Restore(int version) {
  SyncTFPRG();
  SyncTFCHR();
}

void UNLTF1201_Init(CartInfo *info) {
  prg0tf = prg1tf = mirrtf = swaptf = 0;
  std::memset(chrtf, 0, sizeof chrtf);
  info->Power = UNLTF1201Power;
  GameHBIRQHook = UNLTF1201IRQCounter;
  GameStateRestore = TF1201Restore;
  AddExState(&prg0tf, 1, 0, "PRG0");
  AddExState(&prg1tf, 1, 0, "PRG1");
  AddExState(&mirrtf, 1, 0, "MIRR");
  AddExState(&swaptf, 1, 0, "SWAP");
  AddExState(chrtf, 8, 0, "CHR");
  AddExState(&IRQCounttf, 1, 0, "IRQCOUNT");
  AddExState(&IRQPretf, 1, 0, "IRQPRE");
  AddExState(&IRQatf, 1, 0, "IRQA");
}

// ---- AX5705: bank numbers arrive with two bits exchanged ----

static uint8 prg_regax[2], chr_regax[8], mirrax, IRQCountax, IRQaax;

static uint8 SwapBits(uint8 v, int a, int b) {
  const uint8 x = ((v >> a) ^ (v >> b)) & 1;
  return static_cast<uint8>(v ^ ((x << a) | (x << b)));
}
static void SyncAX(void) {
  setprg8(0x8000, prg_regax[0]);
  setprg8(0xA000, prg_regax[1]);
  setprg8(0xC000, ~1u);
  setprg8(0xE000, ~0u);
  SetCHR1K(chr_regax);
  MirrorBit(mirrax);
}
static void UNLAX5705Write(uint32 A, uint8 V) {
  // CHR register of each low-half address; its high half is at the next address.
  static constexpr uint16 kCHRLow[8] = {0xA008, 0xA00A, 0xC000, 0xC002, 0xC008, 0xC00A, 0xE000, 0xE002};
  A &= 0xF00F;
  if (A == 0x8000) {
    prg_regax[0] = SwapBits(V, 1, 3);
  } else if (A == 0xA000) {
    prg_regax[1] = SwapBits(V, 1, 3);
  } else if (A == 0x8008) {
    mirrax = V & 1;
  } else {
    for (int i = 0; i < 8; i++) {
      if (A == kCHRLow[i]) SetNibble(chr_regax[i], false, V);
      if (A == kCHRLow[i] + 1u) SetNibble(chr_regax[i], true, SwapBits(V & 0x0F, 1, 2));
    }
  }
  SyncAX();
}
static void UNLAX5705Power(void) {
  SyncAX();
  SetReadHandler(0x8000, 0xFFFF, CartBR);
  SetWriteHandler(0x8000, 0xFFFF, UNLAX5705Write);
}
static void AX5705Restore(int version) { SyncAX(); }

void UNLAX5705_Init(CartInfo *info) {
  std::memset(prg_regax, 0, sizeof prg_regax);
  std::memset(chr_regax, 0, sizeof chr_regax);
  mirrax = IRQCountax = IRQaax = 0;
  info->Power = UNLAX5705Power;
  GameStateRestore = AX5705Restore;
  AddExState(&IRQCountax, 1, 0, "IRQC");
  AddExState(&IRQaax, 1, 0, "IRQA");
  AddExState(prg_regax, 2, 0, "PRG");
  AddExState(chr_regax, 8, 0, "CHR");
  AddExState(&mirrax, 1, 0, "MIRR");
}

// ---- C-N22M ----

static uint8 regcn[8];

static void SyncCN(void) {
  setprg8(0x8000, regcn[0]);
  setprg8(0xA000, regcn[1]);
  setprg8(0xC000, regcn[2]);
  setprg8(0xE000, ~0u);
  for (uint32 i = 0; i < 4; i++) setchr2(i * 0x800, regcn[3 + i]);
}
static void MCN22MWrite(uint32 A, uint8 V) {
  switch (A) {
    case 0x8C00: case 0x8C01: case 0x8C02: regcn[A & 3] = V; break;
    case 0x8D10: regcn[3] = V; break;
    case 0x8D11: regcn[4] = V; break;
    case 0x8D16: regcn[5] = V; break;
    case 0x8D17: regcn[6] = V; break;
  }
  SyncCN();
}
static void MCN22MPower(void) {
  regcn[0] = regcn[1] = regcn[2] = 0;
  SyncCN();
  SetReadHandler(0x8000, 0xFFFF, CartBR);
  SetWriteHandler(0x8000, 0xFFFF, MCN22MWrite);
}
static void CN22MRestore(int version) { SyncCN(); }

void UNLCN22M_Init(CartInfo *info) {
  std::memset(regcn, 0, sizeof regcn);
  info->Power = MCN22MPower;
  GameStateRestore = CN22MRestore;
  AddExState(regcn, 8, 0, "REGS");
}
