// Discrete data-latch boards and NROM.
//
// Each board is ROM plus one 8-bit register that latches the data byte of any CPU write inside
// its window; the latched byte L alone picks the banks (and on some boards one-screen mirroring).
// Bank numbers go to the cartridge layer unmasked: ~0 is the last bank of any chip, and banks
// 0 and 1 at $8000/$C000 show a fixed 32 KiB image or a 16 KiB one twice.
//
//   board             window        power  PRG                        CHR                mirroring
//   UNROM (2)         $8000-$FFFF   0      16K L, last                8K 0               header
//   CNROM (3)         $8000-$FFFF   0      fixed                      8K L&3             header
//   ANROM (7)         $8000-$FFFF   0      32K L&15                   8K 0               1scr L.4
//   11, 144           $8000/1-FFFF  0      32K L&15                   8K L>>4            header
//   CPROM (13)        $8000-$FFFF   0      fixed                      4K 0, 4K L&3       header
//   36 ($F000-$FFFE), 66/MHROM, 140 ($6000-$7FFF), 240 ($4020-$5FFF):
//                                   0      32K L>>4                   8K L&15            header
//   38                $7000-$7FFF   0      32K L&3                    8K L>>2            header
//   70                $8000-$FFFF   0      16K L>>4, last             8K L&15            header
//   78                $8000-$FFFF   0      16K L&7, last              8K L>>4            1scr L.3
//   87                $6000-$FFFF   $FF    fixed                      8K L>>1            header
//   93                $8000-$FFFF   0      16K L>>4, last             8K 0               header
//   94                $8000-$FFFF   0      16K L>>2, last             8K 0               header
//   107               $8000-$FFFF   $FF    32K (L>>1)&3               8K L&7             header
//   113               $4100-$7FFF   0      32K (L>>3)&7               8K L.6:L&7         header
//   152               $8000-$FFFF   0      16K (L>>4)&7, last         8K L&15            1scr L.7
//   180               $8000-$FFFF   0      16K 0, 16K L at $C000      8K 0               header
//   184               $6000-$7FFF   0      fixed                      4K L, 4K L>>4      header
//   A65AS             $8000-$FFFF   0      see A65ASSync              8K 0               see there
#include "boards/boards.h"
#include "boards/datalatch.h"
#include "bus.h"
#include "message.h"
#include "state.h"

uint8 latche;
uint16 latcheaddr;
static uint16 latcheinit;
static uint16 addrreg0, addrreg1;
static void (*WSync)(void);
static readfunc defread = CartBR;
static bool byaddress;  // the core latches the write's address, not its data

void LatchWrite(uint32 A, uint8 V) {
  latche = V;
  WSync();
}

// Address latches trace every write: their games are menus that write rarely.
static void AddrLatchWrite(uint32 A, uint8 V) {
  ZORV_BoardLog("%04x:%02x\n", A, V);
  latcheaddr = static_cast<uint16>(A);
  WSync();
}

static void LatchLoad(void) {
  if (byaddress)
    latcheaddr = latcheinit;
  else
    latche = static_cast<uint8>(latcheinit);
}

void LatchPower(void) {
  LatchLoad();
  WSync();
  SetReadHandler(0x8000, 0xFFFF, defread);
  SetWriteHandler(addrreg0, addrreg1, byaddress ? AddrLatchWrite : LatchWrite);
}

void LatchReset(void) {
  LatchLoad();
  WSync();
}

static void LatchRestore(int version) { WSync(); }

static void LatchSetup(CartInfo *info, void (*sync)(void), uint16 init, uint16 adr0, uint16 adr1) {
  latcheinit = init;
  WSync = sync;
  addrreg0 = adr0;
  addrreg1 = adr1;
  info->Power = LatchPower;
  GameStateRestore = LatchRestore;
}

void LatchInit(CartInfo *info, void (*sync)(void), uint8 init, uint16 adr0, uint16 adr1) {
  LatchSetup(info, sync, init, adr0, adr1);
  byaddress = false;
  defread = CartBR;
  AddExState(&latche, 1, 0, "LATC");
}

void AddrLatchInit(CartInfo *info, void (*sync)(void), uint16 init, readfunc read) {
  LatchSetup(info, sync, init, 0x8000, 0xFFFF);
  byaddress = true;
  defread = read;
  info->Reset = LatchReset;
  AddExState(&latcheaddr, 2, 1, "LATC");
}

// ---- PRG layouts several boards share ----

// A switchable 16 KiB bank at $8000, the last one fixed at $C000.
static void PRG16Last(uint32 bank) {
  setprg16(0x8000, bank);
  setprg16(0xC000, ~0u);
}

// No PRG switching: the first 32 KiB (a 16 KiB image shows at both halves).
static void PRGFixed(void) {
  setprg16(0x8000, 0);
  setprg16(0xC000, 1);
}

// ---- Sync routines ----

