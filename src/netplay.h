// Network play: the play protocol of the core.
#pragma once
#include "types.h"

extern int ZORVnetplay;  // nonzero while network play runs
