// The two message channels. Information goes to the host's message log and is appended to
// "stdout.txt"; errors go to the host's error report only. Every text is formatted into a
// bounded buffer, so a long file name can shorten a message but never overrun it.
#include "message.h"
#include <cstdarg>
#include <cstdio>
#include <string>
#include "driver.h"

// One append handle for the whole run, opened on the first message and flushed after each, so
// the log is complete even if the program dies right after a message.
static FILE *logfile = nullptr;
static std::string logpath = "stdout.txt";

static void AppendToLog(const char *text, size_t len) {
  if (logpath.empty()) return;
  if (!logfile) logfile = std::fopen(logpath.c_str(), "ab");
  if (!logfile) return;  // the text has already reached the host
  std::fwrite(text, 1, len, logfile);
  std::fflush(logfile);
}

// Formats into text (ZORV_MESSAGE_MAX + 1 bytes), cutting an over-long text; the length
// written, or -1 when the format itself failed.
static int Format(char *text, const char *format, va_list ap) {
  int n = std::vsnprintf(text, ZORV_MESSAGE_MAX + 1, format, ap);
  if (n < 0) return -1;
  return n > ZORV_MESSAGE_MAX ? ZORV_MESSAGE_MAX : n;
}

void ZORV_printf(const char *format, ...) {
  char text[ZORV_MESSAGE_MAX + 1];
  va_list ap;
  va_start(ap, format);
  int len = Format(text, format, ap);
  va_end(ap);
  if (len < 0) return;
  ZORVD_Message(text);
  AppendToLog(text, static_cast<size_t>(len));
}

void ZORV_PrintError(const char *format, ...) {
  char text[ZORV_MESSAGE_MAX + 1];
  va_list ap;
  va_start(ap, format);
  int len = Format(text, format, ap);
  va_end(ap);
  if (len >= 0) ZORVD_PrintError(text);
}

void ZORV_CloseLogFile(void) {
  if (logfile) std::fclose(logfile);
  logfile = nullptr;
}

void ZORV_SetLogFile(const char *path) {
  ZORV_CloseLogFile();
  logpath = path ? path : "";
}
