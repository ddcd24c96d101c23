// Multicart and menu boards: outer-bank registers a menu writes once, DIP and reset switches,
// and one pirate board with a line counter (222).
//
//   board                  registers                                 mapping
//   57                     A&$8800 = $8800: P, else C; $6000 reads    P.7: 32K P>>6, else 16K (P>>5)&3 twice;
//                          the switch (reset steps it)               mirroring P.3; CHR (C&3)|(P&7)|(P.4<<3)
//   42in1ResetSwitch, 226  L                                         chip = reset toggle; L.5: 16K L&$1F twice,
//                                                                    else 32K (L>>1)&15; mirroring L.6
//   64in1NoRepeat          $5000-$5003 r[A&3], $8000 r3              r0.7: r1.7 32K r1&$1F, else 16K b twice;
//                                                                    else b at $C000 only; CHR (r2<<2)|(r0>>1)&3
//   70in1, 70in1B          address: A.14 mode/PRG, else mirroring    by mode; mode $10 reads ROM with the
//                          and CHR (70in1) or outer bank (70in1B)    address's low nibble from the switch
//   13in1JY110             $8000-$8003 PRG, $D000 mode, $D001        by mode (0-5)
//                          mirroring, $D003 value
//   235                    address                                   mirroring A.10/A.13; A.11: 16K, else 32K
//   Ghostbusters63in1      r[A&1]                                    chip by ((r1<<1)&3)|(r0>>7); L.5 16K; CHR
//                                                                    r1.1: board CHR; bank 1 floats
//   N625092 (221)          $8000-$BFFF cmd = A, $C000 bank = A&7     base (cmd&$E0)>>2, by cmd bits 1 and 8
//   T-262                  first write off $8000 locks the outer     16K (d&7)|base, base|7
//                          bank (address); then data
//   GS-2004                data                                      $6000 chip 1, 32K data
//   222                    $8000/$A000 PRG, $9000 m, $B000-$E002     8K, 1K CHR, line counter from $F000
//                          CHR, $F000 counter
//   15                     address and data                          by the address: four 8K banks, 16K pair,
//                                                                    16K twice, 8K four times; 8K RAM
#include <cstring>
#include "boards/boards.h"
#include "bus.h"
#include "ines.h"
#include "memory.h"
#include "message.h"
#include "ppu.h"
#include "state.h"
#include "x6502.h"
#include "zorv.h"

// Maps the banks of a dozen independent boards, each keeping its registers in file statics, so one
// cartridge at a time can use them. An Init function installs the callbacks and registers the
// state; Power then sets up the bus handlers. From there each mapper write goes one way: the
// handler stores the value or the address, then calls the board's Sync function, which works out
// the banks and mirroring from the stored registers. Each restore callback ends in the same Sync,
// because a loaded state brings back registers and not the mapping itself. This helper serves the
// boards that show one 16 KiB bank in both halves.
static void PRG16Twice(int chip, uint32 bank) {
  setprg16r(chip, 0x8000, bank);
  setprg16r(chip, 0xC000, bank);
}

// ---- 57 ----

static uint8 prg57, chr57, hrd_flag;

// Bit 7 is still in the number after the shift by 6, so the 32 KiB form reaches banks 2 and 3
// only: P = $C0 gives 3. Without it, P = $60 puts 16 KiB bank 3 in both halves.
static void Sync57(void) {
  if (prg57 & 0x80)
    setprg32(0x8000, prg57 >> 6);
  else
    PRG16Twice(0, (prg57 >> 5) & 3);
  setmirror((prg57 >> 3) & 1);
  // The two registers overlap in bits 0 and 1 and are ORed, not added. P = $15 with C = 2 gives 2
  // | 5 | 8 = CHR bank 15.
  setchr8((chr57 & 3) | (prg57 & 7) | ((prg57 & 0x10) >> 1));
}
static void M57Write(uint32 A, uint8 V) {
  // Only address bits 15 and 11 are decoded, so $8800-$8FFF, $9800-$9FFF and so on reach P, and
  // the rest of the range reaches C.
  if ((A & 0x8800) == 0x8800)
    prg57 = V;
  else
    chr57 = V;
  Sync57();
}
static uint8 M57Read(uint32 A) { return hrd_flag; }
static void M57Power(void) {
  prg57 = chr57 = hrd_flag = 0;
  SetReadHandler(0x8000, 0xFFFF, CartBR);
  SetWriteHandler(0x8000, 0xFFFF, M57Write);
  SetReadHandler(0x6000, 0x6000, M57Read);
  Sync57();
}
// No sync is needed: the switch feeds only the read at $6000 and takes no part in the banking. It
// runs 0 to 3 and wraps, and power-on puts it back to 0.
static void M57Reset(void) {
  hrd_flag = (hrd_flag + 1) & 3;
  ZORV_printf("Select Register = %02x\n", hrd_flag);
}
static void M57Restore(int version) { Sync57(); }

