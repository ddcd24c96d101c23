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

void AddExState(void *v, uint32 s, int type, const char *desc);
void ResetExState(void (*PreSave)(void), void (*PostSave)(void));
