// MMC1 serial mapper.
//
// Every write to $8000-$FFFF carries one bit (bit 0), least significant first; the fifth write
// loads the 5-bit register its own address selects. A write with bit 7 set empties the shift
// register instead and forces the fixed-last PRG mode.
//
//   reg  address      bits
//   0    $8000-$9FFF  0-1 mirroring: 0 one-screen page 0, 1 one-screen page 1, 2 vertical,
//                         3 horizontal
//                     2-3 PRG mode: 0/1 32 KiB at $8000, 2 first bank fixed at $8000 and 16 KiB
//                         at $C000, 3 16 KiB at $8000 and the last bank fixed at $C000
//                     4   CHR mode: 1 two 4 KiB banks, 0 one 8 KiB bank
//   1    $A000-$BFFF  CHR bank at $0000 (8 KiB mode: bank >> 1); bit 4 also picks the 256 KiB
//                     half of a 512 KiB PRG; with 16 KiB work RAM bit 4 (4 KiB mode) or bit 3
//                     (8 KiB mode) picks the 8 KiB RAM bank at $6000
//   2    $C000-$DFFF  CHR bank at $1000 (4 KiB mode only)
//   3    $E000-$FFFF  PRG bank (16 KiB); bit 4 disables the work RAM (and still counts as
//                     bank bit 4)
//        $6000-$7FFF  work RAM, 8 or 16 KiB, when the board has it
//
// Mapper 105 (the event cartridge) wraps two 128 KiB PRG halves and a cycle timer around the
// same chip. Its CHR lines carry the last CHR value (reg 1, or reg 2 in 4 KiB mode): bit 4
// holds the timer at 0, bit 3 selects the MMC1-banked second half, otherwise bits 1-2 pick
// 32 KiB of the first half. CHR itself is 8 KiB of RAM that never moves.
#include "boards/mmc1.h"
#include <cstring>
#include "bus.h"
#include "cheat.h"
#include "memory.h"
#include "message.h"
#include "state.h"
#include "x6502.h"

enum : int { kWRAMPresent = 1, kWRAMBattery = 2, kWRAM16K = 4 };

static uint8 DRegs[4];
static uint8 Buffer, BufferShift;
static uint64 lreset;  // CPU time of the last accepted reset write
static int mmc1opts;
static uint8 *WRAM;
static uint32 WRAMSIZE;
static uint8 *CHRRAM;
static void (*MMC1CHRHook4)(uint32 A, uint8 V);
static void (*MMC1PRGHook16)(uint32 A, uint8 V);
static int is155;  // work RAM can never be disabled
static int is171;  // the control register never changes mirroring

static uint32 NWCIRQCount;
static uint8 NWCRec;

static inline bool WRAMEnabled(void) { return is155 || !(DRegs[3] & 0x10); }

static void MMC1MIRROR(void) {
  if (is171) return;
  static constexpr int kMirror[4] = {MI_0, MI_1, MI_V, MI_H};
  setmirror(kMirror[DRegs[0] & 3]);
}

static void MMC1CHR(void) {
  if (mmc1opts & kWRAM16K) {
    const uint32 bank = (DRegs[0] & 0x10) ? (DRegs[1] >> 4) & 1 : (DRegs[1] >> 3) & 1;
    setprg8r(0x10, 0x6000, bank);
    // Cheats and the RAM search see the bank the CPU sees.
    ZORV_CheatAddRAM(8, 0x6000, WRAM + bank * 8192);
  }
  if (MMC1CHRHook4) {
    if (DRegs[0] & 0x10) {
      MMC1CHRHook4(0x0000, DRegs[1]);
      MMC1CHRHook4(0x1000, DRegs[2]);
    } else {
      MMC1CHRHook4(0x0000, DRegs[1] & 0xFE);
      MMC1CHRHook4(0x1000, DRegs[1] | 1);
    }
  } else if (DRegs[0] & 0x10) {
    setchr4(0x0000, DRegs[1]);
    setchr4(0x1000, DRegs[2]);
  } else {
    setchr8(DRegs[1] >> 1);
  }
}

static void MMC1PRG(void) {
  const uint8 offs = DRegs[1] & 0x10;  // 256 KiB half of a 512 KiB image
  const uint8 p = DRegs[3];
  uint8 lo, hi;
  switch (DRegs[0] & 0x0C) {
    case 0x08:
      lo = offs;
      hi = static_cast<uint8>(p + offs);
      break;
    case 0x0C:
      lo = static_cast<uint8>(p + offs);
      hi = static_cast<uint8>(offs + 15);
      break;
    default:  // 32 KiB: the bank's low bit is ignored
      lo = static_cast<uint8>((p & 0xFE) + offs);
      hi = static_cast<uint8>(lo + 1);
      break;
  }
  if (MMC1PRGHook16) {
    MMC1PRGHook16(0x8000, lo);
    MMC1PRGHook16(0xC000, hi);
  } else {
    setprg16(0x8000, lo);
    setprg16(0xC000, hi);
  }
}

