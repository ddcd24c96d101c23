// PLACEHOLDER: replaced by message.cpp, memory.cpp, endian.cpp, md5.cpp, crc32.cpp, general.cpp, state.cpp.
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include "crc32.h"
#include "driver.h"
#include "endian.h"
#include "general.h"
#include "md5.h"
#include "memory.h"
#include "message.h"
#include "state.h"
// Message text is formatted into a 2048-byte stack buffer and handed to the driver, allocation
// goes straight to the C heap, and the path, state and checksum calls do no work of their own.
// Text past 2047 characters is cut, since vsnprintf keeps one byte for the terminator.
void ZORV_printf(const char *f, ...) { char b[2048]; va_list a; va_start(a, f); vsnprintf(b, sizeof b, f, a); va_end(a); ZORVD_Message(b); }
void ZORV_PrintError(const char *f, ...) { char b[2048]; va_list a; va_start(a, f); vsnprintf(b, sizeof b, f, a); va_end(a); ZORVD_PrintError(b); }
void ZORV_CloseLogFile(void) {}
// Null when the heap is exhausted, so callers test the result, as WritePNG does before it fills
// its buffers.
void *ZORV_malloc(uint32 s) { return malloc(s); }
void *ZORV_gmalloc(uint32 s) { return malloc(s); }
void ZORV_free(void *p) { free(p); }
void ZORV_gfree(void *p) { free(p); }
char BaseDirectory[2048], FileBaseDirectory[2048], FileBase[2048], FileExt[2048];
void GetFileBase(const char *) {}
// SaveSnapshot takes the null as failure and returns -1 before it looks at a file.
char *ZORV_MakeFName(int, int, const char *) { return nullptr; }
uint32 uppow2(uint32 n) { return n; }
void ZORVI_SetBaseDirectory(const char *) {}
void ZORVI_SetDirOverride(int, char *) {}
SFORMAT SFMDATA[SFEXMAX + 1];
int SFEXINDEX;
void (*SPreSave)(void);
void (*SPostSave)(void);
void AddExState(void *, uint32, int, const char *) {}
void ResetExState(void (*)(void), void (*)(void)) {}
uint32 CalcCRC32(uint32 c, const uint8 *, uint32) { return c; }
uint32 ZORVI_CRC32(uint32 c, uint8 *, uint32) { return c; }