void Mapper57_Init(CartInfo *info) {
  info->Power = M57Power;
  info->Reset = M57Reset;
  GameStateRestore = M57Restore;
  AddExState(&prg57, 1, 0, "PRG");
  AddExState(&chr57, 1, 0, "CHR");
  AddExState(&hrd_flag, 1, 0, "DIPSW");
}

// ---- 42in1ResetSwitch, 226: a reset switches to the other PRG chip ----

static uint8 latche42, hrd_sw;

// Example: L = $23 has bit 5 set and shows 16 KiB bank 3 twice, while L = $07 drops its lowest bit
// and shows 32 KiB bank 3. The bank number counts within the chip chosen by hrd_sw.
static void Sync42(void) {
  if (latche42 & 0x20)
    PRG16Twice(hrd_sw, latche42 & 0x1F);
  else
    setprg32r(hrd_sw, 0x8000, (latche42 >> 1) & 0x0F);
  setmirror((latche42 >> 6) & 1);
}
static void M42Write(uint32 A, uint8 V) {
  latche42 = V;
  Sync42();
}
static void M42Power(void) {
  latche42 = hrd_sw = 0;
  setchr8(0);
  Sync42();
  SetReadHandler(0x8000, 0xFFFF, CartBR);
  SetWriteHandler(0x8000, 0xFFFF, M42Write);
}
// A missing chip 1 reads open bus after an odd number of resets.
static void M42Reset(void) {
  // The latch survives, so the same bank number now shows in the other chip. Power-on clears both
  // and returns to chip 0.
  hrd_sw ^= 1;
  Sync42();
}
static void M42Restore(int version) {
  // The value is used directly as a chip number, so whatever the state file held is cut to 0 or 1
  // before the sync.
  hrd_sw &= 1;
  Sync42();
}
// 226 with 1 MiB of PRG: the second 512 KiB is chip 1.
static void M226Power(void) {
  // ROM_size counts 16 KiB units here: 64 of them make the 1 MiB. Other sizes get no second chip
  // from this function.
  if (ROM && ROM_size == 64) SetupCartPRGMapping(1, ROM + 0x80000, 0x80000, 0);
  M42Power();
}

static void Init42(CartInfo *info, void (*power)(void)) {
  info->Power = power;
  info->Reset = M42Reset;
  GameStateRestore = M42Restore;
  AddExState(&latche42, 1, 0, "LATCHE");
  AddExState(&hrd_sw, 1, 0, "DIPSW");
  AddExState(&hrd_sw, 1, 0, "HRDSW");
}
void BMC42in1r_Init(CartInfo *info) { Init42(info, M42Power); }
void Mapper226_Init(CartInfo *info) { Init42(info, M226Power); }

// ---- 64in1NoRepeat ----

static uint8 regs64[4];

