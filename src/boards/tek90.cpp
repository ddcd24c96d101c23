// The TEK90 family: 90, 160 and UNIF TEK90; 209 adds a CHR latch switched by pattern fetches;
// 211 always may take name tables from CHR ROM.
//
//   $5800/$5801  multiplier operands; reads: low and high byte of the product
//   $5803        scratch register; other reads of $5000-$5FFF: the jumper (+$40 per reset)
//   $8000-$8003  PRG banks ($8FF1-$8FFF ignored)
//   $9000-$9007  CHR bank low bytes; $A000-$A007 high bytes
//   $B000-$B007  name-table banks: A&3, low byte (A.2 clear) or high byte (set)
//   $C000-$C007  counter: 0 enable (0 acks), 1 mode, 2 disable+ack, 3 enable, 4 prescaler,
//                5 count (both XORed with 6 when loaded), 6 XOR, 7 prescaler size (stored only)
//   $D000-$D003  modes ($D600-$DFFF ignored):
//                D0: 0-2 PRG mode, 3-4 CHR mode (8/4/2/1 KiB), 5 ROM name tables allowed (209),
//                    6 ROM name tables only, 7 PRG at $6000
//                D1: 0-1 mirroring, 7 compared with each name-table bank's bit 7
//                D3: 1-2 outer PRG (512 KiB), 0/3-4 outer CHR (256 KiB), 5 no outer CHR
// Counter mode ($C001): 0-1 clock (CPU cycles, 8 per line, PPU address changes, none),
// 2 three-bit prescaler, 6-7 direction (1 up, 2 down). Every write is traced.
#include <cstring>
#include "boards/boards.h"
#include "bus.h"
#include "message.h"
#include "ppu.h"
#include "state.h"
#include "x6502.h"
#include "zorv.h"

// Maps the PRG, CHR and name-table memory of a multi-mode board and runs a prescaled interrupt
// counter. Register writes store a byte and then rebuild the affected mapping from the stored
// registers through tekprom, tekvrom and mira, so those three can be rerun at any time, as after a
// state load. Three hooks offer clocks to the counter, from CPU cycles, scanlines and PPU fetches,
// and each checks IRQMode so that at most one of them drives ClockCounter. The PPU hook also moves
// the CHR latch on board 209. M90Init installs the hooks; M90Power installs the handlers and the
// starting registers.
static int is209, is211;
// chr holds indices into chrlow and chrhigh, not bank numbers: chr[0] is 0 or 2 for the lower 4
// KiB, chr[1] is 4 or 6 for the upper.
static uint8 tkcom[4], prgb[4], chrlow[8], chrhigh[8], chr[2];
static uint16 names[4];
static uint8 mul[2], regie, tekker;
static uint8 IRQMode, IRQPre, IRQPreSize, IRQCount, IRQXOR, IRQa;
// The last PPU address seen while source 2 was selected; it is not part of the saved state.
static uint32 lastread;

// ---- Banks ----

static void tekprom(void) {
  // The outer bank bits stay in place (0, 2, 4 or 6) and are shifted to suit each bank size. With
  // D3 = 2, o8 is 0x40, o16 is 0x20 and o32 is 0x10, and all three point 512 KiB into the ROM.
  const uint32 O = tkcom[3] & 6;
  const uint32 o8 = O << 5, o16 = O << 4, o32 = O << 3;
  const int mode = tkcom[0] & 7;
  // With bit 7 clear nothing is mapped here, so $6000 keeps whatever it had.
  if (tkcom[0] & 0x80) {
    switch (mode & 3) {
      // prgb[3] counts in the bank size of the current mode, and $6000 shows the last 8 KiB of
      // that bank: in 32 KiB mode a value of 2 gives 2 * 4 + 3 = 11.
      case 0: setprg8(0x6000, ((prgb[3] * 4 + 3) & 0x3F) | o8); break;
      case 1: setprg8(0x6000, ((prgb[3] * 2 + 1) & 0x3F) | o8); break;
      default: setprg8(0x6000, (prgb[3] & 0x3F) | o8); break;
    }
  }
  // Modes 0-3 pin the top of the address space to the last bank of the 512 KiB block; modes 4-7
  // let prgb[3] choose it.
  switch (mode) {
    case 0: setprg32(0x8000, 0x0F | o32); break;
    case 1:
      setprg16(0x8000, (prgb[1] & 0x1F) | o16);
      setprg16(0xC000, 0x1F | o16);
      break;
    case 2:
    case 3:
      for (uint32 i = 0; i < 3; i++) setprg8(0x8000 + i * 0x2000, (prgb[i] & 0x3F) | o8);
      setprg8(0xE000, 0x3F | o8);
      break;
    case 4: setprg32(0x8000, (prgb[3] & 0x0F) | o32); break;
    case 5:
      setprg16(0x8000, (prgb[1] & 0x1F) | o16);
      setprg16(0xC000, (prgb[3] & 0x1F) | o16);
      break;
    default:
      for (uint32 i = 0; i < 4; i++) setprg8(0x8000 + i * 0x2000, (prgb[i] & 0x3F) | o8);
      break;
  }
}

