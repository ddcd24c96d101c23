/*
 * Checks the blitter that turns 8-bit indexed frames with 256-byte rows into 8, 16, 24 or 32-bit
 * display pixels, with optional scaling, scanlines, blending and magnifying filters. For the
 * deeper displays the order is InitBlitToHigh, SetPaletteBlitToHigh, Blit8ToHigh and last
 * KillBlitToHigh, and the tables live in the blitter between those calls; Blit8To8 is used without
 * that setup. Expected pixels are worked out here from a known palette, or by calling the scaler
 * or hq filter directly. Destinations are filled with a guard byte, so a write outside the
 * expected area shows up as a changed byte.
 */
#include <gtest/gtest.h>
#include <cstdint>
#include <cstring>
#include <vector>
#include "drivers/common/hqx.h"
#include "drivers/common/scale2x.h"
#include "drivers/common/vidblit.h"

namespace {

// A host palette with distinct components: red i, green 255 - i, blue 7i.
struct Palette {
  uint8_t e[1024];
  Palette() {
    for (int i = 0; i < 256; i++) {
      e[4 * i] = uint8_t(i);
      e[4 * i + 1] = uint8_t(255 - i);
      e[4 * i + 2] = uint8_t(i * 7);
      e[4 * i + 3] = 0x99;  // flags, not read
    }
  }
  int r(int i) const { return e[4 * i]; }
  int g(int i) const { return e[4 * i + 1]; }
  int b(int i) const { return e[4 * i + 2]; }
};
const Palette kPal;

// Each component keeps its top bits. Index 10 has the components 10, 245 and 70, which reduce to
// 1, 61 and 8 and pack to 0x0FA8.
uint32_t P565(int r, int g, int b) { return (r >> 3) << 11 | (g >> 2) << 5 | b >> 3; }
uint32_t P555(int r, int g, int b) { return (r >> 3) << 10 | (g >> 3) << 5 | b >> 3; }
uint32_t P888(int r, int g, int b) { return uint32_t(r) << 16 | g << 8 | b; }
uint32_t Pix565(int i) { return P565(kPal.r(i), kPal.g(i), kPal.b(i)); }
uint32_t Pix888(int i) { return P888(kPal.r(i), kPal.g(i), kPal.b(i)); }
// A 5-6-5 pixel widened to 8 bits per component, as the hq filters put it out.
uint32_t Expand565(uint32_t p) {
  const uint32_t r = p >> 11, g = (p >> 5) & 63, b = p & 31;
  return (r << 3 | r >> 2) << 16 | (g << 2 | g >> 4) << 8 | (b << 3 | b >> 2);
}

// A frame of 256-byte rows holding a pattern of indices.
std::vector<uint8_t> Frame(int rows) {
  std::vector<uint8_t> f(256 * size_t(rows));
  // A row adds 256 * 37 to the first term, which is 0 modulo 256, so without the second term all
  // rows would be alike. With it row y is row 0 plus 11 * y, and a blit that reads the wrong line
  // is noticed. As 37 is odd, a row holds each of the 256 indices once.
  for (size_t i = 0; i < f.size(); i++) f[i] = uint8_t(i * 37 + i / 256 * 11);
  return f;
}

// A destination block with a guard around it: w by h pixels of `bytes`, pitch with slack.
struct Surface {
  int w, h, bytes, pitch;
  std::vector<uint8_t> mem;
  // The vector is sized from pitch, and members are initialised in the order they are declared, so
  // pitch must stay declared before mem.
  Surface(int w_, int h_, int bytes_, int slack = 8)
      : w(w_), h(h_), bytes(bytes_), pitch(w_ * bytes_ + slack),
        mem(size_t(pitch) * h_, 0xA5) {}
  uint8_t *p() { return mem.data(); }
  uint32_t At(int x, int y) const {
    // Starting from 0 keeps the unread upper bytes clear, so a 3-byte pixel compares equal to a
    // plain 0xRRGGBB value.
    uint32_t v = 0;
    std::memcpy(&v, &mem[size_t(y) * pitch + size_t(x) * bytes], bytes);
    return v;
  }
  // Bytes of row y past `used` pixels still hold the guard.
  bool RowTailUntouched(int y, int used) const {
    for (int i = used * bytes; i < pitch; i++)
      if (mem[size_t(y) * pitch + i] != 0xA5) return false;
    return true;
  }
  bool RowUntouched(int y) const { return RowTailUntouched(y, 0); }
};

class Vidblit : public ::testing::Test {
 protected:
  // The blitter's tables outlive a single call, so they are dropped after each test and the next
  // one starts with nothing set up.
  void TearDown() override { KillBlitToHigh(); }
  // A failed ASSERT here leaves only this helper, and the calling test runs on without a palette
  // set.
  void Init(int b, uint32_t r, uint32_t g, uint32_t bl, int efx = 0, int special = 0) {
    ASSERT_EQ(InitBlitToHigh(b, r, g, bl, efx, special), 1);
    SetPaletteBlitToHigh(kPal.e);
  }
};

// A component is placed as (v >> r) << l: l is the position of the mask's lowest bit and r is 8
// minus its width. 0x07E0 is six bits wide from bit 5, which gives l = 5 and r = 2.
TEST(BlitMaskShifts, PlacesComponentsUnderTheMasks) {
  struct Case {
    uint32_t mask;
    int l, r;
  } cases[] = {
      {0xF800, 11, 3}, {0x07E0, 5, 2}, {0x001F, 0, 3},      // 5-6-5
      {0x7C00, 10, 3}, {0x03E0, 5, 3}, {0x001F, 0, 3},      // 5-5-5
      {0xFF0000, 16, 0}, {0x00FF00, 8, 0}, {0x0000FF, 0, 0},  // 8-8-8
      {0xFF000000, 24, 0},
  };
  for (const Case &c : cases) {
    int l = -1, r = -1;
    ASSERT_EQ(BlitMaskShifts(c.mask, &l, &r), 1) << std::hex << c.mask;
    EXPECT_EQ(l, c.l) << std::hex << c.mask;
    EXPECT_EQ(r, c.r) << std::hex << c.mask;
  }
  int l, r;
  // Refused in turn: no bits at all, a gap between the bits, nine bits, and thirty-two bits. A
  // component has only 8 bits to place.
  for (uint32_t bad : {0u, 0x0F0Fu, 0x1FFu, 0xFFFFFFFFu}) EXPECT_EQ(BlitMaskShifts(bad, &l, &r), 0);
}

TEST_F(Vidblit, RefusesWhatCannotBeServed) {
  struct Case {
    int b;
    uint32_t r, g, bl;
    int special;
  } cases[] = {
      {1, 0xE0, 0x1C, 0x03, 1},              // hq2x needs 16 bits or more
      {1, 0xE0, 0x1C, 0x03, 0},              // no 8-bit translation
      {5, 0xFF0000, 0xFF00, 0xFF, 0},        // no such depth
      {2, 0xFF0000, 0xFF00, 0xFF, 0},        // masks wider than the pixel
      {2, 0xF800, 0x0FE0, 0x001F, 0},        // overlapping masks
      {4, 0xFF0000, 0xFF00, 0, 0},           // an empty mask
      {4, 0xFF0000, 0xFF00, 0xFF, 5},        // no such scaler
  };
  for (const Case &c : cases) {
    EXPECT_EQ(InitBlitToHigh(c.b, c.r, c.g, c.bl, 0, c.special), 0);
    // Starting at -1 shows that the count is really written as 0 and not just left alone.
    int n = -1;
    EXPECT_EQ(BlitTranslateTable(&n), nullptr);
    EXPECT_EQ(n, 0);
  }
  // Nothing set up: nothing drawn.
  const auto src = Frame(2);
  Surface s(4, 2, 4);
  EXPECT_EQ(Blit8ToHigh(src.data(), s.p(), 4, 2, s.pitch, 1, 1, src.size(), s.w, s.h), 0);
  for (int y = 0; y < s.h; y++) EXPECT_TRUE(s.RowUntouched(y));
}

TEST_F(Vidblit, PairTableHoldsTwoPixelsPerEntry) {
  Init(2, 0xF800, 0x07E0, 0x001F);
  int n = 0;
  const uint32_t *t = BlitTranslateTable(&n);
  ASSERT_NE(t, nullptr);
  ASSERT_EQ(n, 65536);
  // The low byte of the index selects the low half: entry 0x0201 holds index 1 in its low 16 bits
  // and index 2 in its high 16. On a little-endian host this is the order in which two
  // neighbouring pixels lie in memory.
  for (int i = 0; i < 65536; i++)
    ASSERT_EQ(t[i], Pix565(i & 0xFF) | Pix565(i >> 8) << 16) << i;
}

TEST_F(Vidblit, DeeperTablesHoldOnePixelPerIndex) {
  Init(4, 0xFF0000, 0xFF00, 0xFF);
  int n = 0;
  const uint32_t *t = BlitTranslateTable(&n);
  ASSERT_EQ(n, 256);
  for (int i = 0; i < 256; i++) ASSERT_EQ(t[i], Pix888(i));
  // A second Init without a Kill between them replaces the first setup, so the table pointer has
  // to be fetched again.
  Init(2, 0x7C00, 0x03E0, 0x001F);  // 5-5-5
  t = BlitTranslateTable(&n);
  // Only the low 16 bits are compared, which hold the pixel for index i whatever the upper half
  // contains.
  for (int i = 0; i < 256; i++) ASSERT_EQ(t[i] & 0xFFFF, P555(kPal.r(i), kPal.g(i), kPal.b(i)));
}

// One unscaled and one scaled blit at each depth: every pixel of the output, and nothing past
// it. Odd widths take the 16-bit pair path's single-pixel tail.
TEST_F(Vidblit, EachDepthConvertsAndScales) {
  struct Case {
    int b;
    uint32_t r, g, bl;
    uint32_t (*pix)(int);
  } cases[] = {
      {2, 0xF800, 0x07E0, 0x001F, Pix565},
      {3, 0xFF0000, 0xFF00, 0xFF, Pix888},
      {4, 0xFF0000, 0xFF00, 0xFF, Pix888},
  };
  const auto src = Frame(4);
  for (const Case &c : cases) {
    Init(c.b, c.r, c.g, c.bl);
    for (int xr : {4, 3})
      for (int sc : {1, 2, 3}) {
        const int yr = 3;
        // One row more than the blit should fill, so that a write below the picture lands in
        // guarded memory.
        Surface s(xr * sc, yr * sc + 1, c.b);
        ASSERT_EQ(Blit8ToHigh(src.data(), s.p(), xr, yr, s.pitch, sc, sc, src.size(), s.w, s.h), 1);
        for (int y = 0; y < yr * sc; y++) {
          // Integer division maps an output pixel back to its source: at scale 3, columns 3 to 5
          // all come from source column 1.
          for (int x = 0; x < xr * sc; x++)
            ASSERT_EQ(s.At(x, y), c.pix(src[(y / sc) * 256 + x / sc]))
                << "depth " << c.b << " xr " << xr << " scale " << sc << " at " << x << "," << y;
          ASSERT_TRUE(s.RowTailUntouched(y, xr * sc));
        }
        ASSERT_TRUE(s.RowUntouched(yr * sc));
      }
  }
}

TEST_F(Vidblit, ScanlinesLeaveEveryOtherRowAlone) {
  Init(4, 0xFF0000, 0xFF00, 0xFF, 1);
  const auto src = Frame(2);
  for (int ys : {2, 3}) {
    Surface s(4, 2 * ys, 4);
    ASSERT_EQ(Blit8ToHigh(src.data(), s.p(), 2, 2, s.pitch, 2, ys, src.size(), s.w, s.h), 1);
    // Half of each group of ys rows is skipped, rounded down: ys = 2 draws one row and skips one,
    // ys = 3 draws two and skips one.
    const int drawn = ys - ys / 2;
    for (int y = 0; y < 2 * ys; y++) {
      if (y % ys < drawn) {
        for (int x = 0; x < 4; x++) EXPECT_EQ(s.At(x, y), Pix888(src[(y / ys) * 256 + x / 2]));
      } else {
        EXPECT_TRUE(s.RowUntouched(y)) << "row " << y;
      }
    }
  }
  // The skipped rows after the last line need not exist.
  Surface tight(4, 3, 4);
  EXPECT_EQ(Blit8ToHigh(src.data(), tight.p(), 2, 2, tight.pitch, 2, 2, src.size(), 4, 3), 1);
}

TEST_F(Vidblit, BlendingMixesEachPixelWithThePreviousOne) {
  Init(4, 0xFF0000, 0xFF00, 0xFF, 2);
  int n = 0;
  BlitTranslateTable(&n);
  // One entry for each pair of previous and current index, 256 * 256.
  EXPECT_EQ(n, 65536);
  const uint8_t row[3] = {10, 200, 200};
  std::vector<uint8_t> src(row, row + 3);
  // Red and green take one part of the previous pixel to four of the current one, blue one part to
  // nine. mix(10, 200) gives red (10 + 800) / 5 = 162, green (245 + 220) / 5 = 93 and blue (70 +
  // 1080) / 10 = 115.
  auto mix = [](int p, int c) {
    return P888((kPal.r(p) + 4 * kPal.r(c)) / 5, (kPal.g(p) + 4 * kPal.g(c)) / 5,
                (kPal.b(p) + 9 * kPal.b(c)) / 10);
  };
  for (int sc : {1, 2}) {
    Surface s(3 * sc, sc, 4);
    ASSERT_EQ(Blit8ToHigh(src.data(), s.p(), 3, 1, s.pitch, sc, sc, src.size(), s.w, s.h), 1);
    // The first pixel of a row has no left neighbour and is mixed with index 0. At scale 2 the
    // blend comes before the doubling, so both copies of a pixel carry the same mix.
    const uint32_t want[3] = {mix(0, 10), mix(10, 200), mix(200, 200)};
    for (int y = 0; y < sc; y++)
      for (int x = 0; x < 3 * sc; x++) EXPECT_EQ(s.At(x, y), want[x / sc]) << sc;
  }
  // 16 bits: one pixel per entry, no pairs.
  Init(2, 0xF800, 0x07E0, 0x001F, 2);
  Surface s(3, 1, 2);
  ASSERT_EQ(Blit8ToHigh(src.data(), s.p(), 3, 1, s.pitch, 1, 1, src.size(), 3, 1), 1);
  // The mix is made with 8 bits per component and reduced to 5-6-5 afterwards; mixing values
  // already reduced could round differently.
  const uint32_t m = mix(10, 200);
  EXPECT_EQ(s.At(1, 0), P565(m >> 16, (m >> 8) & 0xFF, m & 0xFF));
  // After Scale2x the blend runs along the magnified rows.
  Init(4, 0xFF0000, 0xFF00, 0xFF, 2, 2);
  Surface d(6, 2, 4);
  ASSERT_EQ(Blit8ToHigh(src.data(), d.p(), 3, 1, d.pitch, 2, 2, src.size(), 6, 2), 1);
  // The single line doubles to 10, 10, 200, 200, 200, 200 before blending. The second copy of 10
  // is therefore mixed with 10 and not with index 0, unlike in plain scaling above.
  const uint32_t row2[6] = {mix(0, 10), mix(10, 10), mix(10, 200), mix(200, 200), mix(200, 200),
                            mix(200, 200)};
  for (int y = 0; y < 2; y++)
    for (int x = 0; x < 6; x++) EXPECT_EQ(d.At(x, y), row2[x]) << x << "," << y;
}

TEST_F(Vidblit, ClippedRowsConvertExactly240Pixels) {
  Init(2, 0xF800, 0x07E0, 0x001F);
  const auto frame = Frame(2);
  // The slack of 32 bytes is room for the 16 clipped pixels, so a blit that converted all 256
  // columns would change the guard at the end of the row.
  Surface s(240, 2, 2, 32);
  // The source starts 8 columns in, as with the sides clipped.
  ASSERT_EQ(Blit8ToHigh(frame.data() + 8, s.p(), 240, 2, s.pitch, 1, 1, frame.size() - 8, s.w,
                        s.h), 1);
  for (int y = 0; y < 2; y++) {
    for (int x = 0; x < 240; x++) ASSERT_EQ(s.At(x, y), Pix565(frame[y * 256 + 8 + x]));
    EXPECT_TRUE(s.RowTailUntouched(y, 240));
  }
}

TEST_F(Vidblit, EightBitCopiesScaleAndDrawScanlines) {
  // The rest of each 256-byte row is 0, so reading past the two pixels would bring in a value that
  // no case expects.
  const uint8_t img[2][256] = {{1, 2}, {3, 4}};
  const uint8_t *src = &img[0][0];
  struct Case {
    int xs, ys, efx;
    std::vector<std::vector<int>> want;  // -1: untouched
  } cases[] = {
      {1, 1, 0, {{1, 2}, {3, 4}}},
      {2, 2, 0, {{1, 1, 2, 2}, {1, 1, 2, 2}, {3, 3, 4, 4}, {3, 3, 4, 4}}},
      {3, 1, 0, {{1, 1, 1, 2, 2, 2}, {3, 3, 3, 4, 4, 4}}},
      {2, 2, 1, {{1, 1, 2, 2}, {-1, -1, -1, -1}, {3, 3, 4, 4}, {-1, -1, -1, -1}}},
      {1, 3, 1, {{1, 2}, {1, 2}, {-1, -1}, {3, 4}, {3, 4}, {-1, -1}}},
  };
  for (const Case &c : cases) {
    const int w = 2 * c.xs, h = int(c.want.size());
    Surface s(w, h, 1);
    // Indices are copied as they are, so neither Init nor a palette is needed.
    ASSERT_EQ(Blit8To8(src, s.p(), 2, 2, s.pitch, c.xs, c.ys, c.efx, 0, sizeof img, w, h), 1);
    for (int y = 0; y < h; y++) {
      for (int x = 0; x < w; x++) {
        const int want = c.want[y][x];
        EXPECT_EQ(int(s.At(x, y)), want < 0 ? 0xA5 : want) << c.xs << "x" << c.ys << " efx "
                                                           << c.efx << " at " << x << "," << y;
      }
      EXPECT_TRUE(s.RowTailUntouched(y, w));
    }
  }
}

TEST_F(Vidblit, EightBitScale2xUsesItsOwnFactor) {
  // Scale2x in an 8-bit mode whose scale factors are not 2 by 2 still draws, at 2 by 2.
  const auto src = Frame(3);
  // In these tests special 2 selects the factor-2 magnifier and 4 the factor-3 one.
  for (int special : {2, 4}) {
    const unsigned f = special == 2 ? 2 : 3;
    std::vector<uint8_t> want(f * 4 * f * 3);
    ASSERT_EQ(scale(f, want.data(), f * 4, src.data(), 256, 1, 4, 3, want.size(), src.size()), 1);
    // The surface always has the size for f, so a blit that followed sc = 4 instead would not fit
    // it.
    for (int sc : {1, int(f), 4}) {
      Surface s(4 * f, 3 * f, 1);
      ASSERT_EQ(Blit8To8(src.data(), s.p(), 4, 3, s.pitch, sc, sc, 0, special, src.size(), s.w,
                         s.h), 1);
      for (unsigned y = 0; y < 3 * f; y++) {
        for (unsigned x = 0; x < 4 * f; x++) ASSERT_EQ(s.At(x, y), want[y * f * 4 + x]);
        ASSERT_TRUE(s.RowTailUntouched(y, 4 * f));
      }
    }
  }
}

TEST_F(Vidblit, Scale2xAndScale3xAtHighDepthTranslateTheScaledFrame) {
  const auto src = Frame(5);
  for (int special : {2, 4}) {
    const unsigned f = special == 2 ? 2 : 3;
    Init(2, 0xF800, 0x07E0, 0x001F, 0, special);
    // Scaling works on the indices and the palette is applied afterwards, so the rules compare
    // indices and not colours.
    std::vector<uint8_t> scaled(f * 5 * f * 5);
    ASSERT_EQ(
        scale(f, scaled.data(), f * 5, src.data(), 256, 1, 5, 5, scaled.size(), src.size()), 1);
    Surface s(5 * f, 5 * f, 2);
    ASSERT_EQ(Blit8ToHigh(src.data(), s.p(), 5, 5, s.pitch, 1, 1, src.size(), s.w, s.h), 1);
    for (unsigned y = 0; y < 5 * f; y++) {
      for (unsigned x = 0; x < 5 * f; x++) ASSERT_EQ(s.At(x, y), Pix565(scaled[y * f * 5 + x]));
      ASSERT_TRUE(s.RowTailUntouched(y, 5 * f));
    }
  }
}

// The hq filters reached through the blit: the frame in 5-6-5, filtered, then written straight
// to a 32-bit display or converted back to the display's masks.
TEST_F(Vidblit, HqFiltersReachEveryDepth) {
  const auto src = Frame(4);
  const int xr = 6, yr = 4;
  // The filter gets a packed copy, xr pixels to a row, without the 256-byte rows of the frame.
  std::vector<uint16_t> in(xr * yr);
  for (int i = 0; i < xr * yr; i++) in[i] = uint16_t(Pix565(src[(i / xr) * 256 + i % xr]));
  struct Case {
    int b;
    uint32_t r, g, bl;
  } cases[] = {
      {4, 0xFF0000, 0xFF00, 0xFF},  // straight
      {4, 0xFF, 0xFF00, 0xFF0000},  // red and blue the other way round
      {3, 0xFF0000, 0xFF00, 0xFF},
      {2, 0xF800, 0x07E0, 0x001F},
      {2, 0x7C00, 0x03E0, 0x001F},
  };
  for (int special : {1, 3}) {
    const int f = special == 1 ? 2 : 3, ow = xr * f, oh = yr * f;
    // The reference is filtered first, between its own InitLUTs and Kill, and so is finished
    // before Init sets up the blitter for the first display format.
    ASSERT_EQ(hq2x_InitLUTs(), 1);
    std::vector<uint32_t> want(size_t(ow) * oh);
    auto filter = special == 1 ? hq2x_32 : hq3x_32;
    ASSERT_EQ(filter(reinterpret_cast<const uint8 *>(in.data()),
                     reinterpret_cast<uint8 *>(want.data()), xr, yr, ow * 4, in.size() * 2,
                     want.size() * 4), 1);
    hq2x_Kill();
    for (const Case &c : cases) {
      Init(c.b, c.r, c.g, c.bl, 0, special);
      Surface s(ow, oh + 1, c.b);
      ASSERT_EQ(Blit8ToHigh(src.data(), s.p(), xr, yr, s.pitch, 1, 1, src.size(), s.w, s.h), 1);
      int sl[3], sr[3];
      const uint32_t m[3] = {c.r, c.g, c.bl};
      for (int i = 0; i < 3; i++) BlitMaskShifts(m[i], &sl[i], &sr[i]);
      for (int y = 0; y < oh; y++) {
        for (int x = 0; x < ow; x++) {
          const uint32_t p = want[size_t(y) * ow + x];
          // The filter's 8-bit components are cut down and moved to the display's masks. For
          // 5-5-5, green 0xFF becomes (0xFF >> 3) << 5 = 0x03E0; for the straight 8-8-8 case the
          // shifts give back the same pixel.
          const uint32_t exp = ((p >> 16) >> sr[0]) << sl[0] |
                               (((p >> 8) & 0xFF) >> sr[1]) << sl[1] |
                               ((p & 0xFF) >> sr[2]) << sl[2];
          ASSERT_EQ(s.At(x, y), exp) << "special " << special << " depth " << c.b << " at " << x
                                     << "," << y;
        }
        ASSERT_TRUE(s.RowTailUntouched(y, ow));
      }
      ASSERT_TRUE(s.RowUntouched(oh));
    }
  }
}

TEST_F(Vidblit, Hq3xOnA24BitDisplayFillsFullWidthRowsOnePitchApart) {
  Init(3, 0xFF0000, 0xFF00, 0xFF, 0, 3);
  // In a flat frame there is no edge to smooth, so each output pixel is index 5 taken through
  // 5-6-5 and widened again. Its components 5, 250 and 35 come out as 0, 251 and 33.
  std::vector<uint8_t> frame(256 * 2, 5);
  Surface s(768, 6, 3, 16);
  ASSERT_EQ(Blit8ToHigh(frame.data(), s.p(), 256, 2, s.pitch, 3, 3, frame.size(), s.w, s.h), 1);
  for (int y = 0; y < 6; y++) {
    for (int x = 0; x < 768; x++) ASSERT_EQ(s.At(x, y), Expand565(Pix565(5)));
    ASSERT_TRUE(s.RowTailUntouched(y, 768));
  }
}

// Every path with a destination one pixel too narrow or one row too short, a source too
// short, or a pitch shorter than the row, draws nothing.
TEST_F(Vidblit, RefusesDestinationsAndSourcesThatDoNotFit) {
  const auto src = Frame(3);
  struct Path {
    int b, special, efx, xs, ys, f;  // b 1: Blit8To8; f: the output factor
  } paths[] = {
      {1, 0, 0, 1, 1, 1}, {1, 0, 0, 2, 3, 0}, {1, 0, 1, 2, 2, 0}, {1, 2, 0, 1, 1, 2},
      {1, 4, 0, 1, 1, 3}, {2, 0, 0, 1, 1, 1}, {3, 0, 0, 2, 2, 2}, {4, 0, 2, 1, 1, 1},
      {4, 1, 0, 2, 2, 2}, {2, 3, 0, 3, 3, 3}, {4, 2, 0, 2, 2, 2}, {3, 4, 0, 3, 3, 3},
  };
  for (const Path &p : paths) {
    // A non-zero f overrides the scale factors when the output size is worked out; 0 means that xs
    // and ys apply.
    const int xs = p.f ? p.f : p.xs, ys = p.f ? p.f : p.ys;
    const int xr = 4, yr = 3, w = xr * xs;
    // With scanlines the skipped rows after the last line are not counted: three lines at ys = 2
    // need 2 * 2 + 1 = 5 rows.
    const int h = p.efx & 1 ? (yr - 1) * ys + (ys - ys / 2) : yr * ys;
    const int bytes = p.b == 1 ? 1 : p.b;
    if (p.b > 1) Init(p.b, p.b == 2 ? 0xF800 : 0xFF0000, p.b == 2 ? 0x07E0 : 0xFF00,
                      p.b == 2 ? 0x001F : 0xFF, p.efx, p.special);
    auto blit = [&](Surface &s, size_t srclen, int destw, int desth, int pitch) {
      if (p.b == 1)
        return Blit8To8(src.data(), s.p(), xr, yr, pitch, p.xs, p.ys, p.efx, p.special, srclen,
                        destw, desth);
      return Blit8ToHigh(src.data(), s.p(), xr, yr, pitch, p.xs, p.ys, srclen, destw, desth);
    };
    // The last row is needed only up to its last pixel: two full rows and 4 bytes, 516 in all.
    const size_t need = 2 * 256 + xr;
    struct Bad {
      int dw, dh, dpitch;
      size_t srclen;
    } bad[] = {{-1, 0, 0, need}, {0, -1, 0, need}, {0, 0, 0, need - 1}, {0, 0, -9, need}};
    for (const Bad &b : bad) {
      // The memory is larger than the size passed to the blit, so a write past the stated limits
      // stays inside the vector and is found by the guard check.
      Surface s(w + 1, h + 1, bytes);
      const int pitch = b.dpitch ? w * bytes - 1 : s.pitch;
      EXPECT_EQ(blit(s, b.srclen, w + b.dw, h + b.dh, pitch), 0)
          << "depth " << p.b << " special " << p.special << " case " << b.dw << b.dh << b.dpitch;
      for (int y = 0; y < s.h; y++) ASSERT_TRUE(s.RowUntouched(y));
    }
    // The exact size, with no slack in the pitch, must be accepted, which shows that the refusals
    // above come from the missing unit alone.
    Surface ok(w, h, bytes, 0);
    EXPECT_EQ(blit(ok, need, w, h, ok.pitch), 1) << "depth " << p.b << " special " << p.special;
  }
}

TEST_F(Vidblit, RefusesLineCountsAndWidthsBeyondTheFrame) {
  Init(4, 0xFF0000, 0xFF00, 0xFF);
  const auto frame = Frame(241);
  // Frame and surface are both big enough for 257 columns and for 241 lines, so these two refusals
  // come from the limits of 256 by 240 and not from a buffer length.
  Surface s(257, 241, 4);
  EXPECT_EQ(Blit8ToHigh(frame.data(), s.p(), 257, 1, s.pitch, 1, 1, frame.size(), s.w, s.h), 0);
  EXPECT_EQ(Blit8ToHigh(frame.data(), s.p(), 256, 241, s.pitch, 1, 1, frame.size(), s.w, s.h), 0);
  EXPECT_EQ(Blit8ToHigh(frame.data(), s.p(), 0, 1, s.pitch, 1, 1, frame.size(), s.w, s.h), 0);
  EXPECT_EQ(Blit8ToHigh(frame.data(), s.p(), 4, 1, s.pitch, 0, 1, frame.size(), s.w, s.h), 0);
  EXPECT_EQ(Blit8ToHigh(nullptr, s.p(), 4, 1, s.pitch, 1, 1, frame.size(), s.w, s.h), 0);
  for (int y = 0; y < s.h; y++) ASSERT_TRUE(s.RowUntouched(y));
  EXPECT_EQ(Blit8ToHigh(frame.data(), s.p(), 256, 240, s.pitch, 1, 1, frame.size(), s.w, s.h), 1);
}

}  // namespace
