// The cartridge bank-switching layer.
//
//   CPU side   Page[32]    one pointer per 2 KiB of $0000-$FFFF, biased by the window's start,
//                          so the byte at A is Page[A >> 11][A]; null = unmapped (open bus)
//   PPU side   VPage[8]    one pointer per 1 KiB of pattern space $0000-$1FFF, biased the same way
//   Name tables vnapage[4] (the PPU's) point at the console's NTARAM or at board memory
//
// Chips: 32 PRG and 32 CHR, numbered separately; 0 is the main ROM (or CHR RAM), 0x10 board RAM
// by convention. Boards pass bank numbers unmasked and the layer masks them by the chip's size.
// A window larger than its chip repeats the chip in pieces of the smallest page (2 KiB CPU,
// 1 KiB PPU), so no call can reach past the end of a chip's buffer.
#include "cart.h"
#include <cstring>
#include "bus.h"
#include "ppu.h"
#include "x6502.h"

uint8 *Page[32];
uint8 PRGIsRAM[32];
uint8 *VPage[8];
uint8 **VPageR = VPage;
uint8 *MMC5SPRVPage[8];
uint8 *MMC5BGVPage[8];
uint8 *UNIFchrrama = nullptr;
int mirrorhard = 0;
uint8 GameMemBlock[131072];

uint8 *PRGptr[32];
uint32 PRGsize[32];
uint32 PRGmask2[32], PRGmask4[32], PRGmask8[32], PRGmask16[32], PRGmask32[32];
int PRGram[32];
uint8 *CHRptr[32];
uint32 CHRsize[32];
uint32 CHRmask1[32], CHRmask2[32], CHRmask4[32], CHRmask8[32];
int CHRram[32];

// What unmapped pages show after a reset of the mapping: zeros.
static uint8 nothing[8192];

enum : uint32 { kPRGPage = 2048, kCHRPage = 1024 };

void ResetCartMapping(void) {
  for (uint32 p = 0; p < 32; p++) {
    Page[p] = BiasPage(nothing, p * kPRGPage);
    PRGIsRAM[p] = 0;
  }
  ZORV_RefreshFastPages(0, 32);
  for (int x = 0; x < 32; x++) {
    PRGptr[x] = nullptr;
    PRGsize[x] = 0;
    PRGram[x] = 0;
    PRGmask2[x] = PRGmask4[x] = PRGmask8[x] = PRGmask16[x] = PRGmask32[x] = 0;
    CHRptr[x] = nullptr;
    CHRsize[x] = 0;
    CHRram[x] = 0;
    CHRmask1[x] = CHRmask2[x] = CHRmask4[x] = CHRmask8[x] = 0;
  }
  for (uint32 i = 0; i < 8; i++) {
    VPageR[i] = BiasPage(nothing, i * kCHRPage);
    MMC5SPRVPage[i] = BiasPage(nothing, i * kCHRPage);
    MMC5BGVPage[i] = BiasPage(nothing, i * kCHRPage);
  }
}

// For a size below the unit the mask is all ones (the subtraction wraps), as boards expect.
void SetupCartPRGMapping(int chip, uint8 *p, uint32 size, int ram) {
  if (chip < 0 || chip >= 32) return;
  PRGptr[chip] = p;
  PRGsize[chip] = size;
  PRGmask2[chip] = (size >> 11) - 1;
  PRGmask4[chip] = (size >> 12) - 1;
  PRGmask8[chip] = (size >> 13) - 1;
  PRGmask16[chip] = (size >> 14) - 1;
  PRGmask32[chip] = (size >> 15) - 1;
  PRGram[chip] = ram ? 1 : 0;
}

void SetupCartCHRMapping(int chip, uint8 *p, uint32 size, int ram) {
  if (chip < 0 || chip >= 32) return;
  CHRptr[chip] = p;
  CHRsize[chip] = size;
  CHRmask1[chip] = (size >> 10) - 1;
  CHRmask2[chip] = (size >> 11) - 1;
  CHRmask4[chip] = (size >> 12) - 1;
  CHRmask8[chip] = (size >> 13) - 1;
  CHRram[chip] = ram;
}

