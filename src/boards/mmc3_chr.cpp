// MMC3 variants with CHR RAM beside the CHR ROM, or a latch on the pattern fetches.
// The CHR RAM is the core's CHRRAM, registered as CHR chip 16; RAM banks go there, the rest to
// chip 0 (the image's CHR ROM).
//
//   board        CHR RAM  RAM banks / rule
//   74           2 KiB    banks 8-9
//   191          2 KiB    bank bit 7 set
//   192          4 KiB    banks 8-11
//   194          2 KiB    banks 0-1
//   195          4 KiB    banks 0-3; 4 KiB RAM at $5000-$5FFF (PRG chip 16)
//   198          -        PRG bank V < $50 ? V : V & $4F; the $5000 RAM of 195
//   119, TQROM   8 KiB    bank bit 6 set (bank & $3F)
//   116          8 KiB    $4100 E0: bit 1 maps the whole RAM, else plain MMC3 CHR
//   197          -        R0 4 KiB at $0000, R2 2 KiB at $1000, R3 2 KiB at $1800
//   165          4 KiB    fetches of $1FD0/$1FE0 latch R0+R2 or R1+R4 as 4 KiB pages;
//                         a register value of 0 is the RAM
//   118, TKSROM, TLSROM   bank bit 7 is the one-screen page of the pattern page last fetched
#include <cstring>
#include "boards/mmc3.h"
#include "bus.h"
#include "memory.h"
#include "ppu.h"
#include "state.h"

// ---- Banks in a range from the RAM (74, 192, 194, 195) ----

static uint8 ramlo, ramhi;
static void RangeCW(uint32 A, uint8 V) {
  if (V >= ramlo && V <= ramhi)
    setchr1r(0x10, A, V);
  else
    setchr1(A, V);
}
static void RangeInit(CartInfo *info, int prg, uint32 ramsize, uint8 lo, uint8 hi) {
  GenMMC3_Init(info, prg, 256, 8, info->battery);
  cwrap = RangeCW;
  ramlo = lo;
  ramhi = hi;
  MMC3_AddCHRRAM(ramsize);
}

void Mapper74_Init(CartInfo *info) { RangeInit(info, 512, 2048, 8, 9); }
void Mapper192_Init(CartInfo *info) { RangeInit(info, 512, 4096, 8, 11); }
void Mapper194_Init(CartInfo *info) { RangeInit(info, 512, 2048, 0, 1); }

// ---- 191 ----

static void M191CW(uint32 A, uint8 V) {
  if (V & 0x80)
    setchr1r(0x10, A, V);
  else
    setchr1(A, V);
}
void Mapper191_Init(CartInfo *info) {
  GenMMC3_Init(info, 256, 256, 8, info->battery);
  cwrap = M191CW;
  MMC3_AddCHRRAM(2048);
}

// ---- 195 and 198: 4 KiB of RAM at $5000-$5FFF ----

static uint8 *wramtw;
static const uint32 wramsize = 4096;

static void M195MapRAM(void) { setprg4r(0x10, 0x5000, 0); }
static void M195Close(void) {
  if (wramtw) ZORV_gfree(wramtw);
  wramtw = nullptr;
  GenMMC3Close();
}
static void AddRAM5000(CartInfo *info) {
  wramtw = static_cast<uint8 *>(ZORV_gmalloc(wramsize));
  std::memset(wramtw, 0, wramsize);
  SetupCartPRGMapping(0x10, wramtw, wramsize, 1);
  // Its own tag: cut to four characters "WRAMTW" would name the core's work RAM.
  AddExState(wramtw, wramsize, 0, "WRTW");
  MMC3_Power(info, {}, {{0x5000, 0x5FFF, CartBW, CartBR}}, M195MapRAM);
  info->Close = M195Close;
}

void Mapper195_Init(CartInfo *info) {
  RangeInit(info, 512, 4096, 0, 3);
  AddRAM5000(info);
}

static void M198PW(uint32 A, uint8 V) { setprg8(A, V < 0x50 ? V : V & 0x4F); }
void Mapper198_Init(CartInfo *info) {
  GenMMC3_Init(info, 1024, 256, 8, info->battery);
  pwrap = M198PW;
  AddRAM5000(info);
}

// ---- 119, TQROM ----

static void TQCW(uint32 A, uint8 V) {
  if (V & 0x40)
    setchr1r(0x10, A, V & 0x3F);
  else
    setchr1(A, V & 0x3F);
}
void TQROM_Init(CartInfo *info) {
  GenMMC3_Init(info, 512, 64, 0, 0);
  cwrap = TQCW;
  MMC3_AddCHRRAM(8192);
}
void Mapper119_Init(CartInfo *info) { TQROM_Init(info); }

