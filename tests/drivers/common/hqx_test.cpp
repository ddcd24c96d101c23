// The hq2x and hq3x filters.
#include <gtest/gtest.h>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>
#include "drivers/common/hqx.h"

namespace {

constexpr uint16_t kRed = 0xF800, kBlue = 0x001F;
constexpr uint32_t kRed32 = 0xFF0000, kBlue32 = 0x0000FF;

uint32_t Expand(uint16_t p) {
  const uint32_t r = p >> 11, g = (p >> 5) & 63, b = p & 31;
  return (r << 3 | r >> 2) << 16 | (g << 2 | g >> 4) << 8 | (b << 3 | b >> 2);
}

// (wc * c + wo * o) / 16 per component.
uint32_t Blend16(uint32_t c, int wc, uint32_t o, int wo) {
  uint32_t v = 0;
  for (int s = 0; s < 24; s += 8)
    v |= ((((c >> s) & 0xFF) * wc + ((o >> s) & 0xFF) * wo) / 16) << s;
  return v;
}

struct HqCase {
  const char *name;
  int f;
  int (*init)(void);
  void (*kill)(void);
  int (*filter)(const uint8 *, uint8 *, int, int, int, size_t, size_t);
};
const HqCase kHq[] = {{"hq2x", 2, hq2x_InitLUTs, hq2x_Kill, hq2x_32},
                      {"hq3x", 3, hq3x_InitLUTs, hq3x_Kill, hq3x_32}};

class Hq : public ::testing::TestWithParam<HqCase> {
 protected:
  void SetUp() override { ASSERT_EQ(GetParam().init(), 1); }
  void TearDown() override { GetParam().kill(); }

