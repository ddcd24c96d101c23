// File names of every kind the core writes or reads beside the game, and the data folders.
// Names are joined with "/"; paths have no length limit.
#pragma once
#include <string>
#include "types.h"

enum FileNameKind {
  FNK_NONE = 0, FNK_STATE = 1, FNK_SNAP = 2, FNK_SAV = 3, FNK_CHEAT = 4, FNK_FDSROM = 5,
  FNK_PALETTE = 6, FNK_GGROM = 7, FNK_IPS = 8, FNK_FDS = 9, FNK_MOVIE = 10, FNK_NPTEMP = 11,
};

enum DirOverrideKind {
  ZORVIOD_STATE = 0, ZORVIOD_SNAPS = 1, ZORVIOD_NV = 2, ZORVIOD_CHEATS = 3, ZORVIOD_MISC = 4,
  ZORVIOD_MOVIES = 5, ZORVIOD__COUNT = 6,
};

// The folder under which the core keeps its files by default (ZORVI_SetBaseDirectory).
extern std::string BaseDirectory;
// The last game given to GetFileBase: its folder ("." when none), its name without folder and
// extension, and its extension with the dot ("" when none).
extern std::string FileBaseDirectory;
extern std::string FileBase;
extern std::string FileExt;

// Sets, or with null clears, the folder of one DirOverrideKind; false for an unknown kind. The
// host's call (ZORVI_SetDirOverride) also refreshes the slots of the kind.
bool ZORV_SetDirOverride(int which, const char *n);

void GetFileBase(const char *f);
// A new text of FileNameKind type the caller frees with ZORV_free; null for no name (kind 0 or
// unknown, out of memory, or a name that needs the game's digest while no game is loaded).
// id1 is the slot or picture number, cd1 the extension of battery saves and snapshots.
char *ZORV_MakeFName(int type, int id1, const char *cd1);
// The smallest power of two that is at least n; 0 for 0 and for n above 2^31.
uint32 uppow2(uint32 n);
