// Game files: plain, gzip, or an entry of a zip archive, with an IPS patch applied on the way
// in. Loaders see one stdio-like interface whatever the source was.
//
// Everything but a plain unpatched file is read whole into memory, at most ZORV_MEMFILE_MAX
// bytes; a larger, damaged or truncated archive or stream does not open.
#pragma once
#include <cstddef>
#include <cstdio>
#include "memwrap.h"
#include "types.h"


enum ZorvFileType : uint32 {
  ZORVF_PLAIN = 0,    // stdio stream
  ZORVF_GZIP = 1,     // a gzip file, decompressed into memory
  ZORVF_ZIP = 2,      // a zip entry in memory (patched or not)
  ZORVF_PATCHED = 3,  // a plain or gzip file in memory after an IPS patch
};

struct ZORVFILE {
  void *fp;     // FILE* for ZORVF_PLAIN, else MEMWRAP*
  uint32 type;  // ZorvFileType
};


// Null when the file cannot be opened or read (the caller reports it), also when path is no
// regular file. ipsfn names a patch
// file to apply (null or a missing file: none); ext, when given, is the four-character
// extension that picks the zip entry.
ZORVFILE *ZORV_fopen(const char *path, const char *ipsfn, const char *mode, const char *ext);
int ZORV_fclose(ZORVFILE *fp);
// Whole elements read; a short read returns fewer.
uint64 ZORV_fread(void *ptr, size_t size, size_t nmemb, ZORVFILE *fp);
// Elements written to a plain file; memory copies are read-only (0).
uint64 ZORV_fwrite(const void *ptr, size_t size, size_t nmemb, ZORVFILE *fp);
// 0 or -1. In memory: from the start the target must lie before the end; from the current
// position or the end it may be the end itself; never before the start.
int ZORV_fseek(ZORVFILE *fp, long offset, int whence);
long ZORV_ftell(ZORVFILE *fp);
void ZORV_rewind(ZORVFILE *fp);
// 1 with the little-endian value (the two bytes as they stand, low first); 0 when too few
// bytes remain.
int ZORV_read32le(uint32 *Bufo, ZORVFILE *fp);
int ZORV_read16le(char *d, ZORVFILE *fp);
// The next byte, or -1 at the end.
int ZORV_fgetc(ZORVFILE *fp);
// Total size; the position is unchanged.
long ZORV_fgetsize(ZORVFILE *fp);
// Nonzero for a zip entry.
int ZORV_fisarchive(ZORVFILE *fp);

// The files looked for beside a game (patch, battery save, cheat file, palette, disk save,
// BIOS, Game Genie ROM, slot files) are opened only when they are regular files: a pipe or a
// device of that name could block the open or feed endless bytes.
enum ZorvFileKind { ZORVFK_MISSING, ZORVFK_REGULAR, ZORVFK_OTHER };
// What fn is, asked without blocking (missing also when it cannot be opened for reading).
ZorvFileKind ZORV_FileKind(const char *fn);
// fn open for reading ("rb"), or null: missing (silently) or no regular file (with a message
// in the log, and then ignored).
FILE *ZORV_OpenSideFile(const char *fn);
