// The MMC3 core (iNES 4, TxROM, HKROM) and the pieces its variants share.
//
//   $8000 even  command: bits 0-2 register index, bit 6 PRG mode, bit 7 CHR mode
//   $8001 odd   data for the selected register R0-R7
//   $A000 even  mirroring: bit 0 clear vertical, set horizontal
//   $A001 odd   stored only (work RAM is never gated); resets the APU frame sequencer
//   $C000 even  IRQ latch           $C001 odd  reload at the next clock
//   $E000 even  IRQ off and acknowledged   $E001 odd  IRQ on
// Each pair mirrors through its 8 KiB (decoded by A & 0xE001).
//
//   PRG mode 0: $8000 R6, $A000 R7, $C000 second-last, $E000 last
//   PRG mode 1: $8000 second-last, $A000 R7, $C000 R6, $E000 last
//   CHR mode 0: $0000 R0 (2K), $0800 R1 (2K), $1000-$1C00 R2-R5; mode 1 swaps the halves
//
// The counter is clocked once per rendered line by the PPU (no address-line watching). It is the
// revision B rule: reload when zero or when a reload is pending, else decrement; after that a
// count of zero with IRQs on raises the line, also right after a reload of a zero latch.
#include "boards/mmc3.h"
#include <cstring>
#include "bus.h"
#include "cheat.h"
#include "memory.h"
#include "message.h"
#include "ppu.h"
#include "sound.h"
#include "state.h"
#include "x6502.h"

uint8 DRegBuf[8];
uint8 MMC3_cmd;
uint8 A000B, A001B;
uint8 IRQLatch, IRQCount, IRQReload, IRQa;
uint8 EXPREGS[8];

void (*pwrap)(uint32 A, uint8 V);
void (*cwrap)(uint32 A, uint8 V);
void (*mwrap)(uint8 V);

uint8 *WRAM;
int wrams;
uint8 *CHRRAM;
uint32 CHRRAMSize;
int mmc3opts;

uint8 cmdin;

static const int isRevB = 1;
static int hackm4;  // iNES 4: the header's mirroring, applied after power

static SFORMAT MMC3_StateRegs[] = {
    {DRegBuf, 8, "REGS"},
    {&MMC3_cmd, 1, "CMD"},
    {&A000B, 1, "A000"},
    {&A001B, 1, "A001"},
    {&IRQReload, 1, "IRQR"},
    {&IRQCount, 1, "IRQC"},
    {&IRQLatch, 1, "IRQL"},
    {&IRQa, 1, "IRQA"},
    {nullptr, 0, nullptr},
};

// ---- Default hooks ----

void GENPWRAP(uint32 A, uint8 V) { setprg8(A, V & 0x3F); }

void GENCWRAP(uint32 A, uint8 V) {
  if (!UNIFchrrama) setchr1(A, V);
}

void GENMWRAP(uint8 V) {
  A000B = V;
  setmirror((V & 1) ^ 1);
}

void GENNOMWRAP(uint8 V) { A000B = V; }

// ---- Re-mapping ----

void FixMMC3PRG(int cmd) {
  if (cmd & 0x40) {
    pwrap(0xC000, DRegBuf[6]);
    pwrap(0x8000, 0xFE);
  } else {
    pwrap(0x8000, DRegBuf[6]);
    pwrap(0xC000, 0xFE);
  }
  pwrap(0xA000, DRegBuf[7]);
  pwrap(0xE000, 0xFF);
}

void FixMMC3CHR(int cmd) {
  const uint32 base = (cmd & 0x80) << 5;
  cwrap(base ^ 0x0000, DRegBuf[0] & 0xFE);
  cwrap(base ^ 0x0400, DRegBuf[0] | 1);
  cwrap(base ^ 0x0800, DRegBuf[1] & 0xFE);
  cwrap(base ^ 0x0C00, DRegBuf[1] | 1);
  cwrap(base ^ 0x1000, DRegBuf[2]);
  cwrap(base ^ 0x1400, DRegBuf[3]);
  cwrap(base ^ 0x1800, DRegBuf[4]);
  cwrap(base ^ 0x1C00, DRegBuf[5]);
}

