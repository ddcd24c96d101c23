// The older boards' framework.
//
// An older board keeps its registers in the shared bytes (MapperBytes, the IRQ registers,
// iNESMirroring) and switches banks through the recording calls below, which note the 8 KiB PRG
// bank of each CPU window $8000-$FFFF in iNESPRGBankList and the 1 KiB CHR bank of each pattern
// page in iNESCHRBankList. Both lists are saved, so after a state is read iNESStateRestore maps
// them again and the board needs no restore of its own for plain banking.
#include "oldboards.h"
#include <cstdint>
#include <cstdio>
#include <cstring>
#include "boards/vrc7.h"
#include "bus.h"
#include "cart.h"
#include "cheat.h"
#include "git.h"
#include "ines.h"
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

namespace {

struct OldBoard {
  int number;
  void (*init)(void);
};

// The mapper numbers served by older boards, with the init each will have. A row whose init is
// still null has no board yet: its games load, run on the default banks and report the number
// as not supported at every power-on.
constexpr OldBoard kOldBoards[] = {
    {6, nullptr},    // Mapper6_init
    {8, nullptr},    // Mapper8_init
    {9, nullptr},    // Mapper9_init
    {10, nullptr},   // Mapper10_init
    {17, nullptr},   // Mapper17_init
    {18, nullptr},   // Mapper18_init
    {21, nullptr},   // Mapper21_init
    {22, nullptr},   // Mapper22_init
    {24, nullptr},   // Mapper24_init
    {25, nullptr},   // Mapper25_init
    {26, nullptr},   // Mapper26_init
    {27, nullptr},   // Mapper27_init
    {32, nullptr},   // Mapper32_init
    {33, nullptr},   // Mapper33_init
    {34, nullptr},   // Mapper34_init
    {40, nullptr},   // Mapper40_init
    {41, nullptr},   // Mapper41_init
    {42, nullptr},   // Mapper42_init
    {46, nullptr},   // Mapper46_init
    {48, nullptr},   // Mapper48_init
    {50, nullptr},   // Mapper50_init
    {51, nullptr},   // Mapper51_init
    {59, nullptr},   // Mapper59_init
    {61, nullptr},   // Mapper61_init
    {62, nullptr},   // Mapper62_init
    {64, nullptr},   // Mapper64_init
    {65, nullptr},   // Mapper65_init
    {67, nullptr},   // Mapper67_init
    {69, nullptr},   // Mapper69_init
    {71, nullptr},   // Mapper71_init
    {72, nullptr},   // Mapper72_init
    {73, nullptr},   // Mapper73_init
    {75, nullptr},   // Mapper75_init
    {76, nullptr},   // Mapper76_init
    {77, nullptr},   // Mapper77_init
    {79, nullptr},   // Mapper79_init
    {80, nullptr},   // Mapper80_init
    {82, nullptr},   // Mapper82_init
    {83, nullptr},   // Mapper83_init
    {85, Mapper85_init},
    {86, nullptr},   // Mapper86_init
    {89, nullptr},   // Mapper89_init
    {91, nullptr},   // Mapper91_init
    {92, nullptr},   // Mapper92_init
    {96, nullptr},   // Mapper96_init
    {97, nullptr},   // Mapper97_init
    {99, nullptr},   // Mapper99_init
    {151, nullptr},  // Mapper151_init
    {156, nullptr},  // Mapper156_init
    {157, nullptr},  // Mapper157_init
    {166, nullptr},  // Mapper166_init
    {167, nullptr},  // Mapper167_init
    {193, nullptr},  // Mapper193_init
    {201, nullptr},  // Mapper201_init
    {202, nullptr},  // Mapper202_init
    {203, nullptr},  // Mapper203_init
    {204, nullptr},  // Mapper204_init
    {207, nullptr},  // Mapper207_init
    {212, nullptr},  // Mapper212_init
    {213, nullptr},  // Mapper213_init
    {214, nullptr},  // Mapper214_init
    {225, nullptr},  // Mapper225_init
    {227, nullptr},  // Mapper227_init
    {228, nullptr},  // Mapper228_init
    {229, nullptr},  // Mapper229_init
    {230, nullptr},  // Mapper230_init
    {231, nullptr},  // Mapper231_init
    {232, nullptr},  // Mapper232_init
    {234, nullptr},  // Mapper234_init
    {241, nullptr},  // Mapper241_init
    {242, nullptr},  // Mapper242_init
    {244, nullptr},  // Mapper244_init
    {246, nullptr},  // Mapper246_init
    {255, nullptr},  // Mapper255_init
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
  if ((!VROM_size || type == 6 || type == 19) && type != 13 && type != 96)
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

  if (VROM_size) {
    setchr8(0);
    for (int x = 0; x < 8; x++) iNESCHRBankList[x] = static_cast<uint16>(x);
  } else {
    setvram8(BoardCHRRAM);
  }

  RegisterState(type);

  if (type >= 0 && type < 256 && MapInitTab[type])
    MapInitTab[type]();
  else if (type)
    ZORV_PrintError("iNES mapper #%d is not supported at all.", type);
}

// The lists come from a state file: each entry is reduced to a bank of the chip before it is
// mapped, so the lists the board reads afterwards name the banks actually shown.
void iNESStateRestore(int version) {
  if (!MapperNo) return;
  for (uint32 x = 0; x < 4; x++) {
    iNESPRGBankList[x] = static_cast<uint8>(iNESPRGBankList[x] & PRGmask8[0]);
    setprg8(0x8000 + x * 8192, iNESPRGBankList[x]);
  }
  if (VROM_size) {
    for (uint32 x = 0; x < 8; x++) {
      iNESCHRBankList[x] = static_cast<uint16>(iNESCHRBankList[x] & CHRmask1[0]);
      setchr1(x * 1024, iNESCHRBankList[x]);
    }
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
  for (uint32 x = 0; x < count && first + x < 8; x++)
    iNESCHRBankList[first + x] = static_cast<uint16>(V * count + x);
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
  // Biased like every page pointer: the byte of pattern address a is VPage[a >> 10][a].
  VPage[page] = reinterpret_cast<uint8 *>(
      reinterpret_cast<std::uintptr_t>(BoardCHRRAM + V * 1024) - page * 1024);
  PPUCHRRAM |= static_cast<uint8>(1u << page);
  iNESCHRBankList[page] = V;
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
