// Nintendo MMC5 (iNES mapper 5; UNIF ETROM, ELROM, EWROM, EKROM), with its sound
// (mappers/mmc5snd.h).
//
//   $5100        PRG mode (low 2 bits): 0 32 KiB, 1 16+16, 2 16+8+8, 3 8+8+8+8
//   $5101        CHR mode (low 2 bits): 0 8 KiB, 1 4 KiB, 2 2 KiB, 3 1 KiB
//   $5102/$5103  work RAM write protect: writes land only with 2 and 1 in the low bits
//   $5104        ExRAM mode: 0/1 name table, 1 extended attributes, 2 RAM, 3 read-only RAM
//   $5105        name-table slots, two bits each: 0/1 console page, 2 ExRAM, 3 fill
//   $5106/$5107  fill tile / fill attribute (V & 3)
//   $5113        work RAM page at $6000
//   $5114-$5117  PRG banks: bit 7 ROM (1) or work RAM page (0)
//   $5120-$5127  CHR set A (sprites), $5128-$512B CHR set B (background)
//   $5200-$5202  split screen: mode (7 on, 6 right side, 0-4 tile), scroll, CHR page
//   $5203/$5204  IRQ line / enable (bit 7); reading $5204: bit 7 pending, bit 6 in frame
//   $5205/$5206  multiplier operands; reads: product low/high
//   $5C00-$5FFF  ExRAM
#include <cstring>
#include "boards/boards.h"
#include "bus.h"
#include "cart.h"
#include "cheat.h"
#include "mappers/mmc5snd.h"
#include "memory.h"
#include "message.h"
#include "ppu.h"
#include "state.h"
#include "x6502.h"
#include "zorv.h"

static uint8 PRGBanks[4], WRAMPage, WRAMMaskEnable[2], mmc5psize, mmc5vsize;
static uint8 CHRBanksA[8], CHRBanksB[4], ABMode;
static uint8 CHRMode, NTAMirroring, NTFill, ATFill;
static uint8 IRQScanline, IRQEnable, MMC5IRQR, MMC5LineCounter;
static uint8 mul[2];
static uint8 MMC5WRAMsize, MMC5WRAMIndex[8];
static uint8 MMC5ROMWrProtect[4], MMC5MemIn[5];
static uint8 *WRAM, *ExRAM, *MMC5fill;
static uint8 nsfexram[1024];  // the NSF player's ExRAM: nothing to free when its file closes
static uint32 WRAMBytes;

static SFORMAT MMC5_StateRegs[] = {
    {PRGBanks, 4, "PRGB"},        {CHRBanksA, 8, "CHRA"},       {CHRBanksB, 4, "CHRB"},
    {&WRAMPage, 1, "WRMP"},       {WRAMMaskEnable, 2, "WRME"},  {&ABMode, 1, "ABMD"},
    {&IRQScanline, 1, "IRQS"},    {&IRQEnable, 1, "IRQE"},      {&CHRMode, 1, "CHRM"},
    {&NTAMirroring, 1, "NTAM"},   {&NTFill, 1, "NTFL"},         {&ATFill, 1, "ATFL"},
    {&mmc5psize, 1, "PSIZ"},      {&mmc5vsize, 1, "VSIZ"},      {nullptr, 0, nullptr},
};

struct cartdata {
  uint32 crc32;
  uint8 size;  // 8 KiB units
};
static constexpr cartdata MMC5CartList[] = {
    {0x9C18762B, 2}, {0x26533405, 2}, {0x6396B988, 2}, {0xACA15643, 2}, {0xFE3488D1, 2},
    {0x15FE6D0F, 2}, {0x39F2CE4B, 2}, {0x8CE478DB, 2}, {0xEEE9A682, 2}, {0x1CED086F, 2},
    {0xF540677B, 4}, {0x6F4E4312, 4}, {0xF011E490, 4}, {0x184C2124, 4},
};

// Work RAM in KiB for a game known to have more than 8 KiB, else 0.
static int DetectMMC5WRAMSize(uint32 crc32) {
  for (const cartdata &c : MMC5CartList)
    if (c.crc32 == crc32) return c.size * 8;
  return 0;
}

