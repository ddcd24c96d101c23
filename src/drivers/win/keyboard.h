// The host keyboard as the emulator reads it: a 256-byte key state by key code (keys.h),
// refreshed once per frame, and new-press detection for the hot keys.
#pragma once
#include "keys.h"
#include "types.h"

extern uint8 keys[256];     // nonzero while the key is down, as of the last refresh
extern uint8 keyonce[256];  // 1 while the key has been found down since it was last found up

// The keyboard bound to the main window; 1 when it can be read.
int KeyboardInitialize(void);
// Reads the key state into keys. A keyboard lost to another window (the main window lost the
// focus) reads as all keys up.
void KeyboardUpdateState(void);
uint8 *GetKeyboard(void);
// Key k has done a command of the window (a chord): it reads as up until it is released, so that
// it does not act in the game as well.
void WithholdKey(int k);
void KeyboardClose(void);

// 1 on a new press of key k: down now, and found up at its previous test (or never tested).
int KeyNewPress(int k);