static void tekvrom(void) {
  const int mode = (tkcom[0] >> 3) & 3;
  uint32 base = 0, mask = 0xFFFF;
  // The 256 KiB block number E and the mask both scale with the bank size, so the register can
  // only move inside the block. With D3 = 0x09, E is 3; in 1 KiB mode base is 0x300 and mask 0xFF,
  // which drops the high register entirely. With bit 5 set the full 16-bit number is used.
  if (!(tkcom[3] & 0x20)) {
    const uint32 E = (tkcom[3] & 1) | ((tkcom[3] & 0x18) >> 2);
    base = E << (5 + mode);
    mask = 0xFFu >> (3 - mode);
  }
  auto bank = [&](int i) { return base | (mask & ((uint32(chrhigh[i]) << 8) | chrlow[i])); };
  switch (mode) {
    case 0: setchr8(bank(0)); break;
    case 1:
      // Only 4 KiB mode goes through the latch, so switching by pattern fetches has no visible
      // effect in the other modes.
      setchr4(0x0000, bank(chr[0] & 7));
      setchr4(0x1000, bank(chr[1] & 7));
      break;
    case 2:
      for (int i = 0; i < 4; i++) setchr2(i * 0x800, bank(i * 2));
      break;
    default:
      for (int i = 0; i < 8; i++) setchr1(i * 0x400, bank(i));
      break;
  }
}

// Name tables: console RAM, or read-only 1 KiB pages of CHR ROM.
static void mira(void) {
  // Board 211 takes this path whatever D0 bit 5 says; board 90 never does and uses plain
  // mirroring.
  if (((tkcom[0] & 0x20) && is209) || is211) {
    for (uint32 i = 0; i < 4; i++) {
      // A page comes from console RAM when bit 7 of its bank equals bit 7 of D1, unless D0 bit 6
      // forces ROM. Bit 0 of the bank then picks which RAM page. If there is no CHR pointer, a
      // slot that asks for ROM keeps its old mapping.
      const bool ram = !(tkcom[0] & 0x40) && (names[i] & 0x80) == (tkcom[1] & 0x80);
      if (ram)
        setntamem(NTARAM + 0x400 * (names[i] & 1), 1, i);
      else if (CHRptr[0])
        setntamem(CHRptr[0] + 0x400 * (names[i] & CHRmask1[0]), 0, i);
    }
  } else {
    static constexpr int kMirror[4] = {MI_V, MI_H, MI_0, MI_1};
    setmirror(kMirror[tkcom[1] & 3]);
  }
}

// ---- Counter ----

static void ClockCounter(void) {
  // The prescaler is always a full byte; the mask decides how many low bits must roll over before
  // the main counter moves, giving a step every 8 or every 256 clocks.
  const uint8 mask = (IRQMode & 4) ? 7 : 0xFF;
  switch (IRQMode >> 6) {
    case 1:
      IRQPre++;
      // The order of the tests matters: the counter must advance even while IRQa is 0, which only
      // blocks raising the line. Counting up with a 3-bit prescaler from IRQPre 0 and IRQCount
      // 0xFE, 8 clocks give 0xFF and 16 give 0, which raises it.
      if (!(IRQPre & mask) && ++IRQCount == 0 && IRQa) X6502_IRQBegin(ZORV_IQEXT);
      break;
    case 2:
      IRQPre--;
      // Counting down, all masked bits set after the decrement means a borrow, and the line is
      // raised as the counter passes from 0 to 0xFF.
      if ((IRQPre & mask) == mask && --IRQCount == 0xFF && IRQa) X6502_IRQBegin(ZORV_IQEXT);
      break;
  }
}

