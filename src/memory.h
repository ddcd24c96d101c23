// Allocation that reports failure; the g forms are for memory a game cannot run without.
// No call clears the memory it returns.
#pragma once
#include "types.h"

// Null and "Error allocating memory!" on failure.
void *ZORV_malloc(uint32 size);
// On failure reports the error and ends the program with exit code 1.
void *ZORV_gmalloc(uint32 size);
void ZORV_free(void *ptr);
void ZORV_gfree(void *ptr);

// For tests: the next n allocations (either kind) fail as if memory were exhausted.
void ZORV_FailAllocations(int n);