// ---- Register writes ----

void MMC3_CMDWrite(uint32 A, uint8 V) {
  switch (A & 0xE001) {
    case 0x8000: {
      // A mode flip moves the banks at once; a new index alone moves nothing. The new command
      // is in place first, so hooks that look at it re-map for the new modes.
      const uint8 old = MMC3_cmd;
      MMC3_cmd = V;
      if ((V ^ old) & 0x40) FixMMC3PRG(V);
      if ((V ^ old) & 0x80) FixMMC3CHR(V);
      break;
    }
    case 0x8001: {
      const uint32 base = (MMC3_cmd & 0x80) << 5;
      const int index = MMC3_cmd & 7;
      DRegBuf[index] = V;
      switch (index) {
        case 0:
          cwrap(base ^ 0x000, V & 0xFE);
          cwrap(base ^ 0x400, V | 1);
          break;
        case 1:
          cwrap(base ^ 0x800, V & 0xFE);
          cwrap(base ^ 0xC00, V | 1);
          break;
        case 2:
        case 3:
        case 4:
        case 5:
          cwrap((base ^ 0x1000) + 0x400 * (index - 2), V);
          break;
        case 6:
          pwrap((MMC3_cmd & 0x40) ? 0xC000 : 0x8000, V);
          break;
        case 7:
          pwrap(0xA000, V);
          break;
      }
      break;
    }
    case 0xA000:
      if (mwrap) mwrap(V);
      break;
    case 0xA001:
      A001B = V;
      Write_IRQFM(0x4017, 0x40);
      break;
  }
}

void MMC3_IRQWrite(uint32 A, uint8 V) {
  switch (A & 0xE001) {
    case 0xC000: IRQLatch = V; break;
    case 0xC001: IRQReload = 1; break;
    case 0xE000:
      X6502_IRQEnd(ZORV_IQEXT);
      IRQa = 0;
      break;
    case 0xE001: IRQa = 1; break;
  }
}

void MMC3_Write(uint32 A, uint8 V) {
  if (A < 0xC000)
    MMC3_CMDWrite(A, V);
  else
    MMC3_IRQWrite(A, V);
}

// ---- Scanline counter ----

static void ClockCounter(void) {
  const int count = IRQCount;
  if (!count || IRQReload) {
    IRQCount = IRQLatch;
    IRQReload = 0;
  } else {
    IRQCount--;
  }
  if ((count | isRevB) && !IRQCount && IRQa) X6502_IRQBegin(ZORV_IQEXT);
}

void MMC3_hb(void) { ClockCounter(); }

// These games need a second clock on one line to place their split where the cartridge did.
static void MMC3_hb_KickMasterHack(void) {
  if (scanline == 238) ClockCounter();
  ClockCounter();
}

static void MMC3_hb_PALStarWarsHack(void) {
  if (scanline == 240) ClockCounter();
  ClockCounter();
}

// ---- Work RAM ----

static uint8 MAWRAM(uint32 A) { return WRAM[A - 0x6000]; }
static void MBWRAM(uint32 A, uint8 V) { WRAM[A - 0x6000] = V; }
// The MMC6's 1 KiB repeats four times over $7000-$7FFF.
static uint8 MAWRAMMMC6(uint32 A) { return WRAM[A & 0x3FF]; }
static void MBWRAMMMC6(uint32 A, uint8 V) { WRAM[A & 0x3FF] = V; }

// ---- Lifecycle ----

void MMC3RegReset(void) {
  static const uint8 kPowerBanks[8] = {0, 2, 4, 5, 6, 7, 0, 1};
  MMC3_cmd = IRQa = IRQLatch = IRQCount = 0;
  std::memcpy(DRegBuf, kPowerBanks, sizeof DRegBuf);
  EXPREGS[4] = 0;
  pwrap(0x8000, 0);
  pwrap(0xC000, 0xFE);
  pwrap(0xA000, DRegBuf[7]);
  pwrap(0xE000, 0xFF);
  FixMMC3CHR(0);
}

