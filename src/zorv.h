// Core internals shared across modules: game lifecycle, per-game hooks, cycle totals.
#pragma once
#include "types.h"
#include "git.h"

enum GameEvent { GI_RESETM2 = 1, GI_POWER = 2, GI_CLOSE = 3 };

extern uint8 PAL;                          // 1 while running as a PAL console
extern void (*GameInterface)(int event);   // the loaded game's event handler
extern void (*GameStateRestore)(int version);
extern uint64 timestampbase;               // cycles of all finished frames since power-on
extern uint8 GameMemBlock[131072];         // per-game memory of the older boards and the disk system

void PowerNES(void);
void ResetNES(void);
void ZORV_ResetVidSys(void);

struct ZORVFILE;
// A loader of the game-file chain: returns 1 when it accepts and has loaded the file.
typedef int (*GameLoader)(const char *name, ZORVFILE *fp);
