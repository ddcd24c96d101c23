// The cartridge bank-switching layer: chips, CPU and pattern page tables, name-table slots.
#pragma once
#include <cstdint>
#include "types.h"

// The page pointer for memory p seen from a window starting at address A, so that the byte at
// address a of the window is page[a]. Done on integers: the biased pointer usually lies outside
// the memory it stands for.
inline uint8 *BiasPage(uint8 *p, uint32 A) {
  return reinterpret_cast<uint8 *>(reinterpret_cast<std::uintptr_t>(p) - A);
}

struct CartInfo {
  void (*Power)(void);
  void (*Reset)(void);
  void (*Close)(void);
  uint8 *SaveGame[4];     // battery-backed areas, null = none
  uint32 SaveGameLen[4];
  int mirror;             // iNES mirroring code; 0 for UNIF
  int battery;
  uint8 MD5[16];
  uint32 CRC32;
};

extern uint8 *Page[32];    // CPU space in 2 KiB pages, biased: Page[A >> 11][A]
extern uint8 PRGIsRAM[32];
extern uint8 *VPage[8];    // pattern space in 1 KiB pages, biased: VPage[A >> 10][A]
extern uint8 **VPageR;
extern uint8 *MMC5SPRVPage[8];
extern uint8 *MMC5BGVPage[8];
extern uint8 *UNIFchrrama;  // CHR RAM a loader made for a cart without CHR ROM, else null
extern int mirrorhard;
extern uint8 GameMemBlock[131072];  // per-game memory of the older boards and the disk system

extern uint8 *PRGptr[32];
extern uint32 PRGsize[32];
extern uint32 PRGmask2[32], PRGmask4[32], PRGmask8[32], PRGmask16[32], PRGmask32[32];
extern int PRGram[32];
extern uint8 *CHRptr[32];
extern uint32 CHRsize[32];
extern uint32 CHRmask1[32], CHRmask2[32], CHRmask4[32], CHRmask8[32];
extern int CHRram[32];

void ResetCartMapping(void);
void SetupCartPRGMapping(int chip, uint8 *p, uint32 size, int ram);
void SetupCartCHRMapping(int chip, uint8 *p, uint32 size, int ram);
void SetupCartMirroring(int m, int hard, uint8 *extra);

void setprg2r(int r, uint32 A, uint32 V);
void setprg4r(int r, uint32 A, uint32 V);
void setprg8r(int r, uint32 A, uint32 V);
void setprg16r(int r, uint32 A, uint32 V);
void setprg32r(int r, uint32 A, uint32 V);
void setprg2(uint32 A, uint32 V);
void setprg4(uint32 A, uint32 V);
void setprg8(uint32 A, uint32 V);
void setprg16(uint32 A, uint32 V);
void setprg32(uint32 A, uint32 V);

void setchr1r(int r, uint32 A, uint32 V);
void setchr2r(int r, uint32 A, uint32 V);
void setchr4r(int r, uint32 A, uint32 V);
void setchr8r(int r, uint32 V);
void setchr1(uint32 A, uint32 V);
void setchr2(uint32 A, uint32 V);
void setchr4(uint32 A, uint32 V);
void setchr8(uint32 V);

void setvram8(uint8 *p);
void setvram4(uint32 A, uint8 *p);
void setvramb1(uint8 *p, uint32 A, uint32 b);
void setvramb2(uint8 *p, uint32 A, uint32 b);
void setvramb4(uint8 *p, uint32 A, uint32 b);
void setvramb8(uint8 *p, uint32 b);

void setmirror(int t);
void setmirrorw(int a, int b, int c, int d);
void setntamem(uint8 *p, int ram, uint32 b);

uint8 CartBR(uint32 A);
// The byte of chip memory the page table shows at CPU address A (ROM included), or null where
// no chip is mapped; for tools that store into memory directly.
uint8 *ZORV_CartPageByte(uint32 A);
void CartBW(uint32 A, uint8 V);
uint8 CartBROB(uint32 A);

enum { MI_H = 0, MI_V = 1, MI_0 = 2, MI_1 = 3 };
