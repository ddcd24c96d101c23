// The iNES loader: header, header fix-ups, hand-over to a board by mapper number; and the shared
// memory, registers and power-on of the older boards it falls back on.
#pragma once
#include <array>
#include "cart.h"
#include "types.h"
#include "zorv.h"

struct ZORVFILE;

struct iNES_HEADER {
  char ID[4];       // "NES" 0x1A
  uint8 ROM_size;   // PRG ROM in 16 KiB units; 0 means 256
  uint8 VROM_size;  // CHR ROM in 8 KiB units; 0 means CHR RAM
  uint8 ROM_type;   // bit 0 vertical, 1 battery, 2 trainer, 3 four-screen, 4-7 mapper low nibble
  uint8 ROM_type2;  // bits 4-7 mapper high nibble
  uint8 reserve[8];
};

extern iNES_HEADER head;
extern CartInfo iNESCart;
extern int MapperNo;
// 0 horizontal, 1 vertical, 2 four-screen; +4 wired on the board; 16 or more one-screen wired
// (bit 0 the second page).
extern uint8 iNESMirroring;
extern uint32 ROM_size, VROM_size;  // bank counts after rounding to a power of two
extern uint8 *ROM, *VROM;
extern uint8 *trainerpoo;
extern uint32 iNESGameCRC32;

int iNESLoad(const char *name, ZORVFILE *fp);
void iNESGI(int h);
int NewiNES_Init(int number);
void CheckHInfo(void);

// ---- The older boards' framework ----
// Fixed areas of GameMemBlock.
inline uint8 *const BoardWRAM = GameMemBlock;                  // 8 KiB at $6000, battery area
inline uint8 *const BoardExRAM = GameMemBlock + 8192;          // 32 KiB
inline uint8 *const BoardCHRRAM = GameMemBlock + 40960;        // 8 KiB
inline uint8 *const BoardExtraNTRAM = GameMemBlock + 49152;    // 2 KiB, four-screen slots 2-3
inline uint8 *const iNESPRGBankList = GameMemBlock + 51200;    // 8 KiB banks at $8000-$E000
inline uint8 *const MapperBytes = GameMemBlock + 51204;        // 32 board registers

extern uint8 iNESIRQa;
extern int32 iNESIRQLatch;
extern int32 iNESIRQCount;
extern uint16 iNESCHRBankList[8];

extern void (*MapperReset)(void);
extern void (*MapStateRestore)(int version);
extern void (*MapClose)(void);

// Older boards by mapper number; null where none.
extern const std::array<void (*)(void), 256> MapInitTab;

void iNESPower(void);
void iNESStateRestore(int version);
uint8 AWRAM(uint32 A);
void BWRAM(uint32 A, uint8 V);