static void MMC1_write(uint32 A, uint8 V) {
  // The chip ignores a write on the cycle right after another. The processor counts an
  // instruction's cycles before running it, so both writes of a read-modify-write instruction
  // carry the same time: the second write after a reset write is dropped.
  const uint64 now = timestampbase + timestamp;
  if (now <= lreset) return;
  if (V & 0x80) {
    DRegs[0] |= 0x0C;
    Buffer = BufferShift = 0;
    MMC1PRG();
    lreset = now;
    return;
  }
  Buffer |= (V & 1) << BufferShift;
  if (++BufferShift < 5) return;
  const int n = static_cast<int>((A >> 13) - 4);  // only the fifth write's address counts
  DRegs[n] = Buffer;
  Buffer = BufferShift = 0;
  switch (n) {
    case 0:
      MMC1MIRROR();
      MMC1CHR();
      MMC1PRG();
      break;
    case 1:
      MMC1CHR();
      MMC1PRG();
      break;
    case 2:
      MMC1CHR();
      break;
    case 3:
      MMC1PRG();
      break;
  }
}

static uint8 MAWRAM(uint32 A) {
  uint8 *p = Page[A >> 11];
  return WRAMEnabled() && p ? p[A] : X.DB;
}

static void MBWRAM(uint32 A, uint8 V) {
  uint8 *p = Page[A >> 11];
  if (WRAMEnabled() && p) p[A] = V;
}

static void MMC1_Restore(int version) {
  // The bytes come from a file: keep every register inside its five bits.
  for (uint8 &r : DRegs) r &= 0x1F;
  if (BufferShift > 4) BufferShift = 0;
  Buffer &= static_cast<uint8>((1u << BufferShift) - 1);
  MMC1MIRROR();
  MMC1CHR();
  MMC1PRG();
  lreset = 0;
}

void GenMMC1Power(void) {
  lreset = 0;
  if (mmc1opts & kWRAMPresent) {
    ZORV_CheatAddRAM(8, 0x6000, WRAM);
    // A battery-backed 8 KiB RAM keeps what the save file loaded into it.
    if ((mmc1opts & kWRAM16K) || !(mmc1opts & kWRAMBattery)) std::memset(WRAM, 0, 8192);
  }
  SetWriteHandler(0x8000, 0xFFFF, MMC1_write);
  SetReadHandler(0x8000, 0xFFFF, CartBR);
  if (mmc1opts & kWRAMPresent) {
    SetReadHandler(0x6000, 0x7FFF, MAWRAM);
    SetWriteHandler(0x6000, 0x7FFF, MBWRAM);
    setprg8r(0x10, 0x6000, 0);
  }
  DRegs[0] = 0x1F;
  DRegs[1] = DRegs[2] = DRegs[3] = 0;
  Buffer = BufferShift = 0;
  if (!is171) setmirror(MI_H);  // control bits 0-1 = 3
  MMC1CHR();
  MMC1PRG();
}

void GenMMC1Close(void) {
  if (CHRRAM) ZORV_gfree(CHRRAM);
  if (WRAM) ZORV_gfree(WRAM);
  CHRRAM = WRAM = nullptr;
}

void GenMMC1Init(CartInfo *info, int prg, int chr, int wram, int battery) {
  (void)prg;  // banks wrap by the image's own size, not the board's nominal one
  GenMMC1Close();
  is155 = is171 = 0;
  MMC1CHRHook4 = nullptr;
  MMC1PRGHook16 = nullptr;
  mmc1opts = 0;
  info->Close = GenMMC1Close;

  if (wram) {
    WRAMSIZE = static_cast<uint32>(wram) * 1024;
    WRAM = static_cast<uint8 *>(ZORV_gmalloc(WRAMSIZE));
    std::memset(WRAM, 0, WRAMSIZE);
    mmc1opts |= kWRAMPresent;
    if (wram > 8) mmc1opts |= kWRAM16K;
    SetupCartPRGMapping(0x10, WRAM, WRAMSIZE, 1);
    AddExState(WRAM, WRAMSIZE, 0, "WRAM");
    if (battery) {
      mmc1opts |= kWRAMBattery;
      info->SaveGame[0] = WRAM + (wram > 8 ? 8192 : 0);
      info->SaveGameLen[0] = 8192;
    }
  }
  if (!chr) {
    CHRRAM = static_cast<uint8 *>(ZORV_gmalloc(8192));
    std::memset(CHRRAM, 0, 8192);
    SetupCartCHRMapping(0, CHRRAM, 8192, 1);
    // A loader may have saved its own CHR RAM as "CHRR" already; this one is then "MCHR".
    AddExState(CHRRAM, 8192, 0, "CHRR", "MCHR");
  }
  AddExState(DRegs, 4, 0, "DREG");
  // Half-shifted values survive a saved state too.
  AddExState(&Buffer, 1, 0, "BUFF");
  AddExState(&BufferShift, 1, 0, "BUFS");
  info->Power = GenMMC1Power;
  GameStateRestore = MMC1_Restore;
  AddExState(&lreset, 8, 1, "LRST");
}

