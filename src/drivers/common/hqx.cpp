// hq2x and hq3x.
//
// The neighbourhood of a pixel C, by index (4 is C itself):
//
//   0 1 2
//   3 4 5
//   6 7 8
//
// A neighbour differs from C when its colour is far from C's in YUV (Y by more than 48, U by
// more than 7, V by more than 6); the eight answers form the pattern (bit 0-3 for neighbours
// 0-3, bit 4-7 for 5-8). Each output corner sub-pixel looks at the three neighbours that touch
// it, its diagonal D and its edge neighbours A (above or below) and B (left or right); when
// both A and B differ, one more comparison says whether A and B belong together (an edge runs
// across the corner) or apart. What the corner, and the far corners beyond A and B, show of
// that edge classifies it, and the class picks the blend: the weights are the share of the
// sub-pixel that a straight edge through the pixel centres would cover (a 45-degree edge
// covers half of an hq2x corner and 7/8 of an hq3x corner plus 1/8 of the two edge sub-pixels
// next to it; a 1:2 edge covers 3/4 of an hq2x corner). hq3x's centre sub-pixel is always C.
#include "hqx.h"
#include <array>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

constexpr int Bit(int n) { return 1 << (n < 4 ? n : n - 1); }

// Blends, by their weights in sixteenths for C, D, A and B. An edge sub-pixel has a single
// neighbour of its own, N, in A's place.
enum Kind : uint8 {
  kC, kC3D1, kC3A1, kC3B1, kC2A1B1, kC2D1A1, kC2D1B1, kC6A1B1, kC2A3B3, kC2A7B7, kA1B1, kC7A1,
  kC1A3, kKinds
};
struct Weights {
  uint8 c, d, a, b;
};
constexpr Weights kWeights[kKinds] = {
    {16, 0, 0, 0}, {12, 4, 0, 0}, {12, 0, 4, 0}, {12, 0, 0, 4}, {8, 0, 4, 4},
    {8, 4, 4, 0},  {8, 4, 0, 4},  {12, 0, 2, 2}, {4, 0, 6, 6},  {2, 0, 7, 7},
    {0, 0, 8, 8},  {14, 0, 2, 0}, {4, 0, 12, 0}};

// The neighbours around each corner: diagonal, vertical edge neighbour, horizontal edge
// neighbour, and the far corners next to A and next to B. Order: top left, top right, bottom
// left, bottom right.
struct Roles {
  int d, a, b, fa, fb;
};
constexpr Roles kCorner[4] = {{0, 1, 3, 2, 6}, {2, 1, 5, 0, 8}, {6, 7, 3, 8, 0}, {8, 7, 5, 6, 2}};
// The corner that shares A, and the one that shares B.
constexpr int kShareA[4] = {1, 0, 3, 2};
constexpr int kShareB[4] = {2, 3, 0, 1};

enum Class : uint8 {
  kFlat,      // A and B both like C
  kHalfA,     // only A differs
  kHalfB,     // only B differs
  kApart,     // both differ, and from each other
  kThin,      // A and B alike, D like C: a thin diagonal line or a dither
  kEdge45,    // A, B and D alike, both far corners like C: a 45-degree edge
  kShallowA,  // ... and the corner beyond A differs too: a 1:2 edge running along A's side
  kShallowB,  // the same along B's side
  kConvex     // both far corners differ as well: the corner of a block
};

constexpr Class Classify(int pattern, bool apart, const Roles &r) {
  const bool a = pattern & Bit(r.a), b = pattern & Bit(r.b);
  if (!a) return b ? kHalfB : kFlat;
  if (!b) return kHalfA;
  if (apart) return kApart;
  if (!(pattern & Bit(r.d))) return kThin;
  const bool fa = pattern & Bit(r.fa), fb = pattern & Bit(r.fb);
  if (fa && fb) return kConvex;
  if (fa) return kShallowA;
  if (fb) return kShallowB;
  return kEdge45;
}