// ---- PRG ----

// 8 KiB slot s (0 $6000 ... 4 $E000) gets ROM bank V & $7F (bit 7 set) or RAM page V & 7.
static void MapSlot(int s, uint8 V) {
  const uint32 A = 0x6000 + static_cast<uint32>(s) * 0x2000;
  if (s && (V & 0x80)) {
    setprg8(A, V & 0x7F);
    MMC5ROMWrProtect[s - 1] = 1;
    MMC5MemIn[s] = 1;
    return;
  }
  if (s) MMC5ROMWrProtect[s - 1] = 0;
  const uint8 page = MMC5WRAMIndex[V & 7];
  if (page == 255) {
    MMC5MemIn[s] = 0;
    return;
  }
  setprg8r(0x10, A, page);
  MMC5MemIn[s] = 1;
}

// A 16 KiB window at slot s: ROM bank `rom`, or RAM pages (V & 6) and (V & 6) | 1.
static void MapSlot16(int s, uint8 V, uint32 rom) {
  if (V & 0x80) {
    setprg16(0x6000 + static_cast<uint32>(s) * 0x2000, rom);
    MMC5ROMWrProtect[s - 1] = MMC5ROMWrProtect[s] = 1;
    MMC5MemIn[s] = MMC5MemIn[s + 1] = 1;
    return;
  }
  MapSlot(s, V & 6);
  MapSlot(s + 1, (V & 6) | 1);
}

static void MMC5PRG(void) {
  switch (mmc5psize & 3) {
    case 0:
      setprg32(0x8000, (PRGBanks[1] & 0x7F) >> 2);
      for (int s = 0; s < 4; s++) MMC5ROMWrProtect[s] = MMC5MemIn[s + 1] = 1;
      break;
    case 1:
      MapSlot16(1, PRGBanks[1], PRGBanks[1] >> 1);
      MapSlot16(3, 0x80, (PRGBanks[3] & 0x7F) >> 1);
      break;
    case 2:
      MapSlot16(1, PRGBanks[1], (PRGBanks[1] >> 1) & 0x3F);
      MapSlot(3, PRGBanks[2]);
      MapSlot(4, PRGBanks[3] | 0x80);
      break;
    case 3:
      MapSlot(1, PRGBanks[0]);
      MapSlot(2, PRGBanks[1]);
      MapSlot(3, PRGBanks[2]);
      MapSlot(4, PRGBanks[3] | 0x80);
      break;
  }
}

static void MMC5WRAM(void) { MapSlot(0, WRAMPage & 7); }

static uint8 MMC5_ReadROMRAM(uint32 A) {
  if (!MMC5MemIn[(A - 0x6000) >> 13]) return X.DB;
  return CartBR(A);
}

static void MMC5_WriteROMRAM(uint32 A, uint8 V) {
  const uint32 s = (A - 0x6000) >> 13;
  if (!MMC5MemIn[s] || (s && MMC5ROMWrProtect[s - 1])) return;
  if ((((WRAMMaskEnable[1] & 3) << 2) | (WRAMMaskEnable[0] & 3)) != 6) return;
  CartBW(A, V);
}

// ---- CHR ----

static bool HasCHRROM(void) { return CHRptr[0] && !CHRram[0]; }

// Maps a set into whichever page table VPageR points at.
static void CHRSetA(void) {
  const uint8 *r = CHRBanksA;
  switch (mmc5vsize & 3) {
    case 0: setchr8(r[7]); break;
    case 1:
      setchr4(0x0000, r[3]);
      setchr4(0x1000, r[7]);
      break;
    case 2:
      for (uint32 x = 0; x < 4; x++) setchr2(x << 11, r[x * 2 + 1]);
      break;
    case 3:
      for (uint32 x = 0; x < 8; x++) setchr1(x << 10, r[x]);
      break;
  }
}