// ---- 116 ----

static void M116CW(uint32 A, uint8 V) {
  if (EXPREGS[0] & 2)
    setchr8r(0x10, 0);
  else
    setchr1(A, V);
}
static void M116Write(uint32 A, uint8 V) {
  EXPREGS[0] = V;
  FixMMC3CHR(MMC3_cmd);
}
void Mapper116_Init(CartInfo *info) {
  GenMMC3_Init(info, 128, 512, 0, 0);
  cwrap = M116CW;
  MMC3_Power(info, {}, {{0x4100, 0x4100, M116Write}});
  MMC3_AddCHRRAM(8192);
  MMC3_SaveExtra(4);
}

// ---- 197 ----

static void M197CW(uint32 A, uint8 V) {
  if (A == 0x0000)
    setchr4(0x0000, V >> 1);
  else if (A == 0x1000)
    setchr2(0x1000, V);
  else if (A == 0x1400)
    setchr2(0x1800, V);
}
void Mapper197_Init(CartInfo *info) {
  GenMMC3_Init(info, 128, 512, 8, 0);
  cwrap = M197CW;
}

// ---- 165 ----

static void M165Page(uint32 page, uint8 r) {
  if (!r)
    setchr4r(0x10, page, 0);
  else
    setchr4(page, r >> 2);
}
static void M165Latch0(void) {
  M165Page(0x0000, DRegBuf[0]);
  M165Page(0x1000, DRegBuf[2]);
}
static void M165Latch1(void) {
  M165Page(0x0000, DRegBuf[1]);
  M165Page(0x1000, DRegBuf[4]);
}
// The arguments do not matter: the latch picks which registers show.
static void M165CW(uint32 A, uint8 V) {
  const int index = MMC3_cmd & 7;
  if ((index == 0 || index == 2) && EXPREGS[0] == 0xFD) M165Latch0();
  if ((index == 1 || index == 4) && EXPREGS[0] == 0xFE) M165Latch1();
}
static void M165PPU(uint32 A) {
  switch (A & 0x1FF0) {
    case 0x1FD0:
      EXPREGS[0] = 0xFD;
      M165Latch0();
      break;
    case 0x1FE0:
      EXPREGS[0] = 0xFE;
      M165Latch1();
      break;
  }
}
// The CHR hook re-maps only for the current register index; the latch decides here.
static void M165Restore(int version) {
  GenMMC3Restore(version);
  if (EXPREGS[0] == 0xFE)
    M165Latch1();
  else
    M165Latch0();
}
void Mapper165_Init(CartInfo *info) {
  GenMMC3_Init(info, 512, 128, 8, info->battery);
  cwrap = M165CW;
  PPU_hook = M165PPU;
  MMC3_Power(info, {0xFD}, {});
  GameStateRestore = M165Restore;
  MMC3_AddCHRRAM(4096);
  MMC3_SaveExtra(4);
}

// ---- 118, TKSROM, TLSROM ----

static uint8 TKSMIR[8];
static uint8 PPUCHRBus;

static void TKSCW(uint32 A, uint8 V) {
  const uint32 page = (A >> 10) & 7;
  TKSMIR[page] = V >> 7;
  setchr1(A, V & 0x7F);
  if (PPUCHRBus == page) setmirror(MI_0 + (V >> 7));
}
static void TKSPPU(uint32 A) {
  PPUCHRBus = (A & 0x1FFF) >> 10;
  setmirror(MI_0 + TKSMIR[PPUCHRBus]);
}
static void TKSRestore(int version) {
  PPUCHRBus &= 7;  // indexes TKSMIR
  GenMMC3Restore(version);
  setmirror(MI_0 + TKSMIR[PPUCHRBus]);
}
static void TKSInit(CartInfo *info, int battery) {
  GenMMC3_Init(info, 512, 256, 8, battery);
  PPUCHRBus = 0;
  std::memset(TKSMIR, 0, sizeof TKSMIR);
  cwrap = TKSCW;
  mwrap = GENNOMWRAP;
  PPU_hook = TKSPPU;
  GameStateRestore = TKSRestore;
  AddExState(&PPUCHRBus, 1, 0, "PPUC");
}
void TKSROM_Init(CartInfo *info) { TKSInit(info, info->battery); }
void TLSROM_Init(CartInfo *info) { TKSInit(info, 0); }
