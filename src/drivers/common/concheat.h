// Numbered cheat menus for hosts that run on a text console: the cheat list, cheat entry by
// address or code, and the RAM search.
#pragma once
#include <cstdio>

// Runs the menus on standard input and output until the user leaves them.
void DoConsoleCheatConfig(void);
// The same menus over any pair of streams; the end of the input leaves every menu.
void DoConsoleCheatConfigIO(FILE *in, FILE *out);