static void CHRSetB(void) {
  const uint8 *r = CHRBanksB;
  switch (mmc5vsize & 3) {
    case 0: setchr8(r[3]); break;
    case 1:
      setchr4(0x0000, r[3]);
      setchr4(0x1000, r[3]);
      break;
    case 2:
      for (uint32 x = 0; x < 4; x++) setchr2(x << 11, r[(x & 1) * 2 + 1]);
      break;
    case 3:
      for (uint32 x = 0; x < 8; x++) setchr1(x << 10, r[x & 3]);
      break;
  }
}

// The ordinary pattern pages, and with CHR ROM the board's own table of the set.
static void MMC5CHR(void (*set)(void), uint8 **own) {
  set();
  if (!HasCHRROM()) return;
  VPageR = own;
  set();
  VPageR = VPage;
}

static void MMC5CHRA(void) { MMC5CHR(CHRSetA, MMC5SPRVPage); }
static void MMC5CHRB(void) { MMC5CHR(CHRSetB, MMC5BGVPage); }

static void MMC5CHRBoth(void) {
  if (ABMode) {
    MMC5CHRA();
    MMC5CHRB();
  } else {
    MMC5CHRB();
    MMC5CHRA();
  }
}

// ---- Name tables ----

static void MMC5NTA(void) {
  for (uint32 n = 0; n < 4; n++) {
    switch ((NTAMirroring >> (n * 2)) & 3) {
      case 0: setntamem(NTARAM, 1, n); break;
      case 1: setntamem(NTARAM + 0x400, 1, n); break;
      case 2: setntamem(ExRAM, 1, n); break;
      case 3: setntamem(MMC5fill, 0, n); break;
    }
  }
}

static void FillTile(uint8 V) {
  std::memset(MMC5fill, V, 960);
  NTFill = V;
}

static void FillAttr(uint8 V) {
  V &= 3;
  std::memset(MMC5fill + 960, V | V << 2 | V << 4 | V << 6, 64);
  ATFill = V;
}

// ---- Registers ----

static void Mapper5_write(uint32 A, uint8 V) {
  if (A >= 0x5120 && A <= 0x5127) {
    ZORVPPU_LineUpdate();
    CHRBanksA[A & 7] = V;
    ABMode = 0;
    MMC5CHRA();
    return;
  }
  if (A >= 0x5128 && A <= 0x512B) {
    ZORVPPU_LineUpdate();
    CHRBanksB[A & 3] = V;
    ABMode = 1;
    MMC5CHRB();
    return;
  }
  switch (A) {
    case 0x5100:
      mmc5psize = V;
      MMC5PRG();
      break;
    case 0x5101:
      mmc5vsize = V;
      MMC5CHRBoth();
      break;
    case 0x5102: WRAMMaskEnable[0] = V; break;
    case 0x5103: WRAMMaskEnable[1] = V; break;
    case 0x5104:
      ZORVPPU_LineUpdate();
      CHRMode = V;
      MMC5HackCHRMode = V & 3;
      break;
    case 0x5105:
      NTAMirroring = V;
      MMC5NTA();
      break;
    case 0x5106:
      ZORVPPU_LineUpdate();
      if (V != NTFill) FillTile(V);
      break;
    case 0x5107:
      ZORVPPU_LineUpdate();
      if ((V & 3) != ATFill) FillAttr(V);
      break;
    case 0x5113:
      WRAMPage = V;
      MMC5WRAM();
      break;
    case 0x5114: case 0x5115: case 0x5116: case 0x5117:
      PRGBanks[A & 3] = V;
      MMC5PRG();
      break;
    case 0x5200:
      ZORVPPU_LineUpdate();
      MMC5HackSPMode = V;
      break;
    case 0x5201:
      ZORVPPU_LineUpdate();
      MMC5HackSPScroll = V >> 3;
      break;
    case 0x5202:
      ZORVPPU_LineUpdate();
      MMC5HackSPPage = V & 0x3F;
      break;
    case 0x5203:
      X6502_IRQEnd(ZORV_IQEXT);
      IRQScanline = V;
      break;
    case 0x5204:
      X6502_IRQEnd(ZORV_IQEXT);
      IRQEnable = V & 0x80;
      break;
    case 0x5205: mul[0] = V; break;
    case 0x5206: mul[1] = V; break;
  }
}

