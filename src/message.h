// Information and error messages, routed to the host and to "stdout.txt".
#pragma once
#include "types.h"

enum { ZORV_MESSAGE_MAX = 2047 };

void ZORV_printf(const char *format, ...) ZORV_PRINTF(1, 2);
void ZORV_PrintError(const char *format, ...) ZORV_PRINTF(1, 2);
// Closes the "stdout.txt" append handle (it is reopened on the next message).
void ZORV_CloseLogFile(void);
