// IPS patches applied to a game image in memory.
#pragma once
#include <cstdio>
#include "memwrap.h"

// Applies the patch to dest, growing it where a record reaches past its end, and closes patch
// in every case. A wrong magic changes nothing; a patch cut short keeps the records before the
// cut; progress goes to the message log.
void ApplyIPS(FILE *patch, MEMWRAP *dest);
