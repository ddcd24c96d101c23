// The in-memory file of the game-file layer: what an archive, a gzip stream or a patched file
// is read into. Data only.
#pragma once
#include "types.h"

enum : uint32 { ZORV_MEMFILE_MAX = 64u << 20 };  // the largest in-memory file

// An in-memory file; data holds capacity bytes of which size are valid.
struct MEMWRAP {
  uint8 *data;
  uint32 size;
  uint32 location;  // read position, 0 <= location <= size
  uint32 capacity;
};

// Room for at least need bytes (at most ZORV_MEMFILE_MAX); false when memory runs out.
bool ZORV_MemWrapReserve(MEMWRAP *m, uint32 need);
// Extends m to newsize bytes (at most ZORV_MEMFILE_MAX), zero-filling the new ones; false
// when memory runs out. A smaller newsize changes nothing.
bool ZORV_MemWrapGrow(MEMWRAP *m, uint32 newsize);
