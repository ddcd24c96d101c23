// CRC-32 as zlib computes it; continue a running value by passing it back in (start with 0).
#pragma once
#include "types.h"

uint32 CalcCRC32(uint32 crc, const uint8 *buf, uint32 len);
