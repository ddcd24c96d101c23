// The MMC3 core and every board built on it.
//
// The core owns the eight bank registers, the command register, mirroring, the scanline counter
// and the work RAM. A board built on it changes behaviour only through the hooks pwrap / cwrap /
// mwrap, bus handlers installed after GenMMC3Power, the extra registers EXPREGS and its own
// power, reset, close and restore callbacks; it never copies the register logic.
#pragma once
#include <initializer_list>
#include "cart.h"
#include "state.h"

// ---- Core registers ----
extern uint8 DRegBuf[8];   // R0, R1: 2 KiB CHR; R2-R5: 1 KiB CHR; R6, R7: 8 KiB PRG
extern uint8 MMC3_cmd;     // $8000: bits 0-2 register index, bit 6 PRG mode, bit 7 CHR mode
extern uint8 A000B;        // last $A000 value (mirroring)
extern uint8 A001B;        // last $A001 value
extern uint8 IRQLatch, IRQCount, IRQReload, IRQa;
extern uint8 EXPREGS[8];   // the boards' extra registers: zero at game load; the register reset clears [4]

// Hooks: an 8 KiB PRG bank V at CPU address A, a 1 KiB CHR bank V at the final PPU address A,
// a $A000 write (null: ignored).
extern void (*pwrap)(uint32 A, uint8 V);
extern void (*cwrap)(uint32 A, uint8 V);
extern void (*mwrap)(uint8 V);
void GENPWRAP(uint32 A, uint8 V);    // setprg8(A, V & 0x3F)
void GENCWRAP(uint32 A, uint8 V);    // setchr1(A, V); nothing with loader CHR RAM
void GENMWRAP(uint8 V);              // stores A000B; bit 0 clear vertical, set horizontal
void GENNOMWRAP(uint8 V);            // stores A000B only

extern uint8 *WRAM;        // work RAM of wrams bytes (1024: the MMC6-style RAM at $7000)
extern int wrams;
extern uint8 *CHRRAM;      // CHR RAM a board allocated: cleared at power, freed by GenMMC3Close
extern uint32 CHRRAMSize;
extern int mmc3opts;       // bit 0 work RAM, bit 1 battery-backed

// prg and chr are nominal sizes in KiB (informational), wram KiB of work RAM, battery nonzero
// for a battery-backed work RAM. Sets the callbacks below and the scanline hook.
void GenMMC3_Init(CartInfo *info, int prg, int chr, int wram, int battery);
void GenMMC3Power(void);
void MMC3RegReset(void);
void GenMMC3Close(void);
void GenMMC3Restore(int version);
// Re-apply every PRG or CHR bank through the hooks, for the mode bits of cmd.
void FixMMC3PRG(int cmd);
void FixMMC3CHR(int cmd);
// The register writes: $8000-$BFFF and $C000-$FFFF, decoded by A & 0xE001.
void MMC3_CMDWrite(uint32 A, uint8 V);
void MMC3_IRQWrite(uint32 A, uint8 V);
// A core write by range: $8000-$BFFF MMC3_CMDWrite, $C000-$FFFF MMC3_IRQWrite.
void MMC3_Write(uint32 A, uint8 V);
// One clock of the scanline counter (what the PPU's per-line hook runs).
void MMC3_hb(void);

// A board's bus handlers, installed by its power over the core's.
struct MMC3Bus {
  int32 start, end;
  writefunc write;            // null: the range keeps its write handler
  readfunc read = nullptr;    // null: the range keeps its read handler
};
// Called from a board's init, these only install callbacks (info->Power, info->Reset) and keep
// their arguments; nothing runs until the console powers on or resets.
// The installed power: EXPREGS[0..] take `regs`, the core powers on (mapping through the hooks
// with those values), the handlers go on (at most four ranges), then `after` runs.
void MMC3_Power(CartInfo *info, std::initializer_list<uint8> regs,
                std::initializer_list<MMC3Bus> bus, void (*after)(void) = nullptr);
// The installed reset: EXPREGS[0..] take `regs`, then the core's register reset.
void MMC3_Reset(CartInfo *info, std::initializer_list<uint8> regs);

