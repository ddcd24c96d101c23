// The down-counter several older boards share: while iNESIRQa is set, iNESIRQCount runs down
// with CPU cycles; once it drops below `below` the line goes up, the counter disables itself and
// takes `reload`.
#pragma once
#include "types.h"

void OldCountDown(int cycles, int32 below, int32 reload);
