// The CPU bus: one read and one write handler per address, console RAM, Game Genie shadow tables.
#pragma once
#include "types.h"

extern readfunc ARead[0x10000];
extern writefunc BWrite[0x10000];
extern readfunc *AReadG;   // shadow handlers of $8000-$FFFF while the Game Genie wraps the bus
extern writefunc *BWriteG;
extern int RWWrap;
extern int geniestage;     // Game Genie: 0 off, 1 code screen running, 2 codes applied
extern uint8 RAM[0x800];
// Set while a tool peeks at the bus (and during the debug core's trial pass of an instruction):
// read handlers then skip their side effects.
extern int zorvindbg;

// Per 2 KiB window of CPU space: where every address of the window reads (writes) plain memory
// through the stock handlers (console RAM, a mapped cartridge page, PRG RAM), the biased pointer
// to it, so the processor can skip the handler call: FastRead[A >> 11][A]. Null where any
// handler of the window is another one. Kept current by the handler setters and the cartridge
// layer's page changes.
extern uint8 *FastRead[32];
extern uint8 *FastWrite[32];
void ZORV_RefreshFastPages(uint32 first, uint32 count);

void SetReadHandler(int32 start, int32 end, readfunc func);
void SetWriteHandler(int32 start, int32 end, writefunc func);
readfunc GetReadHandler(int32 a);
writefunc GetWriteHandler(int32 a);
int AllocGenieRW(void);
void FlushGenieRW(void);

// Default handlers installed at power-on.
uint8 ANull(uint32 A);
void BNull(uint32 A, uint8 V);
uint8 ARAML(uint32 A);
void BRAML(uint32 A, uint8 V);
uint8 ARAMH(uint32 A);
void BRAMH(uint32 A, uint8 V);
// Rebuilds the tables with console RAM and open bus (power-on) and counts the rebuild in
// BusGeneration, so a unit can tell whether its handlers were installed on this bus.
void ZORV_InstallDefaultHandlers(void);
extern uint32 BusGeneration;
