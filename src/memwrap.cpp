// The in-memory file's storage.
#include "memwrap.h"
#include <cstring>
#include "memory.h"

// The capacity doubles so that growing byte by byte stays cheap.
bool ZORV_MemWrapReserve(MEMWRAP *m, uint32 need) {
  if (need <= m->capacity) return true;
  if (need > ZORV_MEMFILE_MAX) return false;
  // A need of 0x28000 on an empty file tries 0x10000, 0x20000, then 0x40000; the halved-limit test
  // stops doubling from passing the maximum.
  uint32 cap = m->capacity < 0x10000 ? 0x10000 : m->capacity;
  while (cap < need) cap = cap > ZORV_MEMFILE_MAX / 2 ? ZORV_MEMFILE_MAX : cap * 2;
  uint8 *data = static_cast<uint8 *>(ZORV_malloc(cap));
  // The old block is released only after the copy, so a failed allocation leaves the file intact.
  if (!data) return false;
  if (m->size) std::memcpy(data, m->data, m->size);
  ZORV_free(m->data);
  m->data = data;
  m->capacity = cap;
  return true;
}

bool ZORV_MemWrapGrow(MEMWRAP *m, uint32 newsize) {
  if (newsize <= m->size) return true;
  if (!ZORV_MemWrapReserve(m, newsize)) return false;
  // Reserved memory is uninitialised, so the new range is cleared before size exposes it.
  std::memset(m->data + m->size, 0, newsize - m->size);
  m->size = newsize;
  return true;
}

