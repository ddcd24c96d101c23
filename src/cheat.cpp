// Cheat engine. The RAM table is what boards and power-on register their memory with; the
// cheat list, its file and the search join it when the cheat engine lands.
#include "cheat.h"

uint8 *CheatRPtrs[64];

void ZORV_CheatResetRAM(void) {
  for (auto &p : CheatRPtrs) p = nullptr;
}

void ZORV_CheatAddRAM(int s, uint32 A, uint8 *p) {
  for (int x = 0; x < s; x++) {
    uint32 page = (A >> 10) + x;
    if (page >= 64) break;  // a board asking past $FFFF gets nothing there
    CheatRPtrs[page] = p - A;
  }
}

void ZORV_ApplyPeriodicCheats(void) {}
void ZORV_PowerCheats(void) {}
void ZORV_LoadGameCheats(FILE *override) {}
void ZORV_FlushGameCheats(FILE *override, int nosave) {}