void SetupCartMirroring(int m, int hard, uint8 *extra) {
  if (m < 4) {
    mirrorhard = 0;
    setmirror(m);
  } else {
    // Four-screen: slots 2 and 3 are the board's extra 2 KiB. Without it they fall back on the
    // console RAM rather than pointing nowhere.
    uint8 *hi = extra ? extra : NTARAM;
    vnapage[0] = NTARAM;
    vnapage[1] = NTARAM + 0x400;
    vnapage[2] = hi;
    vnapage[3] = hi + 0x400;
    PPUNTARAM = 0x0F;
  }
  mirrorhard = hard;
}

// ---- CPU side ----

// Maps a window of (1 << shift) bytes of PRG chip r at A, bank V. A chip smaller than the window
// fills it with consecutive 2 KiB pieces (repeating); an absent chip, or one smaller than a page,
// leaves the window unmapped.
static void MapPRG(int r, uint32 A, uint32 V, int shift) {
  A &= ~(kPRGPage - 1);
  const uint32 first = A >> 11;
  const uint32 pages = 1u << (shift - 11);
  const uint32 size = 1u << shift;
  const bool present = r >= 0 && r < 32 && PRGptr[r] && PRGsize[r] >= kPRGPage;
  for (uint32 x = 0; x < pages && first + x < 32; x++) {
    uint32 p = first + x;
    if (!present) {
      Page[p] = nullptr;
      PRGIsRAM[p] = 0;
      continue;
    }
    if (PRGsize[r] >= size) {
      uint32 bank = V & ((PRGsize[r] >> shift) - 1);
      Page[p] = BiasPage(PRGptr[r] + bank * size, A);
    } else {
      uint32 bank = (V * pages + x) & PRGmask2[r];
      Page[p] = BiasPage(PRGptr[r] + bank * kPRGPage, A + x * kPRGPage);
    }
    PRGIsRAM[p] = static_cast<uint8>(PRGram[r]);
  }
  ZORV_RefreshFastPages(first, pages);
}

void setprg2r(int r, uint32 A, uint32 V) { MapPRG(r, A, V, 11); }
void setprg4r(int r, uint32 A, uint32 V) { MapPRG(r, A, V, 12); }
void setprg8r(int r, uint32 A, uint32 V) { MapPRG(r, A, V, 13); }
void setprg16r(int r, uint32 A, uint32 V) { MapPRG(r, A, V, 14); }
void setprg32r(int r, uint32 A, uint32 V) { MapPRG(r, A, V, 15); }
void setprg2(uint32 A, uint32 V) { MapPRG(0, A, V, 11); }
void setprg4(uint32 A, uint32 V) { MapPRG(0, A, V, 12); }
void setprg8(uint32 A, uint32 V) { MapPRG(0, A, V, 13); }
void setprg16(uint32 A, uint32 V) { MapPRG(0, A, V, 14); }
void setprg32(uint32 A, uint32 V) { MapPRG(0, A, V, 15); }

// ---- PPU side ----

// Maps (1 << shift) bytes of CHR chip r at pattern address A, bank V; an absent chip changes
// nothing. Pages written become writable through $2007 exactly when the chip is RAM.
static void MapCHR(int r, uint32 A, uint32 V, int shift) {
  if (r < 0 || r >= 32 || !CHRptr[r] || CHRsize[r] < kCHRPage) return;
  ZORVPPU_LineUpdate();
  A &= ~(kCHRPage - 1);
  const uint32 first = A >> 10;
  const uint32 pages = 1u << (shift - 10);
  const uint32 size = 1u << shift;
  for (uint32 x = 0; x < pages && first + x < 8; x++) {
    uint32 p = first + x;
    if (CHRsize[r] >= size) {
      uint32 bank = V & ((CHRsize[r] >> shift) - 1);
      VPageR[p] = BiasPage(CHRptr[r] + bank * size, A);
    } else {
      uint32 bank = (V * pages + x) & CHRmask1[r];
      VPageR[p] = BiasPage(CHRptr[r] + bank * kCHRPage, A + x * kCHRPage);
    }
    if (CHRram[r])
      PPUCHRRAM |= static_cast<uint8>(1u << p);
    else
      PPUCHRRAM &= static_cast<uint8>(~(1u << p));
  }
}

void setchr1r(int r, uint32 A, uint32 V) { MapCHR(r, A, V, 10); }
void setchr2r(int r, uint32 A, uint32 V) { MapCHR(r, A, V, 11); }
void setchr4r(int r, uint32 A, uint32 V) { MapCHR(r, A, V, 12); }
void setchr8r(int r, uint32 V) { MapCHR(r, 0, V, 13); }
void setchr1(uint32 A, uint32 V) { MapCHR(0, A, V, 10); }
void setchr2(uint32 A, uint32 V) { MapCHR(0, A, V, 11); }
void setchr4(uint32 A, uint32 V) { MapCHR(0, A, V, 12); }
void setchr8(uint32 V) { MapCHR(0, 0, V, 13); }

