// Boards whose registers, protection and security read-backs sit in $4020-$5FFF.
//
//   board            writes                                reads                       mapping
//   164              $5000 D1, $5100 D0, $5300 D2 (A&$7300) -                          32K (D0<<4)|(D1&15); 8K RAM
//   163              $5000 D1 (bit 7 clear before line 128:  $5100 D2; $5500 D2 once     as 164; with D1.7 CHR 4K
//                    CHR 0), $5200 D0, $5300 D2; $5101      strobed, else 0; others 4   halves 1 from line 127,
//                    strobe; $5100 = 6: 32K 3 at once                                   0 from line 239
//   186              $4200-$43FF regs[A&3]                 $4202 $40, $4204+ $FF       $6000 RAM page r0>>6,
//                                                                                      16K r1, 16K 0; RAM $4400-$4EFF
//   216              $8000-$FFFF address: A&1, (A>>1)&7;   $5000 security stream       32K, CHR 8K
//                    $5000 security device
//   DREAMTECH01      $5020 L&7                             -                           16K L, 16K 8
//   132, 22211, 173  $4100-$4103 reg[A&3], $8000 cmd       $4100 (r2^r1)|$40 (173: 1)   32K (r2>>2)&1, CHR r2&3
//   172              as 132                                as 132                      CHR bits 1,0 = (r2^cmd) bits 4,5
#include <cstring>
#include "boards/boards.h"
#include "bus.h"
#include "memory.h"
#include "ppu.h"
#include "state.h"
#include "zorv.h"

// ---- 163, 164 ----

static uint8 DRegs164[8], cmd164, laststrobe, trigger;
static uint8 *WRAM164;

static void Sync164(void) { setprg32(0x8000, (DRegs164[0] << 4) | (DRegs164[1] & 0x0F)); }

static void Write164(uint32 A, uint8 V) {
  switch (A & 0x7300) {
    case 0x5000: DRegs164[1] = V; Sync164(); break;
    case 0x5100: DRegs164[0] = V; Sync164(); break;
    case 0x5300: DRegs164[2] = V; break;
  }
}
static void Write163(uint32 A, uint8 V) {
  if (A == 0x5101) {
    if (laststrobe && !V) trigger ^= 1;
    laststrobe = V;
  } else if (A == 0x5100 && V == 6) {
    setprg32(0x8000, 3);
  } else {
    switch (A & 0x7300) {
      case 0x5000:
        DRegs164[1] = V;
        Sync164();
        if (!(V & 0x80) && scanline <= 127) setchr8(0);
        break;
      case 0x5200: DRegs164[0] = V; Sync164(); break;
      case 0x5300: DRegs164[2] = V; break;
    }
  }
}
static uint8 ReadLow163(uint32 A) {
  switch (A & 0x7700) {
    case 0x5100: return DRegs164[2];
    case 0x5500: return trigger ? DRegs164[2] : 0;
    default: return 4;
  }
}
static void M163HB(void) {
  if (!(DRegs164[1] & 0x80)) return;
  if (scanline == 127) {
    setchr4(0x0000, 1);
    setchr4(0x1000, 1);
  } else if (scanline == 239) {
    setchr4(0x0000, 0);
    setchr4(0x1000, 0);
  }
}
static void Power164(void) {
  std::memset(DRegs164, 0, sizeof DRegs164);
  DRegs164[1] = 0xFF;
  cmd164 = 0;
  SetReadHandler(0x8000, 0xFFFF, CartBR);
  SetWriteHandler(0x4020, 0x5FFF, Write164);
  setprg8r(0x10, 0x6000, 0);
  SetReadHandler(0x6000, 0x7FFF, CartBR);
  SetWriteHandler(0x6000, 0x7FFF, CartBW);
  setchr8(0);
  Sync164();
}
static void Power163(void) {
  Power164();
  laststrobe = 1;
  SetWriteHandler(0x4020, 0x5FFF, Write163);
  SetReadHandler(0x5000, 0x5FFF, ReadLow163);
}
static void Close164(void) {
  if (WRAM164) ZORV_gfree(WRAM164);
  WRAM164 = nullptr;
}
static void Restore164(int version) { Sync164(); }

// The work RAM is saved with the registers and, with the header's battery bit, kept in the
// battery file.
static void Init164(CartInfo *info, void (*power)(void)) {
  info->Power = power;
  info->Close = Close164;
  GameStateRestore = Restore164;
  laststrobe = trigger = 0;
  WRAM164 = static_cast<uint8 *>(ZORV_gmalloc(8192));
  std::memset(WRAM164, 0, 8192);
  SetupCartPRGMapping(0x10, WRAM164, 8192, 1);
  if (info->battery) {
    info->SaveGame[0] = WRAM164;
    info->SaveGameLen[0] = 8192;
  }
  AddExState(&cmd164, 1, 0, "CMD");
  AddExState(&laststrobe, 1, 0, "STB");
  AddExState(&trigger, 1, 0, "TRG");
  AddExState(DRegs164, 8, 0, "DREG");
  AddExState(WRAM164, 8192, 0, "WRAM");
}
void Mapper164_Init(CartInfo *info) { Init164(info, Power164); }
void Mapper163_Init(CartInfo *info) {
  Init164(info, Power163);
  GameHBIRQHook = M163HB;
}

