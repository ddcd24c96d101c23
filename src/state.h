// Rows of saved state and the registry of the loaded game's extra rows.
#pragma once
#include "types.h"

struct SFORMAT {
  void *v;     // the variable; null ends a list
  uint32 s;    // size; bit 31: multi-byte little-endian number; ~0u: v is a nested list
  const char *desc; // tag, only the first four characters count
};

enum : uint32 { SFMULTI = 0x80000000u, SFNESTED = 0xFFFFFFFFu };

enum { SFEXMAX = 63 };
extern SFORMAT SFMDATA[SFEXMAX + 1];
extern int SFEXINDEX;
extern void (*SPreSave)(void);
extern void (*SPostSave)(void);

// True when a registered row, or a row of a list registered nested, has these first four characters.
bool StateTagInUse(const char *tag);
// Appends a row (type nonzero: a multi-byte number). A tag whose first four characters are taken
// becomes `alt` when that is free, else gets '1'-'9', 'A'-'Z' as its fourth character.
void AddExState(void *v, uint32 s, int type, const char *desc, const char *alt = nullptr);
void ResetExState(void (*PreSave)(void), void (*PostSave)(void));

// The loaded game's hook, run after a state was read with the state's version: the board
// re-applies its banks and derived state.
extern void (*GameStateRestore)(int version);