static void CPUWrap(int a) {
  if (IRQMode & 3) return;
  for (int x = 0; x < a; x++) ClockCounter();
}

static void SLWrap(void) {
  if ((IRQMode & 3) != 1) return;
  for (int x = 0; x < 8; x++) ClockCounter();
}

static void M90PPU(uint32 A) {
  if ((IRQMode & 3) == 2) {
    // Repeated fetches from one address count once; each change is worth two clocks.
    if (lastread != A) {
      ClockCounter();
      ClockCounter();
    }
    lastread = A;
  }
  // Without the 209 latch the indices are held at 0 and 4, so 4 KiB mode reads registers 0 and 4.
  if (!is209) {
    chr[0] = 0;
    chr[1] = 4;
    return;
  }
  // Only fetches from $0FD0-$0FEF and $1FD0-$1FEF, the pattern data of tiles 0xFD and 0xFE, move
  // the latch. A fetch at $1FE8 sets chr[1] to 6. CHR is remapped at once, so later fetches see
  // the new bank.
  const uint32 page = A >> 8;
  if (page != 0x0F && page != 0x1F) return;
  const int h = page == 0x1F;
  if ((A & 0xF0) == 0xD0) {
    chr[h] = static_cast<uint8>(4 * h);
    tekvrom();
  } else if ((A & 0xF0) == 0xE0) {
    chr[h] = static_cast<uint8>(4 * h + 2);
    tekvrom();
  }
}

// ---- Registers ----

static void M90TekWrite(uint32 A, uint8 V) {
  // The mask ignores address bits 2-9, so these registers repeat every four bytes through $5BFF.
  switch (A & 0x5C03) {
    case 0x5800: mul[0] = V; break;
    case 0x5801: mul[1] = V; break;
    case 0x5803: regie = V; break;
  }
}

static uint8 M90TekRead(uint32 A) {
  switch (A & 0x5C03) {
    // The product is computed on each read as an int, so no bits are lost: 0xFF * 0xFF = 0xFE01
    // reads as 0x01 here and 0xFE at $5801.
    case 0x5800: return static_cast<uint8>(mul[0] * mul[1]);
    case 0x5801: return static_cast<uint8>((mul[0] * mul[1]) >> 8);
    case 0x5803: return regie;
    default: return tekker;
  }
}

static void M90PRGWrite(uint32 A, uint8 V) {
  ZORV_BoardLog("bs %04x %02x\n", A, V);
  prgb[A & 3] = V;
  tekprom();
}

static void M90CHRlowWrite(uint32 A, uint8 V) {
  ZORV_BoardLog("bs %04x %02x\n", A, V);
  chrlow[A & 7] = V;
  tekvrom();
}

static void M90CHRhiWrite(uint32 A, uint8 V) {
  ZORV_BoardLog("bs %04x %02x\n", A, V);
  chrhigh[A & 7] = V;
  tekvrom();
}

static void M90NTWrite(uint32 A, uint8 V) {
  ZORV_BoardLog("bs %04x %02x\n", A, V);
  uint16 &n = names[A & 3];
  n = (A & 4) ? static_cast<uint16>((n & 0x00FF) | (V << 8)) : static_cast<uint16>((n & 0xFF00) | V);
  mira();
}

