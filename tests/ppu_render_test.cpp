// Frames of the picture unit driven by a stand-in processor: timing, the picture against a
// pixel-by-pixel model, sprites, sprite 0 hit, mid-line changes, board hooks, MMC5 modes.
#include <gtest/gtest.h>
#include "git.h"
#include "palette.h"
#include "ppu_testenv.h"
#include "testhost.h"

using namespace ppuenv;

namespace {

struct PpuFrame : ppuenv::Test {};
struct PpuHooks : ppuenv::Test {};
struct PpuInput : ppuenv::Test {};
struct PpuMmc5 : ppuenv::Test {};
struct PpuSprites : ppuenv::Test {};

// ---- A pixel-at-a-time model of a frame whose registers do not change while it is drawn.

uint8 NtByte(uint32 nt, uint32 off) { return vnapage[nt & 3][off & 0x3FF]; }

// Colour index (0-3) and palette of the background at screen pixel x of a line whose
// address register is v at the line start.
void ModelBg(uint32 v, int x, int *c, int *pal) {
  uint32 px = XOffset + (uint32)x;
  uint32 cx = (v & 31) + (px >> 3), nt = (v >> 10) & 3;
  if (cx >= 32) {
    cx -= 32;
    nt ^= 1;
  }
  uint32 cy = (v >> 5) & 31, fy = (v >> 12) & 7;
  uint8 tile = NtByte(nt, cy * 32 + cx);
  uint8 attr = NtByte(nt, 0x3C0 + (cy >> 2) * 8 + (cx >> 2));
  *pal = (attr >> (((cy & 2) << 1) | (cx & 2))) & 3;
  uint32 a = ((PPU[0] & 0x10) ? 0x1000 : 0) + tile * 16 + fy;
  int bit = 7 - (int)(px & 7);
  *c = ((chr[a] >> bit) & 1) | (((chr[a + 8] >> bit) & 1) << 1);
}

uint32 IncY(uint32 v) {
  if ((v & 0x7000) != 0x7000) return v + 0x1000;
  v &= ~0x7000u;
  uint32 cy = (v >> 5) & 31;
  if (cy == 29) {
    cy = 0;
    v ^= 0x800;
  } else if (cy == 31) {
    cy = 0;
  } else {
    cy++;
  }
  return (v & ~0x3E0u) | (cy << 5);
}

// Sprite colour index at (x, y), -1 for none; sets *pal, *behind, *oam.
int ModelSprite(int y, int x, int limit, int *pal, bool *behind, int *oam) {
  if (y == 0) return -1;
  bool tall = PPU[0] & 0x20;
  int h = tall ? 16 : 8, found = 0;
  for (int n = 0; n < 64 && found < limit; n++) {
    const uint8 *s = SPRAM + n * 4;
    int r = y - 1 - s[0];
    if (r < 0 || r >= h) continue;
    found++;
    int dx = x - s[3];
    if (dx < 0 || dx > 7) continue;
    if (s[2] & 0x80) r = h - 1 - r;
    uint32 a;
    if (tall)
      a = (s[1] & 1) * 0x1000u + (s[1] & 0xFE) * 16u + (r >= 8 ? 16 : 0) + (r & 7);
    else
      a = ((PPU[0] & 0x08) ? 0x1000u : 0) + s[1] * 16u + r;
    int bit = (s[2] & 0x40) ? dx : 7 - dx;
    int c = ((chr[a] >> bit) & 1) | (((chr[a + 8] >> bit) & 1) << 1);
    if (!c) continue;
    *pal = s[2] & 3;
    *behind = s[2] & 0x20;
    *oam = n;
    return c;
  }
  return -1;
}

struct ModelResult {
  uint8 pic[240][256];
};

void ModelFrame(ModelResult *m, int limit = 8) {
  uint32 v = TempAddr;
  const uint8 mask = PPU[1];
  const bool on = mask & 0x18;
  for (int y = 0; y < 240; y++) {
    for (int x = 0; x < 256; x++) {
      int c = 0, pal = 0;
      if (on) ModelBg(v, x, &c, &pal);
      if (!(mask & 0x08) || (x < 8 && !(mask & 0x02))) c = 0;
      uint8 col = c ? PALRAM[pal * 4 + c] : PALRAM[0];
      int spal = 0, oam = -1;
      bool behind = false;
      int sc = on ? ModelSprite(y, x, limit, &spal, &behind, &oam) : -1;
      if (sc > 0 && (mask & 0x10) && (x >= 8 || (mask & 0x04)) && (!behind || !c))
        col = PALRAM[0x10 + spal * 4 + sc];
      if (on && (mask & 1)) col &= 0x30;
      m->pic[y][x] = col | 0x80;
    }
    if (on) v = (IncY(v) & ~0x41Fu) | (TempAddr & 0x41F);
  }
}

void FillRandom(uint32 seed, bool sprites) {
  Lcg g{seed};
  for (uint8 &b : chr) b = g.Next();
  for (auto &t : ntram)
    for (uint8 &b : t) b = g.Next();
  for (uint8 &b : PALRAM) b = g.Next() & 0x3F;
  PALRAM[4] = PALRAM[8] = PALRAM[12] = PALRAM[0];
  for (int i = 0; i < 256; i++) SPRAM[i] = sprites ? g.Next() : 0xF8;
  if (sprites) {
    // Crowd some lines so the limit matters, and keep sprite 0 on screen.
    for (int n = 10; n < 24; n++) SPRAM[n * 4] = 100;
    SPRAM[0] = 50;
    SPRAM[3] = 60;
  }
}

void ExpectFrameMatchesModel(int limit, const char *what) {
  ModelResult m;
  ModelFrame(&m, limit);
  int bad = 0;
  for (int y = 0; y < 240 && bad < 5; y++)
    for (int x = 0; x < 256 && bad < 5; x++)
      if (XBuf[y * 256 + x] != m.pic[y][x]) {
        ADD_FAILURE() << what << ": pixel " << x << "," << y << " is " << std::hex
                      << int(XBuf[y * 256 + x]) << ", model " << int(m.pic[y][x]);
        bad++;
      }
}

struct Picture {
  uint8 ctrl, mask;
  uint8 sx, sy;
  bool sprites;
};

struct PpuPicture : ppuenv::Test, ::testing::WithParamInterface<Picture> {};

// The same pictures drawn by the portable code in place of the vector units.
struct PpuPicturePortable : PpuPicture {
  void SetUp() override { ZORVPPU_SetVectorUnits(0); }
  void TearDown() override {
    ZORVPPU_SetVectorUnits(1);
    PpuPicture::TearDown();
  }
};

void DrawPictureAgainstModel(const Picture &p) {
  PowerLive();
  FillRandom(p.ctrl * 977u + p.mask * 31u + p.sx * 7u + p.sy, p.sprites);
  W(0x2000, p.ctrl);
  R(0x2002);
  W(0x2005, p.sx);
  W(0x2005, p.sy);
  W(0x2001, p.mask);
  Frame();
  ExpectFrameMatchesModel(8, "first");
  // The second frame is the short one: the same picture.
  Frame();
  ExpectFrameMatchesModel(8, "second");
}

TEST_P(PpuPicture, MatchesThePixelModel) { DrawPictureAgainstModel(GetParam()); }
TEST_P(PpuPicturePortable, MatchesThePixelModel) { DrawPictureAgainstModel(GetParam()); }

const auto kPictures =
    ::testing::Values(Picture{0x00, 0x0A, 0, 0, false}, Picture{0x10, 0x0A, 3, 0, false},
                      Picture{0x01, 0x0E, 255, 7, false}, Picture{0x02, 0x0A, 13, 200, false},
                      Picture{0x03, 0x08, 129, 239, false},  // left eight pixels clipped
                      Picture{0x00, 0x0A, 0, 245, false},    // rows 30-31: attribute bytes
                      Picture{0x00, 0x1E, 5, 3, true}, Picture{0x08, 0x1E, 0, 0, true},
                      Picture{0x20, 0x1E, 77, 33, true},     // 8x16 with flips
                      Picture{0x38, 0x18, 2, 1, true},       // both clipped
                      Picture{0x00, 0x10, 9, 9, true},       // sprites without background
                      Picture{0x10, 0x1F, 1, 2, true},       // greyscale
                      Picture{0x00, 0x00, 0, 0, true});      // rendering off
INSTANTIATE_TEST_SUITE_P(Scrolls, PpuPicture, kPictures);
INSTANTIATE_TEST_SUITE_P(Scrolls, PpuPicturePortable, kPictures);

TEST_F(PpuFrame, DeadFramesAfterPowerAndReset) {
  for (int reset = 0; reset < 2; reset++) {
    PowerUp();
    if (reset) {
      PowerLive();
      ZORVPPU_Reset();
    }
    W(0x2001, 0x1E);
    PPU[0] = 0x80;
    static bool sawvbl;
    sawvbl = false;
    onCycle = [] { sawvbl |= (PPU[2] & 0x80) != 0; };
    for (int f = 0; f < 2; f++) {
      std::memset(XBuf, 0x12, 256 * 240);
      dots = 0;
      Frame();
      EXPECT_EQ(dots, 262u * 341);
      for (int i = 0; i < 256 * 240; i++) ASSERT_EQ(XBuf[i], 0x80) << i;
    }
    EXPECT_FALSE(sawvbl);
    dots = 0;
    Frame();
    EXPECT_TRUE(sawvbl);
    onCycle = nullptr;
  }
}

// Vertical blank: set at dot 341, NMI 12 dots later, flags cleared 20 lines after that.
TEST_F(PpuFrame, VblankWindowAndNmi) {
  for (int pal : {0, 1}) {
    PowerLive(pal);
    W(0x2000, 0x80);
    static std::vector<uint64> sets, clears, nmis;
    sets.clear();
    clears.clear();
    nmis.clear();
    static uint8 last;
    static uint32 lastirq;
    last = PPU[2];
    lastirq = X.IRQlow;
    PPU[2] = 0x60;
    onCycle = [] {
      if ((PPU[2] & 0x80) && !(last & 0x80)) sets.push_back(slicestart);
      if (!(PPU[2] & 0xE0) && (last & 0xE0)) clears.push_back(slicestart);
      if ((X.IRQlow & ZORV_IQNMI) && !(lastirq & ZORV_IQNMI)) nmis.push_back(slicestart);
      last = PPU[2];
      lastirq = X.IRQlow;
    };
    dots = 0;
    Frame();
    onCycle = nullptr;
    // Changes between slices are seen in the slice that follows them.
    ASSERT_EQ(sets.size(), 1u);
    EXPECT_EQ(sets[0], 341u);
    ASSERT_EQ(nmis.size(), 1u);
    EXPECT_EQ(nmis[0], 341u + 12);
    ASSERT_EQ(clears.size(), 1u);
    EXPECT_EQ(clears[0], (pal ? 71u : 21u) * 341);
  }
}

TEST_F(PpuFrame, NoNmiWhenDisabled) {
  PowerLive();
  W(0x2000, 0x00);
  static bool nmi;
  nmi = false;
  onCycle = [] { nmi |= (X.IRQlow & ZORV_IQNMI) != 0; };
  Frame();
  onCycle = nullptr;
  EXPECT_FALSE(nmi);
}

// The host palette's emphasis rows follow the emphasis most lines of a frame were drawn with.
TEST_F(PpuFrame, DominantEmphasisReachesThePalette) {
  static ZORVGI game;
  std::memset(&game, 0, sizeof(game));
  game.type = GIT_CART;
  ZORVGameInfo = &game;
  ZORV_ResetPalette();
  // The rows each value gives, for comparison.
  uint8 rows[7][64][3];
  for (int d = 1; d <= 6; d++) {
    SetNESDeemph((uint8)d, 1);
    std::memcpy(rows[d], testhost::palette[64], sizeof(rows[d]));
  }
  struct Case {
    uint8 start;                        // $2001 before the frame
    std::vector<std::pair<int, uint8>> writes;  // (line, $2001) in the frame's hblanks
    int want;
  };
  const Case cases[] = {
      {0x68, {{99, 0xA8}}, 5},              // 100 lines of 3, 140 of 5
      {0x48, {{119, 0x88}}, 2},             // 120 lines each of 2 and 4: the lower wins
      {0x48, {{9, 0x08}, {19, 0x88}}, 4},   // $08 keeps 2 for lines 10-19; 4 from line 20
      {0xE8, {{200, 0x28}}, 1},             // all three bits never count: 39 lines of 1 win
  };
  for (const Case &c : cases) {
    PowerLive();
    SetNESDeemph(c.want == 1 ? 2 : 1, 1);  // something else first
    W(0x2001, c.start);
    for (auto [line, v] : c.writes) {
      uint8 val = v;
      At(CycleAt(line, 300), [val] { W(0x2001, val); });
    }
    Frame();
    int got = 0;
    for (int d = 1; d <= 6; d++)
      if (std::memcmp(rows[d], testhost::palette[64], sizeof(rows[d])) == 0) got = d;
    EXPECT_EQ(got, c.want) << std::hex << int(c.start);
  }
  ZORVGameInfo = nullptr;
}

TEST_F(PpuFrame, NsfFramesCallThePlayerInsteadOfTheNmi) {
  static ZORVGI game;
  std::memset(&game, 0, sizeof(game));
  game.type = GIT_NSF;
  PowerLive();
  ZORVGameInfo = &game;
  static std::vector<uint64> calls;
  static bool nmi;
  calls.clear();
  nmi = false;
  PPU_NSFFrameHook = [] { calls.push_back(dots); };
  onCycle = [] { nmi |= (X.IRQlow & ZORV_IQNMI) != 0; };
  W(0x2000, 0x80);
  W(0x2001, 0x1E);
  std::memset(XBuf, 0x12, 256 * 240);
  dots = 0;
  Frame();
  uint64 a = dots;
  Frame();
  ZORVGameInfo = nullptr;
  PPU_NSFFrameHook = nullptr;
  EXPECT_EQ(calls, (std::vector<uint64>{341 + 12, a + 341 + 12}));
  EXPECT_FALSE(nmi);
  EXPECT_EQ(dots, 89342u + 89341u);  // the frames keep their length
  EXPECT_EQ(XBuf[100 * 256 + 5], 0x12);  // nothing drawn
}

TEST_F(PpuFrame, ViewerCapturesBeforeItsLine) {
  PowerLive();
  static std::vector<int> lines;
  lines.clear();
  PPU_ViewLine = 77;
  PPU_ViewHook = [](int refresh) { lines.push_back(refresh ? scanline : -1); };
  Frame();
  Frame();
  EXPECT_EQ(lines, (std::vector<int>{77, 77}));
}

// With rendering off a line still gets exactly its own 256 bytes, and a line that switches the
// background on halfway shows it in the right columns.
TEST_F(PpuFrame, LinesStayInTheirBytesWithRenderingOff) {
  PowerLive();
  std::memset(chr + 16, 0xFF, 8);  // tile 1: colour 1
  std::memset(ntram[0], 1, 0x3C0);
  PALRAM[0] = 0x0F;
  PALRAM[1] = 0x11;
  W(0x2001, 0x00);
  std::memset(XBuf + 240 * 256, 0x5C, 16);
  At(CycleAt(50, 100), [] { W(0x2001, 0x0A); });
  At(CycleAt(50, 300), [] { W(0x2001, 0x00); });
  Frame();
  for (int i = 0; i < 16; i++) EXPECT_EQ(XBuf[240 * 256 + i], 0x5C) << i;
  // The switch lands in tile 14: columns 12 and 13 show what the shift registers held, the
  // tiles fetched from then on show in their own columns.
  for (int x = 0; x < 96; x++) ASSERT_EQ(XBuf[50 * 256 + x] & 0x3F, 0x0F) << x;
  for (int x = 112; x < 256; x++) ASSERT_EQ(XBuf[50 * 256 + x] & 0x3F, 0x11) << x;
  EXPECT_EQ(XBuf[49 * 256 + 200] & 0x3F, 0x0F);
}

// A $2002 read in the middle of a line reports sprite 0 hit as soon as the pixel is passed.
TEST_F(PpuSprites, ZeroHitInTheMiddleOfTheLine) {
  PowerLive();
  std::memset(chr, 0xFF, 16);  // tile 0 solid
  for (int i = 0; i < 0x3C0; i++) ntram[0][i] = 0;
  SPRAM[0] = 99;  // lines 100-107
  SPRAM[1] = 0;
  SPRAM[2] = 0;
  SPRAM[3] = 128;
  for (int i = 4; i < 256; i++) SPRAM[i] = 0xFF;
  W(0x2001, 0x1E);
  static std::vector<std::pair<int, uint8>> seen;
  seen.clear();
  for (int x : {100, 116, 124, 132, 140, 156}) {
    At(CycleAt(100, x), [x] { seen.push_back({x, R(0x2002)}); });
  }
  At(CycleAt(99, 200), [] { seen.push_back({-1, R(0x2002)}); });
  Frame();
  ASSERT_EQ(seen.size(), 7u);
  EXPECT_EQ(seen[0].second & 0x40, 0) << "line 99";
  for (size_t i = 1; i < seen.size(); i++)
    EXPECT_EQ((seen[i].second & 0x40) != 0, seen[i].first > 128) << seen[i].first;
}

TEST_F(PpuSprites, ZeroHitRules) {
  struct Case {
    uint8 mask, x, ybg;
    bool hit;
    int rendis;
  };
  const Case cases[] = {
      {0x1E, 0, 0, true, 0},   {0x18, 0, 0, false, 0},   // left clipping of the background
      {0x1A, 0, 0, true, 0},   {0x1C, 0, 0, false, 0},   // sprite clipping does not matter
      {0x10, 40, 0, false, 0}, {0x1E, 40, 0, true, 2},   // bg off; user-hidden bg still hits
      {0x1E, 40, 0, true, 1},  {0x1E, 40, 1, false, 0},  // hidden sprites still hit; no bg
      {0x1E, 255, 0, true, 0},
  };
  for (const Case &c : cases) {
    PowerLive();
    // Tile 0 is solid, tile 1 empty; the sprite is behind the background.
    std::memset(chr, 0xFF, 16);
    std::memset(ntram[0], c.ybg, 0x3C0);
    std::memcpy(SPRAM, "\x30\x00\x20", 3);
    SPRAM[3] = c.x;
    for (int i = 4; i < 256; i++) SPRAM[i] = 0xFF;
    ZORVI_SetRenderDisable(c.rendis & 1, c.rendis & 2);
    W(0x2001, c.mask);
    Frame();
    EXPECT_EQ((PPU[2] & 0x40) != 0, c.hit) << std::hex << int(c.mask) << " x " << int(c.x);
  }
  ZORVI_SetRenderDisable(0, 0);
}

TEST_F(PpuSprites, OverflowAndTheLimit) {
  // With the vector units and with the portable code.
  for (int pass = 0; pass < 4; pass++) {
    const int unlimited = pass & 1;
    ZORVPPU_SetVectorUnits(pass < 2);
    PowerLive();
    std::memset(chr, 0xFF, 16);
    std::memset(ntram[0], 1, 0x3C0);  // empty background
    for (int n = 0; n < 64; n++) {
      SPRAM[n * 4] = n < 9 ? 60 : 0xF0;
      SPRAM[n * 4 + 1] = 0;
      SPRAM[n * 4 + 2] = (uint8)(n & 3);
      SPRAM[n * 4 + 3] = (uint8)(n * 10);
    }
    for (int i = 0; i < 32; i++) PALRAM[i] = (uint8)(0x20 + i);
    ZORVI_DisableSpriteLimitation(unlimited);
    W(0x2001, 0x1E);
    static bool overflow_before;
    overflow_before = true;
    At(CycleAt(60, 100), [] { overflow_before = PPU[2] & 0x20; });
    Frame();
    EXPECT_FALSE(overflow_before);
    EXPECT_TRUE(PPU[2] & 0x20);
    // The ninth sprite (X 80, palette 0) shows only with the limit off.
    EXPECT_EQ(XBuf[63 * 256 + 84] & 0x3F, unlimited ? PALRAM[0x13] : PALRAM[0]);
    EXPECT_EQ(XBuf[63 * 256 + 74] & 0x3F, PALRAM[0x1F]);  // the eighth always shows
    ExpectFrameMatchesModel(unlimited ? 64 : 8, "limit");
  }
  ZORVPPU_SetVectorUnits(1);
  ZORVI_DisableSpriteLimitation(0);
}

TEST_F(PpuSprites, LinesOfASprite) {
  PowerLive();
  std::memset(chr, 0xFF, 16);
  std::memset(ntram[0], 1, 0x3C0);
  for (int i = 0; i < 256; i++) SPRAM[i] = 0xFF;
  std::memcpy(SPRAM, "\x00\x00\x00\x10", 4);      // Y 0: lines 1-8
  std::memcpy(SPRAM + 4, "\xEF\x00\x00\x30", 4);  // Y 239: never shown
  PALRAM[0] = 1;
  PALRAM[0x13] = 0x30;
  W(0x2001, 0x1E);
  Frame();
  for (int y = 0; y < 240; y++) {
    EXPECT_EQ(XBuf[y * 256 + 0x12] & 0x3F, (y >= 1 && y <= 8) ? 0x30 : 1) << y;
    EXPECT_EQ(XBuf[y * 256 + 0x32] & 0x3F, 1) << y;
  }
}

// Emphasis groups per line; the frame's dominant emphasis counts lines of each value.
TEST_F(PpuFrame, EmphasisGroupsPerLine) {
  PowerLive();
  W(0x2001, 0x08);
  At(CycleAt(10, 300), [] { W(0x2001, 0x28); });
  At(CycleAt(20, 300), [] { W(0x2001, 0xE8); });
  At(CycleAt(30, 300), [] { W(0x2001, 0x48); });
  At(CycleAt(40, 300), [] { W(0x2001, 0x08); });
  Frame();
  for (int y = 0; y < 240; y++) {
    uint8 g = XBuf[y * 256 + 77] & 0xC0;
    uint8 want = (y > 10 && y <= 20) || (y > 30 && y <= 40) ? 0x40 : (y > 20 && y <= 30 ? 0xC0 : 0x80);
    ASSERT_EQ(g, want) << y;
  }
}

TEST_F(PpuFrame, MidLineAddressChangeTakesEffectAtTheTileBoundary) {
  PowerLive();
  // Name table 0 shows tile 1 (solid colour 1), name table 1 tile 2 (solid colour 2).
  std::memset(chr + 16, 0xFF, 8);
  std::memset(chr + 40, 0xFF, 8);
  std::memset(ntram[0], 1, 0x3C0);
  std::memset(ntram[1], 2, 0x3C0);
  PALRAM[1] = 0x11;
  PALRAM[2] = 0x22;
  W(0x2001, 0x0A);
  // At screen pixel 100 of line 50 point v at name table 1, row 6.
  At(CycleAt(50, 100), [] {
    W(0x2006, 0x24);
    W(0x2006, 0xC0);
  });
  Frame();
  // Tiles 12 and 13 were fetched before the write; from pixel 112 the new address is used.
  int change = -1;
  for (int x = 0; x < 256; x++)
    if ((XBuf[50 * 256 + x] & 0x3F) == 0x22) {
      change = x;
      break;
    }
  EXPECT_EQ(change, 112);
  EXPECT_EQ(XBuf[50 * 256 + 111] & 0x3F, 0x11);
  EXPECT_EQ(XBuf[51 * 256 + 0] & 0x3F, 0x22);  // the next lines keep name table 1
  EXPECT_EQ(XBuf[49 * 256 + 200] & 0x3F, 0x11);
}

TEST_F(PpuFrame, BankSwitchCatchesUpFirst) {
  PowerLive();
  static uint8 other[0x2000];
  std::memset(other, 0, sizeof(other));
  std::memset(chr, 0xFF, 16);  // bank A: tile 0 solid; bank B: empty
  PALRAM[0] = 0x0F;
  PALRAM[3] = 0x30;
  W(0x2001, 0x0A);
  At(CycleAt(70, 52), [] {
    ZORVPPU_LineUpdate();  // what the cartridge layer does before a switch
    for (int i = 0; i < 8; i++) VPage[i] = other;
  });
  Frame();
  EXPECT_EQ(XBuf[70 * 256 + 63] & 0x3F, 0x30);  // tiles 6 and 7 fetched before
  EXPECT_EQ(XBuf[70 * 256 + 64] & 0x3F, 0x0F);
  EXPECT_EQ(XBuf[69 * 256 + 200] & 0x3F, 0x30);
  EXPECT_EQ(XBuf[71 * 256 + 0] & 0x3F, 0x0F);
}

// Board hooks: how often and at which dot of a line they are called.
TEST_F(PpuHooks, LineHooksAndTheirConditions) {
  struct Case {
    uint8 ctrl, mask;
    bool hook2;
    int calls;      // GameHBIRQHook calls per frame
    int dotinline;  // dot of the line start at which the visible-line calls come
  };
  const Case cases[] = {{0x00, 0x18, false, 241, 16 + 256 + 6 + 4},
                        {0x00, 0x18, true, 241, 16 + 256 + 6 + 4},
                        {0x18, 0x18, false, 0, 0},  // PPU[0] & $38 == $18: no calls
                        {0x00, 0x00, false, 0, 0}};
  for (const Case &c : cases) {
    PowerLive();
    static std::vector<uint64> at;
    static int calls2;
    at.clear();
    calls2 = 0;
    GameHBIRQHook = [] { at.push_back(dots); };
    if (c.hook2) GameHBIRQHook2 = [] { calls2++; };
    W(0x2000, c.ctrl);
    W(0x2001, c.mask);
    Frame();
    ASSERT_EQ((int)at.size(), c.calls) << int(c.ctrl);
    if (!c.calls) continue;
    EXPECT_EQ(at[0], 341u + 12 + 6808 + 256);  // the pre-render line
    // Line 0 starts 7486 dots into the frame, the others every 341 dots (the first frame
    // after the dead ones is a long one).
    for (int y = 0; y < 240; y++)
      EXPECT_EQ(at[y + 1], 7486 + (uint64)341 * y + (uint64)c.dotinline) << y;
    EXPECT_EQ(calls2, c.hook2 ? 241 : 0);
  }
}

// Rendering switched on during the dots after the reload still gets the call, at dot 341.
TEST_F(PpuHooks, LateLineHookWhenRenderingStartsInHblank) {
  PowerLive();
  static std::vector<uint64> at;
  at.clear();
  GameHBIRQHook = [] { at.push_back(dots); };
  W(0x2001, 0x00);
  At(CycleAt(100, 276), [] { W(0x2001, 0x18); });
  Frame();
  ASSERT_EQ(at.size(), 140u);
  EXPECT_EQ(at[0], 7486 + 341u * 100 + 341);
  EXPECT_EQ(at[1], 7486 + 341u * 101 + 282);
}

TEST_F(PpuHooks, PpuHookSeesTheFetches) {
  PowerLive();
  static std::vector<uint32> seen;
  seen.clear();
  PPU_hook = [](uint32 a) { seen.push_back(a); };
  for (int i = 0; i < 256; i++) SPRAM[i] = 0xFF;
  std::memcpy(SPRAM, "\x04\x21\x00\x00", 4);  // on lines 5-12
  ntram[0][3] = 0x45;
  W(0x2000, 0x08);
  W(0x2001, 0x18);
  Frame();
  // Pre-render: 42 pairs of ($2000, 0) then the copy of t.
  ASSERT_GT(seen.size(), 85u);
  for (int i = 0; i < 84; i++) ASSERT_EQ(seen[i], (i & 1) ? 0u : 0x2000u) << i;
  EXPECT_EQ(seen[84], 0u);
  // Each visible line: 34 tiles of 3 calls, then 8 sprite slots of 2 calls.
  const size_t perline = 34 * 3 + 16;
  ASSERT_EQ(seen.size(), 85 + 240 * perline);
  const uint32 *l0 = &seen[85];
  EXPECT_EQ(l0[0], 0x2000u);   // name-table byte of tile 0
  EXPECT_EQ(l0[1], 0x0000u);   // its pattern
  EXPECT_EQ(l0[2], 0x2001u);   // the address after the step
  EXPECT_EQ(l0[9], 0x2003u);
  EXPECT_EQ(l0[10], 0x0450u);  // tile $45, fine Y 0
  // Line 4 chooses the sprite of line 5: slot 0 is its pattern at $1000 + $21 * 16, row 0.
  const uint32 *l4 = &seen[85 + 4 * perline + 102];
  EXPECT_EQ(l4[0], 0x2000u);
  EXPECT_EQ(l4[1], 0x1210u);
  for (int s = 1; s < 8; s++) EXPECT_EQ(l4[2 * s + 1], 0x1000u);
  // Line 1 fetches fine Y 1.
  EXPECT_EQ(seen[85 + perline + 1], 0x0001u);
}

// A latch board switches the pattern page from its hook; the switch acts from the next tile.
TEST_F(PpuHooks, HookBankSwitchActsOnTheNextTile) {
  PowerLive();
  static uint8 other[0x2000];
  std::memset(other, 0, sizeof(other));
  std::memset(chr + 0x10, 0xFF, 8);    // tile 1 colour 1 in bank A
  std::memset(other + 0x10, 0xFF, 16); // tile 1 colour 3 in bank B
  std::memset(ntram[0], 1, 0x3C0);
  ntram[0][32 * 20 + 10] = 0xFD;  // the latch tile
  std::memcpy(chr + 0xFD0, chr + 0x10, 16);
  std::memcpy(other + 0xFD0, other + 0x10, 16);
  PALRAM[1] = 0x11;
  PALRAM[3] = 0x33;
  PPU_hook = [](uint32 a) {
    if ((a & 0x3FF0) == 0x0FD0)
      for (int i = 0; i < 8; i++) VPage[i] = other;
  };
  W(0x2001, 0x0A);
  Frame();
  // Line 160 is tile row 20: tile 10 still comes from bank A, tile 11 on from bank B.
  EXPECT_EQ(XBuf[160 * 256 + 87] & 0x3F, 0x11);
  EXPECT_EQ(XBuf[160 * 256 + 88] & 0x3F, 0x33);
  EXPECT_EQ(XBuf[159 * 256 + 200] & 0x3F, 0x11);
  EXPECT_EQ(XBuf[161 * 256 + 0] & 0x3F, 0x33);
}

TEST_F(PpuMmc5, ExtendedAttributesAndSplit) {
  static uint8 exram[0x400], vrom[0x40000];
  PowerLive();
  Lcg g{7};
  for (uint8 &b : vrom) b = g.Next();
  for (uint8 &b : exram) b = g.Next();
  for (auto &t : ntram)
    for (uint8 &b : t) b = g.Next();
  for (uint8 &b : PALRAM) b = g.Next() & 0x3F;
  PALRAM[4] = PALRAM[8] = PALRAM[12] = PALRAM[0];
  MMC5Hack = 1;
  MMC5HackExNTARAMPtr = exram;
  MMC5HackVROMPTR = vrom;
  MMC5HackVROMMask = 0x3F;
  static int hb;
  hb = 0;
  MMC5_hb = [](int line) { hb += line; };
  W(0x2001, 0x0A);
  struct Case {
    uint8 chrmode, spmode;
  };
  for (Case c : {Case{1, 0x00}, Case{1, 0x80}, Case{0, 0x8A}, Case{0, 0xCA}, Case{2, 0x8A}}) {
    MMC5HackCHRMode = c.chrmode;
    MMC5HackSPMode = c.spmode;
    MMC5HackSPScroll = 3;
    MMC5HackSPPage = 0x45;  // masked to bank 5
    hb = 0;
    Frame();
    EXPECT_EQ(hb, 240 * 239 / 2 + 240);
    for (int y = 0; y < 240; y += 7)
      for (int x = 8; x < 256; x += 3) {
        uint32 col = (uint32)x >> 3;
        bool split = (c.spmode & 0x80) && c.chrmode < 2 &&
                     (c.chrmode == 1 || ((c.spmode & 0x40) ? col >= 10 : col < 10));
        uint32 fy = (uint32)y & 7, cy = (uint32)y >> 3;
        int bit = 7 - (x & 7);
        const uint8 *pat;
        int pal;
        if (split) {
          uint32 ys = (cy + 3) & 31;
          if (ys >= 30) ys -= 30;
          uint8 tile = exram[ys * 32 + col];
          pal = (exram[0x3C0 + (ys >> 2) * 8 + (col >> 2)] >> (((ys & 2) << 1) | (col & 2))) & 3;
          pat = vrom + 5 * 4096 + tile * 16 + fy;
        } else if (c.chrmode == 1) {
          uint8 e = exram[cy * 32 + col];
          pal = e >> 6;
          pat = vrom + (e & 0x3F) * 4096 + ntram[0][cy * 32 + col] * 16 + fy;
        } else {
          pal = (ntram[0][0x3C0 + (cy >> 2) * 8 + (col >> 2)] >> (((cy & 2) << 1) | (col & 2))) & 3;
          pat = chr + ntram[0][cy * 32 + col] * 16 + fy;
        }
        int ci = ((pat[0] >> bit) & 1) | (((pat[8] >> bit) & 1) << 1);
        uint8 want = ci ? PALRAM[pal * 4 + ci] : PALRAM[0];
        ASSERT_EQ(XBuf[y * 256 + x] & 0x3F, want)
            << "mode " << int(c.chrmode) << " split " << std::hex << int(c.spmode) << " at "
            << std::dec << x << "," << y;
      }
  }
  MMC5Hack = 0;
}

TEST_F(PpuInput, ScanlineHookSeesLineStartsAndCatchUps) {
  PowerLive();
  static int starts, catchups, lastfinal;
  static bool badorder;
  starts = catchups = lastfinal = 0;
  badorder = false;
  InputScanlineHook = [](uint8 *bg, uint8 *spr, uint32 ts, int final) {
    if (!bg) {
      starts++;
      lastfinal = 0;
      return;
    }
    catchups++;
    if (final < lastfinal || final > 256 || bg < XBuf || bg >= XBuf + 240 * 256) badorder = true;
    lastfinal = final;
  };
  W(0x2001, 0x0A);
  At(CycleAt(120, 60), [] { ZORVPPU_LineUpdate(); });
  At(CycleAt(130, 60), [] {  // a tool peeking at the bus draws nothing
    zorvindbg = 1;
    ZORVPPU_LineUpdate();
    zorvindbg = 0;
  });
  Frame();
  InputScanlineHook = nullptr;
  EXPECT_EQ(starts, 240);
  EXPECT_EQ(catchups, 241);
  EXPECT_FALSE(badorder);
}

}  // namespace
