// MD5 (RFC 1321): 64-byte blocks, four rounds of sixteen steps over a 128-bit state.
#include "md5.h"
#include <cstring>

// Per-step additive constants: floor(abs(sin(i + 1)) * 2^32).
static constexpr uint32 K[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391,
};

// Left-rotation amounts, four per round.
static constexpr uint8 R[4][4] = {{7, 12, 17, 22}, {5, 9, 14, 20}, {4, 11, 16, 23}, {6, 10, 15, 21}};

// n must stay between 1 and 31, since a shift by 32 is undefined; the table's amounts run from 4
// to 23.
static inline uint32 Rotl(uint32 x, int n) { return (x << n) | (x >> (32 - n)); }

// Folds one 64-byte block into the running state. The message words are assembled low byte first,
// so the result does not depend on the host's byte order.
static void Process(md5_context *ctx, const uint8 *block) {
  uint32 m[16];
  for (int i = 0; i < 16; i++)
    m[i] = block[i * 4] | (block[i * 4 + 1] << 8) | (block[i * 4 + 2] << 16) |
           (static_cast<uint32>(block[i * 4 + 3]) << 24);
  uint32 a = ctx->state[0], b = ctx->state[1], c = ctx->state[2], d = ctx->state[3];
  for (int i = 0; i < 64; i++) {
    uint32 f;
    int g;
    // Each round has its own mixing function and its own order of visiting the sixteen words: step
    // 17 is in the second round and reads word (5 * 17 + 1) & 15 = 6.
    switch (i >> 4) {
      case 0: f = (b & c) | (~b & d); g = i; break;
      case 1: f = (d & b) | (~d & c); g = (5 * i + 1) & 15; break;
      case 2: f = b ^ c ^ d; g = (3 * i + 5) & 15; break;
      default: f = c ^ (b | ~d); g = (7 * i) & 15; break;
    }
    uint32 t = d;
    d = c;
    c = b;
    // The sums wrap modulo 2^32, as the algorithm requires. c already holds the old b here, and
    // the old d waits in t to become the next a.
    b = b + Rotl(a + f + K[i] + m[g], R[i >> 4][i & 3]);
    a = t;
  }
  // Adding to the old state, not replacing it, chains each block to those before it.
  ctx->state[0] += a;
  ctx->state[1] += b;
  ctx->state[2] += c;
  ctx->state[3] += d;
}

void md5_starts(md5_context *ctx) {
  // A zero total also marks the buffer as empty, because md5_update derives its fill from the
  // total.
  ctx->total[0] = ctx->total[1] = 0;
  ctx->state[0] = 0x67452301;
  ctx->state[1] = 0xefcdab89;
  ctx->state[2] = 0x98badcfe;
  ctx->state[3] = 0x10325476;
}

void md5_update(md5_context *ctx, const uint8 *input, uint32 length) {
  if (!length) return;
  uint32 fill = (ctx->total[0] >> 3) & 63;  // bytes already waiting in the buffer
  // total counts bits: 64 bits split low word first.
  uint32 bits = length << 3;
  // The shift drops the top three bits of length; they are added to the high word below, after the
  // carry out of the low word.
  ctx->total[0] += bits;
  if (ctx->total[0] < bits) ctx->total[1]++;
  ctx->total[1] += length >> 29;

  if (fill) {
    // With 60 bytes waiting and 10 arriving, take is 4: the full buffer is processed and the other
    // 6 bytes carry on below.
    uint32 take = 64 - fill;
    if (length < take) {
      std::memcpy(ctx->buffer + fill, input, length);
      return;
    }
    std::memcpy(ctx->buffer + fill, input, take);
    Process(ctx, ctx->buffer);
    input += take;
    length -= take;
  }
  for (; length >= 64; input += 64, length -= 64) Process(ctx, input);
  // The buffer is empty at this point, so the tail of at most 63 bytes goes to its start.
  if (length) std::memcpy(ctx->buffer, input, length);
}

void md5_finish(md5_context *ctx, uint8 digest[16]) {
  // The length is saved before padding, because md5_update counts the padding too.
  uint8 lenbytes[8];
  for (int i = 0; i < 4; i++) {
    lenbytes[i] = static_cast<uint8>(ctx->total[0] >> (8 * i));
    lenbytes[4 + i] = static_cast<uint8>(ctx->total[1] >> (8 * i));
  }
  // A 1 bit, zeros up to 56 bytes into a block, then the 64-bit bit count.
  static const uint8 padding[64] = {0x80};
  uint32 used = (ctx->total[0] >> 3) & 63;
  // 55 used bytes need 1 byte of padding; 56 need 64, spilling into another block.
  uint32 padlen = used < 56 ? 56 - used : 120 - used;
  md5_update(ctx, padding, padlen);
  // These 8 bytes complete the last block, so the state is final afterwards.
  md5_update(ctx, lenbytes, 8);
  for (int i = 0; i < 4; i++)
    for (int j = 0; j < 4; j++) digest[i * 4 + j] = static_cast<uint8>(ctx->state[i] >> (8 * j));
}

char *md5_asciistr(const uint8 digest[16]) {
  static char text[33];
  static const char hex[] = "0123456789abcdef";
  for (int i = 0; i < 16; i++) {
    // Byte 0x3a gives "a3", the reverse of the customary hex order.
    text[i * 2] = hex[digest[i] & 0x0F];
    text[i * 2 + 1] = hex[digest[i] >> 4];
  }
  text[32] = 0;
  return text;
}
