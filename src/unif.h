// The UNIF loader: game files that name their board by text and carry their ROM as numbered
// PRG and CHR chunks; the board table by name.
#pragma once
#include "cart.h"
#include "types.h"

struct ZORVFILE;

extern CartInfo UNIFCart;
extern uint8 exntar[2048];  // name tables of slots 2-3 of a four-screen cartridge, "EXNR"

// 1 when the file is UNIF and its board was set up; 0 otherwise (the file is rewound when it
// is not UNIF at all).
int UNIFLoad(const char *name, ZORVFILE *fp);
// The game's event handler: 1 reset, 2 power, 3 close.
void UNIFGI(int h);