static void M90IRQWrite(uint32 A, uint8 V) {
  ZORV_BoardLog("bs %04x %02x\n", A, V);
  switch (A & 7) {
    case 0:
      ZORV_BoardLog("%s IRQ (C000)\n", (V & 1) ? "Enable" : "Disable");
      IRQa = V & 1;
      // Disabling also drops a line already raised; enabling leaves it alone.
      if (!IRQa) X6502_IRQEnd(ZORV_IQEXT);
      break;
    case 1: {
      static const char *const kSource[4] = {"M2 cycles\n", "PPU A12 toggles\n", "PPU reads\n",
                                             "Writes to CPU space\n"};
      IRQMode = V;
      ZORV_BoardLog("IRQ Count method: %s", kSource[V & 3]);
      ZORV_BoardLog("Counter prescaler size: %s\n", (V & 4) ? "3 bits" : "8 bits");
      ZORV_BoardLog("Counter prescaler size adjust: %s\n", (V & 8) ? "Used C007" : "Normal Operation");
      const int dir = V >> 6;
      ZORV_BoardLog(dir == 1 ? "Counter Up\n" : dir == 2 ? "Counter Down\n" : "Counter Stopped\n");
      break;
    }
    case 2:
      ZORV_BoardLog("Disable IRQ (C002) scanline=%d\n", scanline);
      IRQa = 0;
      X6502_IRQEnd(ZORV_IQEXT);
      break;
    case 3:
      ZORV_BoardLog("Enable IRQ (C003) scanline=%d\n", scanline);
      IRQa = 1;
      break;
    case 4:
      // The XOR is applied once, at load, so $C006 has to be written before $C004 and $C005. A
      // later change leaves loaded values as they are: 0x0F with XOR 0xFF loads 0xF0.
      IRQPre = V ^ IRQXOR;
      ZORV_BoardLog("Pre Counter Loaded and Xored wiht C006: %d\n", IRQPre);
      break;
    case 5:
      IRQCount = V ^ IRQXOR;
      ZORV_BoardLog("Main Counter Loaded and Xored wiht C006: %d\n", IRQCount);
      break;
    case 6:
      IRQXOR = V;
      ZORV_BoardLog("Xor Value: %d\n", V);
      break;
    case 7:
      IRQPreSize = V;
      if (IRQMode & 8)
        ZORV_BoardLog(V == 0xFF ? "Prescaler is changed for 12bits\n" : "Counter Stopped\n");
      else
        ZORV_BoardLog("C001 is clear, no effect applied\n");
      break;
  }
}

static void TraceMode(uint32 r, uint8 V) {
  switch (r) {
    case 0:
      ZORV_BoardLog("Main Control Register:\n");
      ZORV_BoardLog("  PGR Banking mode: %d\n", V & 7);
      ZORV_BoardLog("  CHR Banking mode: %d\n", (V >> 3) & 3);
      ZORV_BoardLog("  6000-7FFF addresses mapping: %s\n", (V & 0x80) ? "Yes" : "No");
      ZORV_BoardLog("  Nametable control: %s\n", (V & 0x20) ? "Enabled" : "Disabled");
      if (V & 0x20) ZORV_BoardLog("  Nametable can be: %s\n", (V & 0x40) ? "ROM Only" : "RAM or ROM");
      break;
    case 1: {
      static const char *const kMirror[4] = {"Vertical\n", "Horizontal\n", "Nametable 0 only\n",
                                             "Nametable 1 only\n"};
      ZORV_BoardLog("Mirroring mode: %s", kMirror[V & 3]);
      ZORV_BoardLog("Mirroring flag: %s\n", (V & 0x80) ? "On" : "Off");
      break;
    }
    case 2:
      // This reads the stored D0, so the message appears only if an earlier write allowed ROM name
      // tables without forcing them.
      if ((tkcom[0] & 0x60) == 0x20) ZORV_BoardLog("Nametable ROM/RAM select mode: %d\n", V >> 7);
      break;
    case 3:
      ZORV_BoardLog("CHR Banking mode: %s\n", (V & 0x20) ? "Entire CHR ROM" : "256Kb Switching mode");
      if (!(V & 0x20)) ZORV_BoardLog("256K CHR bank number: %02x\n", (V & 1) | ((V & 0x18) >> 2));
      ZORV_BoardLog("512K PRG bank number: %d\n", (V >> 1) & 3);
      ZORV_BoardLog("CHR Bank mirroring: %s\n", (V & 0x80) ? "Swapped" : "Normal operate");
      break;
  }
}

static void M90ModeWrite(uint32 A, uint8 V) {
  TraceMode(A & 3, V);
  tkcom[A & 3] = V;
  // All three mappings are rebuilt because the mode registers overlap: D0 affects PRG, CHR and
  // name tables, and D3 the outer bits of both PRG and CHR.
  tekprom();
  tekvrom();
  mira();
}

static void M90DummyWrite(uint32 A, uint8 V) {}

// ---- Life cycle ----

