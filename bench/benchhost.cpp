// The host services the core calls, for the benchmark program: messages go to stderr, there is
// no palette to set and no network.
#include <cstdio>
#include "driver.h"

FILE *ZORVD_UTF8fopen(const char *name, const char *mode) { return std::fopen(name, mode); }
void ZORVD_PrintError(const char *text) { std::fprintf(stderr, "error: %s\n", text); }
void ZORVD_Message(const char *text) { std::fputs(text, stderr); }
void ZORVD_SetPalette(uint8, uint8, uint8, uint8) {}
void ZORVD_GetPalette(uint8, uint8 *r, uint8 *g, uint8 *b) { *r = *g = *b = 0; }
void ZORVD_NetworkClose(void) {}
int ZORVD_SendData(void *, uint32) { return 0; }
int ZORVD_RecvData(void *, uint32) { return 0; }
void ZORVD_NetplayText(uint8 *) {}
