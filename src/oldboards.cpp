// The older boards' framework.
//
// An older board keeps its registers in the shared bytes (MapperBytes, the IRQ registers,
// iNESMirroring) and switches banks through the recording calls below, which note the 8 KiB PRG
// bank of each CPU window $8000-$FFFF in iNESPRGBankList and the 1 KiB CHR bank of each pattern
// page in iNESCHRBankList. Both lists are saved, so after a state is read iNESStateRestore maps
// them again and the board needs no restore of its own for plain banking.
#include "oldboards.h"
#include <cstdio>
#include <cstring>
#include "boards/oldinits.h"
#include "bus.h"
#include "cart.h"
#include "cheat.h"
#include "git.h"
#include "inescart.h"
#include "message.h"
#include "ppu.h"
#include "state.h"
#include "vsuni.h"

uint8 iNESIRQa;
int32 iNESIRQLatch;
int32 iNESIRQCount;
uint16 iNESCHRBankList[8];

void (*MapperReset)(void) = nullptr;
void (*MapStateRestore)(int version) = nullptr;
void (*MapClose)(void) = nullptr;

// Pattern pages that VRAM_BANK1 pointed into BoardCHRRAM (bit n: page n); a restore points them
// there again instead of into CHR ROM. A cartridge with CHR ROM saves the set as "VRPG" once a
// board gives it RAM pages (without CHR ROM every page is RAM).
static uint8 vrampages;
static bool vrampagesSaved;

namespace {

struct OldBoard {
  int number;
  void (*init)(void);
};

// The mapper numbers served by older boards, with the init each will have. A row whose init is
// still null has no board yet: its games load, run on the default banks and report the number
// as not supported at every power-on.
constexpr OldBoard kOldBoards[] = {
    {6, Mapper6_init},
    {8, Mapper8_init},
    {9, Mapper9_init},
    {10, Mapper10_init},
    {17, Mapper17_init},
    {18, Mapper18_init},
    {21, Mapper21_init},
    {22, Mapper22_init},
    {24, Mapper24_init},
    {25, Mapper25_init},
    {26, Mapper26_init},
    {27, Mapper27_init},
    {32, Mapper32_init},
    {33, Mapper33_init},
    {34, Mapper34_init},
    {40, Mapper40_init},
    {41, Mapper41_init},
    {42, Mapper42_init},
    {46, Mapper46_init},
    {48, Mapper48_init},
    {50, Mapper50_init},
    {51, Mapper51_init},
    {59, Mapper59_init},
    {61, Mapper61_init},
    {62, Mapper62_init},
    {64, Mapper64_init},
    {65, Mapper65_init},
    {67, Mapper67_init},
    {69, Mapper69_init},
    {71, Mapper71_init},
    {72, Mapper72_init},
    {73, Mapper73_init},
    {75, Mapper75_init},
    {76, Mapper76_init},
    {77, Mapper77_init},
    {79, Mapper79_init},
    {80, Mapper80_init},
    {82, Mapper82_init},
    {83, Mapper83_init},
    {85, Mapper85_init},
    {86, Mapper86_init},
    {89, Mapper89_init},
    {91, Mapper91_init},
    {92, Mapper92_init},
    {96, Mapper96_init},
    {97, Mapper97_init},
    {99, Mapper99_init},
    {151, Mapper151_init},
    {156, Mapper156_init},
    {157, Mapper157_init},
    {166, Mapper166_init},
    {167, Mapper167_init},
    {193, Mapper193_init},
    {201, Mapper201_init},
    {202, Mapper202_init},
    {203, Mapper203_init},
    {204, Mapper204_init},
    {207, Mapper207_init},
    {212, Mapper212_init},
    {213, Mapper213_init},
    {214, Mapper214_init},
    {225, Mapper225_init},
    {227, Mapper227_init},
    {228, Mapper228_init},
    {229, Mapper229_init},
    {230, Mapper230_init},
    {231, Mapper231_init},
    {232, Mapper232_init},
    {234, Mapper234_init},
    {241, Mapper241_init},
    {242, Mapper242_init},
    {244, Mapper244_init},
    {246, Mapper246_init},
    {255, Mapper255_init},
};

constexpr std::array<void (*)(void), 256> BuildMapInitTab() {
  std::array<void (*)(void), 256> t{};
  for (const OldBoard &b : kOldBoards)
    if (b.number >= 0 && b.number < 256) t[b.number] = b.init;
  return t;
}

}  // namespace