// The corner blends; `other` is the class of the corner sharing the edge neighbour that
// differs, so a 1:2 edge running in from there still tints this corner.
constexpr Kind Corner2x(Class c, Class alongA, Class alongB, bool d) {
  switch (c) {
    case kFlat: return kC2A1B1;
    case kHalfA: return alongA == kShallowA ? kC3A1 : d ? kC3B1 : kC2D1B1;
    case kHalfB: return alongB == kShallowB ? kC3B1 : d ? kC3A1 : kC2D1A1;
    case kApart: return d ? kC : kC3D1;
    case kThin: return kC6A1B1;
    case kEdge45: return kC2A1B1;
    case kShallowA:
    case kShallowB: return kC2A3B3;
    case kConvex: return kC6A1B1;
  }
  return kC;
}

constexpr Kind Corner3x(Class c, Class alongA, Class alongB, bool d) {
  switch (c) {
    case kFlat: return kC2A1B1;
    case kHalfA: return alongA == kShallowA ? kC3A1 : kC3B1;
    case kHalfB: return alongB == kShallowB ? kC3B1 : kC3A1;
    case kApart: return d ? kC : kC3D1;
    case kThin: return kC2A1B1;
    case kEdge45: return kC2A7B7;
    case kShallowA:
    case kShallowB: return kA1B1;
    case kConvex: return kC2A1B1;
  }
  return kC;
}

// How much of an edge sub-pixel a corner's edge covers: 0 none, 1 an eighth, 2 a quarter, 3
// three quarters. nIsA: the sub-pixel's neighbour is the corner's A (else its B).
constexpr int EdgeShare(Class c, bool nIsA) {
  if (c == (nIsA ? kShallowA : kShallowB)) return 3;
  if (c == kShallowA || c == kShallowB) return 2;
  return c == kEdge45 ? 1 : 0;
}

constexpr Kind Edge3x(bool differs, int share) {
  if (!differs) return kC3A1;
  constexpr Kind kByShare[4] = {kC, kC7A1, kC3A1, kC1A3};
  return kByShare[share];
}

// Table index: pattern | apart bits << 8 (bit 8 top left ... bit 11 bottom right).
enum { kIndexes = 4096 };

struct Corners {
  Class c[4];
  bool d[4];
};

constexpr Corners ClassifyAll(int index) {
  Corners k{};
  const int pattern = index & 0xFF;
  for (int i = 0; i < 4; i++) {
    k.c[i] = Classify(pattern, index >> (8 + i) & 1, kCorner[i]);
    k.d[i] = pattern & Bit(kCorner[i].d);
  }
  return k;
}

// hq2x output order: top left, top right, bottom left, bottom right.
constexpr auto MakeTable2x() {
  std::array<std::array<uint8, 4>, kIndexes> t{};
  for (int i = 0; i < kIndexes; i++) {
    const Corners k = ClassifyAll(i);
    for (int q = 0; q < 4; q++)
      t[i][q] = Corner2x(k.c[q], k.c[kShareA[q]], k.c[kShareB[q]], k.d[q]);
  }
  return t;
}

// hq3x output order (the centre left out): top left, top, top right, left, right, bottom
// left, bottom, bottom right.
constexpr auto MakeTable3x() {
  std::array<std::array<uint8, 8>, kIndexes> t{};
  for (int i = 0; i < kIndexes; i++) {
    const Corners k = ClassifyAll(i);
    const int pattern = i & 0xFF;
    auto corner = [&](int q) { return Corner3x(k.c[q], k.c[kShareA[q]], k.c[kShareB[q]], k.d[q]); };
    auto edge = [&](int n, int q1, int q2, bool nIsA) {
      const int s1 = EdgeShare(k.c[q1], nIsA), s2 = EdgeShare(k.c[q2], nIsA);
      return Edge3x(pattern & Bit(n), s1 > s2 ? s1 : s2);
    };
    t[i] = {corner(0),           edge(1, 0, 1, true),  corner(1),          edge(3, 0, 2, false),
            edge(5, 1, 3, false), corner(2),           edge(7, 2, 3, true), corner(3)};
  }
  return t;
}