// ---- 186 ----

static uint8 regs186[4];
static uint8 *WRAM186;
static uint8 SWRAM186[2816];

static void Sync186(void) {
  setprg8r(0x10, 0x6000, regs186[0] >> 6);
  setprg16(0x8000, regs186[1]);
  setprg16(0xC000, 0);
}
static void M186Write(uint32 A, uint8 V) {
  regs186[A & 3] = V;
  Sync186();
}
static uint8 M186Read(uint32 A) {
  switch (A) {
    case 0x4202: return 0x40;
    case 0x4200: case 0x4201: case 0x4203: return 0;
    default: return 0xFF;
  }
}
static uint8 ASWRAM186(uint32 A) { return SWRAM186[A - 0x4400]; }
static void BSWRAM186(uint32 A, uint8 V) { SWRAM186[A - 0x4400] = V; }
static void M186Power(void) {
  setchr8(0);
  SetReadHandler(0x6000, 0xFFFF, CartBR);
  SetWriteHandler(0x6000, 0xFFFF, CartBW);
  SetReadHandler(0x4200, 0x43FF, M186Read);
  SetWriteHandler(0x4200, 0x43FF, M186Write);
  SetReadHandler(0x4400, 0x4EFF, ASWRAM186);
  SetWriteHandler(0x4400, 0x4EFF, BSWRAM186);
  regs186[0] = regs186[1] = regs186[2] = regs186[3];
  Sync186();
}
static void M186Close(void) {
  if (WRAM186) ZORV_gfree(WRAM186);
  WRAM186 = nullptr;
}
static void M186Restore(int version) { Sync186(); }

void Mapper186_Init(CartInfo *info) {
  info->Power = M186Power;
  info->Close = M186Close;
  GameStateRestore = M186Restore;
  std::memset(regs186, 0, sizeof regs186);
  std::memset(SWRAM186, 0, sizeof SWRAM186);
  WRAM186 = static_cast<uint8 *>(ZORV_gmalloc(32768));
  std::memset(WRAM186, 0, 32768);
  SetupCartPRGMapping(0x10, WRAM186, 32768, 1);
  AddExState(WRAM186, 32768, 0, "WRAM");
  AddExState(regs186, 4, 0, "DREG");
  AddExState(SWRAM186, sizeof SWRAM186, 0, "SWRAM");
}

// ---- 216 and its security device ----

// The bytes the security device streams. Placeholder: the device's own 128 bytes are not known
// here; byte i is i.
static constexpr uint8 sim0array[128] = {
    0,   1,   2,   3,   4,   5,   6,   7,   8,   9,   10,  11,  12,  13,  14,  15,
    16,  17,  18,  19,  20,  21,  22,  23,  24,  25,  26,  27,  28,  29,  30,  31,
    32,  33,  34,  35,  36,  37,  38,  39,  40,  41,  42,  43,  44,  45,  46,  47,
    48,  49,  50,  51,  52,  53,  54,  55,  56,  57,  58,  59,  60,  61,  62,  63,
    64,  65,  66,  67,  68,  69,  70,  71,  72,  73,  74,  75,  76,  77,  78,  79,
    80,  81,  82,  83,  84,  85,  86,  87,  88,  89,  90,  91,  92,  93,  94,  95,
    96,  97,  98,  99,  100, 101, 102, 103, 104, 105, 106, 107, 108, 109, 110, 111,
    112, 113, 114, 115, 116, 117, 118, 119, 120, 121, 122, 123, 124, 125, 126, 127};

static uint8 prg_reg216, chr_reg216;
static uint8 sim0reg, sim0bit, sim0byte, sim0parity, sim0bcnt;
static uint16 sim0data;

