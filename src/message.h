// Information and error messages, routed to the host and to "stdout.txt".
//
// The log is bounded per session (from the first message to ZORV_CloseLogFile): at most
// ZORV_LOG_LIMIT bytes go to it. Board diagnostics, the one line some boards write for every
// register write, go through ZORV_BoardLog: the same line repeated collapses into one note of
// the count, and past ZORV_DIAG_LIMIT bytes of them the log says so once and takes no more,
// at the cost of one test per call from then on.
#pragma once
#include <cstdio>
#include "types.h"

enum { ZORV_MESSAGE_MAX = 2047 };
enum : uint32 { ZORV_LOG_LIMIT = 4u << 20, ZORV_DIAG_LIMIT = 2u << 20 };

void ZORV_printf(const char *format, ...) ZORV_PRINTF(1, 2);
void ZORV_PrintError(const char *format, ...) ZORV_PRINTF(1, 2);
// A board's per-write diagnostic (a whole line, with its line end), bounded as above.
void ZORV_BoardLog(const char *format, ...) ZORV_PRINTF(1, 2);
// Closes the "stdout.txt" append handle (it is reopened on the next message, which begins a new
// session of the log).
void ZORV_CloseLogFile(void);
// The log goes to fp, which stays the caller's, instead of "stdout.txt"; null returns to the
// file. For hosts that show the messages on their own output.
void ZORV_SetLogStream(FILE *fp);
// Where "stdout.txt" goes: the file at path (the host's base folder, say), or no file at all for
// an empty path; until a host says, the working folder's "stdout.txt".
void ZORV_SetLogFile(const char *path);