constexpr auto kTable2x = MakeTable2x();
constexpr auto kTable3x = MakeTable3x();

// A blend made concrete for one output position: C's weight and up to two neighbours.
struct Rule {
  uint8 wc, n1, w1, n2, w2;
};

constexpr Rule Resolve(Kind kind, int d, int a, int b) {
  const Weights w = kWeights[kind];
  Rule r{w.c, 4, 0, 4, 0};
  const int idx[3] = {d, a, b};
  const uint8 wt[3] = {w.d, w.a, w.b};
  bool first = true;
  for (int i = 0; i < 3; i++) {
    if (!wt[i]) continue;
    if (first) {
      r.n1 = uint8(idx[i]);
      r.w1 = wt[i];
      first = false;
    } else {
      r.n2 = uint8(idx[i]);
      r.w2 = wt[i];
    }
  }
  return r;
}

// Neighbour roles (D, A, B) of each output position; an edge position has only N (as A).
struct Position {
  int row, col, d, a, b;
};
constexpr Position kPos2x[4] = {{0, 0, 0, 1, 3}, {0, 1, 2, 1, 5}, {1, 0, 6, 7, 3}, {1, 1, 8, 7, 5}};
constexpr Position kPos3x[8] = {{0, 0, 0, 1, 3}, {0, 1, 4, 1, 4}, {0, 2, 2, 1, 5},
                                {1, 0, 4, 3, 4}, {1, 2, 4, 5, 4}, {2, 0, 6, 7, 3},
                                {2, 1, 4, 7, 4}, {2, 2, 8, 7, 5}};

template <size_t N>
constexpr auto MakeRules(const Position (&pos)[N]) {
  std::array<std::array<Rule, kKinds>, N> r{};
  for (size_t p = 0; p < N; p++)
    for (int k = 0; k < kKinds; k++) r[p][k] = Resolve(Kind(k), pos[p].d, pos[p].a, pos[p].b);
  return r;
}

constexpr auto kRules2x = MakeRules(kPos2x);
constexpr auto kRules3x = MakeRules(kPos3x);

// Y << 16 | U << 8 | V of every 5-6-5 colour.
uint32 *yuvTable;
bool holder[2];  // hq2x, hq3x

uint32 Expand(uint16 p) {
  const uint32 r = p >> 11, g = (p >> 5) & 63, b = p & 31;
  return ((r << 3 | r >> 2) << 16) | ((g << 2 | g >> 4) << 8) | (b << 3 | b >> 2);
}

int Clamp8(int v) { return v < 0 ? 0 : v > 255 ? 255 : v; }

int InitLUTs(int who) {
  if (!yuvTable) {
    yuvTable = new (std::nothrow) uint32[65536];
    if (!yuvTable) return 0;
    for (int i = 0; i < 65536; i++) {
      const uint32 c = Expand(uint16(i));
      const int r = c >> 16, g = (c >> 8) & 0xFF, b = c & 0xFF;
      const int y = (299 * r + 587 * g + 114 * b + 500) / 1000;
      const int u = (-169 * r - 331 * g + 500 * b) / 1000 + 128;
      const int v = (500 * r - 419 * g - 81 * b) / 1000 + 128;
      yuvTable[i] = uint32(Clamp8(y)) << 16 | uint32(Clamp8(u)) << 8 | uint32(Clamp8(v));
    }
  }
  holder[who] = true;
  return 1;
}

void Kill(int who) {
  holder[who] = false;
  if (!holder[0] && !holder[1]) {
    delete[] yuvTable;
    yuvTable = nullptr;
  }
}