static void Sync64(void) {
  // The 16 KiB number is the 32 KiB number doubled, with bit 6 choosing the half. The power-on
  // value $43 gives (3 << 1) | 1 = 7.
  const uint32 b = ((regs64[1] & 0x1F) << 1) | ((regs64[1] >> 6) & 1);
  if (regs64[0] & 0x80) {
    if (regs64[1] & 0x80)
      setprg32(0x8000, regs64[1] & 0x1F);
    else
      PRG16Twice(0, b);
  } else {
    // The $8000 half is not touched here and keeps the bank an earlier sync gave it.
    setprg16(0xC000, b);
  }
  setmirror((regs64[0] & 0x20) ? MI_H : MI_V);
  // r2 picks a group of four 8 KiB banks and r0 bits 1-2 the one inside it: r2 = 5 and r0 = $86
  // give 20 | 3 = 23.
  setchr8((regs64[2] << 2) | ((regs64[0] >> 1) & 3));
}
static void M64LoWrite(uint32 A, uint8 V) {
  regs64[A & 3] = V;
  Sync64();
}
static void M64HiWrite(uint32 A, uint8 V) {
  regs64[3] = V;
  Sync64();
}
static void M64Power(void) {
  regs64[0] = 0x80;
  regs64[1] = 0x43;
  regs64[2] = regs64[3] = 0;
  Sync64();  // 16 KiB bank 7 at both halves
  SetReadHandler(0x8000, 0xFFFF, CartBR);
  SetWriteHandler(0x5000, 0x5003, M64LoWrite);
  SetWriteHandler(0x8000, 0xFFFF, M64HiWrite);
}
static void M64Restore(int version) { Sync64(); }

void BMC64in1nr_Init(CartInfo *info) {
  info->Power = M64Power;
  GameStateRestore = M64Restore;
  AddExState(regs64, 4, 0, "REGS");
}

// ---- 70in1, 70in1B ----

static uint8 is_large_banks, hw_switch, large_bank, prg_bank70, chr_bank70, bank_mode70, mirroring70;

// large_bank is a multiple of 8 and prg_bank70 is below 8, so ORing them cannot collide. With 8
// and 5, modes $00 and $10 show 16 KiB banks 13 and 15, mode $20 shows 32 KiB bank 13 >> 1 = 6,
// and mode $30 shows bank 13 twice.
static void Sync70(void) {
  switch (bank_mode70) {
    case 0x00:
    case 0x10:
      setprg16(0x8000, prg_bank70 | large_bank);
      setprg16(0xC000, large_bank | 7);
      break;
    case 0x20: setprg32(0x8000, (prg_bank70 | large_bank) >> 1); break;
    case 0x30: PRG16Twice(0, prg_bank70 | large_bank); break;
  }
  setmirror(mirroring70);
  if (!is_large_banks) setchr8(chr_bank70);
}
// The data byte is ignored. A write to $C025 selects mode $20 and inner bank 5; a write to $8002
// selects CHR bank 2 on the small board, or outer bank 2 << 3 = 16 on the large one.
static void M70Write(uint32 A, uint8 V) {
  if (A & 0x4000) {
    bank_mode70 = A & 0x30;
    prg_bank70 = A & 7;
  } else {
    mirroring70 = (A & 0x20) ? 0 : 1;
    if (is_large_banks)
      large_bank = (A & 3) << 3;
    else
      chr_bank70 = A & 7;
  }
  Sync70();
}
// In mode $10 the switch answers in the low four address bits.
static uint8 M70Read(uint32 A) {
  // The offset is replaced within its 16-byte row, so with the switch at 13 a read of $8123
  // fetches $812D. The game thus finds the switch by reading its own ROM.
  if (bank_mode70 == 0x10) A = (A & ~0x0Fu) | (hw_switch & 0x0F);
  return CartBR(A);
}
static void M70Map(void) {
  // On the large-bank board this is the one place CHR gets mapped, since Sync70 skips it there. On
  // the small board Sync70 at once replaces it with chr_bank70.
  setchr8(0);
  bank_mode70 = large_bank = 0;
  Sync70();
}
static void M70Power(void) {
  M70Map();
  SetReadHandler(0x8000, 0xFFFF, M70Read);
  SetWriteHandler(0x8000, 0xFFFF, M70Write);
}
static void M70Reset(void) {
  M70Map();
  // Power-on leaves the switch alone, so it steps from the position Init70 gave it through all
  // sixteen.
  hw_switch = (hw_switch + 1) & 0x0F;
}
static void M70Restore(int version) {
  hw_switch &= 0x0F;
  // The mask leaves one of the four modes that Sync70 knows; another value would match no case and
  // leave PRG unmapped by the restore.
  bank_mode70 &= 0x30;
  Sync70();
}

