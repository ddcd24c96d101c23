// The cheat engine: the game's ordered cheat list, the memory visible to cheats, periodic and
// read-substitution cheats, the per-game cheat file, Game Genie and Pro Action Replay codes and
// the RAM search.
#pragma once
#include <cstdio>
#include "types.h"

// ---- Called by the core and the boards ----

// One entry per 1 KiB page of CPU space. The memory of CPU address A is
// base[offset + (A & 0x3FF)] when base is set; pages without base are not plain memory.
struct CheatPage {
  uint8 *base;    // start of the registered area
  uint32 offset;  // where this page starts inside the area
};
extern CheatPage CheatRPtrs[64];

// Forgets every visible page; power-on calls it before anyone registers memory.
void ZORV_CheatResetRAM(void);
// Makes s KiB of memory at p visible at CPU address A. A must be page-aligned and the area must
// end at or below $10000; anything else is refused as a whole.
void ZORV_CheatAddRAM(int s, uint32 A, uint8 *p);
// Once per frame: enabled periodic cheats write their value into visible memory.
void ZORV_ApplyPeriodicCheats(void);
// The last step of power-on: hooks the enabled read-substitution cheats onto the new handlers.
void ZORV_PowerCheats(void);
// Reads the cheat list from override, or from the game's cheat file when override is null.
void ZORV_LoadGameCheats(FILE *override);
// Drops the RAM search, writes the list (to override, or to the game's file when it changed and
// nosave is 0), empties it and removes every read hook.
void ZORV_FlushGameCheats(FILE *override, int nosave);

// ---- Called by the host ----

// Cheat types.
enum { CHEAT_PERIODIC = 0, CHEAT_SUBSTITUTE = 1 };

// Values and compare values are bytes (compare −1 for none); out-of-range ones are refused.
int ZORVI_AddCheat(const char *name, uint32 addr, int val, int compare, int type);
int ZORVI_DelCheat(uint32 which);
int ZORVI_SetCheat(uint32 which, const char *name, int32 a, int32 v, int compare, int s, int type);
int ZORVI_GetCheat(uint32 which, char **name, uint32 *a, uint8 *v, int *compare, int *s, int *type);
int ZORVI_ToggleCheat(uint32 which);
void ZORVI_ListCheats(int (*callb)(char *name, uint32 a, uint8 v, int compare, int s, int type,
                                   void *data),
                      void *data);

// Code decoders: 1 and the decoded fields for a well-formed code, else 0 and nothing stored.
int ZORVI_DecodeGG(const char *str, uint16 *a, uint8 *v, int *c);
int ZORVI_DecodePAR(const char *str, uint16 *a, uint8 *v, int *c, int *type);

// RAM search over the visible memory.
void ZORVI_CheatSearchBegin(void);
void ZORVI_CheatSearchEnd(int type, int v1, int v2);
void ZORVI_CheatSearchSetCurrentAsOriginal(void);
void ZORVI_CheatSearchShowExcluded(void);
int32 ZORVI_CheatSearchGetCount(void);
void ZORVI_CheatSearchGet(int (*callb)(uint32 a, uint8 last, uint8 current, void *data),
                          void *data);
void ZORVI_CheatSearchGetRange(uint32 first, uint32 last,
                               int (*callb)(uint32 a, uint8 last, uint8 current));

// ---- Between the cheat modules ----

// Appends a cheat without marking the list changed or rebuilding the hooks; 0 after the
// allocation message.
int CheatAppend(const char *name, uint16 addr, uint8 val, int compare, int type, int status);
// Empties the list (no hooks are touched).
void CheatEmptyList(void);
// Unhooks every address, then hooks the enabled substitution cheats again.
void CheatRebuildHooks(void);
// Gives every hooked address its previous handler back.
void CheatUnhookAll(void);
// 1 when the list changed since it was loaded.
extern int savecheats;
// Frees the RAM-search buffer.
void CheatSearchFree(void);
// The value of a hexadecimal digit, or -1.
inline int CheatHexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}
// Visible memory of CPU address A, or null.
inline uint8 *CheatMem(uint32 A) {
  const CheatPage &p = CheatRPtrs[(A >> 10) & 63];
  return p.base ? p.base + p.offset + (A & 0x3FF) : nullptr;
}
