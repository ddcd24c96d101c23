// Little-endian numbers, byte by byte so the host's own order never matters.
#include "byteorder.h"

void ZORV_en32lsb(uint8 *buf, uint32 morp) {
  buf[0] = static_cast<uint8>(morp);
  buf[1] = static_cast<uint8>(morp >> 8);
  buf[2] = static_cast<uint8>(morp >> 16);
  buf[3] = static_cast<uint8>(morp >> 24);
}

uint32 ZORV_de32lsb(const uint8 *morp) {
  // The top byte is widened to unsigned first, because as a promoted int a value from $80 up would
  // be shifted into the sign bit. Bytes 78 56 34 12 give $12345678.
  return morp[0] | (morp[1] << 8) | (morp[2] << 16) | (static_cast<uint32>(morp[3]) << 24);
}

int write32le(uint32 b, FILE *fp) {
  uint8 s[4];
  ZORV_en32lsb(s, b);
  return std::fwrite(s, 1, 4, fp) == 4 ? 4 : 0;
}

int read32le(uint32 *Bufo, FILE *fp) {
  uint8 s[4];
  if (std::fread(s, 1, 4, fp) != 4) return 0;
  *Bufo = ZORV_de32lsb(s);
  return 1;
}

int write16le(uint16 b, FILE *fp) {
  uint8 s[2] = {static_cast<uint8>(b), static_cast<uint8>(b >> 8)};
  return std::fwrite(s, 1, 2, fp) == 2 ? 2 : 0;
}

int read16le(char *d, FILE *fp) {
  // The bytes land here first, so a read that stops after one byte leaves d untouched.
  char s[2];
  if (std::fread(s, 1, 2, fp) != 2) return 0;
  d[0] = s[0];
  d[1] = s[1];
  return 2;
}
