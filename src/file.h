// Game files: plain, gzip, zip entries, with an IPS patch applied on the way in.
#pragma once
#include "types.h"

struct ZORVFILE {
  void *fp;
  uint32 type;  // 0 plain, 1 gzip, 2 zip entry in memory, 3 patched copy in memory
};

ZORVFILE *ZORV_fopen(const char *path, const char *ipsfn, const char *mode, const char *ext);
int ZORV_fclose(ZORVFILE *fp);
uint64 ZORV_fread(void *ptr, size_t size, size_t nmemb, ZORVFILE *fp);
int ZORV_fseek(ZORVFILE *fp, long offset, int whence);
long ZORV_ftell(ZORVFILE *fp);
void ZORV_rewind(ZORVFILE *fp);
int ZORV_read32le(uint32 *Bufo, ZORVFILE *fp);
int ZORV_read16le(char *d, ZORVFILE *fp);
int ZORV_fgetc(ZORVFILE *fp);
long ZORV_fgetsize(ZORVFILE *fp);
int ZORV_fisarchive(ZORVFILE *fp);
