// The front end's configuration table and the checks every value read from a file passes.
#pragma once
#include "config.h"

extern CFGSTRUCT zorvconfig[];

// Every variable of the table to its built-in default (texts freed and null).
void SetConfigDefaults(void);
// Brings values read from a file into their ranges: multipliers 0.1-100, drawn lines 0-239 in
// order, indexes to their tables; anything out of range takes its default.
void CheckConfigValues(void);