// ---- Mapper 105: the event cartridge ----

static void NWCIRQHook(int cycles) {
  if (NWCRec & 0x10) return;  // held at 0
  NWCIRQCount += static_cast<uint32>(cycles);
  // The timer's upper bits are preset by the board, so it fires after 0x22000000 cycles.
  if ((NWCIRQCount | 0x1C000000) >= 0x3E000000) {
    NWCIRQCount = 0;
    X6502_IRQBegin(ZORV_IQEXT);
  }
}

static void NWCCHRHook(uint32 A, uint8 V) {
  (void)A;
  if (V & 0x10) {
    NWCIRQCount = 0;
    X6502_IRQEnd(ZORV_IQEXT);
  }
  NWCRec = V;
  if (V & 0x08)
    MMC1PRG();
  else
    setprg32(0x8000, (V >> 1) & 3);
}

static void NWCPRGHook(uint32 A, uint8 V) {
  if (NWCRec & 0x08)
    setprg16(A, 8 | (V & 7));  // second 128 KiB
  else
    setprg32(0x8000, (NWCRec >> 1) & 3);
}

// Re-applying the banks goes through the CHR hook, whose acknowledge would clear the saved
// timer and interrupt; both are put back after it.
static void NWCRestore(int version) {
  const uint32 count = NWCIRQCount;
  const bool pending = (X.IRQlow & ZORV_IQEXT) != 0;
  MMC1_Restore(version);
  NWCIRQCount = count;
  if (pending) X6502_IRQBegin(ZORV_IQEXT);
}

static void NWCPower(void) {
  GenMMC1Power();
  setchr8r(0, 0);  // the CHR hook never maps CHR
}

void Mapper105_Init(CartInfo *info) {
  GenMMC1Init(info, 256, 256, 8, 0);
  MMC1CHRHook4 = NWCCHRHook;
  MMC1PRGHook16 = NWCPRGHook;
  MapIRQHook = NWCIRQHook;
  info->Power = NWCPower;
  GameStateRestore = NWCRestore;
  NWCIRQCount = 0;
  NWCRec = 0;
  // The timer runs for minutes: a saved state keeps where it was.
  AddExState(&NWCIRQCount, 4, 1, "NWCC");
}

// ---- The other boards ----

// Images of games with 16 KiB of work RAM, which iNES cannot say.
static constexpr uint32 kWRAM16KCRCs[] = {0x2225C20F, 0x29449BA9, 0x2B11E0B0, 0x4642DDA6,
                                           0xB8747ABF, 0xC6182024, 0xC9556B36};

void Mapper1_Init(CartInfo *info) {
  int wram = 8;
  for (uint32 crc : kWRAM16KCRCs)
    if (info->CRC32 == crc) {
      wram = 16;
      ZORV_printf(" >8KB external WRAM present.  Use UNIF if you hack the ROM image.\n");
      break;
    }
  GenMMC1Init(info, 512, 256, wram, info->battery);
}

void Mapper155_Init(CartInfo *info) {
  GenMMC1Init(info, 512, 256, 8, info->battery);
  is155 = 1;
}

void Mapper171_Init(CartInfo *info) {
  GenMMC1Init(info, 32, 32, 0, 0);
  is171 = 1;
}

void SAROM_Init(CartInfo *info) { GenMMC1Init(info, 128, 64, 8, info->battery); }
void SBROM_Init(CartInfo *info) { GenMMC1Init(info, 128, 64, 0, 0); }
void SCROM_Init(CartInfo *info) { GenMMC1Init(info, 128, 128, 0, 0); }
void SEROM_Init(CartInfo *info) { GenMMC1Init(info, 32, 64, 0, 0); }
void SGROM_Init(CartInfo *info) { GenMMC1Init(info, 256, 0, 0, 0); }
void SKROM_Init(CartInfo *info) { GenMMC1Init(info, 256, 64, 8, info->battery); }
void SLROM_Init(CartInfo *info) { GenMMC1Init(info, 256, 128, 0, 0); }
void SL1ROM_Init(CartInfo *info) { GenMMC1Init(info, 128, 128, 0, 0); }
void SNROM_Init(CartInfo *info) { GenMMC1Init(info, 256, 0, 8, info->battery); }
void SOROM_Init(CartInfo *info) { GenMMC1Init(info, 256, 0, 16, info->battery); }
void SL2ROM_Init(CartInfo *info) { GenMMC1Init(info, 256, 256, 0, 0); }
void SFROM_Init(CartInfo *info) { GenMMC1Init(info, 256, 256, 0, 0); }
void SHROM_Init(CartInfo *info) { GenMMC1Init(info, 256, 256, 0, 0); }
