// Replacing a file without ever losing it: the new content is written to "<name>.tmp" beside the
// file, flushed to disk, and renamed over the file only when complete. On any failure the
// temporary file is removed and the old file stays as it was.
#pragma once
#include <cstdio>

// write() fills the stream and returns false when it could not. mode: permission bits of the
// file (the process's umask applies); 0600 for files that hold anything private.
bool ZORV_ReplaceFile(const char *fn, bool (*write)(FILE *fp, void *ctx), void *ctx,
                      unsigned mode = 0666);