// The large flag is not saved with the state because the choice of board fixes it. The starting
// switch position differs per board: 13 or 6.
static void Init70(CartInfo *info, uint8 large, uint8 sw) {
  is_large_banks = large;
  hw_switch = sw;
  prg_bank70 = chr_bank70 = 0;
  mirroring70 = 0;
  info->Power = M70Power;
  info->Reset = M70Reset;
  GameStateRestore = M70Restore;
  AddExState(&hw_switch, 1, 0, "DIPSW");
  AddExState(&large_bank, 1, 0, "LB");
  AddExState(&prg_bank70, 1, 0, "PRG");
  AddExState(&chr_bank70, 1, 0, "CHR");
  AddExState(&bank_mode70, 1, 0, "BM");
  AddExState(&mirroring70, 1, 0, "MIRR");
}
void BMC70in1_Init(CartInfo *info) { Init70(info, 0, 13); }
void BMC70in1B_Init(CartInfo *info) { Init70(info, 1, 6); }

// ---- 13in1JY110: traces every write and every sync ----

static uint8 bank_mode13, bank_value13, prgb13[4], mirr13;

// Only the low three bits of the mode and of the value count. Modes 6 and 7 match no case, so the
// previous banks stay in place.
static void Sync13(void) {
  ZORV_BoardLog("%02x: %02x %02x\n", bank_mode13, bank_value13, prgb13[0]);
  const uint32 v = bank_value13 & 7;
  switch (bank_mode13 & 7) {
    case 0: setprg32(0x8000, v); break;
    case 1:
      // With v = 5 the upper group gives (5 + 8) >> 1 = 6, to which the PRG register is added,
      // while $C000 takes 5 >> 1 = 2 with nothing added.
      setprg16(0x8000, ((v + 8) >> 1) + prgb13[1]);
      setprg16(0xC000, v >> 1);
      break;
    case 2:
      setprg8(0x8000, prgb13[0] >> 2);
      setprg8(0xA000, prgb13[1]);
      setprg8(0xC000, prgb13[2]);
      setprg8(0xE000, ~0u);
      break;
    case 3:
      for (uint32 i = 0; i < 4; i++) setprg8(0x8000 + i * 0x2000, prgb13[i]);
      break;
    case 4: setprg32(0x8000, v + 8); break;
    case 5:
      setprg16(0x8000, ((v + 8) >> 1) + prgb13[1]);
      setprg16(0xC000, ((v + 8) >> 1) + prgb13[3]);
      break;
  }
}
// Registers answer at exact addresses with no mirrors. A write elsewhere in the range changes
// nothing, though it still logs and syncs.
static void M13Write(uint32 A, uint8 V) {
  ZORV_BoardLog("%04x:%04x\n", A, V);
  if (A >= 0x8000 && A <= 0x8003) {
    prgb13[A & 3] = V;
  } else if (A == 0xD000) {
    bank_mode13 = V;
  } else if (A == 0xD001) {
    mirr13 = V & 3;
    setmirror(mirr13);
  } else if (A == 0xD003) {
    bank_value13 = V;
  }
  Sync13();
}
static void M13Power(void) {
  std::memset(prgb13, 0, sizeof prgb13);
  bank_mode13 = bank_value13 = 0;
  setprg32(0x8000, 0);
  setchr8(0);
  SetReadHandler(0x8000, 0xFFFF, CartBR);
  SetWriteHandler(0x8000, 0xFFFF, M13Write);
}
static void M13Restore(int version) {
  // Sync13 does not set the mirroring, which the write handler applies directly, so a loaded state
  // needs this separate call.
  setmirror(mirr13 & 3);
  Sync13();
}

