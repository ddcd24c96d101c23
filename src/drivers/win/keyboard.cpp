// The host keyboard: the platform's key state (filled by the main window's key events) read
// once per frame.
#include "keyboard.h"

#include <cstring>

#include "driver.h"
#include "plat.h"

uint8 keys[256];
uint8 keyonce[256];
static bool kbopen = false;
static uint8 withheld[256];  // 1: reads up until the key is found up

int KeyboardInitialize(void) {
  if (kbopen) return 1;
  // The key state comes from the main window's events: without it there is nothing to read.
  if (!plat::HasMainWindow()) {
    ZORVD_PrintError("DirectInput: Error setting keyboard cooperative level.");
    return 0;
  }
  memset(keys, 0, sizeof keys);
  kbopen = true;
  return 1;
}

void KeyboardUpdateState(void) {
  if (!kbopen) return;
  uint8 now[256];
  if (plat::ReadKeys(now) == plat::KeyRead::Ok) memcpy(keys, now, sizeof keys);
  else memset(keys, 0, sizeof keys);  // lost: every key up until it is back
  for (int k = 0; k < 256; k++) {
    if (!withheld[k]) continue;
    if (!keys[k]) withheld[k] = 0;
    keys[k] = 0;
  }
}

void WithholdKey(int k) {
  k &= 0xFF;
  withheld[k] = 1;
  keys[k] = 0;
}

uint8 *GetKeyboard(void) { return keys; }

void KeyboardClose(void) {
  kbopen = false;
  memset(keys, 0, sizeof keys);
  memset(withheld, 0, sizeof withheld);
}

int KeyNewPress(int k) {
  k &= 0xFF;
  if (!keys[k]) {
    keyonce[k] = 0;
    return 0;
  }
  if (keyonce[k]) return 0;
  keyonce[k] = 1;
  return 1;
}

