// The message log: the last 1024 messages and errors, kept as the log window shows them (a
// carriage return before every line feed).
#pragma once
#include <cstdint>
#include <string>

enum { LOG_ENTRIES = 1024, LOG_VIEWMAX = 65536 };

// Adds an entry; newline 1 ends it with a line break.
void AddLogText(const char *text, int newline);
// Entries added since start.
uint64_t LogCount(void);
// The held entries joined, oldest first, at most maxbytes - 1 characters: when they do not all
// fit, the newest whole entries that fit.
std::string LogView(size_t maxbytes = LOG_VIEWMAX);
// Empties the log.
void ClearLog(void);
// Called after every entry added (the log window shows the log again); null for none.
void SetLogListener(void (*fn)(void));