// Points `count` pattern pages from A at board memory p (already offset to the bank), writable.
static void MapVRAM(uint8 *p, uint32 A, uint32 count) {
  if (!p) return;
  A &= ~(kCHRPage - 1);
  const uint32 first = A >> 10;
  for (uint32 x = 0; x < count && first + x < 8; x++) {
    VPageR[first + x] = BiasPage(p, A);
    PPUCHRRAM |= static_cast<uint8>(1u << (first + x));
  }
}

void setvram8(uint8 *p) { MapVRAM(p, 0, 8); }
void setvram4(uint32 A, uint8 *p) { MapVRAM(p, A, 4); }

void setvramb1(uint8 *p, uint32 A, uint32 b) {
  ZORVPPU_LineUpdate();
  MapVRAM(p ? p + b * 1024 : p, A, 1);
}
void setvramb2(uint8 *p, uint32 A, uint32 b) {
  ZORVPPU_LineUpdate();
  MapVRAM(p ? p + b * 2048 : p, A, 2);
}
void setvramb4(uint8 *p, uint32 A, uint32 b) {
  ZORVPPU_LineUpdate();
  MapVRAM(p ? p + b * 4096 : p, A, 4);
}
void setvramb8(uint8 *p, uint32 b) {
  ZORVPPU_LineUpdate();
  MapVRAM(p ? p + b * 8192 : p, 0, 8);
}

// ---- Name tables ----

void setmirror(int t) {
  ZORVPPU_LineUpdate();
  if (mirrorhard) return;
  switch (t) {
    case MI_H:
      vnapage[0] = vnapage[1] = NTARAM;
      vnapage[2] = vnapage[3] = NTARAM + 0x400;
      break;
    case MI_V:
      vnapage[0] = vnapage[2] = NTARAM;
      vnapage[1] = vnapage[3] = NTARAM + 0x400;
      break;
    case MI_0:
      vnapage[0] = vnapage[1] = vnapage[2] = vnapage[3] = NTARAM;
      break;
    case MI_1:
      vnapage[0] = vnapage[1] = vnapage[2] = vnapage[3] = NTARAM + 0x400;
      break;
    default:
      break;
  }
  PPUNTARAM = 0x0F;
}

// The console has only 2 KiB of name-table RAM: each slot takes page 0 or 1 of it.
void setmirrorw(int a, int b, int c, int d) {
  ZORVPPU_LineUpdate();
  vnapage[0] = NTARAM + (a & 1) * 0x400;
  vnapage[1] = NTARAM + (b & 1) * 0x400;
  vnapage[2] = NTARAM + (c & 1) * 0x400;
  vnapage[3] = NTARAM + (d & 1) * 0x400;
}

void setntamem(uint8 *p, int ram, uint32 b) {
  ZORVPPU_LineUpdate();
  if (b > 3 || !p) return;
  vnapage[b] = p;
  if (ram)
    PPUNTARAM |= static_cast<uint8>(1u << b);
  else
    PPUNTARAM &= static_cast<uint8>(~(1u << b));
}

// ---- Bus handlers for cartridge space ----

// An unmapped page floats: the CPU sees the last byte on the data bus.
uint8 CartBR(uint32 A) {
  uint8 *p = Page[A >> 11];
  return ZORV_LIKELY(p != nullptr) ? p[A] : X.DB;
}

void CartBW(uint32 A, uint8 V) {
  uint8 *p = Page[A >> 11];
  if (PRGIsRAM[A >> 11] && p) p[A] = V;
}

// Boards install this where the page may be unmapped on purpose; CartBR already floats there.
uint8 CartBROB(uint32 A) { return CartBR(A); }

uint8 *ZORV_CartPageByte(uint32 A) {
  A &= 0xFFFF;
  uint8 *p = Page[A >> 11];
  if (!p) return nullptr;
  uint8 *b = p + A;
  // A page left as the reset made it shows the shared empty block, which belongs to no chip.
  if (b >= nothing && b < nothing + sizeof nothing) return nullptr;
  return b;
}