void GenMMC3Power(void) {
  if (UNIFchrrama) setchr8(0);
  SetWriteHandler(0x8000, 0xBFFF, MMC3_CMDWrite);
  SetWriteHandler(0xC000, 0xFFFF, MMC3_IRQWrite);
  SetReadHandler(0x8000, 0xFFFF, CartBR);
  A000B = A001B = 0;
  setmirror(MI_V);
  if (mmc3opts & 1) {
    if (wrams == 1024) {
      ZORV_CheatAddRAM(1, 0x7000, WRAM);
      SetReadHandler(0x7000, 0x7FFF, MAWRAMMMC6);
      SetWriteHandler(0x7000, 0x7FFF, MBWRAMMMC6);
    } else {
      ZORV_CheatAddRAM(wrams / 1024, 0x6000, WRAM);
      SetReadHandler(0x6000, 0x5FFF + wrams, MAWRAM);
      SetWriteHandler(0x6000, 0x5FFF + wrams, MBWRAM);
    }
    if (!(mmc3opts & 2)) std::memset(WRAM, 0, wrams);
  }
  MMC3RegReset();
  if (CHRRAM) std::memset(CHRRAM, 0, CHRRAMSize);
}

void GenMMC3Close(void) {
  if (CHRRAM) ZORV_gfree(CHRRAM);
  if (WRAM) ZORV_gfree(WRAM);
  CHRRAM = WRAM = nullptr;
  CHRRAMSize = 0;
}

void GenMMC3Restore(int version) {
  if (mwrap) mwrap(A000B);
  FixMMC3PRG(MMC3_cmd);
  FixMMC3CHR(MMC3_cmd);
}

void GenMMC3_Init(CartInfo *info, int prg, int chr, int wram, int battery) {
  (void)prg;
  (void)chr;
  pwrap = GENPWRAP;
  cwrap = GENCWRAP;
  mwrap = GENMWRAP;
  // Boards keep their extra registers across power-on, but a new game starts from zeros rather
  // than from what the previous game left there.
  std::memset(EXPREGS, 0, sizeof EXPREGS);
  cmdin = 0;
  wrams = wram * 1024;
  mmc3opts = 0;
  if (wram) {
    mmc3opts |= 1;
    WRAM = static_cast<uint8 *>(ZORV_gmalloc(wrams));
    // A battery game without a save file starts from a cleared RAM too.
    std::memset(WRAM, 0, wrams);
    AddExState(WRAM, wrams, 0, "WRAM");
  }
  if (battery) {
    mmc3opts |= 2;
    info->SaveGame[0] = WRAM;
    info->SaveGameLen[0] = WRAM ? wrams : 0;
  }
  AddExState(MMC3_StateRegs, SFNESTED, 0, nullptr);
  info->Power = GenMMC3Power;
  info->Reset = MMC3RegReset;
  info->Close = GenMMC3Close;
  switch (info->CRC32) {
    case 0x5104833E:
    case 0x5A6860F1:
    case 0xAE280E20:
      GameHBIRQHook = MMC3_hb_KickMasterHack;
      break;
    case 0xFCD772EB:
      GameHBIRQHook = MMC3_hb_PALStarWarsHack;
      break;
    default:
      GameHBIRQHook = MMC3_hb;
      break;
  }
  GameStateRestore = GenMMC3Restore;
}

// ---- Shared pieces of the variants ----

enum { kMaxBus = 4 };
static uint8 powerregs[8], resetregs[8];
static size_t npowerregs, nresetregs;
static MMC3Bus boardbus[kMaxBus];
static size_t nboardbus;
static void (*afterpower)(void);

static void BoardPower(void) {
  std::memcpy(EXPREGS, powerregs, npowerregs);
  GenMMC3Power();
  for (size_t i = 0; i < nboardbus; i++) {
    const MMC3Bus &b = boardbus[i];
    if (b.write) SetWriteHandler(b.start, b.end, b.write);
    if (b.read) SetReadHandler(b.start, b.end, b.read);
  }
  if (afterpower) afterpower();
}

