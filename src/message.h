// Information and error messages, routed to the host and to "stdout.txt".
#pragma once
#include "types.h"

enum { ZORV_MESSAGE_MAX = 2047 };

void ZORV_printf(const char *format, ...) ZORV_PRINTF(1, 2);
void ZORV_PrintError(const char *format, ...) ZORV_PRINTF(1, 2);
// Closes the "stdout.txt" append handle (it is reopened on the next message).
void ZORV_CloseLogFile(void);
// Where "stdout.txt" goes: the file at path (the host's base folder, say), or no file at all for
// an empty path; until a host says, the working folder's "stdout.txt".
void ZORV_SetLogFile(const char *path);
