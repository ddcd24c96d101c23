// Little-endian numbers in buffers and files.
//
// This name is also the C library's <endian.h>, which system headers include through the same
// search path (from inside their extern "C" blocks): pass that include on to the real header,
// and keep these declarations C++ wherever they are first reached from.
#pragma once
#if defined(__has_include_next)
#if __has_include_next(<endian.h>)
#include_next <endian.h>
#endif
#endif

extern "C++" {
#include <cstdio>
#include "types.h"

void ZORV_en32lsb(uint8 *buf, uint32 morp);
uint32 ZORV_de32lsb(const uint8 *morp);
// 4 (or 2) when every byte was written, else 0.
int write32le(uint32 b, FILE *fp);
int write16le(uint16 b, FILE *fp);
// 1 with the value stored; 0 at a short read, the target unchanged.
int read32le(uint32 *Bufo, FILE *fp);
// 2 with the two bytes stored as they stand in the file; 0 at a short read, d unchanged.
int read16le(char *d, FILE *fp);
}
