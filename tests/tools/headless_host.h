// The host services of a program without window or sound device: files are plain files,
// errors go to stderr, log messages are dropped, the palette is a table. Include it in exactly
// one source file of a program.
#pragma once
#include <cstdio>
#include "driver.h"

static uint8 headless_palette[256][3];

FILE *ZORVD_UTF8fopen(const char *name, const char *mode) { return std::fopen(name, mode); }
void ZORVD_PrintError(const char *text) { std::fprintf(stderr, "%s\n", text); }
void ZORVD_Message(const char *text) {}
void ZORVD_SetPalette(uint8 index, uint8 r, uint8 g, uint8 b) {
  headless_palette[index][0] = r;
  headless_palette[index][1] = g;
  headless_palette[index][2] = b;
}
void ZORVD_GetPalette(uint8 index, uint8 *r, uint8 *g, uint8 *b) {
  *r = headless_palette[index][0];
  *g = headless_palette[index][1];
  *b = headless_palette[index][2];
}
void ZORVD_NetworkClose(void) {}
int ZORVD_SendData(void *data, uint32 len) { return 0; }
int ZORVD_RecvData(void *data, uint32 len) { return 0; }
void ZORVD_NetplayText(uint8 *text) {}