inline bool Differ(uint32 p, uint32 q) {
  return std::abs(int(p >> 16) - int(q >> 16)) > 48 ||
         std::abs(int((p >> 8) & 0xFF) - int((q >> 8) & 0xFF)) > 7 ||
         std::abs(int(p & 0xFF) - int(q & 0xFF)) > 6;
}

// One input row with a copy of its edge pixels on either side.
struct Row {
  uint16 raw[HQ_MAX_WIDTH + 2];
  uint32 rgb[HQ_MAX_WIDTH + 2];
  uint32 yuv[HQ_MAX_WIDTH + 2];
};
Row rows[3];

void Prepare(Row &row, const uint8 *in, int w) {
  for (int x = 0; x < w; x++) {
    uint16 p;
    std::memcpy(&p, in + 2 * x, 2);
    row.raw[x + 1] = p;
    row.rgb[x + 1] = Expand(p);
    row.yuv[x + 1] = yuvTable[p];
  }
  row.raw[0] = row.raw[1];
  row.rgb[0] = row.rgb[1];
  row.yuv[0] = row.yuv[1];
  row.raw[w + 1] = row.raw[w];
  row.rgb[w + 1] = row.rgb[w];
  row.yuv[w + 1] = row.yuv[w];
}

inline bool Unlike(const Row &a, int i, const Row &b, int j) {
  return a.raw[i] != b.raw[j] && Differ(a.yuv[i], b.yuv[j]);
}

// Every comparison a pixel needs is between two pixels at most one row and one column apart,
// so each pair is compared once: per pixel of a row, whether it differs from its right
// neighbour and from its three neighbours in the row below.
enum : uint8 { kRight = 1, kDownLeft = 2, kDown = 4, kDownRight = 8 };
uint8 links[2][HQ_MAX_WIDTH + 2];

void Link(const Row &row, const Row &down, int w, uint8 *m) {
  for (int i = 0; i <= w + 1; i++) {
    uint8 v = 0;
    if (i <= w && Unlike(row, i, row, i + 1)) v |= kRight;
    if (i >= 1 && Unlike(row, i, down, i - 1)) v |= kDownLeft;
    if (Unlike(row, i, down, i)) v |= kDown;
    if (i <= w && Unlike(row, i, down, i + 1)) v |= kDownRight;
    m[i] = v;
  }
}

inline uint32 Mix(const uint32 *w, const Rule &r) {
  const uint32 c = w[4], p = w[r.n1], q = w[r.n2];
  const uint32 rb = ((c & 0xFF00FF) * r.wc + (p & 0xFF00FF) * r.w1 + (q & 0xFF00FF) * r.w2) >> 4;
  const uint32 g = ((c & 0xFF00) * r.wc + (p & 0xFF00) * r.w1 + (q & 0xFF00) * r.w2) >> 4;
  return (rb & 0xFF00FF) | (g & 0xFF00);
}

inline void Put(uint8 *o, uint32 v) { std::memcpy(o, &v, 4); }