const std::array<void (*)(void), 256> MapInitTab = BuildMapInitTab();

// ---- Power-on and restore ----

uint8 AWRAM(uint32 A) { return BoardWRAM[(A - 0x6000) & 0x1FFF]; }
void BWRAM(uint32 A, uint8 V) { BoardWRAM[(A - 0x6000) & 0x1FFF] = V; }

static void RegisterState(int type) {
  ResetExState(nullptr, nullptr);
  if (ZORVGameInfo && ZORVGameInfo->type == GIT_VSUNI)
    AddExState(ZORV_VSUNI_STATEINFO, SFNESTED, 0, nullptr);
  AddExState(BoardWRAM, 8192, 0, "WRAM");
  if (type == 6 || type == 19 || type == 69 || type == 85 || type == 96)
    AddExState(BoardExRAM, 32768, 0, "MEXR");
  // Board 77 shows six pages of this RAM beside its CHR ROM.
  if ((!VROM_size || type == 6 || type == 19 || type == 77) && type != 13 && type != 96)
    AddExState(BoardCHRRAM, 8192, 0, "CHRR");
  if (head.ROM_type & 8) AddExState(BoardExtraNTRAM, 2048, 0, "EXNR");
  if (type == 0 || type == 13 || type == 96) return;
  AddExState(MapperBytes, 32, 0, "MPBY");
  AddExState(&iNESMirroring, 1, 0, "MIRR");
  AddExState(&iNESIRQCount, 4, 1, "IRQC");
  AddExState(&iNESIRQLatch, 4, 1, "IQL1");
  AddExState(&iNESIRQa, 1, 0, "IRQA");
  AddExState(iNESPRGBankList, 4, 0, "PBL");
  for (int x = 0; x < 8; x++) {
    char tag[8];
    std::snprintf(tag, sizeof tag, "CBL%d", x);
    AddExState(&iNESCHRBankList[x], 2, 1, tag);
  }
}

void iNESPower(void) {
  const int type = MapperNo;

  SetReadHandler(0x8000, 0xFFFF, CartBR);
  GameStateRestore = iNESStateRestore;
  MapClose = nullptr;
  MapperReset = nullptr;
  MapStateRestore = nullptr;

  // No PRG chip 1 exists: $6000-$7FFF leave the page tables and get the work RAM handlers.
  setprg8r(1, 0x6000, 0);
  SetReadHandler(0x6000, 0x7FFF, AWRAM);
  SetWriteHandler(0x6000, 0x7FFF, BWRAM);
  ZORV_CheatAddRAM(8, 0x6000, BoardWRAM);

  iNESIRQa = 0;
  iNESIRQLatch = iNESIRQCount = 0;

  // The battery RAM read from the save file survives power-on.
  if (head.ROM_type & 2)
    std::memset(GameMemBlock + 8192, 0, sizeof(GameMemBlock) - 8192);
  else
    std::memset(GameMemBlock, 0, sizeof(GameMemBlock));

  setprg16(0x8000, 0);
  iNESPRGBankList[0] = 0;
  iNESPRGBankList[1] = 1;
  setprg16(0xC000, ~0u);
  iNESPRGBankList[2] = 0xFE;
  iNESPRGBankList[3] = 0xFF;

  for (int x = 0; x < 8; x++) iNESCHRBankList[x] = static_cast<uint16>(x);
  if (VROM_size) {
    setchr8(0);
    vrampages = 0;
  } else {
    setvram8(BoardCHRRAM);
    vrampages = 0xFF;
  }

  RegisterState(type);
  vrampagesSaved = false;

  if (type >= 0 && type < 256 && MapInitTab[type])
    MapInitTab[type]();
  else if (type)
    ZORV_PrintError("iNES mapper #%d is not supported at all.", type);
}

