// Palettes: the built-in tables, the NTSC model, emphasis rows, game palette files, the host
// palette, the tint and hue hot keys with their bar.
#include <gtest/gtest.h>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <vector>
#include <cstring>
#include <string>
#include "driver.h"
#include "general.h"
#include "git.h"
#include "palette.h"
#include "palettes/builtin.h"
#include "tempdir.h"
#include "testhost.h"
#include "video.h"
#include "zorv.h"

namespace {
// Components are int, so expected values can be written as computed products such as 0x74 * 40599
// >> 15 without narrowing casts.
struct RGB {
  int r, g, b;
  bool operator==(const RGB &o) const { return r == o.r && g == o.g && b == o.b; }
};
// Lets a failed comparison print the three components rather than the raw bytes of the struct.
std::ostream &operator<<(std::ostream &os, const RGB &c) {
  return os << "(" << c.r << "," << c.g << "," << c.b << ")";
}
// Index is the host's palette number, not a NES colour: 128 + c is the plain colour c, 64 + c the
// same colour in the current emphasis row, 192 + c with all three emphasis bits. Numbers 0 to 6
// are overlay colours.
RGB Host(int i) { return {testhost::palette[i][0], testhost::palette[i][1], testhost::palette[i][2]}; }
RGB Of(const pal &p) { return {p.r, p.g, p.b}; }

class Palette : public ::testing::Test {
 protected:
  ZORVGI game{};
  void SetUp() override {
    ASSERT_EQ(ZORV_InitVirtualVideo(), 1);
    testhost::Clear();
    std::memset(testhost::palette, 0, sizeof testhost::palette);
    game = ZORVGI{};
    game.type = GIT_CART;
    // The setters below rebuild the host palette at once when a game is present. With no game they
    // only store their values, so every test starts with the recorded palette still all zero.
    ZORVGameInfo = nullptr;
    PAL = 0;
    pale = 0;
    ZORVI_SetPaletteArray(nullptr);
    ZORVI_SetNTSCTH(0, 56, 72);
    ZORV_LoadGamePalette();  // no game file: clears a palette file of an earlier test
    ZORVGameInfo = &game;
    HideBar();
  }
  void TearDown() override {
    HideBar();
    ZORVI_SetNTSCTH(0, 56, 72);
    ZORVGameInfo = nullptr;
    PAL = 0;
    pale = 0;
  }
  // Runs the bar's frame count out.
  static void HideBar() {
    // 400 calls have to outlast the bar's count. The buffer is null even when a key has just
    // brought the bar up, so the call must count down without drawing.
    for (int i = 0; i < 400; i++) ZORV_DrawNTSCControlBars(nullptr);
  }
  // ASSERT in a helper leaves only the helper, so a calling test goes on after a mismatch here.
  void ExpectBase(const pal *table) {
    for (int i = 0; i < 64; i++) ASSERT_EQ(Host(128 + i), Of(table[i])) << "colour " << i;
  }
};
}  // namespace

TEST_F(Palette, StandardPaletteKnownEntriesAndOverlays) {
  ZORV_ResetPalette();
  EXPECT_EQ(palo, palette);
  EXPECT_EQ(Host(128 + 0x00), (RGB{0x74, 0x74, 0x74}));
  EXPECT_EQ(Host(128 + 0x16), (RGB{0xD8, 0x28, 0x00}));
  EXPECT_EQ(Host(128 + 0x2D), (RGB{0x78, 0x78, 0x78}));
  EXPECT_EQ(Host(128 + 0x3D), (RGB{0xC4, 0xC4, 0xC4}));
  const RGB overlay[7] = {{0, 0, 0},     {252, 252, 208}, {0, 0, 0},    {116, 116, 144},
                          {190, 0, 0},   {51, 255, 51},   {49, 14, 200}};
  for (int i = 0; i < 7; i++) EXPECT_EQ(Host(i), overlay[i]) << i;
  // Zero is what SetUp left in these entries, so a stray write of a non-zero colour shows up.
  for (int i = 7; i < 64; i++) EXPECT_EQ(Host(i), (RGB{0, 0, 0})) << "entry " << i << " is not ours";
}

