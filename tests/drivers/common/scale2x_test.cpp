// The Scale2x and Scale3x magnifiers.
#include <gtest/gtest.h>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>
#include "drivers/common/scale2x.h"

namespace {

// The corner of a block at the top left, the shape the rules round off.
const uint8_t kStair[9] = {1, 1, 0,
                           1, 0, 0,
                           0, 0, 0};

// Traced for the middle pixel, E = 0: B and D are 1, F and H are 0, so the rules apply, and D == B
// sets its top-left output to 1, at row 2, column 2 of want. The 1 above it loses its bottom-right
// corner in the same way, because H == F == 0 there.
TEST(Scale2x, RoundsAStaircaseByTheRules) {
  const uint8_t want[36] = {1, 1, 1, 1, 0, 0,
                            1, 1, 1, 0, 0, 0,
                            1, 1, 1, 0, 0, 0,
                            1, 0, 0, 0, 0, 0,
                            0, 0, 0, 0, 0, 0,
                            0, 0, 0, 0, 0, 0};
  uint8_t out[36];
  ASSERT_EQ(scale(2, out, 6, kStair, 3, 1, 3, 3, sizeof out, sizeof kStair), 1);
  EXPECT_EQ(0, std::memcmp(out, want, sizeof want));
}

// Of the middle pixel's nine outputs only the top-left turns to 1. The edge outputs beside it also
// need E to differ from C or G, and both are 0 like E. The 1 above it loses two outputs: the right
// edge, by H == F with E != C, and the bottom-right corner.
TEST(Scale3x, RoundsAStaircaseByTheRules) {
  const uint8_t want[81] = {1, 1, 1, 1, 1, 1, 0, 0, 0,
                            1, 1, 1, 1, 1, 0, 0, 0, 0,
                            1, 1, 1, 1, 1, 0, 0, 0, 0,
                            1, 1, 1, 1, 0, 0, 0, 0, 0,
                            1, 1, 1, 0, 0, 0, 0, 0, 0,
                            1, 0, 0, 0, 0, 0, 0, 0, 0,
                            0, 0, 0, 0, 0, 0, 0, 0, 0,
                            0, 0, 0, 0, 0, 0, 0, 0, 0,
                            0, 0, 0, 0, 0, 0, 0, 0, 0};
  uint8_t out[81];
  ASSERT_EQ(scale(3, out, 9, kStair, 3, 1, 3, 3, sizeof out, sizeof kStair), 1);
  EXPECT_EQ(0, std::memcmp(out, want, sizeof want));
}

// The rules written out plainly, pixel by pixel with clamped neighbours.
std::vector<uint32_t> Reference(unsigned f, const std::vector<uint32_t> &in, int w, int h) {
  // Clamping repeats the border outwards, so at(-1, 0) reads pixel (0, 0). In the top row B
  // therefore equals E.
  auto at = [&](int x, int y) {
    x = x < 0 ? 0 : x >= w ? w - 1 : x;
    y = y < 0 ? 0 : y >= h ? h - 1 : y;
    return in[y * w + x];
  };
  std::vector<uint32_t> out(size_t(w) * h * f * f);
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++) {
      const uint32_t A = at(x - 1, y - 1), B = at(x, y - 1), C = at(x + 1, y - 1);
      const uint32_t D = at(x - 1, y), E = at(x, y), F = at(x + 1, y);
      const uint32_t G = at(x - 1, y + 1), H = at(x, y + 1), I = at(x + 1, y + 1);
      uint32_t p[9];
      for (auto &v : p) v = E;
      // If the neighbours above and below agree, or those left and right, there is no corner to
      // round and all f * f outputs stay E.
      const bool on = B != H && D != F;
      if (f == 2) {
        if (on) {
          p[0] = D == B ? D : E;
          p[1] = B == F ? F : E;
          p[2] = D == H ? D : E;
          p[3] = H == F ? F : E;
        }
      } else if (on) {
        // The centre, p[4], has no rule and keeps E.
        p[0] = D == B ? D : E;
        p[1] = (D == B && E != C) || (B == F && E != A) ? B : E;
        p[2] = B == F ? F : E;
        p[3] = (D == B && E != G) || (D == H && E != A) ? D : E;
        p[5] = (B == F && E != I) || (H == F && E != C) ? F : E;
        p[6] = D == H ? D : E;
        p[7] = (D == H && E != I) || (H == F && E != G) ? H : E;
        p[8] = H == F ? F : E;
      }
      for (unsigned r = 0; r < f; r++)
        for (unsigned c = 0; c < f; c++)
          out[(y * f + r) * size_t(w) * f + x * f + c] = p[r * f + c];
    }
  return out;
}

