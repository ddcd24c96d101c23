// The small host services: files, messages and errors, and the absolute cursor state.
#include <cstdio>

#include "driver.h"
#include "main.h"
#include "msglog.h"
#include "plat.h"
#include "window.h"

FILE *ZORVD_UTF8fopen(const char *name, const char *mode) {
  if (!name || !mode) return nullptr;
  return fopen(name, mode);
}

void ZORVD_Message(const char *text) { AddLogText(text, 0); }

void ZORVD_PrintError(const char *text) {
  if (!text) return;
  AddLogText(text, 1);
  fprintf(stderr, "%s\n", text);  // also seen when no box can be shown
  if (fullscreen) ShowCursorAbs(1);
  plat::MessageBox(plat::BoxKind::Error, text, "Zorvane Error", false);
  if (fullscreen) ShowCursorAbs(0);
}

static int cursorstate = 0;  // 0 shown, -1 hidden

void ShowCursorAbs(int show) {
  if (show && cursorstate == -1) {
    cursorstate = 0;
    plat::SetCursorVisible(true);
  } else if (!show && cursorstate == 0) {
    cursorstate = -1;
    plat::SetCursorVisible(false);
  }
}

int CursorShown(void) { return cursorstate == 0; }
