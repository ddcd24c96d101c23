// Cheat list and cheat engine. A periodic cheat writes its byte into visible memory once per
// frame; a read-substitution cheat takes over the bus read handler of its address, keeping the
// handler it replaced so that it can compare with the real byte and give the address back.
#include "cheat.h"
#include <cstdlib>
#include <cstring>
#include "bus.h"
#include "driver.h"

namespace {
// Keeps the cheats in a singly linked list and applies the enabled ones. Periodic cheats are read
// straight from the list and written through CheatRPtrs, so they reach only pages registered
// beforehand. Substitution cheats are copied into the flat SubCheats table that the bus handler
// searches, so a list change does not affect reads until the hooks are rebuilt. The editing calls
// do that through ListChanged; CheatAppend and CheatEmptyList leave it to their caller.
struct CHEATF {
  CHEATF *next;
  char *name;
  uint16 addr;
  uint8 val;
  int compare;  // -1: none
  int type;
  int status;
};

// Holds copies rather than a pointer into the list, so a list entry can be freed while its hook is
// still installed.
struct CHEATF_SUBFAST {
  uint16 addr;
  uint8 val;
  int compare;
  readfunc PrevRead;
};

enum { MAX_SUBCHEATS = 256 };
}  // namespace

CheatPage CheatRPtrs[64];
int savecheats = 0;

// cheatsl is the last entry and is null exactly when cheats is null; appending relies on the two
// changing together.
static CHEATF *cheats = nullptr, *cheatsl = nullptr;
static CHEATF_SUBFAST SubCheats[MAX_SUBCHEATS];
static int numsubcheats = 0;

static const char kAllocError[] = "Error allocating memory for cheat data.";

static bool ValidByte(int v) { return v >= 0 && v <= 0xFF; }
static bool ValidCompare(int c) { return c >= -1 && c <= 0xFF; }
static bool ValidType(int t) { return t == CHEAT_PERIODIC || t == CHEAT_SUBSTITUTE; }

// The caller owns the malloc'd copy. A null name becomes "", so a null result can only mean that
// the allocation failed.
static char *CopyName(const char *name) {
  if (!name) name = "";
  size_t n = std::strlen(name) + 1;
  char *s = static_cast<char *>(std::malloc(n));
  if (s) std::memcpy(s, name, n);
  return s;
}

// ---- Visible memory ----

void ZORV_CheatResetRAM(void) {
  for (CheatPage &p : CheatRPtrs) p = CheatPage{nullptr, 0};
}

void ZORV_CheatAddRAM(int s, uint32 A, uint8 *p) {
  // A page maps whole 1 KiB pieces of the area, so an unaligned start or an area past $FFFF
  // would map bytes outside it.
  if (!p || s <= 0 || (A & 0x3FF) || A > 0xFFFF || (A >> 10) + static_cast<uint32>(s) > 64) return;
  // With s = 8 and A = $6000 this fills entries 24 to 31 with offsets 0, $400 and so on up to
  // $1C00.
  for (int x = 0; x < s; x++)
    CheatRPtrs[(A >> 10) + x] = CheatPage{p, static_cast<uint32>(x) << 10};
}

// ---- Read substitution ----

static uint8 SubCheatsRead(uint32 A) {
  for (int x = 0; x < numsubcheats; x++) {
    const CHEATF_SUBFAST &s = SubCheats[x];
    if (s.addr != A) continue;
    if (s.compare < 0) return s.val;
    // With compare $03 and val $09, a real $03 reads as $09, while a real $05 comes through
    // unchanged.
    uint8 real = s.PrevRead(A);
    return real == s.compare ? s.val : real;
  }
  // Only reached when someone chained onto a hook that was since removed.
  return ANull(A);
}

void CheatUnhookAll(void) {
  for (int x = 0; x < numsubcheats; x++)
    SetReadHandler(SubCheats[x].addr, SubCheats[x].addr, SubCheats[x].PrevRead);
  numsubcheats = 0;
}

static void HookSubCheats(void) {
  for (CHEATF *c = cheats; c && numsubcheats < MAX_SUBCHEATS; c = c->next) {
    if (!c->status || c->type != CHEAT_SUBSTITUTE) continue;
    readfunc prev = GetReadHandler(c->addr);
    // Hooking the address twice would save SubCheatsRead as a PrevRead, and CheatUnhookAll, which
    // goes in table order, would then put it back last.
    if (prev == SubCheatsRead) continue;  // an earlier cheat owns this address
    CHEATF_SUBFAST &s = SubCheats[numsubcheats++];
    s.addr = c->addr;
    s.val = c->val;
    s.compare = c->compare;
    s.PrevRead = prev ? prev : ANull;
    SetReadHandler(c->addr, c->addr, SubCheatsRead);
  }
}

