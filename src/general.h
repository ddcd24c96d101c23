// File names of every kind the core writes or reads beside the game, and the data folders.
#pragma once
#include "types.h"

enum FileNameKind {
  FNK_NONE = 0, FNK_STATE = 1, FNK_SNAP = 2, FNK_SAV = 3, FNK_CHEAT = 4, FNK_FDSROM = 5,
  FNK_PALETTE = 6, FNK_GGROM = 7, FNK_IPS = 8, FNK_FDS = 9, FNK_MOVIE = 10, FNK_NPTEMP = 11,
};

enum DirOverrideKind {
  ZORVIOD_STATE = 0, ZORVIOD_SNAPS = 1, ZORVIOD_NV = 2, ZORVIOD_CHEATS = 3, ZORVIOD_MISC = 4,
  ZORVIOD_MOVIES = 5, ZORVIOD__COUNT = 6,
};

extern char BaseDirectory[2048];
extern char FileBaseDirectory[2048];
extern char FileBase[2048];
extern char FileExt[2048];

void GetFileBase(const char *f);
// A new text the caller frees with ZORV_free; null for no name.
char *ZORV_MakeFName(int type, int id1, const char *cd1);
uint32 uppow2(uint32 n);