  // Filters w by h pixels into a buffer with a guard column and guard row; returns the output
  // (f*w by f*h) and checks the guards.
  std::vector<uint32_t> Run(const std::vector<uint16_t> &in, int w, int h) {
    const int f = GetParam().f, ow = w * f, oh = h * f, pitch = (ow + 1) * 4;
    std::vector<uint8_t> buf(size_t(pitch) * (oh + 1), 0xCD);
    EXPECT_EQ(GetParam().filter(reinterpret_cast<const uint8 *>(in.data()), buf.data(), w, h,
                                pitch, in.size() * 2, buf.size()),
              1);
    std::vector<uint32_t> out(size_t(ow) * oh);
    for (int y = 0; y <= oh; y++)
      for (int x = 0; x <= ow; x++) {
        uint32_t v;
        std::memcpy(&v, &buf[size_t(y) * pitch + x * 4], 4);
        if (x == ow || y == oh)
          EXPECT_EQ(v, 0xCDCDCDCDu) << "written outside at " << x << "," << y;
        else
          out[size_t(y) * ow + x] = v;
      }
    return out;
  }
};

TEST_P(Hq, FlatImagesStayFlat) {
  for (uint16_t colour : {uint16_t(0), uint16_t(0xFFFF), uint16_t(0x1234), kRed}) {
    const std::vector<uint16_t> in(5 * 4, colour);
    for (uint32_t v : Run(in, 5, 4)) ASSERT_EQ(v, Expand(colour));
  }
}

TEST_P(Hq, StraightEdgesStaySharp) {
  // Red above blue, and a vertical stripe of blue on red.
  const int w = 6, h = 6, f = GetParam().f;
  std::vector<uint16_t> rows(w * h), stripe(w * h);
  for (int i = 0; i < w * h; i++) {
    rows[i] = i / w < 3 ? kRed : kBlue;
    stripe[i] = i % w == 2 ? kBlue : kRed;
  }
  const auto a = Run(rows, w, h), b = Run(stripe, w, h);
  for (int y = 0; y < h * f; y++)
    for (int x = 0; x < w * f; x++) {
      ASSERT_EQ(a[y * w * f + x], y / f < 3 ? kRed32 : kBlue32) << x << "," << y;
      ASSERT_EQ(b[y * w * f + x], x / f == 2 ? kBlue32 : kRed32) << x << "," << y;
    }
}

TEST_P(Hq, ADiagonalEdgeIsBlended) {
  // Blue above the anti-diagonal, red on and below it: a 45-degree staircase.
  const int w = 8, h = 8, f = GetParam().f, ow = w * f;
  std::vector<uint16_t> in(w * h);
  for (int i = 0; i < w * h; i++) in[i] = i % w + i / w >= 8 ? kRed : kBlue;
  const auto out = Run(in, w, h);
  auto at = [&](int px, int py, int sx, int sy) { return out[(py * f + sy) * ow + px * f + sx]; };
  const int l = f - 1;  // last sub-pixel
  for (int p = 2; p <= 5; p++) {
    const int x = p, y = 8 - p;  // a red pixel on the edge, away from the picture's border
    if (f == 2) {
      // The edge through the pixel centres covers half of each corner that faces it.
      EXPECT_EQ(at(x, y, 0, 0), Blend16(kRed32, 8, kBlue32, 8));
      EXPECT_EQ(at(x - 1, y, l, l), Blend16(kBlue32, 8, kRed32, 8));
    } else {
      // 7/8 of the facing corner and 1/8 of the sub-pixels next to it.
      EXPECT_EQ(at(x, y, 0, 0), Blend16(kRed32, 2, kBlue32, 14));
      EXPECT_EQ(at(x, y, 1, 0), Blend16(kRed32, 14, kBlue32, 2));
      EXPECT_EQ(at(x, y, 0, 1), Blend16(kRed32, 14, kBlue32, 2));
      EXPECT_EQ(at(x, y, 1, 1), kRed32);
      EXPECT_EQ(at(x - 1, y, l, l), Blend16(kBlue32, 2, kRed32, 14));
    }
    EXPECT_EQ(at(x, y, l, l), kRed32);  // the side away from the edge stays pure
    EXPECT_EQ(at(x - 1, y, 0, 0), kBlue32);
  }
  // Far from the edge nothing is blended.
  for (int sy = 0; sy < f; sy++)
    for (int sx = 0; sx < f; sx++) {
      EXPECT_EQ(at(0, 0, sx, sy), kBlue32);
      EXPECT_EQ(at(7, 7, sx, sy), kRed32);
    }
}

TEST_P(Hq, ColoursDifferOnlyPastTheThresholds) {
  // A stripe of a colour within the thresholds is no edge: it is blended with its sides like a
  // flat area, where a stripe of a distinct colour stays sharp. The pairs sit at the limit of
  // one component each (Y 48, U 7, V 6) and one step past it.
  struct Pair {
    uint16_t a, b;
    bool similar;
  } pairs[] = {
      {0x8410, 0xB596, true}, {0x4208, 0x1082, false},  // Y 48, 49
      {0xC618, 0xC616, true}, {0x8410, 0x8412, false},  // U 7, 8
      {0x4208, 0x49E8, true}, {0x8410, 0x7C50, false},  // V 6, 7
      {0x4208, 0x4228, true},                           // one step of green
  };
  const int w = 5, h = 4, f = GetParam().f, ow = w * f;
  for (const Pair &p : pairs) {
    std::vector<uint16_t> in(w * h);
    for (int i = 0; i < w * h; i++) in[i] = i % w == 2 ? p.b : p.a;
    const auto out = Run(in, w, h);
    const uint32_t a = Expand(p.a), b = Expand(p.b), top = f * ow + 2 * f;  // stripe, row 1
    if (p.similar) {
      // The top-left corner: half itself, a quarter the stripe above, a quarter its left; an
      // hq3x left edge sub-pixel three quarters itself.
      EXPECT_EQ(out[top], Blend16(b, 12, a, 4)) << std::hex << p.a << " " << p.b;
      if (f == 3) {
        EXPECT_EQ(out[top + ow], Blend16(b, 12, a, 4)) << std::hex << p.b;
      }
    } else {
      for (int y = 0; y < h * f; y++)
        for (int x = 2 * f; x < 3 * f; x++) EXPECT_EQ(out[y * ow + x], b) << std::hex << p.b;
    }
  }
}

TEST_P(Hq, RefusesWhatDoesNotFit) {
  const HqCase &c = GetParam();
  std::vector<uint16_t> in(4 * 4, kRed);
  const uint8 *src = reinterpret_cast<const uint8 *>(in.data());
  const int pitch = 4 * c.f * 4;
  std::vector<uint8_t> out(size_t(pitch) * 4 * c.f, 0x11);
  EXPECT_EQ(c.filter(src, out.data(), 4, 4, pitch, 32, out.size() - 1), 0);  // output short
  EXPECT_EQ(c.filter(src, out.data(), 4, 4, pitch, 31, out.size()), 0);      // input short
  EXPECT_EQ(c.filter(src, out.data(), 4, 4, pitch - 1, 32, out.size()), 0);  // rows overlap
  EXPECT_EQ(c.filter(src, out.data(), 0, 4, pitch, 32, out.size()), 0);
  EXPECT_EQ(c.filter(src, out.data(), HQ_MAX_WIDTH + 1, 1, 1 << 20, 1 << 20, 1 << 30), 0);
  for (uint8_t b : out) ASSERT_EQ(b, 0x11);
  c.kill();  // without the tables nothing is drawn
  EXPECT_EQ(c.filter(src, out.data(), 4, 4, pitch, 32, out.size()), 0);
  for (uint8_t b : out) ASSERT_EQ(b, 0x11);
  ASSERT_EQ(c.init(), 1);
  EXPECT_EQ(c.filter(src, out.data(), 4, 4, pitch, 32, out.size()), 1);
}

INSTANTIATE_TEST_SUITE_P(Filters, Hq, ::testing::ValuesIn(kHq),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(HqTables, EitherFilterKeepsTheSharedTablesWhileTheOtherLetsGo) {
  const std::vector<uint16_t> in(4, kRed);
  uint32_t out[36];
  const uint8 *src = reinterpret_cast<const uint8 *>(in.data());
  ASSERT_EQ(hq2x_InitLUTs(), 1);
  ASSERT_EQ(hq3x_InitLUTs(), 1);
  hq2x_Kill();
  EXPECT_EQ(hq3x_32(src, reinterpret_cast<uint8 *>(out), 2, 2, 24, 8, sizeof out), 1);
  hq3x_Kill();
  EXPECT_EQ(hq2x_32(src, reinterpret_cast<uint8 *>(out), 2, 2, 16, 8, sizeof out), 0);
}

}  // namespace