static void BoardReset(void) {
  std::memcpy(EXPREGS, resetregs, nresetregs);
  MMC3RegReset();
}

// Installs BoardPower with these arguments; nothing is powered here.
void MMC3_Power(CartInfo *info, std::initializer_list<uint8> regs,
                std::initializer_list<MMC3Bus> bus, void (*after)(void)) {
  npowerregs = 0;
  for (uint8 r : regs)
    if (npowerregs < sizeof powerregs) powerregs[npowerregs++] = r;
  nboardbus = 0;
  for (const MMC3Bus &b : bus)
    if (nboardbus < kMaxBus) boardbus[nboardbus++] = b;
  afterpower = after;
  info->Power = BoardPower;
}

// Installs BoardReset with these registers; nothing is reset here.
void MMC3_Reset(CartInfo *info, std::initializer_list<uint8> regs) {
  nresetregs = 0;
  for (uint8 r : regs)
    if (nresetregs < sizeof resetregs) resetregs[nresetregs++] = r;
  info->Reset = BoardReset;
}

void MMC3_SaveExtra(int n) { AddExState(EXPREGS, n, 0, "EXPR"); }

void MMC3_AddCHRRAM(uint32 size) {
  CHRRAMSize = size;
  CHRRAM = static_cast<uint8 *>(ZORV_gmalloc(size));
  std::memset(CHRRAM, 0, size);
  SetupCartCHRMapping(0x10, CHRRAM, size, 1);
  AddExState(CHRRAM, size, 0, "CHRR");
}

const uint8 m114_perm[8] = {0, 3, 1, 5, 6, 7, 2, 4};
const uint8 m215_perm[8] = {0, 2, 5, 3, 6, 1, 7, 4};
const uint8 m217_perm[8] = {0, 6, 3, 7, 5, 2, 4, 1};

void MMC3_ScrambledCommand(uint8 V, const uint8 *perm) {
  MMC3_CMDWrite(0x8000, (V & 0xC0) | perm[V & 7]);
  cmdin = 1;
}

void MMC3_ScrambledData(uint8 V) {
  if (!cmdin) return;
  MMC3_CMDWrite(0x8001, V);
  cmdin = 0;
}

// Through the core's $A000 so that the choice is kept in A000B and a loaded state restores it.
void MMC3_MirrorBit0or7(uint8 V) { MMC3_CMDWrite(0xA000, (V | (V >> 7)) & 1); }

// ---- Boards of the core ----

static void M4Power(void) {
  GenMMC3Power();
  A000B = (hackm4 ^ 1) & 1;
  setmirror(hackm4);
}

void Mapper4_Init(CartInfo *info) {
  int ws = 8;
  if (info->CRC32 == 0x93991433 || info->CRC32 == 0xAF65AA84) {
    ZORV_printf(
        "Low-G-Man can not work normally in the iNES format.\nThis game has been recognized by "
        "its CRC32 value, and the appropriate changes will be made so it will run.\nIf you wish "
        "to hack this game, you should use the UNIF format for your hack.\n\n");
    ws = 0;
  }
  GenMMC3_Init(info, 512, 256, ws, info->battery);
  info->Power = M4Power;
  hackm4 = info->mirror;
}

void TEROM_Init(CartInfo *info) { GenMMC3_Init(info, 32, 32, 0, 0); }
void TFROM_Init(CartInfo *info) { GenMMC3_Init(info, 512, 64, 0, 0); }
void TGROM_Init(CartInfo *info) { GenMMC3_Init(info, 512, 0, 0, 0); }
void TKROM_Init(CartInfo *info) { GenMMC3_Init(info, 512, 256, 8, info->battery); }
void TLROM_Init(CartInfo *info) { GenMMC3_Init(info, 512, 256, 0, 0); }
void TSROM_Init(CartInfo *info) { GenMMC3_Init(info, 512, 256, 8, 0); }
void HKROM_Init(CartInfo *info) { GenMMC3_Init(info, 512, 512, 1, info->battery); }
