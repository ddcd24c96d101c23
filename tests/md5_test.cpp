/*
 * Checks MD5 hashing through its start, update and finish calls, against fixed digests and against
 * itself. Md5Of hashes a string in a single update and gives the reference for the split test.
 * UsualHex turns the 16 raw bytes into text, so these checks don't depend on md5_asciistr, whose
 * digit order differs and which has a test of its own.
 */
#include <gtest/gtest.h>
#include <cstring>
#include <string>
#include <vector>
#include "md5.h"

namespace {
// High nibble first: byte 0x90 gives "90", where md5_asciistr gives "09".
std::string UsualHex(const uint8 d[16]) {
  static const char hex[] = "0123456789abcdef";
  std::string s;
  for (int i = 0; i < 16; i++) {
    s += hex[d[i] >> 4];
    s += hex[d[i] & 15];
  }
  return s;
}

std::string Md5Of(const std::string &text) {
  md5_context ctx;
  uint8 d[16];
  md5_starts(&ctx);
  md5_update(&ctx, reinterpret_cast<const uint8 *>(text.data()), static_cast<uint32>(text.size()));
  md5_finish(&ctx, d);
  return UsualHex(d);
}
}  // namespace

TEST(Md5, RfcTestSuite) {
  const struct {
    const char *text, *digest;
  } cases[] = {
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"a", "0cc175b9c0f1b6a831c399e269772661"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
      {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
       "d174ab98d277d9f5a5611c2c9f419d9f"},
      {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       "57edf4a22be3c955ac49da2e2107b67a"},
  };
  for (const auto &c : cases) EXPECT_EQ(Md5Of(c.text), c.digest) << '"' << c.text << '"';
}

TEST(Md5, MillionAsInChunks) {
  // 1000 is 15 x 64 + 40, so the first update leaves 40 bytes of an unfinished block, the second
  // 16, and so on.
  std::vector<uint8> chunk(1000, 'a');
  md5_context ctx;
  uint8 d[16];
  md5_starts(&ctx);
  for (int i = 0; i < 1000; i++) md5_update(&ctx, chunk.data(), 1000);
  md5_finish(&ctx, d);
  EXPECT_EQ(UsualHex(d), "7707d6ae4e027c70eea2a935c2296f21");
}

// Every split of a message into two or three updates gives the single update's digest; the
// lengths cross the block and padding boundaries (55, 56, 64, 119, 120).
TEST(Md5, SplitUpdatesEqualOneUpdate) {
  for (size_t len : {0u, 1u, 55u, 56u, 63u, 64u, 65u, 119u, 120u, 130u}) {
    std::string msg;
    for (size_t i = 0; i < len; i++) msg += static_cast<char>(i * 37 + 11);
    const std::string whole = Md5Of(msg);
    const uint8 *p = reinterpret_cast<const uint8 *>(msg.data());
    for (size_t a = 0; a <= len; a++) {
      // Halves what follows a: length 65 with a = 1 gives pieces of 1, 32 and 32 bytes. At a = 0
      // the first piece is empty and at a = len the other two are, so empty updates must change
      // nothing.
      size_t b = a + (len - a) / 2;
      md5_context ctx;
      uint8 d[16];
      md5_starts(&ctx);
      md5_update(&ctx, p, static_cast<uint32>(a));
      md5_update(&ctx, p + a, static_cast<uint32>(b - a));
      md5_update(&ctx, p + b, static_cast<uint32>(len - b));
      md5_finish(&ctx, d);
      ASSERT_EQ(UsualHex(d), whole) << "length " << len << " split at " << a << ", " << b;
    }
  }
}

TEST(Md5, AsciiFormPutsLowNibbleFirstInOneBuffer) {
  md5_context ctx;
  uint8 d[16];
  md5_starts(&ctx);
  md5_update(&ctx, reinterpret_cast<const uint8 *>("abc"), 3);
  md5_finish(&ctx, d);
  char *first = md5_asciistr(d);
  EXPECT_STREQ(first, "09100589c32df40b6d69f3d7821ef727");

  uint8 other[16];
  // The cast wraps: i = 15 gives 0x109, stored as 0x09 and shown as "90".
  for (int i = 0; i < 16; i++) other[i] = static_cast<uint8>(i * 0x11 + 0x0A);
  char *second = md5_asciistr(other);
  // Both calls return the same pointer, so the second text has replaced the first; a caller must
  // use or copy a result before the next call.
  EXPECT_EQ(first, second);
  EXPECT_STREQ(second, "a0b1c2d3e4f50718293a4b5c6d7e8f90");
}
