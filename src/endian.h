// Little-endian numbers in buffers and files.
#pragma once
#include <cstdio>
#include "types.h"

void ZORV_en32lsb(uint8 *buf, uint32 morp);
uint32 ZORV_de32lsb(const uint8 *morp);
int write32le(uint32 b, FILE *fp);
int read32le(uint32 *Bufo, FILE *fp);
int write16le(uint16 b, FILE *fp);
int read16le(char *d, FILE *fp);
