// The small host services: files, messages and errors.
#include <cstdio>
#include <string>

#include "hostsvc.h"

#include "display.h"
#include "driver.h"
#include "frontstate.h"
#include "msglog.h"
#include "plat.h"

FILE *ZORVD_UTF8fopen(const char *name, const char *mode) {
  if (!name || !mode) return nullptr;
  return fopen(name, mode);
}

void ZORVD_Message(const char *text) { AddLogText(text, 0); }

static int groupdepth = 0;
static std::string held;  // the errors of the open group, one per line

static void ErrorBox(const char *text) {
  if (fullscreen) ShowCursorAbs(1);
  plat::MessageBox(plat::BoxKind::Error, text, "Zorvane Error", false);
  if (fullscreen) ShowCursorAbs(0);
}

void ZORVD_PrintError(const char *text) {
  if (!text) return;
  AddLogText(text, 1);
  fprintf(stderr, "%s\n", text);  // also seen when no box can be shown
  if (groupdepth > 0) {
    if (!held.empty()) held += '\n';
    held += text;
    return;
  }
  ErrorBox(text);
}

void BeginErrorGroup(void) { groupdepth++; }

void EndErrorGroup(void) {
  if (groupdepth == 0 || --groupdepth > 0 || held.empty()) return;
  std::string text;
  text.swap(held);
  ErrorBox(text.c_str());
}