TEST_F(Palette, ArcadeGamesUseTheirPPU) {
  // The order is that of pale, which indexes the table for an arcade game: pale 2 must give
  // rp2c04002.
  const pal *tables[5] = {palette, rp2c04001, rp2c04002, rp2c04003, rp2c05004};
  game.type = GIT_VSUNI;
  ZORVI_SetNTSCTH(1, 56, 72);  // the NTSC model never applies to arcade games
  for (int k = 0; k < 5; k++) {
    pale = k;
    ZORV_ResetPalette();
    ExpectBase(tables[k]);
  }
  // pale is still 4 after the loop. The literal on the next line pins the table's own contents,
  // which a comparison with the same table can't do.
  EXPECT_EQ(Host(128 + 0x00), Of(rp2c05004[0]));
  EXPECT_EQ(Host(128 + 0x00), (RGB{0x88, 0x70, 0x00}));
}

TEST_F(Palette, NSFGetsOnlyOverlayColours) {
  game.type = GIT_NSF;
  ZORV_ResetPalette();
  EXPECT_EQ(palo, nullptr);
  EXPECT_EQ(Host(4), (RGB{190, 0, 0}));
  for (int i = 64; i < 256; i++) ASSERT_EQ(Host(i), (RGB{0, 0, 0})) << i;
  SetNESDeemph(3, 1);  // nothing to darken without a base palette
  for (int i = 64; i < 256; i++) ASSERT_EQ(Host(i), (RGB{0, 0, 0})) << i;
}

TEST_F(Palette, NTSCModelKnownEntries) {
  // Computed from the colour model by hand (tint 56, hue 72 are the defaults).
  struct Case {
    int tint, hue, colour;
    RGB rgb;
  };
  const Case cases[] = {
      {56, 72, 0x00, {128, 128, 128}}, {56, 72, 0x01, {8, 90, 164}},  {56, 72, 0x05, {185, 15, 85}},
      {56, 72, 0x0A, {0, 132, 8}},     {56, 72, 0x0D, {0, 0, 0}},     {56, 72, 0x16, {217, 71, 69}},
      {56, 72, 0x21, {121, 203, 255}}, {56, 72, 0x2C, {84, 230, 232}}, {56, 72, 0x30, {255, 255, 255}},
      {56, 72, 0x3D, {197, 197, 197}}, {128, 0, 0x01, {74, 25, 255}},  {128, 0, 0x11, {115, 66, 255}},
      {128, 0, 0x27, {186, 235, 0}},   {128, 0, 0x36, {255, 207, 8}},
  };
  for (const Case &c : cases) {
    // No reset call is needed: with a game present the setter regenerates the host palette itself.
    ZORVI_SetNTSCTH(1, c.tint, c.hue);
    EXPECT_EQ(Host(128 + c.colour), c.rgb) << "tint " << c.tint << " hue " << c.hue << " colour " << c.colour;
  }
}

TEST_F(Palette, NTSCTintZeroIsGreyScale) {
  ZORVI_SetNTSCTH(1, 0, 72);
  // Fractions are cut, not rounded: 0.73 x 256 = 186.88 gives 186. With tint 0 the hue has no
  // influence, so the twelve coloured columns of a row share one grey, while column 13 has its own
  // level and columns 14 and 15 are black.
  const int grey[4] = {74, 115, 186, 230};    // 0.29, 0.45, 0.73, 0.9 of 256
  const int col13[4] = {0, 61, 120, 197};     // 0, 0.24, 0.47, 0.77 of 256
  for (int r = 0; r < 4; r++) {
    for (int c = 1; c <= 12; c++) EXPECT_EQ(Host(128 + r * 16 + c), (RGB{grey[r], grey[r], grey[r]})) << r << c;
    EXPECT_EQ(Host(128 + r * 16 + 13), (RGB{col13[r], col13[r], col13[r]}));
    EXPECT_EQ(Host(128 + r * 16 + 14), (RGB{0, 0, 0}));
    EXPECT_EQ(Host(128 + r * 16 + 15), (RGB{0, 0, 0}));
  }
}

