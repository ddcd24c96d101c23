// The game loaders in the order the core offers them a file: iNES, NSF, UNIF, Disk System.
#pragma once

struct ZORVFILE;
// A loader of the game-file chain: returns 1 when it accepts and has loaded the file.
typedef int (*GameLoader)(const char *name, ZORVFILE *fp);

extern const GameLoader ZORV_Loaders[];  // ends with a null entry