static void Sync216(void) {
  setprg32(0x8000, prg_reg216);
  setchr8(chr_reg216);
}
static void M216WriteHi(uint32 A, uint8 V) {
  prg_reg216 = A & 1;
  chr_reg216 = (A >> 1) & 7;
  Sync216();
}
static void M216Write5000(uint32 A, uint8 V) {
  sim0reg = V;
  if (!V) {
    sim0parity = sim0byte = sim0bit = 0;
    sim0data = sim0array[0];
    sim0bcnt = 0x80;
  } else if (V & 0x20) {
    sim0bcnt = 0x20;
  }
}
static uint8 M216Read5000(uint32 A) {
  if (sim0reg & 0x60) {
    const uint8 r = ((sim0reg << 1) ^ sim0reg) & 0x40;
    if (!zorvindbg) sim0reg = r;
    return r;
  }
  if (sim0bit < 8) {
    const uint8 r = static_cast<uint8>((sim0data & 1) << 6);
    if (zorvindbg) return r;
    sim0data >>= 1;
    sim0parity += static_cast<uint8>(sim0data);
    sim0bit++;
    return r;
  }
  if (sim0bit == 8) {
    if (!zorvindbg) sim0bit = 9;
    return sim0parity & 1;
  }
  if (sim0bit == 9) {
    if (sim0byte == sim0bcnt || sim0byte >= 127) return 0x60;  // the end of the stream
    if (zorvindbg) return 0;
    sim0byte++;
    sim0bit = 0;
    sim0data = sim0array[sim0byte & 127];
    return 0;
  }
  return 0;
}
static void Power216(void) {
  prg_reg216 = chr_reg216 = 0;
  Sync216();
  SetReadHandler(0x8000, 0xFFFF, CartBR);
  SetWriteHandler(0x8000, 0xFFFF, M216WriteHi);
  SetWriteHandler(0x5000, 0x5000, M216Write5000);
  SetReadHandler(0x5000, 0x5000, M216Read5000);
}
static void Restore216(int version) { Sync216(); }

void Mapper216_Init(CartInfo *info) {
  info->Power = Power216;
  GameStateRestore = Restore216;
  sim0reg = sim0bit = sim0byte = sim0parity = sim0bcnt = 0;
  sim0data = 0;
  AddExState(&prg_reg216, 1, 0, "PREG");
  AddExState(&chr_reg216, 1, 0, "CREG");
  AddExState(&sim0reg, 1, 0, "SREG");
  AddExState(&sim0bit, 1, 0, "SBIT");
  AddExState(&sim0byte, 1, 0, "SBYT");
  AddExState(&sim0parity, 1, 0, "SPAR");
  AddExState(&sim0bcnt, 1, 0, "SCNT");
  AddExState(&sim0data, 2, 1, "SDAT");
}

// ---- DREAMTECH01 ----

static uint8 dream_latch;

static void DreamSync(void) {
  setprg16(0x8000, dream_latch);
  setprg16(0xC000, 8);
}
static void DREAMWrite(uint32 A, uint8 V) {
  dream_latch = V & 7;
  DreamSync();
}
static void DREAMPower(void) {
  dream_latch = 0;
  DreamSync();
  setchr8(0);
  SetReadHandler(0x8000, 0xFFFF, CartBR);
  SetWriteHandler(0x5020, 0x5020, DREAMWrite);
}
static void DreamRestore(int version) { DreamSync(); }

void DreamTech01_Init(CartInfo *info) {
  info->Power = DREAMPower;
  GameStateRestore = DreamRestore;
  AddExState(&dream_latch, 1, 0, "LATCH");
}

// ---- 132, 172, 173, 22211 ----

static uint8 reg22211[4], cmd22211, is172, is173;

static void Sync22211(void) {
  setprg32(0x8000, (reg22211[2] >> 2) & 1);
  if (is172) {
    const uint8 x = reg22211[2] ^ cmd22211;
    setchr8((((x >> 4) & 1) << 1) | ((x >> 5) & 1));
  } else {
    setchr8(reg22211[2] & 3);
  }
}
static void UNL22211WriteLo(uint32 A, uint8 V) { reg22211[A & 3] = V; }
static void UNL22211WriteHi(uint32 A, uint8 V) {
  cmd22211 = V;
  Sync22211();
}
static uint8 UNL22211ReadLo(uint32 A) { return (reg22211[2] ^ reg22211[1]) | (is173 ? 1 : 0x40); }
static void UNL22211Power(void) {
  Sync22211();
  SetReadHandler(0x8000, 0xFFFF, CartBR);
  SetReadHandler(0x4100, 0x4100, UNL22211ReadLo);
  SetWriteHandler(0x4100, 0x4103, UNL22211WriteLo);
  SetWriteHandler(0x8000, 0xFFFF, UNL22211WriteHi);
}
static void Restore22211(int version) { Sync22211(); }

static void Init22211(CartInfo *info, uint8 m172, uint8 m173) {
  is172 = m172;
  is173 = m173;
  std::memset(reg22211, 0, sizeof reg22211);
  cmd22211 = 0;
  info->Power = UNL22211Power;
  GameStateRestore = Restore22211;
  AddExState(reg22211, 4, 0, "REGS");
  AddExState(&cmd22211, 1, 0, "CMD");
}
void UNL22211_Init(CartInfo *info) { Init22211(info, 0, 0); }
void Mapper172_Init(CartInfo *info) { Init22211(info, 1, 0); }
void Mapper173_Init(CartInfo *info) { Init22211(info, 0, 1); }
