// PLACEHOLDER: replaced by the game file layer.
#include "file.h"
ZORVFILE *ZORV_fopen(const char *, const char *, const char *, const char *) { return nullptr; }
int ZORV_fclose(ZORVFILE *) { return 0; }
uint64 ZORV_fread(void *, size_t, size_t, ZORVFILE *) { return 0; }
int ZORV_fseek(ZORVFILE *, long, int) { return -1; }
long ZORV_ftell(ZORVFILE *) { return -1; }
void ZORV_rewind(ZORVFILE *) {}
int ZORV_read32le(uint32 *, ZORVFILE *) { return 0; }
int ZORV_read16le(char *, ZORVFILE *) { return 0; }
int ZORV_fgetc(ZORVFILE *) { return -1; }
long ZORV_fgetsize(ZORVFILE *) { return -1; }
int ZORV_fisarchive(ZORVFILE *) { return 0; }