static uint8 MMC5_read(uint32 A) {
  switch (A) {
    case 0x5204: {
      const uint8 x = MMC5IRQR;
      if (!zorvindbg) {
        X6502_IRQEnd(ZORV_IQEXT);
        MMC5IRQR &= 0x7F;
      }
      return x;
    }
    case 0x5205: return static_cast<uint8>(mul[0] * mul[1]);
    case 0x5206: return static_cast<uint8>((mul[0] * mul[1]) >> 8);
  }
  return X.DB;
}

static uint8 MMC5_ExRAMRd(uint32 A) { return ExRAM[A & 0x3FF]; }

static void MMC5_ExRAMWr(uint32 A, uint8 V) {
  if (MMC5HackCHRMode != 3) ExRAM[A & 0x3FF] = V;
}

// Called at the start of each visible line and at line 240 while rendering is on.
static void MMC5LineHook(int scanline) {
  if (scanline == 240) {
    MMC5LineCounter = 0;
    MMC5IRQR = 0x40;
    return;
  }
  if (MMC5LineCounter < 240) {
    if (MMC5LineCounter == IRQScanline) {
      MMC5IRQR |= 0x80;
      if (IRQEnable) X6502_IRQBegin(ZORV_IQEXT);
    }
    MMC5LineCounter++;
  }
  if (MMC5LineCounter == 240) MMC5IRQR = 0;
}

// ---- Lifecycle ----

static void MMC5Synco(void) {
  MMC5PRG();
  MMC5NTA();
  MMC5WRAM();
  MMC5CHRBoth();
  FillTile(NTFill);
  FillAttr(ATFill);
  X6502_IRQEnd(ZORV_IQEXT);
  MMC5HackCHRMode = CHRMode & 3;
}

static void GenMMC5Reset(void) {
  std::memset(PRGBanks, 0xFF, sizeof PRGBanks);
  std::memset(CHRBanksA, 0xFF, sizeof CHRBanksA);
  std::memset(CHRBanksB, 0xFF, sizeof CHRBanksB);
  WRAMMaskEnable[0] = WRAMMaskEnable[1] = 0xFF;
  mmc5psize = mmc5vsize = 3;
  CHRMode = 0;
  NTAMirroring = NTFill = ATFill = 0xFF;
  MMC5Synco();
  SetWriteHandler(0x4020, 0x5BFF, Mapper5_write);
  SetReadHandler(0x4020, 0x5BFF, MMC5_read);
  SetWriteHandler(0x5C00, 0x5FFF, MMC5_ExRAMWr);
  SetReadHandler(0x5C00, 0x5FFF, MMC5_ExRAMRd);
  SetWriteHandler(0x6000, 0xFFFF, MMC5_WriteROMRAM);
  SetReadHandler(0x6000, 0xFFFF, MMC5_ReadROMRAM);
  SetWriteHandler(0x5000, 0x5015, Mapper5_SW);
  if (WRAM) ZORV_CheatAddRAM(8, 0x6000, WRAM);
  ZORV_CheatAddRAM(1, 0x5C00, ExRAM);
}

// Restored registers come from a file; the banks mask themselves, the fill bytes are rebuilt.
static void MMC5_StateRestore(int) {
  ABMode &= 1;
  ATFill &= 3;
  MMC5Sound_Restore();
  MMC5Synco();
}

static void GenMMC5Close(void) {
  if (WRAM) ZORV_gfree(WRAM);
  if (ExRAM && ExRAM != nsfexram) ZORV_gfree(ExRAM);
  if (MMC5fill) ZORV_gfree(MMC5fill);
  WRAM = ExRAM = MMC5fill = nullptr;
  MMC5HackExNTARAMPtr = nullptr;
}

