// The message log window: modeless, one at a time, showing the whole log with the newest
// entries in view.
#pragma once

enum { LOG_TEXT = 100, LOG_CLOSE = 1 };

// Opens the log window unless it is open (then it comes to the front).
void MakeLogWindow(void);
// Its handle while open, else 0.
int LogWindow(void);