TEST_F(Palette, PALGameWithNTSCColourUsesStandardPalette) {
  // Must come before the setter, which chooses between the model and the standard table when it is
  // called.
  PAL = 1;
  ZORVI_SetNTSCTH(1, 56, 72);
  ExpectBase(palette);
}

TEST_F(Palette, HostPaletteReplacesStandardUntilCleared) {
  uint8 mine[192];
  // Bytes run from 1 to 192 without repeats, so a swapped component or a wrong offset can't match
  // by chance: colour 0 is (1,2,3), colour 63 is (190,191,192).
  for (int i = 0; i < 192; i++) mine[i] = uint8(i + 1);
  ZORVI_SetPaletteArray(mine);
  for (int i = 0; i < 64; i++) ASSERT_EQ(Host(128 + i), (RGB{mine[i * 3], mine[i * 3 + 1], mine[i * 3 + 2]}));
  ZORVI_SetPaletteArray(nullptr);
  ExpectBase(palette);
}

TEST_F(Palette, SettingsWithoutGameWaitForTheNextLoad) {
  ZORVGameInfo = nullptr;
  ZORVI_SetNTSCTH(1, 10, 20);
  for (int i = 0; i < 256; i++) ASSERT_EQ(Host(i), (RGB{0, 0, 0}));
  int tint = -1, hue = -1;
  ZORVI_GetNTSCTH(&tint, &hue);
  EXPECT_EQ(tint, 10);
  EXPECT_EQ(hue, 20);
  // Both values are clamped to 0..128: 500 becomes 128 and -3 becomes 0.
  ZORVI_SetNTSCTH(1, 500, -3);  // values from a configuration file stay on the bar's scale
  ZORVI_GetNTSCTH(&tint, &hue);
  EXPECT_EQ(tint, 128);
  EXPECT_EQ(hue, 0);
}

TEST_F(Palette, EmphasisRows) {
  ZORV_ResetPalette();
  // All three bits: three quarters of every component.
  for (int i = 0; i < 64; i++)
    ASSERT_EQ(Host(192 + i), (RGB{palette[i].r * 3 / 4, palette[i].g * 3 / 4, palette[i].b * 3 / 4})) << i;
  // Known rows: red emphasis (1) raises red; blue (4) raises blue, capped at 255.
  SetNESDeemph(1, 0);
  // Factors are in 1/32768 units. Red: 252 x 40599 >> 15 = 312, capped at 255; green comes to 230
  // and blue to 187. In the next check red starts at 116 and reaches 143, so no cap is involved.
  EXPECT_EQ(Host(64 + 0x20), (RGB{255, 0xFC * 29982 >> 15, 0xFC * 24346 >> 15}));
  EXPECT_EQ(Host(64 + 0x00), (RGB{0x74 * 40599 >> 15, 0x74 * 29982 >> 15, 0x74 * 24346 >> 15}));
  SetNESDeemph(4, 0);
  EXPECT_EQ(Host(64 + 0x11), (RGB{0, 0x70 * 33619 >> 15, 255}));
  SetNESDeemph(6, 0);
  EXPECT_EQ(Host(64 + 0x02), (RGB{0, 0, 0xA8 * 3309 >> 15}));
  // The same value again, or none, leaves the row alone; forcing rewrites it.
  testhost::palette[64][0] = 7;
  // The 7 planted in the row is a marker: any rewrite would replace it with 116 x 24281 >> 15 =
  // 85.
  SetNESDeemph(6, 0);
  SetNESDeemph(0, 0);
  EXPECT_EQ(testhost::palette[64][0], 7);
  SetNESDeemph(6, 1);
  EXPECT_EQ(testhost::palette[64][0], 0x74 * 24281 >> 15);
}

TEST_F(Palette, PaletteChangeKeepsDominantEmphasis) {
  ZORV_ResetPalette();
  SetNESDeemph(2, 0);
  ZORVI_SetNTSCTH(1, 56, 72);  // a new base palette rewrites the emphasis row it had
  for (int i = 0; i < 64; i++) {
    RGB b = Host(128 + i);
    // Only green needs the cap, since its factor is above 32768 and the other two are below. The
    // base is read back from the host because the model's colours are in no table.
    ASSERT_EQ(Host(64 + i), (RGB{b.r * 26017 >> 15, std::min(255, b.g * 35586 >> 15), b.b * 28901 >> 15})) << i;
  }
}