void CheatRebuildHooks(void) {
  // GetReadHandler must return the displaced handlers again before hooking; otherwise addresses
  // hooked earlier would be skipped as owned and keep their old values.
  CheatUnhookAll();
  HookSubCheats();
}

void ZORV_PowerCheats(void) {
  // Power-on has just reinstalled every default handler: the old hooks are gone already.
  numsubcheats = 0;
  HookSubCheats();
}

void ZORV_ApplyPeriodicCheats(void) {
  for (CHEATF *c = cheats; c; c = c->next) {
    if (!c->status || c->type != CHEAT_PERIODIC) continue;
    if (uint8 *m = CheatMem(c->addr)) *m = c->val;
  }
}

// ---- The list ----

int CheatAppend(const char *name, uint16 addr, uint8 val, int compare, int type, int status) {
  CHEATF *c = static_cast<CHEATF *>(std::malloc(sizeof(CHEATF)));
  char *n = c ? CopyName(name) : nullptr;
  // n is null when either allocation failed, and freeing a null c does nothing, so one branch
  // serves both cases.
  if (!n) {
    std::free(c);
    ZORVD_PrintError(kAllocError);
    return 0;
  }
  *c = CHEATF{nullptr, n, addr, val, compare, type, status ? 1 : 0};
  if (cheatsl)
    cheatsl->next = c;
  else
    cheats = c;
  cheatsl = c;
  return 1;
}

void CheatEmptyList(void) {
  while (cheats) {
    CHEATF *n = cheats->next;
    std::free(cheats->name);
    std::free(cheats);
    cheats = n;
  }
  cheatsl = nullptr;
}

static CHEATF *FindCheat(uint32 which) {
  CHEATF *c = cheats;
  while (c && which--) c = c->next;
  return c;
}

static void ListChanged(void) {
  savecheats = 1;
  CheatRebuildHooks();
}

int ZORVI_AddCheat(const char *name, uint32 addr, int val, int compare, int type) {
  if (addr > 0xFFFF || !ValidByte(val) || !ValidCompare(compare) || !ValidType(type)) return 0;
  if (!CheatAppend(name, static_cast<uint16>(addr), static_cast<uint8>(val), compare, type, 1))
    return 0;
  ListChanged();
  return 1;
}

int ZORVI_DelCheat(uint32 which) {
  CHEATF *prev = nullptr, *c = cheats;
  for (uint32 x = 0; c && x < which; x++) {
    prev = c;
    c = c->next;
  }
  if (!c) return 0;
  if (prev)
    prev->next = c->next;
  else
    cheats = c->next;
  // When the only entry goes, prev is null, which empties cheatsl together with cheats.
  if (cheatsl == c) cheatsl = prev;
  std::free(c->name);
  std::free(c);
  ListChanged();
  return 1;
}

// A null name and a negative a, v or s keep the old field, while compare and type are overwritten
// on success. Everything that can fail comes before the first change, so a refused call leaves the
// entry as it was.
int ZORVI_SetCheat(uint32 which, const char *name, int32 a, int32 v, int compare, int s, int type) {
  CHEATF *c = FindCheat(which);
  if (!c) return 0;
  if (a > 0xFFFF || v > 0xFF || !ValidCompare(compare) || !ValidType(type)) return 0;
  if (name) {
    char *n = CopyName(name);
    if (!n) {
      ZORVD_PrintError(kAllocError);
      return 0;
    }
    std::free(c->name);
    c->name = n;
  }
  if (a >= 0) c->addr = static_cast<uint16>(a);
  if (v >= 0) c->val = static_cast<uint8>(v);
  if (s >= 0) c->status = s ? 1 : 0;
  c->compare = compare;
  c->type = type;
  ListChanged();
  return 1;
}

// The name handed out is the list's own string: the caller must not free it, and it dies when the
// cheat is renamed or deleted or the list is emptied. Null output pointers are skipped.
int ZORVI_GetCheat(uint32 which, char **name, uint32 *a, uint8 *v, int *compare, int *s,
                   int *type) {
  CHEATF *c = FindCheat(which);
  if (!c) return 0;
  if (name) *name = c->name;
  if (a) *a = c->addr;
  if (v) *v = c->val;
  if (compare) *compare = c->compare;
  if (s) *s = c->status;
  if (type) *type = c->type;
  return 1;
}

int ZORVI_ToggleCheat(uint32 which) {
  CHEATF *c = FindCheat(which);
  if (!c) return -1;
  c->status = !c->status;
  ListChanged();
  return c->status;
}

void ZORVI_ListCheats(int (*callb)(char *name, uint32 a, uint8 v, int compare, int s, int type,
                                   void *data),
                      void *data) {
  // c->next is read after the callback returns, so callb must not delete the entry it was given.
  for (CHEATF *c = cheats; c; c = c->next)
    if (!callb(c->name, c->addr, c->val, c->compare, c->status, c->type, data)) break;
}
