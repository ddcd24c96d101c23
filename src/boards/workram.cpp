/*
 * One zero-filled buffer serves the PRG mapping, the save state and the battery area, so free it
 * only when none still uses it.
 */
#include "boards/workram.h"
#include <cstring>
#include "boards/mmc3.h"
#include "memory.h"

uint8 *AddWorkRAM(CartInfo *info, uint32 size) {
  uint8 *p = static_cast<uint8 *>(ZORV_gmalloc(size));
  std::memset(p, 0, size);
  SetupCartPRGMapping(0x10, p, size, 1);
  AddExState(p, size, 0, "WRAM");
  if (info->battery) {
    info->SaveGame[0] = p;
    info->SaveGameLen[0] = size;
  }
  return p;
}

void FreeWorkRAM(uint8 *&p) {
  if (p) ZORV_gfree(p);
  p = nullptr;
}