TEST(Scale2x, EveryFactorAndPixelSizeFollowsTheRulesAtItsPitch) {
  std::mt19937 rng(7);
  const int w = 11, h = 7;
  for (unsigned f : {2u, 3u})
    for (unsigned bytes : {1u, 2u, 4u}) {
      std::vector<uint32_t> pix(w * h);
      // All four bytes of a value are equal, so cutting it to 1 or 2 bytes keeps equal pixels
      // equal and different ones different. One 32-bit reference thus serves all three pixel
      // sizes.
      for (auto &p : pix) p = rng() % 3 * 0x01010101u;  // few colours, so the rules fire
      // Source and destination rows with room to spare, and a border that must stay.
      const unsigned sp = w * bytes + 5, dp = w * f * bytes + 3;
      std::vector<uint8_t> src(sp * h, 0xEE), dst(dp * h * f, 0xAB);
      for (int i = 0; i < w * h; i++)
        std::memcpy(&src[(i / w) * sp + (i % w) * bytes], &pix[i], bytes);
      ASSERT_EQ(scale(f, dst.data(), dp, src.data(), sp, bytes, w, h, dst.size(), src.size()), 1);
      const auto want = Reference(f, pix, w, h);
      for (unsigned y = 0; y < h * f; y++) {
        for (unsigned x = 0; x < w * f; x++) {
          uint32_t got = 0, exp = 0;
          std::memcpy(&got, &dst[y * dp + x * bytes], bytes);
          std::memcpy(&exp, &want[y * w * f + x], bytes);
          ASSERT_EQ(got, exp) << "factor " << f << " bytes " << bytes << " at " << x << "," << y;
        }
        // Here x counts bytes, not pixels: it covers the 3 spare bytes at the end of each row.
        for (unsigned x = w * f * bytes; x < dp; x++) ASSERT_EQ(dst[y * dp + x], 0xAB);
      }
    }
}

// With a single line, clamping makes B and H both equal to E, so no rule fires and each pixel just
// becomes a 3 by 3 block.
TEST(Scale2x, OneLineIsRepeated) {
  const uint8_t line[4] = {1, 2, 2, 3};
  uint8_t out[3][12];
  ASSERT_EQ(scale(3, out, 12, line, 4, 1, 4, 1, sizeof out, sizeof line), 1);
  for (int r = 0; r < 3; r++)
    for (int x = 0; x < 12; x++) EXPECT_EQ(out[r][x], line[x / 3]);
}

TEST(Scale2x, RefusesWhatDoesNotFit) {
  uint8_t src[16] = {}, dst[64];
  struct Case {
    unsigned f, dp, sp, bytes, w, h;
    size_t dlen, slen;
  } cases[] = {
      {2, 8, 4, 1, 4, 4, 63, 16},  // destination one byte short
      {2, 8, 4, 1, 4, 4, 64, 15},  // source one byte short
      {2, 7, 4, 1, 4, 4, 64, 16},  // destination rows overlap
      {2, 8, 3, 1, 4, 4, 64, 16},  // source rows overlap
      {4, 16, 4, 1, 4, 4, 64, 16},  // no such factor
      {2, 16, 8, 3, 2, 2, 64, 16},  // no such pixel size
      {2, 8, 4, 1, 0, 4, 64, 16},  // nothing to draw
      {2, 8, 4, 1, 4, 0, 64, 16},
  };
  // The buffer is refilled for each case, so a refusal that came after some output had been
  // written would show.
  for (const Case &c : cases) {
    std::memset(dst, 0x5A, sizeof dst);
    EXPECT_EQ(scale(c.f, dst, c.dp, src, c.sp, c.bytes, c.w, c.h, c.dlen, c.slen), 0);
    for (uint8_t b : dst) ASSERT_EQ(b, 0x5A);
  }
  // The same buffers at their exact sizes, 4 * 4 = 16 source bytes and 8 * 8 = 64 output bytes,
  // are accepted.
  EXPECT_EQ(scale(2, dst, 8, src, 4, 1, 4, 4, 64, 16), 1);
}

}  // namespace
