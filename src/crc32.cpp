// CRC-32 through zlib; ZORVI_CRC32 offers the same calculation on the core interface.
#include "crc32.h"
#include <zlib.h>
#include "driver.h"

uint32 CalcCRC32(uint32 crc, const uint8 *buf, uint32 len) {
  // zlib answers 0 for a null buffer whatever the running value; nothing to add keeps it.
  if (!len) return crc;
  return static_cast<uint32>(crc32(crc, buf, len));
}

uint32 ZORVI_CRC32(uint32 crc, uint8 *buf, uint32 len) { return CalcCRC32(crc, buf, len); }
