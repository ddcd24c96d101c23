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
static FILE *logstream = nullptr;  // the host's stream in place of the file
static std::string logpath = "stdout.txt";  // empty: no log file at all

// The session's account of the log.
static uint64 logged = 0;        // bytes appended
static bool logfull = false;     // the limit was met: nothing more goes to the log
static std::string lastdiag;     // the last diagnostic passed on, for collapsing repeats
static uint32 repeats = 0;       // copies of lastdiag held back since
static uint64 diagbytes = 0;     // bytes of every diagnostic, repeats included
static bool diagoff = false;     // diagnostics are over their limit

static FILE *LogTarget(void) {
  if (logstream) return logstream;
  if (logpath.empty()) return nullptr;
  if (!logfile) logfile = std::fopen(logpath.c_str(), "ab");
  return logfile;  // null: the text has already reached the host
}

static void Write(FILE *fp, const char *text, size_t len) {
  std::fwrite(text, 1, len, fp);
  std::fflush(fp);
}

static void AppendToLog(const char *text, size_t len) {
  if (logfull) return;
  FILE *fp = LogTarget();
  if (!fp) return;
  static const char kFull[] = "The log is full; no further messages are recorded in it.\n";
  if (logged + len + sizeof kFull - 1 > ZORV_LOG_LIMIT) {
    logfull = true;
    Write(fp, kFull, sizeof kFull - 1);
    return;
  }
  Write(fp, text, len);
  logged += len;
}

static void Pass(const char *text, size_t len) {
  ZORVD_Message(text);
  AppendToLog(text, len);
}

// The note for diagnostics held back as repeats, before anything else is passed on.
static void FlushRepeats(void) {
  if (!repeats) return;
  char note[64];
  int n = std::snprintf(note, sizeof note, "(the line above repeated %u more times)\n", repeats);
  repeats = 0;
  if (n > 0) Pass(note, static_cast<size_t>(n));
}

// Formats into text (ZORV_MESSAGE_MAX + 1 bytes), cutting an over-long text; the length
// written, or -1 when the format itself failed.
static int Format(char *text, const char *format, va_list ap) {
  int n = std::vsnprintf(text, ZORV_MESSAGE_MAX + 1, format, ap);
  if (n < 0) return -1;
  return n > ZORV_MESSAGE_MAX ? ZORV_MESSAGE_MAX : n;
}

// A diagnostic past its kind's limit ends the kind; a repeat of the last one is only counted.
static void Diagnostic(const char *text, size_t len) {
  diagbytes += len;
  if (diagbytes > ZORV_DIAG_LIMIT) {
    diagoff = true;
    FlushRepeats();
    char note[96];
    int n = std::snprintf(note, sizeof note,
                          "Board diagnostics passed %u bytes; no further ones are recorded.\n",
                          unsigned(ZORV_DIAG_LIMIT));
    if (n > 0) Pass(note, static_cast<size_t>(n));
    return;
  }
  if (!lastdiag.empty() && lastdiag.compare(0, std::string::npos, text, len) == 0) {
    repeats++;
    return;
  }
  FlushRepeats();
  lastdiag.assign(text, len);
  Pass(text, len);
}

static void Message(bool diag, const char *format, va_list ap) {
  char text[ZORV_MESSAGE_MAX + 1];
  int len = Format(text, format, ap);
  if (len < 0) return;
  if (diag) {
    Diagnostic(text, static_cast<size_t>(len));
    return;
  }
  FlushRepeats();
  lastdiag.clear();
  Pass(text, static_cast<size_t>(len));
}

void ZORV_printf(const char *format, ...) {
  va_list ap;
  va_start(ap, format);
  Message(false, format, ap);
  va_end(ap);
}

void ZORV_BoardLog(const char *format, ...) {
  if (diagoff) return;  // the hot path once the limit is met
  va_list ap;
  va_start(ap, format);
  Message(true, format, ap);
  va_end(ap);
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
  FlushRepeats();
  if (logfile) std::fclose(logfile);
  logfile = nullptr;
  logged = 0;
  logfull = false;
  lastdiag.clear();
  diagbytes = 0;
  diagoff = false;
}

void ZORV_SetLogStream(FILE *fp) { logstream = fp; }

void ZORV_SetLogFile(const char *path) {
  ZORV_CloseLogFile();
  logpath = path ? path : "";
}
