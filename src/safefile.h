// Replacing a file without ever losing it: the new content is written to "<name>.tmp" beside the
// file, flushed to disk, and renamed over the file only when complete. On any failure the
// temporary file is removed and the old file stays as it was.
//
// A name that is a symbolic link stands for the file the link points to: that file is replaced
// (its temporary file lies in its own folder), so the link keeps working. The new file takes
// the old one's permission bits. A name that exists but is no regular file (a device, a pipe,
// a folder) is never replaced.
#pragma once
#include <cstdio>
#include <string>

// A replacement in progress: fp takes the new content until ZORV_SafeCommit or ZORV_SafeAbort.
struct ZORV_SafeFile {
  FILE *fp = nullptr;
  std::string target;  // the file that is replaced (links resolved)
  std::string tmp;     // where the new content grows
};

// Opens the temporary file of fn. mode: permission bits of a new file (the process's umask
// applies); 0600 for files that hold anything private, which then never become wider than that.
bool ZORV_SafeOpen(ZORV_SafeFile *sf, const char *fn, unsigned mode = 0666);
// Flushes the content to disk and puts it in the target's place; false (old file kept) when
// any write failed. Either way sf is closed afterwards.
bool ZORV_SafeCommit(ZORV_SafeFile *sf);
// Drops the new content; the old file stays.
void ZORV_SafeAbort(ZORV_SafeFile *sf);

// The whole replacement at once: write() fills the stream and returns false when it could not.
bool ZORV_ReplaceFile(const char *fn, bool (*write)(FILE *fp, void *ctx), void *ctx,
                      unsigned mode = 0666);
