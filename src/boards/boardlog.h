// The trace line some boards write to the message log for every register write.
#pragma once
#include "message.h"

// All per-write board traces go through here, so that one place decides how much of such a
// flood reaches the log. TODO: route through the bounded log once the core has one.
#define BoardTrace(...) ZORV_printf(__VA_ARGS__)