template <int F, size_t N>
void Filter(const uint8 *in, uint8 *out, int xres, int yres, int obpl,
            const std::array<std::array<uint8, N>, kIndexes> &table,
            const std::array<std::array<Rule, kKinds>, N> &rules, const Position (&pos)[N]) {
  size_t off[N];
  for (size_t p = 0; p < N; p++) off[p] = size_t(pos[p].row) * obpl + size_t(pos[p].col) * 4;
  Prepare(rows[0], in, xres);
  if (yres > 1) Prepare(rows[1], in + 2 * size_t(xres), xres);
  Link(rows[0], rows[0], xres, links[1]);  // above the top row is the top row again
  for (int y = 0; y < yres; y++) {
    const Row &cur = rows[y % 3];
    const Row &up = y ? rows[(y + 2) % 3] : cur;
    const Row &down = y + 1 < yres ? rows[(y + 1) % 3] : cur;
    const uint8 *la = links[(y + 1) & 1];  // the row above and its links down to this one
    uint8 *lc = links[y & 1];
    Link(cur, down, xres, lc);
    uint8 *o = out + size_t(y) * F * obpl;
    for (int x = 1; x <= xres; x++, o += F * 4) {
      const uint32 c = cur.rgb[x];
      const int pattern = (la[x - 1] & kDownRight ? 0x01 : 0) | (la[x] & kDown ? 0x02 : 0) |
                          (la[x + 1] & kDownLeft ? 0x04 : 0) | (lc[x - 1] & kRight ? 0x08 : 0) |
                          (lc[x] & kRight ? 0x10 : 0) | (lc[x] & kDownLeft ? 0x20 : 0) |
                          (lc[x] & kDown ? 0x40 : 0) | (lc[x] & kDownRight ? 0x80 : 0);
      const uint16 r = cur.raw[x];
      if (!pattern && up.raw[x - 1] == r && up.raw[x] == r && up.raw[x + 1] == r &&
          cur.raw[x - 1] == r && cur.raw[x + 1] == r && down.raw[x - 1] == r &&
          down.raw[x] == r && down.raw[x + 1] == r) {  // a flat area
        for (int k = 0; k < F; k++)
          for (int j = 0; j < F; j++) Put(o + size_t(k) * obpl + j * 4, c);
        continue;
      }
      // Whether the edge neighbours of each corner differ from each other: top (x, y-1) with
      // left (x-1, y) and right (x+1, y); bottom (x, y+1) with the same two.
      const int apart = (la[x] & kDownLeft ? 1 : 0) | (la[x] & kDownRight ? 2 : 0) |
                        (lc[x - 1] & kDownRight ? 4 : 0) | (lc[x + 1] & kDownLeft ? 8 : 0);
      const uint32 w[9] = {up.rgb[x - 1],   up.rgb[x],   up.rgb[x + 1],
                           cur.rgb[x - 1],  c,           cur.rgb[x + 1],
                           down.rgb[x - 1], down.rgb[x], down.rgb[x + 1]};
      const auto &kinds = table[pattern | apart << 8];
      for (size_t p = 0; p < N; p++) Put(o + off[p], Mix(w, rules[p][kinds[p]]));
      if (F == 3) Put(o + obpl + 4, c);
    }
    if (y + 2 < yres) Prepare(rows[(y + 2) % 3], in + 2 * size_t(xres) * (y + 2), xres);
  }
}

bool Acceptable(int f, const uint8 *in, const uint8 *out, int xres, int yres, int obpl,
                size_t inlen, size_t outlen) {
  if (!yuvTable || !in || !out || xres < 1 || xres > HQ_MAX_WIDTH || yres < 1) return false;
  const uint64 rowbytes = uint64(f) * 4 * xres;
  return uint64(xres) * 2 * yres <= inlen && obpl > 0 && rowbytes <= uint64(obpl) &&
         (uint64(f) * yres - 1) * obpl + rowbytes <= outlen;
}

}  // namespace

int hq2x_InitLUTs(void) { return InitLUTs(0); }
int hq3x_InitLUTs(void) { return InitLUTs(1); }
void hq2x_Kill(void) { Kill(0); }
void hq3x_Kill(void) { Kill(1); }

int hq2x_32(const uint8 *in, uint8 *out, int xres, int yres, int out_bytes_per_line,
            size_t inlen, size_t outlen) {
  if (!Acceptable(2, in, out, xres, yres, out_bytes_per_line, inlen, outlen)) return 0;
  Filter<2>(in, out, xres, yres, out_bytes_per_line, kTable2x, kRules2x, kPos2x);
  return 1;
}

int hq3x_32(const uint8 *in, uint8 *out, int xres, int yres, int out_bytes_per_line,
            size_t inlen, size_t outlen) {
  if (!Acceptable(3, in, out, xres, yres, out_bytes_per_line, inlen, outlen)) return 0;
  Filter<3>(in, out, xres, yres, out_bytes_per_line, kTable3x, kRules3x, kPos3x);
  return 1;
}
