// Allocation with the core's fixed failure reports.
#include "memory.h"
#include <cstdlib>
#include "message.h"

static int failnext = 0;

void ZORV_FailAllocations(int n) { failnext = n > 0 ? n : 0; }

static void *Allocate(uint32 size) {
  if (failnext > 0) {
    failnext--;
    return nullptr;
  }
  // A zero-byte request still yields a pointer the caller can free.
  return std::malloc(size ? size : 1);
}

void *ZORV_malloc(uint32 size) {
  void *p = Allocate(size);
  if (!p) ZORV_PrintError("Error allocating memory!");
  return p;
}

void *ZORV_gmalloc(uint32 size) {
  void *p = Allocate(size);
  if (!p) {
    ZORV_PrintError("Error allocating memory!  Doing a hard exit.");
    std::exit(1);
  }
  return p;
}

void ZORV_free(void *ptr) { std::free(ptr); }
void ZORV_gfree(void *ptr) { std::free(ptr); }