// The registers are saved (mirroring included) so a loaded state shows the game it was in.
void BMC13in1JY110_Init(CartInfo *info) {
  mirr13 = 0;
  info->Power = M13Power;
  GameStateRestore = M13Restore;
  AddExState(&bank_mode13, 1, 0, "BMODE");
  AddExState(&bank_value13, 1, 0, "BVAL");
  AddExState(prgb13, 4, 0, "PRGB");
  AddExState(&mirr13, 1, 0, "MIRR");
}

// ---- 235 ----

static uint16 cmdreg235;

// Both sizes use the same fields: address bits 0-4, and bits 8-9 ORed in from bit 4 of the 32 KiB
// number. $8103 gives 32 KiB bank 3 | 16 = 19; $9903 gives 16 KiB bank 32 | 6 | 1 = 39, the upper
// half of that same 19, picked by bit 12.
static void Sync235(void) {
  const uint32 A = cmdreg235;
  if (A & 0x400)
    setmirror(MI_0);
  else
    setmirror((A & 0x2000) ? MI_H : MI_V);
  if (!(A & 0x800))
    setprg32(0x8000, (A & 0x1F) | ((A & 0x300) >> 4));
  else
    PRG16Twice(0, ((A >> 3) & 0x60) | ((A & 0x1F) << 1) | ((A >> 12) & 1));
}
static void M235Write(uint32 A, uint8 V) {
  cmdreg235 = static_cast<uint16>(A);
  Sync235();
}
static void M235Power(void) {
  setchr8(0);
  SetReadHandler(0x8000, 0xFFFF, CartBR);
  SetWriteHandler(0x8000, 0xFFFF, M235Write);
  cmdreg235 = 0;
  Sync235();
}
static void M235Restore(int version) { Sync235(); }

void Mapper235_Init(CartInfo *info) {
  info->Power = M235Power;
  GameStateRestore = M235Restore;
  AddExState(&cmdreg235, 2, 1, "CMDREG");
}

// ---- Ghostbusters63in1 ----

static uint8 regGB[2], bankGB;
static uint8 *CHRROMGB;
static constexpr uint32 CHRROMSIZE = 8192;

static void SyncGB(void) {
  // Indexed by bankGB. Entry 1 only fills the slot, since GBRead answers from the bus for that
  // value and the chip mapped there is not read.
  static constexpr int kChip[4] = {0, 0, 1, 2};
  const int c = kChip[bankGB & 3];
  if (regGB[0] & 0x20)
    PRG16Twice(c, regGB[0] & 0x1F);
  else
    setprg32r(c, 0x8000, (regGB[0] >> 1) & 0x0F);
  if (regGB[1] & 2)
    setchr8r(0x10, 0);
  else
    setchr8(0);
  setmirror((regGB[0] >> 6) & 1);
}
static void GBWrite(uint32 A, uint8 V) {
  regGB[A & 1] = V;
  // Bit 0 of r1 becomes bit 1 of the chip select and bit 7 of r0 becomes bit 0. With r0 = $A3 and
  // r1 = 1 the select is 3, so chip 2 shows its 16 KiB bank 3 twice.
  bankGB = ((regGB[1] << 1) & 3) | (regGB[0] >> 7);
  SyncGB();
}
// The select is checked on every read, so floating reads return the last value on the data bus
// whatever is mapped.
static uint8 GBRead(uint32 A) { return (bankGB & 3) == 1 ? X.DB : CartBR(A); }
static void GBPower(void) {
  regGB[0] = regGB[1] = 0;
  SyncGB();
  SetReadHandler(0x8000, 0xFFFF, GBRead);
  SetWriteHandler(0x8000, 0xFFFF, GBWrite);
}
static void GBReset(void) { regGB[0] = regGB[1] = 0; }
// This board owns the buffer. Clearing the pointer makes a second close harmless.
static void GBClose(void) {
  if (CHRROMGB) ZORV_gfree(CHRROMGB);
  CHRROMGB = nullptr;
}
static void GBRestore(int version) {
  bankGB &= 3;
  SyncGB();
}

