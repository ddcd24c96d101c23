// The 5B's tone channels on their own, through the NSF player's ports: the longest period at
// both qualities (its low-quality phase step, (P + 1) << 21 units, needs 64 bits), and the
// channel enables of register 7.
#include <gtest/gtest.h>
#include <algorithm>
#include <vector>
#include "mappers/s5bsnd.h"
#include "soundharness.h"

namespace {

void Reg(uint8 r, uint8 v) {
  apu::W(0xC000, r);
  apu::W(0xE000, v);
}

// High quality: the chip's own per-cycle levels (bits 0-15 of each entry) after it rendered.
void (*chipfill)(void);
std::vector<uint32> levels;
void CaptureAfterChip(void) {
  chipfill();
  const uint32 e = ZORVSND_HiNow();
  for (uint32 i = soundtsoffs; i < e; i++) levels.push_back(WaveHi[i] & 0xFFFF);
}

TEST(S5BSound, LongestPeriodAtBothQualities) {
  // P = 4095: the output toggles every 16 x 4096 cycles, 1789773 / (32 x 4096) = 13.65 Hz.
  apu::Start(44100, 0);
  NSFAY_Init();
  Reg(0, 0xFF);
  Reg(1, 0x0F);
  Reg(8, 15);
  Reg(7, 0xFE);
  const std::vector<int32> s = apu::Play(240, 30);
  EXPECT_GT(apu::Rms(s), 300.0);
  EXPECT_NEAR(apu::Pitch(s, 44100), 1789772.7272 / (32 * 4096), 0.2);

  apu::Start(44100, 1);
  NSFAY_Init();
  Reg(0, 0xFF);
  Reg(1, 0x0F);
  Reg(8, 15);
  Reg(7, 0xFE);
  chipfill = GameExpSound.HiFill;
  ASSERT_NE(chipfill, nullptr);
  GameExpSound.HiFill = CaptureAfterChip;
  std::vector<uint32> edges;
  uint32 t = 0, prev = 0;
  for (int f = 0; f < 40; f++) {
    levels.clear();
    apu::Frame(apu::FrameCycles(f, false));
    for (uint32 v : levels) {
      if (v && !prev) edges.push_back(t);
      prev = v;
      t++;
    }
  }
  ASSERT_GE(edges.size(), 3u);
  for (size_t i = 1; i < edges.size(); i++) EXPECT_EQ(edges[i] - edges[i - 1], 2u * 65536) << i;
  EXPECT_EQ(*std::max_element(levels.begin(), levels.end()), 15u * 96);
}

TEST(S5BSound, Register7TurnsChannelsOff) {
  apu::Start(44100, 1);
  NSFAY_Init();
  for (uint8 x = 0; x < 3; x++) {
    Reg(2 * x, 100);
    Reg(8 + x, 15);
  }
  chipfill = GameExpSound.HiFill;
  struct Case {
    uint8 r7;
    uint32 peak;  // the highest level of a frame
  } cases[] = {{0xF8, 3 * 15 * 96}, {0xFC, 2 * 15 * 96}, {0xFB, 15 * 96}, {0xFF, 0}};  // 0xFB: channel 2 alone
  for (const Case &c : cases) {
    Reg(7, c.r7);  // a data write puts the chip's own frame hooks back
    GameExpSound.HiFill = CaptureAfterChip;
    levels.clear();
    apu::Frame(apu::FrameCycles(0, false));
    EXPECT_EQ(*std::max_element(levels.begin(), levels.end()), c.peak) << std::hex << int(c.r7);
  }
}

}  // namespace