// The lists come from a state file: each entry is reduced to a bank of the chip before it is
// mapped, so the lists the board reads afterwards name the banks actually shown. Pages the board
// gave CHR RAM get their RAM page again, and the saved mirroring code is applied (a code that no
// bank call writes leaves the mirroring as it is).
void iNESStateRestore(int version) {
  if (!MapperNo) return;
  for (uint32 x = 0; x < 4; x++) {
    iNESPRGBankList[x] = static_cast<uint8>(iNESPRGBankList[x] & PRGmask8[0]);
    setprg8(0x8000 + x * 8192, iNESPRGBankList[x]);
  }
  if (!VROM_size) vrampages = 0xFF;
  for (uint32 x = 0; x < 8; x++) {
    if (vrampages & (1u << x)) {
      VRAM_BANK1(x * 1024, static_cast<uint8>(iNESCHRBankList[x]));
    } else if (VROM_size) {
      iNESCHRBankList[x] = static_cast<uint16>(iNESCHRBankList[x] & CHRmask1[0]);
      setchr1(x * 1024, iNESCHRBankList[x]);
    }
  }
  switch (iNESMirroring) {
    case 0: setmirror(MI_H); break;
    case 1: setmirror(MI_V); break;
    case 16: setmirror(MI_0); break;
    case 17: setmirror(MI_1); break;
    default: break;  // four-screen stays; anything else is not a code of this framework
  }
  if (MapStateRestore) MapStateRestore(version);
}

// ---- Recording bank calls ----

void ROM_BANK8(uint32 A, uint32 V) {
  setprg8(A, V);
  if (A >= 0x8000 && A <= 0xFFFF) iNESPRGBankList[(A - 0x8000) >> 13] = static_cast<uint8>(V);
}

void ROM_BANK16(uint32 A, uint32 V) {
  setprg16(A, V);
  if (A < 0x8000 || A > 0xFFFF) return;
  const uint32 e = (A - 0x8000) >> 13;
  iNESPRGBankList[e] = static_cast<uint8>(V << 1);
  // A window at $E000 has only its first half inside CPU space.
  if (e + 1 < 4) iNESPRGBankList[e + 1] = static_cast<uint8>((V << 1) | 1);
}

void ROM_BANK32(uint32 V) {
  setprg32(0x8000, V);
  for (uint32 x = 0; x < 4; x++) iNESPRGBankList[x] = static_cast<uint8>((V << 2) + x);
}

// Records `count` consecutive 1 KiB banks from V at the pages from A; pages past $1FFF are not
// pattern space and were not mapped.
static void RecordCHR(uint32 A, uint32 V, uint32 count) {
  const uint32 first = A >> 10;
  for (uint32 x = 0; x < count && first + x < 8; x++) {
    iNESCHRBankList[first + x] = static_cast<uint16>(V * count + x);
    vrampages &= static_cast<uint8>(~(1u << (first + x)));
  }
}

void VROM_BANK1(uint32 A, uint32 V) {
  setchr1(A, V);
  RecordCHR(A, V, 1);
}

void VROM_BANK2(uint32 A, uint32 V) {
  setchr2(A, V);
  RecordCHR(A, V, 2);
}

void VROM_BANK4(uint32 A, uint32 V) {
  setchr4(A, V);
  RecordCHR(A, V, 4);
}

void VROM_BANK8(uint32 V) {
  setchr8(V);
  RecordCHR(0, V, 8);
}

// Writes the page table itself, without drawing the current line up to here first.
void VRAM_BANK1(uint32 A, uint8 V) {
  if (A >= 0x2000) return;
  const uint32 page = A >> 10;
  V &= 7;
  VPage[page] = BiasPage(BoardCHRRAM + V * 1024, page * 1024);
  PPUCHRRAM |= static_cast<uint8>(1u << page);
  iNESCHRBankList[page] = V;
  vrampages |= static_cast<uint8>(1u << page);
  if (VROM_size && !vrampagesSaved) {
    vrampagesSaved = true;
    AddExState(&vrampages, 1, 0, "VRPG");
  }
}

void MIRROR_SET(uint8 V) {
  if (iNESMirroring == 2) return;
  V ^= 1;
  iNESMirroring = V;
  setmirror(V);
}

void MIRROR_SET2(uint8 V) {
  if (iNESMirroring == 2) return;
  iNESMirroring = V;
  setmirror(V);
}

void onemir(uint8 V) {
  if (iNESMirroring == 2) return;
  if (V > 1) V = 1;
  iNESMirroring = static_cast<uint8>(16 + V);
  setmirror(MI_0 + V);
}