static void UNROMSync(void) { PRG16Last(latche); setchr8(0); }
static void CNROMSync(void) { PRGFixed(); setchr8(latche & 3); }
static void ANROMSync(void) {
  setprg32(0x8000, latche & 0x0F);
  setchr8(0);
  setmirror(MI_0 + ((latche >> 4) & 1));
}
static void Sync11(void) { setprg32(0x8000, latche & 0x0F); setchr8(latche >> 4); }
static void CPROMSync(void) {
  PRGFixed();
  setchr4(0x0000, 0);
  setchr4(0x1000, latche & 3);
}
static void Sync66(void) { setprg32(0x8000, latche >> 4); setchr8(latche & 0x0F); }
static void Sync38(void) { setprg32(0x8000, latche & 3); setchr8(latche >> 2); }
static void Sync70(void) { PRG16Last(latche >> 4); setchr8(latche & 0x0F); }
static void Sync78(void) {
  PRG16Last(latche & 7);
  setchr8(latche >> 4);
  setmirror(MI_0 + ((latche >> 3) & 1));
}
// The CHR bank is the latch shifted right: bit 0 of the write is not wired.
static void Sync87(void) { PRGFixed(); setchr8(latche >> 1); }
static void Sync93(void) { PRG16Last(latche >> 4); setchr8(0); }
static void Sync94(void) { PRG16Last(latche >> 2); setchr8(0); }
static void Sync107(void) { setprg32(0x8000, (latche >> 1) & 3); setchr8(latche & 7); }
// CHR bank bit 3 comes from latch bit 6.
static void Sync113(void) {
  setprg32(0x8000, (latche >> 3) & 7);
  setchr8(((latche >> 3) & 8) | (latche & 7));
}
static void Sync152(void) {
  PRG16Last((latche >> 4) & 7);
  setchr8(latche & 0x0F);
  setmirror(MI_0 + (latche >> 7));
}
static void Sync180(void) {
  setprg16(0x8000, 0);
  setprg16(0xC000, latche);
  setchr8(0);
}
static void Sync184(void) {
  PRGFixed();
  setchr4(0x0000, latche);
  setchr4(0x1000, latche >> 4);
}
// Bit 6 picks 32 KiB mode; otherwise bits 4-5 are an outer 128 KiB block, bits 0-2 the 16 KiB
// bank inside it, with the block's last bank at $C000. Bit 7 picks one-screen (page from bit 5),
// else bit 3 picks horizontal (set) or vertical (clear).
static void A65ASSync(void) {
  if (latche & 0x40) {
    setprg32(0x8000, (latche >> 1) & 0x0F);
  } else {
    uint32 outer = (latche & 0x30) >> 1;
    setprg16(0x8000, outer | (latche & 7));
    setprg16(0xC000, outer | 7);
  }
  setchr8(0);
  if (latche & 0x80)
    setmirror(MI_0 + ((latche >> 5) & 1));
  else
    setmirror((latche & 8) ? MI_H : MI_V);
}

// ---- Board inits ----

void UNROM_Init(CartInfo *info) { LatchInit(info, UNROMSync, 0, 0x8000, 0xFFFF); }
void CNROM_Init(CartInfo *info) { LatchInit(info, CNROMSync, 0, 0x8000, 0xFFFF); }
void ANROM_Init(CartInfo *info) { LatchInit(info, ANROMSync, 0, 0x8000, 0xFFFF); }
void Mapper11_Init(CartInfo *info) { LatchInit(info, Sync11, 0, 0x8000, 0xFFFF); }
void CPROM_Init(CartInfo *info) { LatchInit(info, CPROMSync, 0, 0x8000, 0xFFFF); }
void Mapper36_Init(CartInfo *info) { LatchInit(info, Sync66, 0, 0xF000, 0xFFFE); }
void Mapper38_Init(CartInfo *info) { LatchInit(info, Sync38, 0, 0x7000, 0x7FFF); }
void MHROM_Init(CartInfo *info) { LatchInit(info, Sync66, 0, 0x8000, 0xFFFF); }
void Mapper70_Init(CartInfo *info) { LatchInit(info, Sync70, 0, 0x8000, 0xFFFF); }
void Mapper78_Init(CartInfo *info) { LatchInit(info, Sync78, 0, 0x8000, 0xFFFF); }
void Mapper87_Init(CartInfo *info) { LatchInit(info, Sync87, 0xFF, 0x6000, 0xFFFF); }
void SUNSOFT_UNROM_Init(CartInfo *info) { LatchInit(info, Sync93, 0, 0x8000, 0xFFFF); }
void Mapper94_Init(CartInfo *info) { LatchInit(info, Sync94, 0, 0x8000, 0xFFFF); }
void Mapper107_Init(CartInfo *info) { LatchInit(info, Sync107, 0xFF, 0x8000, 0xFFFF); }
void Mapper113_Init(CartInfo *info) { LatchInit(info, Sync113, 0, 0x4100, 0x7FFF); }
void Mapper140_Init(CartInfo *info) { LatchInit(info, Sync66, 0, 0x6000, 0x7FFF); }
void Mapper144_Init(CartInfo *info) { LatchInit(info, Sync11, 0, 0x8001, 0xFFFF); }
void Mapper152_Init(CartInfo *info) { LatchInit(info, Sync152, 0, 0x8000, 0xFFFF); }
void Mapper180_Init(CartInfo *info) { LatchInit(info, Sync180, 0, 0x8000, 0xFFFF); }
void Mapper184_Init(CartInfo *info) { LatchInit(info, Sync184, 0, 0x6000, 0x7FFF); }
void Mapper240_Init(CartInfo *info) { LatchInit(info, Sync66, 0, 0x4020, 0x5FFF); }
void BMCA65AS_Init(CartInfo *info) { LatchInit(info, A65ASSync, 0, 0x8000, 0xFFFF); }

// ---- NROM: no register at all ----

// Games do write to ROM space; the write changes nothing and is logged as a diagnostic.
static void NROMWrite(uint32 A, uint8 V) { ZORV_BoardLog("bs %04x %02x\n", A, V); }

static void NROMPower(void) {
  PRG16Last(0);
  setchr8(0);
  SetReadHandler(0x8000, 0xFFFF, CartBR);
  SetWriteHandler(0x4020, 0xFFFF, NROMWrite);
}

void NROM_Init(CartInfo *info) { info->Power = NROMPower; }