static void M90Power(void) {
  SetWriteHandler(0x5000, 0x5FFF, M90TekWrite);
  SetReadHandler(0x5000, 0x5FFF, M90TekRead);
  SetReadHandler(0x6000, 0xFFFF, CartBR);
  SetWriteHandler(0x8000, 0x8FF0, M90PRGWrite);
  SetWriteHandler(0x9000, 0x9FFF, M90CHRlowWrite);
  SetWriteHandler(0xA000, 0xAFFF, M90CHRhiWrite);
  SetWriteHandler(0xB000, 0xBFFF, M90NTWrite);
  SetWriteHandler(0xC000, 0xCFFF, M90IRQWrite);
  SetWriteHandler(0xD000, 0xD5FF, M90ModeWrite);
  SetWriteHandler(0xE000, 0xFFFF, M90DummyWrite);
  mul[0] = mul[1] = 0xFF;
  regie = 0xFF;
  // The registers must be set before the mapping calls below. Mode 0 with outer block 0 puts 32
  // KiB bank 0x0F at $8000, whatever prgb holds.
  std::memset(tkcom, 0, sizeof tkcom);
  std::memset(prgb, 0xFF, sizeof prgb);
  std::memset(chrlow, 0xFF, sizeof chrlow);
  std::memset(chrhigh, 0xFF, sizeof chrhigh);
  std::memset(names, 0, sizeof names);
  tekker = is211 ? 0xC0 : 0;
  tekprom();
  tekvrom();
}

static void togglie(void) {
  // The jumper value steps 0x00, 0x40, 0x80, 0xC0 and back to 0x00. The CHR bank registers survive
  // a reset, but clearing tkcom returns CHR to 8 KiB mode.
  tekker = (tekker + 0x40) & 0xC0;
  ZORV_BoardLog("tekker=%02x\n", tekker);
  std::memset(tkcom, 0, sizeof tkcom);
  std::memset(prgb, 0xFF, sizeof prgb);
  tekprom();
  tekvrom();
}

static void M90Restore(int version) {
  // The loaded values index eight-entry arrays, so they are cut to 0-7 before use.
  chr[0] &= 7;
  chr[1] &= 7;
  tekprom();
  tekvrom();
  mira();
}

// IRQPRESIZE and CHRL cut to the tags of IRQPRE and CHRLATCH; the registry gives each later row
// a tag of its own. All eight low CHR bytes are saved.
static void M90Init(CartInfo *info, int m209, int m211) {
  // The board flags are set first because power-on, name-table mapping and the PPU hook all depend
  // on them.
  is209 = m209;
  is211 = m211;
  IRQMode = IRQPre = IRQPreSize = IRQCount = IRQXOR = IRQa = 0;
  lastread = 0;
  chr[0] = 0;
  chr[1] = 4;
  info->Reset = togglie;
  info->Power = M90Power;
  PPU_hook = M90PPU;
  MapIRQHook = CPUWrap;
  GameHBIRQHook2 = SLWrap;
  GameStateRestore = M90Restore;
  AddExState(&IRQMode, 1, 0, "IRQMODE");
  AddExState(&IRQPre, 1, 0, "IRQPRE");
  AddExState(&IRQPreSize, 1, 0, "IRQPRESIZE");
  AddExState(&IRQCount, 1, 0, "IRQC");
  AddExState(&IRQXOR, 1, 0, "IRQXOR");
  AddExState(&IRQa, 1, 0, "IRQa");
  AddExState(mul, 2, 0, "MUL");
  AddExState(&regie, 1, 0, "REGI");
  AddExState(tkcom, 4, 0, "TKCO");
  AddExState(prgb, 4, 0, "PRGB");
  AddExState(chr, 2, 0, "CHRLATCH");
  AddExState(chrlow, 8, 0, "CHRL");
  AddExState(chrhigh, 8, 0, "CHRH");
  AddExState(&names[0], 2, 1, "NMS0");
  AddExState(&names[1], 2, 1, "NMS1");
  AddExState(&names[2], 2, 1, "NMS2");
  AddExState(&names[3], 2, 1, "NMS3");
  AddExState(&tekker, 1, 0, "TEKR");
}

void Mapper90_Init(CartInfo *info) { M90Init(info, 0, 0); }
void Mapper209_Init(CartInfo *info) { M90Init(info, 1, 0); }
void Mapper211_Init(CartInfo *info) { M90Init(info, 0, 1); }
