// Pictures of our own fixture programs through the whole core: key pixels worked out here from
// the program's data, then the whole frame against its recorded digest.
#include <gtest/gtest.h>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>
#include "md5.h"
#include "ppu_rom_test.h"
#include "savestate.h"

namespace {

struct PpuFixture : pprom::Test {};

using pprom::FrameDigest;

uint8 Px(int x, int y) { return XBuf[y * 256 + x]; }

std::vector<uint8> ReadChr(const char *path) {
  std::vector<uint8> chr(0x2000);
  FILE *f = std::fopen(path, "rb");
  if (!f) return {};
  bool ok = std::fseek(f, 16 + 0x8000, SEEK_SET) == 0 && std::fread(chr.data(), 1, 0x2000, f) == 0x2000;
  std::fclose(f);
  return ok ? chr : std::vector<uint8>{};
}

// Sprite 0 hit on line 100 at X 128, then $2006 = $2400 in the middle of that line, then red
// emphasis and later all three emphasis bits.
TEST_F(PpuFixture, SplitScreen) {
  ASSERT_TRUE(pprom::Load(ZORV_FIXTURE_DIR "/ppu_split.nes"));
  pprom::Frames(10);
  const uint8 top = 0x16 | 0x80, bottom = 0x2A | 0x80;
  EXPECT_GE(RAM[0x11], 4) << "frames in which the hit was seen";
  for (int x = 0; x < 256; x++) {
    ASSERT_EQ(Px(x, 0), top) << x;
    ASSERT_EQ(Px(x, 99), top) << x;
    ASSERT_EQ(Px(x, 101), bottom) << x;
    ASSERT_EQ(Px(x, 120), bottom) << x;
  }
  // On the hit line the new name table starts at a tile boundary after the sprite.
  int split = -1;
  for (int x = 0; x < 256; x++)
    if (Px(x, 100) != top) {
      split = x;
      break;
    }
  EXPECT_GT(split, 128);
  EXPECT_EQ(split % 8, 0);
  for (int x = split; x < 256; x++) ASSERT_EQ(Px(x, 100), bottom) << x;
  // Emphasis groups: none, red alone (one bit), all three.
  EXPECT_EQ(Px(77, 140), bottom);
  EXPECT_EQ(Px(77, 170), 0x2A | 0x40);
  EXPECT_EQ(Px(77, 230), 0x2A | 0xC0);
  int first40 = -1, firstC0 = -1;
  for (int y = 0; y < 240; y++) {
    uint8 g = Px(5, y) & 0xC0;
    if (g == 0x40 && first40 < 0) first40 = y;
    if (g == 0xC0 && firstC0 < 0) firstC0 = y;
  }
  // About 45 lines of delay after each write.
  EXPECT_NEAR(first40, 147, 3);
  EXPECT_NEAR(firstC0, 193, 3);
  EXPECT_EQ(FrameDigest(), "eb9d411e7c752d8e27308388edb74c25");
  pprom::Frames(1);  // the short frame shows the same picture
  EXPECT_EQ(FrameDigest(), "eb9d411e7c752d8e27308388edb74c25");
}

TEST_F(PpuFixture, TallSpritesFlipsPriorityClipAndLimit) {
  const char *path = ZORV_FIXTURE_DIR "/ppu_sprites.nes";
  std::vector<uint8> chr = ReadChr(path);
  ASSERT_EQ(chr.size(), 0x2000u);
  ASSERT_TRUE(pprom::Load(path));
  pprom::Frames(10);
  const uint8 spal[16] = {0x0F, 0x05, 0x15, 0x25, 0x0F, 0x06, 0x16, 0x26,
                          0x0F, 0x07, 0x17, 0x27, 0x0F, 0x08, 0x18, 0x28};
  const uint8 back = 0x0F | 0x80;
  // Sprites 0-3: tiles $10/$11 at Y 40 (lines 41-56), palettes 0-3, flips by attribute.
  for (int s = 0; s < 4; s++) {
    const int x0 = 40 + 20 * s;
    const bool hflip = s & 1, vflip = s & 2;
    for (int r = 0; r < 16; r++)
      for (int k = 0; k < 8; k++) {
        int rr = vflip ? 15 - r : r;
        int a = (rr < 8 ? 0x100 : 0x110) + (rr & 7);
        int bit = hflip ? k : 7 - k;
        int c = ((chr[a] >> bit) & 1) | (((chr[a + 8] >> bit) & 1) << 1);
        uint8 want = c ? (spal[s * 4 + c] | 0x80) : back;
        ASSERT_EQ(Px(x0 + k, 41 + r), want) << "sprite " << s << " row " << r << " col " << k;
      }
  }
  // Sprite 4 behind the solid tile at x 40-47, lines 80-87; shown below it.
  for (int y = 81; y <= 96; y++) {
    uint8 want = y <= 87 ? (0x16 | 0x80) : (0x26 | 0x80);
    EXPECT_EQ(Px(43, y), want) << y;
  }
  // Sprite 5 at X 4: its left half lies in the clipped edge.
  for (int x = 4; x < 12; x++) EXPECT_EQ(Px(x, 90), x < 8 ? back : (0x25 | 0x80)) << x;
  // Nine sprites on lines 150-165: the ninth (X 200) is dropped and the overflow flag is set.
  for (int n = 0; n < 8; n++) EXPECT_EQ(Px(120 + 10 * n + 2, 155), spal[(n & 3) * 4 + 3] | 0x80) << n;
  EXPECT_EQ(Px(202, 155), back);
  EXPECT_TRUE(PPU[2] & 0x20);
  EXPECT_EQ(FrameDigest(), "8fbe9f05f9209c80b21052b6497fbb3d");
}

// A state saved between frames brings back the same following pictures, odd frames included.
TEST_F(PpuFixture, StateBringsBackTheSamePictures) {
  ASSERT_TRUE(pprom::Load(ZORV_FIXTURE_DIR "/ppu_split.nes"));
  pprom::Frames(9);
  FILE *f = std::tmpfile();
  ASSERT_NE(f, nullptr);
  ASSERT_EQ(ZORVSS_SaveFP(f), 1);
  std::vector<std::string> first;
  for (int i = 0; i < 3; i++) {
    pprom::Frames(1);
    first.push_back(FrameDigest());
  }
  // Disturb what the rows hold, then load.
  std::memset(NTARAM, 0x55, sizeof(NTARAM));
  std::memset(PALRAM, 0x21, sizeof(PALRAM));
  XOffset = 3;
  std::rewind(f);
  ASSERT_EQ(ZORVSS_LoadFP(f), 1);
  std::fclose(f);
  for (int i = 0; i < 3; i++) {
    pprom::Frames(1);
    EXPECT_EQ(FrameDigest(), first[i]) << i;
  }
}

}  // namespace