static void GenMMC5_Init(CartInfo *info, int wsize, int battery) {
  GenMMC5Close();
  // A new game starts from cleared registers; power-on sets only some of them.
  WRAMPage = ABMode = IRQScanline = IRQEnable = MMC5IRQR = MMC5LineCounter = 0;
  mul[0] = mul[1] = 0;
  WRAMBytes = static_cast<uint32>(wsize) * 1024;
  if (wsize > 0) {
    WRAM = static_cast<uint8 *>(ZORV_gmalloc(WRAMBytes));
    std::memset(WRAM, 0, WRAMBytes);
    SetupCartPRGMapping(0x10, WRAM, WRAMBytes, 1);
    AddExState(WRAM, WRAMBytes, 0, "WRAM");
  }
  MMC5fill = static_cast<uint8 *>(ZORV_gmalloc(1024));
  ExRAM = static_cast<uint8 *>(ZORV_gmalloc(1024));
  std::memset(MMC5fill, 0, 1024);
  std::memset(ExRAM, 0, 1024);
  AddExState(MMC5_StateRegs, SFNESTED, 0, nullptr);
  AddExState(MMC5Sound_StateRegs, SFNESTED, 0, nullptr);
  AddExState(ExRAM, 1024, 0, "ERAM");
  AddExState(&MMC5HackSPMode, 1, 0, "SPLM");
  AddExState(&MMC5HackSPScroll, 1, 0, "SPLS");
  AddExState(&MMC5HackSPPage, 1, 0, "SPLP");

  MMC5WRAMsize = static_cast<uint8>(wsize / 8);
  for (int x = 0; x < 8; x++) {
    switch (MMC5WRAMsize) {
      case 0: MMC5WRAMIndex[x] = 255; break;
      case 1: MMC5WRAMIndex[x] = x > 3 ? 255 : 0; break;
      case 2: MMC5WRAMIndex[x] = static_cast<uint8>((x & 4) >> 2); break;
      case 4: MMC5WRAMIndex[x] = x > 3 ? 255 : static_cast<uint8>(x & 3); break;
      default: MMC5WRAMIndex[x] = 255; break;
    }
  }

  info->Power = GenMMC5Reset;
  info->Close = GenMMC5Close;
  GameStateRestore = MMC5_StateRestore;
  if (battery && WRAM) {
    info->SaveGame[0] = WRAM;
    info->SaveGameLen[0] = wsize <= 16 ? 8192 : 32768;
  }

  MMC5Hack = 1;
  MMC5HackVROMPTR = CHRptr[0];
  MMC5HackVROMMask = CHRmask4[0];
  MMC5HackExNTARAMPtr = ExRAM;
  MMC5HackCHRMode = 0;
  MMC5HackSPMode = MMC5HackSPScroll = MMC5HackSPPage = 0;
  MMC5_hb = MMC5LineHook;
  MMC5Sound_Init();
}

// ---- The NSF player's MMC5: the sound, ExRAM as plain RAM and the multiplier ----

void NSFMMC5_Init(void) {
  MMC5Sound_Init();
  mul[0] = mul[1] = 0;
  GenMMC5Close();  // a board's memory, if one was left
  ExRAM = nsfexram;
  std::memset(ExRAM, 0, 1024);
  MMC5HackCHRMode = 2;
  SetWriteHandler(0x5C00, 0x5FEF, MMC5_ExRAMWr);
  SetReadHandler(0x5C00, 0x5FEF, MMC5_ExRAMRd);
  SetWriteHandler(0x5000, 0x5015, Mapper5_SW);
  SetWriteHandler(0x5205, 0x5206, Mapper5_write);
  SetReadHandler(0x5205, 0x5206, MMC5_read);
}

void NSFMMC5_Close(void) {
  if (ExRAM == nsfexram) ExRAM = nullptr;
}

void Mapper5_Init(CartInfo *info) {
  int ws = DetectMMC5WRAMSize(info->CRC32);
  if (ws)
    ZORV_printf(" >8KB external WRAM present.  Use UNIF if you hack the ROM image.\n");
  else
    ws = 8;
  GenMMC5_Init(info, ws, info->battery);
}

void ETROM_Init(CartInfo *info) { GenMMC5_Init(info, 16, info->battery); }
void ELROM_Init(CartInfo *info) { GenMMC5_Init(info, 0, 0); }
void EWROM_Init(CartInfo *info) { GenMMC5_Init(info, 32, info->battery); }
void EKROM_Init(CartInfo *info) { GenMMC5_Init(info, 8, info->battery); }
