// The host keyboard for the input tests: the main window's keyboard opened, and keys held
// through the platform's key state, as the window's key events set it.
#pragma once
#include <gtest/gtest.h>

#include <initializer_list>

#include "keyboard.h"
#include "plat.h"
#include "window.h"
#include "events.h"

namespace heldkeys {

// Opens the keyboard on a new main window with every key up.
inline void Open() {
  ASSERT_TRUE(plat::Init(0, nullptr));
  ASSERT_EQ(CreateMainWindow(), 1);
  ASSERT_EQ(KeyboardInitialize(), 1);
  plat::KeysLost();
  KeyboardUpdateState();
  memset(keyonce, 0, sizeof keyonce);
}

inline void Close() {
  for (int c = 0; c < 256; c++) plat::SetKeyState(c, false);
  KeyboardClose();
  plat::DestroyMainWindow();
}

// Exactly these keys down from now on (seen at the next KeyboardUpdateState).
inline void Hold(std::initializer_list<int> down) {
  for (int c = 0; c < 256; c++) plat::SetKeyState(c, false);
  for (int k : down) plat::SetKeyState(k, true);
}

}  // namespace heldkeys