TEST_F(Palette, TintKeyFirstShowsBarThenSteps) {
  ZORVI_SetNTSCTH(1, 56, 72);
  ZORVI_NTSCSELTINT();
  HideBar();
  int tint, hue;
  ZORVI_NTSCINC();  // the bar was hidden: only shows it
  ZORVI_GetNTSCTH(&tint, &hue);
  EXPECT_EQ(tint, 56);
  // Taken after the first press, so the difference can come only from the step from 56 to 57.
  RGB before = Host(128 + 0x01);
  ZORVI_NTSCINC();
  ZORVI_GetNTSCTH(&tint, &hue);
  EXPECT_EQ(tint, 57);
  EXPECT_NE(Host(128 + 0x01), before) << "the palette is regenerated";
  ZORVI_NTSCSELHUE();
  ZORVI_NTSCDEC();
  ZORVI_GetNTSCTH(&tint, &hue);
  EXPECT_EQ(hue, 71);
  // Each value now sits at an end of its scale. Hue is still the selected one, so the first press
  // tries to pass 128; after the switch to tint the second tries to go below 0. Neither may move.
  ZORVI_SetNTSCTH(1, 0, 128);
  ZORVI_NTSCINC();
  ZORVI_NTSCSELTINT();
  ZORVI_NTSCDEC();
  ZORVI_GetNTSCTH(&tint, &hue);
  EXPECT_EQ(tint, 0);
  EXPECT_EQ(hue, 128);
}

TEST_F(Palette, HotKeysIgnoredWhereModelDoesNotApply) {
  struct Case {
    int ntsc, type, pal;
  };
  // One reason each: model switched off, arcade game, NSF, PAL game.
  const Case cases[] = {{0, GIT_CART, 0}, {1, GIT_VSUNI, 0}, {1, GIT_NSF, 0}, {1, GIT_CART, 1}};
  for (const Case &c : cases) {
    ZORVI_SetNTSCTH(c.ntsc, 56, 72);
    game.type = c.type;
    PAL = uint8(c.pal);
    ZORVI_NTSCSELHUE();
    // Pressed twice because a first press may be spent on showing the bar; the second would then
    // change the hue.
    ZORVI_NTSCINC();
    ZORVI_NTSCINC();
    int tint, hue;
    ZORVI_GetNTSCTH(&tint, &hue);
    EXPECT_EQ(hue, 72);
    std::memset(XBuf, 0x80, 256 * 240);
    ZORV_DrawNTSCControlBars(XBuf);
    // Row 200 crosses both the tall and the short part of the bar and column 0 is a drawn column,
    // so a visible bar would have to change this pixel.
    EXPECT_EQ(XBuf[200 * 256], 0x80) << "no bar for ntsc " << c.ntsc << " type " << c.type;
  }
}

TEST_F(Palette, BarShowsSelectedValue) {
  ZORVI_SetNTSCTH(1, 56, 72);
  ZORVI_NTSCSELHUE();
  std::memset(XBuf, 0x80, 256 * 240);
  ZORV_DrawNTSCControlBars(XBuf);
  // Two columns stand for one step, so hue 72 fills columns 0 to 143 with the tall part, rows 194
  // to 206. The rest of the 256 columns, up to 128 x 2, gets the short part, rows 198 to 202.
  EXPECT_EQ(XBuf[194 * 256 + 0], 133);
  EXPECT_EQ(XBuf[206 * 256 + 142], 133);   // below 2 x 72: tall
  EXPECT_EQ(XBuf[194 * 256 + 144], 0x80);  // from there on: short
  EXPECT_EQ(XBuf[198 * 256 + 144], 133);
  EXPECT_EQ(XBuf[202 * 256 + 254], 133);
  EXPECT_EQ(XBuf[203 * 256 + 254], 0x80);
  EXPECT_EQ(XBuf[200 * 256 + 1], 0x80);  // every second column only
  int text = 0;
  for (int y = 180; y < 188; y++)
    for (int x = 116; x < 116 + 24; x++) text += XBuf[y * 256 + x] == 133;
  EXPECT_GT(text, 10) << "\"Hue\" above the bar";
}

