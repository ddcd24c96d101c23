// RAM search: finds a game variable by elimination over the memory visible to cheats.
//
// One cell per CPU address:
//   bit 15  no visible memory there (when the cell was last refreshed)
//   bit 14  excluded by a filter
//   bits 7-0 the original value
#include <cstdlib>
#include "cheat.h"
#include "driver.h"

constexpr uint16 CELL_NOMEM = 0x8000, CELL_EXCLUDED = 0x4000;

static uint16 *CheatComp = nullptr;

static bool InitCheatComp(void) {
  if (CheatComp) return true;
  CheatComp = static_cast<uint16 *>(std::malloc(0x10000 * sizeof(uint16)));
  if (!CheatComp) {
    ZORVD_PrintError("Error allocating memory for cheat data.");
    return false;
  }
  for (uint32 a = 0; a < 0x10000; a++) CheatComp[a] = CELL_NOMEM;
  return true;
}

void CheatSearchFree(void) {
  std::free(CheatComp);
  CheatComp = nullptr;
}

static bool IsCandidate(uint32 a) { return CheatComp[a] < CELL_EXCLUDED && CheatMem(a); }

// Candidates (cells without flags) take their current byte as the original.
static void CurrentToOriginal(void) {
  for (uint32 a = 0; a < 0x10000; a++) {
    if (CheatComp[a] >= CELL_EXCLUDED) continue;
    uint8 *m = CheatMem(a);
    CheatComp[a] = m ? *m : CELL_NOMEM;
  }
}

void ZORVI_CheatSearchBegin(void) {
  if (!InitCheatComp()) return;
  for (uint32 a = 0; a < 0x10000; a++) {
    uint8 *m = CheatMem(a);
    CheatComp[a] = m ? *m : CELL_NOMEM;
  }
}

static bool Passes(int type, int o, int cur, int v1, int v2) {
  int diff = o > cur ? o - cur : cur - o;
  switch (type) {
    case 0: return o == v1 && cur == v2;
    case 1: return o == v1 && diff == v2;
    case 2: return diff == v2;
    case 3: return o != cur;
    case 4: return cur < o;
    case 5: return cur > o;
  }
  return true;
}

void ZORVI_CheatSearchEnd(int type, int v1, int v2) {
  if (!InitCheatComp() || type < 0 || type > 5) return;
  v1 &= 0xFF;
  v2 &= 0xFF;
  for (uint32 a = 0; a < 0x10000; a++) {
    if (!IsCandidate(a)) continue;
    if (!Passes(type, CheatComp[a] & 0xFF, *CheatMem(a), v1, v2)) CheatComp[a] |= CELL_EXCLUDED;
  }
  // "Increased" compares with the previous step, so repeated filters follow a rising value.
  if (type == 5) CurrentToOriginal();
}

void ZORVI_CheatSearchSetCurrentAsOriginal(void) {
  if (CheatComp) CurrentToOriginal();
}

void ZORVI_CheatSearchShowExcluded(void) {
  if (!CheatComp) return;
  for (uint32 a = 0; a < 0x10000; a++) CheatComp[a] &= static_cast<uint16>(~CELL_EXCLUDED);
}

int32 ZORVI_CheatSearchGetCount(void) {
  if (!CheatComp) return 0;
  int32 n = 0;
  for (uint32 a = 0; a < 0x10000; a++) n += IsCandidate(a);
  return n;
}

void ZORVI_CheatSearchGet(int (*callb)(uint32 a, uint8 last, uint8 current, void *data),
                          void *data) {
  if (!CheatComp) return;
  for (uint32 a = 0; a < 0x10000; a++) {
    if (!IsCandidate(a)) continue;
    if (!callb(a, CheatComp[a] & 0xFF, *CheatMem(a), data)) break;
  }
}

void ZORVI_CheatSearchGetRange(uint32 first, uint32 last,
                               int (*callb)(uint32 a, uint8 last, uint8 current)) {
  if (!CheatComp) return;
  uint32 n = 0;
  for (uint32 a = 0; a < 0x10000 && n <= last; a++) {
    if (!IsCandidate(a)) continue;
    if (n++ < first) continue;
    if (!callb(a, CheatComp[a] & 0xFF, *CheatMem(a))) break;
  }
}
