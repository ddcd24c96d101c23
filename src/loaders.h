// The game loaders in the order the core offers them a file: iNES, NSF, UNIF, Disk System.
#pragma once
#include "zorv.h"

extern const GameLoader ZORV_Loaders[];  // ends with a null entry