namespace {
// A game whose palette file lives in a folder of its own.
class GamePalette : public Palette {
 protected:
  // Must stay declared before dir, whose initialiser uses it.
  testhost::TempDir tmp;
  std::filesystem::path dir = tmp.path();
  void SetUp() override {
    Palette::SetUp();
    std::filesystem::create_directories(dir / "gameinfo");
    ZORVI_SetBaseDirectory(dir.c_str());
    // The ROM itself is never created; its base name "game" is what leads to gameinfo/game.pal.
    GetFileBase("/roms/game.nes");
  }
  void TearDown() override {
    ZORVGameInfo = nullptr;
    ZORV_LoadGamePalette();  // no game record needed: forgets the file for later tests
    Palette::TearDown();
  }
  std::vector<uint8> WritePal(size_t n) {
    std::vector<uint8> d(n);
    // Falling values differ from the rising host palette test and wrap below zero in long files:
    // byte 201 is 255.
    for (size_t i = 0; i < n; i++) d[i] = uint8(200 - i);
    // Mode "wb" empties an existing file, so a shorter second write leaves no tail of the first.
    FILE *fp = std::fopen((dir / "gameinfo" / "game.pal").c_str(), "wb");
    if (n) std::fwrite(d.data(), 1, n, fp);
    std::fclose(fp);
    return d;
  }
  void ExpectFile(const std::vector<uint8> &d) {
    for (int i = 0; i < 64; i++) ASSERT_EQ(Host(128 + i), (RGB{d[i * 3], d[i * 3 + 1], d[i * 3 + 2]})) << i;
  }
};
}  // namespace

TEST_F(GamePalette, FileWinsOverNTSCModelAndHostPalette) {
  std::vector<uint8> d = WritePal(192);
  // All black, so a host palette that won over the file would be noticed.
  uint8 host[192] = {};
  ZORVI_SetPaletteArray(host);
  ZORVI_SetNTSCTH(1, 56, 72);
  ZORV_LoadGamePalette();
  ZORV_ResetPalette();
  ExpectFile(d);
  EXPECT_TRUE(testhost::errors.empty());
  // The setter rebuilds the palette, and with the model off the file must still beat the host
  // palette.
  ZORVI_SetNTSCTH(0, 56, 72);
  ExpectFile(d);
}

TEST_F(GamePalette, LongerFileUsesItsFirst64Colours) {
  std::vector<uint8> d = WritePal(300);
  ZORV_LoadGamePalette();
  ZORV_ResetPalette();
  ExpectFile(d);
}

TEST_F(GamePalette, ShortFileIsRefusedAndChangesNothing) {
  std::vector<uint8> good = WritePal(192);
  ZORV_LoadGamePalette();
  ZORV_ResetPalette();
  ExpectFile(good);
  // The next game's file is cut short: refused with a message, the host palette untouched,
  // and that game gets the built-in colours, not the last game's file.
  WritePal(191);
  uint8 before[256][3];
  std::memcpy(before, testhost::palette, sizeof before);
  ZORV_LoadGamePalette();
  // Loading alone leaves the host's colours as they were; the reset applies the outcome.
  EXPECT_EQ(std::memcmp(before, testhost::palette, sizeof before), 0);
  ASSERT_EQ(testhost::errors.size(), 1u);
  EXPECT_NE(testhost::errors[0].find("game.pal"), std::string::npos) << testhost::errors[0];
  ZORV_ResetPalette();
  ExpectBase(palette);

  // An empty file counts as cut short and adds a second error, unlike a missing one.
  WritePal(0);
  ZORV_LoadGamePalette();
  EXPECT_EQ(testhost::errors.size(), 2u);
  ZORV_ResetPalette();
  ExpectBase(palette);
}

TEST_F(GamePalette, MissingFileIsNoError) {
  ZORV_LoadGamePalette();
  ZORV_ResetPalette();
  EXPECT_TRUE(testhost::errors.empty());
  ExpectBase(palette);
}
