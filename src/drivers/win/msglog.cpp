// The message log ring: the slot of entry k is k mod 1024.
#include "msglog.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

static char *logtext[LOG_ENTRIES];
static uint64_t logcount;  // 64 bits: never wraps into a negative slot
static void (*listener)(void);

void SetLogListener(void (*fn)(void)) { listener = fn; }

void AddLogText(const char *text, int newline) {
  if (!text) return;
  size_t n = strlen(text), lf = 0;
  for (size_t i = 0; i < n; i++) lf += text[i] == '\n';
  char *e = static_cast<char *>(malloc(n + lf + (newline ? 2 : 0) + 1));
  if (!e) return;  // dropped silently; the log keeps what it had
  char *d = e;
  for (size_t i = 0; i < n; i++) {
    if (text[i] == '\n') *d++ = '\r';
    *d++ = text[i];
  }
  if (newline) {
    *d++ = '\r';
    *d++ = '\n';
  }
  *d = 0;
  size_t slot = static_cast<size_t>(logcount % LOG_ENTRIES);
  free(logtext[slot]);
  logtext[slot] = e;
  logcount++;
  if (listener) listener();
}

uint64_t LogCount(void) { return logcount; }

std::string LogView(size_t maxbytes) {
  if (maxbytes == 0) return {};
  size_t room = maxbytes - 1;
  int held = logcount < LOG_ENTRIES ? static_cast<int>(logcount) : LOG_ENTRIES;
  // Walk from the newest back while the entries fit, then join forwards.
  size_t total = 0;
  int first = held;
  for (int i = held - 1; i >= 0; i--) {
    const char *e = logtext[(logcount - held + i) % LOG_ENTRIES];
    size_t l = e ? strlen(e) : 0;
    if (total + l > room) break;
    total += l;
    first = i;
  }
  std::string out;
  out.reserve(total);
  for (int i = first; i < held; i++) {
    const char *e = logtext[(logcount - held + i) % LOG_ENTRIES];
    if (e) out += e;
  }
  return out;
}

void ClearLog(void) {
  for (char *&e : logtext) {
    free(e);
    e = nullptr;
  }
  logcount = 0;
}