// Registers the first n extra registers as state "EXPR".
void MMC3_SaveExtra(int n);
// Allocates the board's CHR RAM (cleared), makes it CHR chip 16 and saves it as "CHRR".
void MMC3_AddCHRRAM(uint32 size);

// ---- Shared pieces of the scrambled-interface boards ----
extern const uint8 m114_perm[8];
extern const uint8 m215_perm[8];
extern const uint8 m217_perm[8];
extern uint8 cmdin;  // a scrambled command was written; the next data write is passed on
// A command write with the register index translated: (V & 0xC0) | perm[V & 7]; sets cmdin.
void MMC3_ScrambledCommand(uint8 V, const uint8 *perm);
// A data write, passed on to $8001 only right after a scrambled command.
void MMC3_ScrambledData(uint8 V);
// Mirroring from a register that means vertical unless bit 0 or bit 7 is set; kept in A000B.
void MMC3_MirrorBit0or7(uint8 V);

// ---- Boards of the core ----
void Mapper4_Init(CartInfo *info);
void TEROM_Init(CartInfo *info);
void TFROM_Init(CartInfo *info);
void TGROM_Init(CartInfo *info);
void TKROM_Init(CartInfo *info);
void TLROM_Init(CartInfo *info);
void TSROM_Init(CartInfo *info);
void HKROM_Init(CartInfo *info);

// ---- Outer-bank variants (mmc3_outer.cpp) ----
void Mapper12_Init(CartInfo *info);
void Mapper37_Init(CartInfo *info);
void Mapper44_Init(CartInfo *info);
void Mapper45_Init(CartInfo *info);
void Mapper47_Init(CartInfo *info);
void Mapper49_Init(CartInfo *info);
void Mapper52_Init(CartInfo *info);
void Mapper115_Init(CartInfo *info);
void Mapper134_Init(CartInfo *info);
void Mapper205_Init(CartInfo *info);
void Mapper245_Init(CartInfo *info);
void Mapper249_Init(CartInfo *info);

// ---- Variants with another register interface (mmc3_bus.cpp) ----
void Mapper114_Init(CartInfo *info);
void Mapper182_Init(CartInfo *info);
void Mapper196_Init(CartInfo *info);
void Mapper215_Init(CartInfo *info);
void Mapper217_Init(CartInfo *info);
void Mapper250_Init(CartInfo *info);
void Mapper254_Init(CartInfo *info);

// ---- CHR RAM and CHR latch variants (mmc3_chr.cpp) ----
void Mapper74_Init(CartInfo *info);
void Mapper116_Init(CartInfo *info);
void Mapper119_Init(CartInfo *info);
void TQROM_Init(CartInfo *info);
void Mapper165_Init(CartInfo *info);
void Mapper191_Init(CartInfo *info);
void Mapper192_Init(CartInfo *info);
void Mapper194_Init(CartInfo *info);
void Mapper195_Init(CartInfo *info);
void Mapper197_Init(CartInfo *info);
void Mapper198_Init(CartInfo *info);
void TKSROM_Init(CartInfo *info);
void TLSROM_Init(CartInfo *info);

// ---- Clone and pirate boards with protection registers (mmc3_pirate.cpp) ----
void Mapper121_Init(CartInfo *info);
void Mapper187_Init(CartInfo *info);
void Mapper189_Init(CartInfo *info);
void Mapper199_Init(CartInfo *info);
void Mapper208_Init(CartInfo *info);
void UNL8237_Init(CartInfo *info);
void UNL6035052_Init(CartInfo *info);
void UNLA9711_Init(CartInfo *info);
void UNLA9746_Init(CartInfo *info);

// ---- Clones with scrambled registers (mmc3_scrambled.cpp) ----
void UNLH2288_Init(CartInfo *info);
void UNLKOF97_Init(CartInfo *info);
void UNLSL1632_Init(CartInfo *info);

// ---- Multicarts on the MMC3 (mmc3_multicart.cpp) ----
void BMCFK23C_Init(CartInfo *info);
void UNLSHeroes_Init(CartInfo *info);
void Super24_Init(CartInfo *info);