// The board's own 8 KiB CHR chip: nothing writes it; it starts cleared and is saved.
void BMCGhostbusters63in1_Init(CartInfo *info) {
  info->Power = GBPower;
  info->Reset = GBReset;
  info->Close = GBClose;
  GameStateRestore = GBRestore;
  bankGB = 0;
  // The buffer has to exist before the mapping and the state entry below, as both are given its
  // address.
  CHRROMGB = static_cast<uint8 *>(ZORV_gmalloc(CHRROMSIZE));
  std::memset(CHRROMGB, 0, CHRROMSIZE);
  SetupCartCHRMapping(0x10, CHRROMGB, CHRROMSIZE, 0);
  AddExState(CHRROMGB, CHRROMSIZE, 0, "CHRROM");
  AddExState(regGB, 2, 0, "REGS");
  AddExState(&bankGB, 1, 0, "BANK");
}

// ---- N625092, 221 ----

static uint16 cmd221, bank221;

static void Sync221(void) {
  setmirror((cmd221 & 1) ? MI_H : MI_V);
  setchr8(0);
  // Address bits 5-7 become bits 3-5 of the bank, an outer block of eight 16 KiB banks. With cmd =
  // $8020 and bank 5, base is 8 and bank 13 shows twice; cmd = $8022 gives the pair 12 and 13; cmd
  // = $8122 gives 13 below and the block's last, 15, above.
  const uint32 base = (cmd221 & 0xE0) >> 2;
  const uint32 bank = bank221 & 7;
  if (!(cmd221 & 2)) {
    PRG16Twice(0, base | bank);
  } else if (cmd221 & 0x100) {
    setprg16(0x8000, base | bank);
    setprg16(0xC000, base | 7);
  } else {
    setprg16(0x8000, base | (bank & 6));
    setprg16(0xC000, base | (bank & 6) | 1);
  }
}
static void M221Write(uint32 A, uint8 V) {
  if (A < 0xC000)
    cmd221 = static_cast<uint16>(A);
  else
    bank221 = A & 7;
  Sync221();
}
static void M221Power(void) {
  cmd221 = bank221 = 0;
  setmirror(MI_V);
  Sync221();
  SetReadHandler(0x8000, 0xFFFF, CartBR);
  SetWriteHandler(0x8000, 0xFFFF, M221Write);
}
static void M221Reset(void) { cmd221 = bank221 = 0; }
static void M221Restore(int version) { Sync221(); }

void UNLN625092_Init(CartInfo *info) {
  info->Power = M221Power;
  info->Reset = M221Reset;
  GameStateRestore = M221Restore;
  AddExState(&cmd221, 2, 1, "CMD");
  AddExState(&bank221, 2, 1, "BANK");
}

// ---- T-262 ----

static uint16 addrreg262;
static uint8 datareg262, busy262;

static void Sync262(void) {
  // Address bits 5-6 move to bits 3-4 and bit 8 to bit 5. A first write to $8120 gives 8 | 32 =
  // 40, so $C000 holds bank 47 and the data picks among 40-47 at $8000.
  const uint32 base = ((addrreg262 & 0x60) >> 2) | ((addrreg262 & 0x100) >> 3);
  setprg16(0x8000, (datareg262 & 7) | base);
  setprg16(0xC000, base | 7);
  setmirror((addrreg262 & 2) ? MI_H : MI_V);
}
static void T262Write(uint32 A, uint8 V) {
  // A write to exactly $8000 before the lock changes the inner bank and leaves the lock open. Once
  // locked, every address acts as the data register until a reset or power-on.
  if (busy262 || A == 0x8000) {
    datareg262 = V;
  } else {
    addrreg262 = static_cast<uint16>(A);
    busy262 = 1;
  }
  Sync262();
}
static void T262Power(void) {
  setchr8(0);
  SetReadHandler(0x8000, 0xFFFF, CartBR);
  SetWriteHandler(0x8000, 0xFFFF, T262Write);
  busy262 = 0;
  addrreg262 = 0;
  datareg262 = 0xFF;
  Sync262();  // bank 7 at both halves
}
static void T262Reset(void) {
  busy262 = 0;
  addrreg262 = 0;
  // Unlike power-on, a reset puts bank 0 at $8000, with bank 7 still at $C000.
  datareg262 = 0;
  Sync262();
}
static void T262Restore(int version) { Sync262(); }

