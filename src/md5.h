// MD5 (RFC 1321) and its text form for file names.
#pragma once
#include "types.h"

struct md5_context {
  uint32 total[2];
  uint32 state[4];
  uint8 buffer[64];
};

void md5_starts(md5_context *ctx);
void md5_update(md5_context *ctx, const uint8 *input, uint32 length);
void md5_finish(md5_context *ctx, uint8 digest[16]);
// 32 hex digits, low nibble of each byte first, in a static buffer rewritten by each call.
char *md5_asciistr(const uint8 digest[16]);
