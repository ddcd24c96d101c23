// Allocation that reports failure; the g forms are for memory a game cannot run without.
#pragma once
#include "types.h"

void *ZORV_malloc(uint32 size);
void *ZORV_gmalloc(uint32 size);
void ZORV_free(void *ptr);
void ZORV_gfree(void *ptr);