void BMCT262_Init(CartInfo *info) {
  info->Power = T262Power;
  info->Reset = T262Reset;
  GameStateRestore = T262Restore;
  AddExState(&addrreg262, 2, 1, "ADDRREG");
  AddExState(&datareg262, 1, 0, "DATAREG");
  AddExState(&busy262, 1, 0, "BUSY");
}

// ---- GS-2004 ----

static uint8 regGS, mirrGS;

static void SyncGS(void) {
  setprg8r(1, 0x6000, 0);  // open bus without chip 1
  setprg32(0x8000, regGS);
  setchr8(0);
}
static void GSWrite(uint32 A, uint8 V) {
  regGS = V;
  SyncGS();
}
static void GSPower(void) {
  regGS = 0xFF;
  SyncGS();
  SetReadHandler(0x6000, 0x7FFF, CartBR);
  SetReadHandler(0x8000, 0xFFFF, CartBR);
  SetWriteHandler(0x8000, 0xFFFF, GSWrite);
}
static void GSReset(void) { regGS = 0xFF; }
static void GSRestore(int version) { SyncGS(); }

void BMCGS2004_Init(CartInfo *info) {
  info->Power = GSPower;
  info->Reset = GSReset;
  GameStateRestore = GSRestore;
  mirrGS = 0;
  AddExState(&regGS, 1, 0, "REGS");
  AddExState(&mirrGS, 1, 0, "MIRR");
}

// ---- 222 ----

static uint8 prg222[2], chr222[8], mirr222, IRQCount222, IRQa222;

// $C000-$FFFF is not set here: M222Power fixes it once. The mirroring bit is stored as written and
// inverted only on its way to setmirror.
static void Sync222(void) {
  setprg8(0x8000, prg222[0]);
  setprg8(0xA000, prg222[1]);
  for (uint32 i = 0; i < 8; i++) setchr1(0x400 * i, chr222[i]);
  setmirror((mirr222 & 1) ^ 1);
}
static void M222Write(uint32 A, uint8 V) {
  const uint32 a = A & 0xF003;
  switch (a) {
    case 0x8000: prg222[0] = V; break;
    case 0x9000: mirr222 = V & 1; break;
    case 0xA000: prg222[1] = V; break;
    case 0xB000: case 0xB002: case 0xC000: case 0xC002:
    case 0xD000: case 0xD002: case 0xE000: case 0xE002:
      // Each $1000 step covers two banks and address bit 1 picks one of them: $D002 gives (13 -
      // 11) * 2 + 1 = 5, the 1 KiB at PPU $1400.
      chr222[((a >> 12) - 0xB) * 2 + ((a >> 1) & 1)] = V;
      break;
    case 0xF000:
      IRQa222 = V;
      IRQCount222 = static_cast<uint8>(scanline >= 240 ? V + 4 : V - 8);
      X6502_IRQEnd(ZORV_IQEXT);
      break;
  }
  Sync222();
}
// A zero written to $F000 stops the count. After reaching 238 the interrupt is raised again on
// each call until the counter wraps past 255 to 0 or $F000 is written, which also acknowledges it.
static void M222IRQ(void) {
  if (!IRQa222) return;
  if (++IRQCount222 >= 238) X6502_IRQBegin(ZORV_IQEXT);
}
static void M222Power(void) {
  setprg16(0xC000, ~0u);
  SetReadHandler(0x8000, 0xFFFF, CartBR);
  SetWriteHandler(0x8000, 0xFFFF, M222Write);
}
static void M222Restore(int version) { Sync222(); }

