// Little-endian numbers in buffers and files.
#pragma once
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
