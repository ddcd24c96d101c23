// Address-latch boards: a write anywhere in $8000-$FFFF latches its 16-bit address (the data
// byte is ignored) and the address A alone picks the banks and the mirroring. They run on the
// data-latch core in its address mode, which also reloads the latch on a soft reset.
//
//   board               power  PRG                                   CHR 8K     mirroring
//   CC-21               0      32K 0                                 A&1        1scr (A>>1)&1
//   D1038 (60)          0      A.7: 16K (A>>4)&7 twice; else 32K (A>>5)&3
//                                                                    A&7        A.3 H, else V
//   GK-192 (58)         0      A.6: 16K A&7 twice; else 32K (A>>1)&3 (A>>3)&7   A.7 H, else V
//   200                 $FF    16K A&7 twice                         A&7        A.3 V, else H
//   190in1              0      16K (A>>2)&7 twice                    (A>>2)&7   A.0 H, else V
//
// D1038 also has a menu switch: while latch bit 8 is set, $8000-$FFFF read the switch (0-3)
// instead of ROM; a soft reset steps the switch and leaves the latch alone.
#include "boards/boards.h"
#include "boards/datalatch.h"
#include "state.h"
#include "zorv.h"

static void PRG16Twice(uint32 bank) {
  setprg16(0x8000, bank);
  setprg16(0xC000, bank);
}

static void CC21Sync(void) {
  setprg32(0x8000, 0);
  setchr8(latcheaddr & 1);
  setmirror(MI_0 + ((latcheaddr >> 1) & 1));
}

static void D1038Sync(void) {
  const uint32 A = latcheaddr;
  if (A & 0x80)
    PRG16Twice((A >> 4) & 7);
  else
    setprg32(0x8000, (A >> 5) & 3);
  setchr8(A & 7);
  setmirror((A & 8) ? MI_H : MI_V);
}

static void GK192Sync(void) {
  const uint32 A = latcheaddr;
  if (A & 0x40)
    PRG16Twice(A & 7);
  else
    setprg32(0x8000, (A >> 1) & 3);
  setchr8((A >> 3) & 7);
  setmirror((A & 0x80) ? MI_H : MI_V);
}

static void Sync200(void) {
  PRG16Twice(latcheaddr & 7);
  setchr8(latcheaddr & 7);
  setmirror((latcheaddr & 8) ? MI_V : MI_H);
}

static void Sync190in1(void) {
  PRG16Twice((latcheaddr >> 2) & 7);
  setchr8((latcheaddr >> 2) & 7);
  setmirror((latcheaddr & 1) ? MI_H : MI_V);
}

// ---- D1038 menu switch: kept from program start, stepped by reset only ----

static uint8 dipswitch;

static uint8 D1038Read(uint32 A) { return (latcheaddr & 0x100) ? dipswitch : CartBR(A); }
static void D1038Reset(void) { dipswitch = (dipswitch + 1) & 3; }
static void D1038Restore(int version) {
  dipswitch &= 3;
  D1038Sync();
}

void UNLCC21_Init(CartInfo *info) { AddrLatchInit(info, CC21Sync, 0, CartBR); }
void BMCD1038_Init(CartInfo *info) {
  AddrLatchInit(info, D1038Sync, 0, D1038Read);
  info->Reset = D1038Reset;
  GameStateRestore = D1038Restore;
  AddExState(&dipswitch, 1, 0, "DIPSW");
}
void BMCGK192_Init(CartInfo *info) { AddrLatchInit(info, GK192Sync, 0, CartBR); }
void Mapper200_Init(CartInfo *info) { AddrLatchInit(info, Sync200, 0xFF, CartBR); }
void BMC190in1_Init(CartInfo *info) { AddrLatchInit(info, Sync190in1, 0, CartBR); }