void Mapper222_Init(CartInfo *info) {
  prg222[0] = prg222[1] = 0;
  std::memset(chr222, 0, sizeof chr222);
  mirr222 = IRQCount222 = IRQa222 = 0;
  info->Power = M222Power;
  GameHBIRQHook = M222IRQ;
  GameStateRestore = M222Restore;
  AddExState(prg222, 2, 0, "PRG");
  AddExState(chr222, 8, 0, "CHR");
  AddExState(&mirr222, 1, 0, "MIRR");
  AddExState(&IRQCount222, 1, 0, "IRQC");
  AddExState(&IRQa222, 1, 0, "IRQA");
}

// ---- 15 ----

static uint16 latchea15;
static uint8 latched15;
static uint8 *WRAM15;
static constexpr uint32 WRAMSIZE = 8192;

// The whole address is compared, so a write to, say, $8004 changes only the mirroring and keeps
// the banks. In the examples below p = 3.
static void Sync15(void) {
  setmirror((latched15 & 0x40) ? MI_H : MI_V);
  const uint32 p = latched15 & 0x7F, b = latched15 >> 7;
  switch (latchea15) {
    case 0x8000:
      // Bit 7 swaps the 8 KiB banks within each pair: 6, 7, 8, 9 become 7, 6, 9, 8.
      for (uint32 i = 0; i < 4; i++) setprg8(0x8000 + 0x2000 * i, (2 * p + i) ^ b);
      break;
    case 0x8001:
      // Only the lower 16 KiB moves; $C000-$FFFF keeps the banks of the mode used before.
      setprg8(0x8000, (2 * p) ^ b);
      setprg8(0xA000, ((2 * p) ^ b) + 1);
      break;
    case 0x8003:
      // With bit 7 clear this shows 6, 7, 6, 7.
      for (uint32 i = 0; i < 4; i++) setprg8(0x8000 + 0x2000 * i, ((2 * p) ^ b) + (i & 1));
      break;
    case 0x8002:
      // Here bit 7 picks the half of the 16 KiB bank: 6 in all four windows, or 7 when set.
      for (uint32 i = 0; i < 4; i++) setprg8(0x8000 + 0x2000 * i, 2 * p + b);
      break;
  }
}
static void M15Write(uint32 A, uint8 V) {
  latchea15 = static_cast<uint16>(A);
  latched15 = V;
  Sync15();
}
// Returns to the linear mode with banks 0-3, so the start code is visible again; power-on goes
// through here too. The work RAM is not cleared.
static void M15Reset(void) {
  latchea15 = 0x8000;
  latched15 = 0;
  Sync15();
}
static void M15Power(void) {
  M15Reset();
  setchr8(0);
  // Sync15 leaves $6000 alone, so this one mapping lasts through all later writes.
  setprg8r(0x10, 0x6000, 0);
  SetReadHandler(0x6000, 0x7FFF, CartBR);
  SetWriteHandler(0x6000, 0x7FFF, CartBW);
  SetReadHandler(0x8000, 0xFFFF, CartBR);
  SetWriteHandler(0x8000, 0xFFFF, M15Write);
}
static void M15Close(void) {
  if (WRAM15) ZORV_gfree(WRAM15);
  WRAM15 = nullptr;
}
static void M15Restore(int version) { Sync15(); }

// "LATCHEA" and "LATCHED" cut to the same tag; the registry gives the data latch its own.
void Mapper15_Init(CartInfo *info) {
  info->Power = M15Power;
  info->Reset = M15Reset;
  info->Close = M15Close;
  GameStateRestore = M15Restore;
  WRAM15 = static_cast<uint8 *>(ZORV_gmalloc(WRAMSIZE));
  std::memset(WRAM15, 0, WRAMSIZE);
  SetupCartPRGMapping(0x10, WRAM15, WRAMSIZE, 1);
  if (info->battery) {
    // The save entry points at the live buffer, not a copy, so the buffer must stay allocated
    // until the save has been written.
    info->SaveGame[0] = WRAM15;
    info->SaveGameLen[0] = WRAMSIZE;
  }
  AddExState(&latchea15, 2, 1, "LATCHEA");
  AddExState(&latched15, 1, 0, "LATCHED");
  AddExState(WRAM15, WRAMSIZE, 0, "WRAM");
}
