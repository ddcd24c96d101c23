// The cartridge sound units on their own, at high quality: the per-cycle levels they add to the
// buffer (bits 0-15 of each entry), captured after the unit's own frame hook ran.
#include <gtest/gtest.h>
#include <algorithm>
#include <vector>
#include "mappers/mmc5snd.h"
#include "mappers/n106snd.h"
#include "mappers/vrc6snd.h"
#include "soundharness.h"

namespace {

void (*chipfill)(void);
std::vector<uint32> levels;
void CaptureAfterChip(void) {
  if (chipfill) chipfill();
  const uint32 e = ZORVSND_HiNow();
  for (uint32 i = soundtsoffs; i < e; i++) levels.push_back(WaveHi[i] & 0xFFFF);
}

// One frame's levels, the unit's frame hook wrapped.
std::vector<uint32> Levels() {
  chipfill = GameExpSound.HiFill;
  GameExpSound.HiFill = CaptureAfterChip;
  levels.clear();
  apu::Frame(apu::FrameCycles(0, false));
  GameExpSound.HiFill = chipfill;
  return levels;
}

double HighShare(const std::vector<uint32> &v) {
  return v.empty() ? 0 : std::count_if(v.begin(), v.end(), [](uint32 x) { return x != 0; }) / double(v.size());
}

TEST(VRC6Sound, DutyWidthsAndConstantMode) {
  struct Case {
    uint8 r0;
    double high;  // share of the time the pulse is up
    uint32 peak;
  } cases[] = {{0x0F, 15 / 16.0, 15 * 192}, {0x7F, 8 / 16.0, 15 * 192}, {0x38, 12 / 16.0, 8 * 192},
               {0x8F, 1.0, 15 * 192}, {0x00, 0.0, 0}};
  for (const Case &c : cases) {
    apu::Start(48000, 1);
    VRC6Sound_Init();
    VRC6Sound_Write(0, 1, 99);  // 100 cycles per step
    VRC6Sound_Write(0, 0, c.r0);
    VRC6Sound_Write(0, 2, 0x80);
    apu::Frame(apu::FrameCycles(0, false));
    const std::vector<uint32> v = Levels();
    EXPECT_NEAR(HighShare(v), c.high, 0.01) << std::hex << int(c.r0);
    EXPECT_EQ(v.empty() ? 0 : *std::max_element(v.begin(), v.end()), c.peak) << std::hex << int(c.r0);
  }
}

TEST(VRC6Sound, SawtoothSteps) {
  apu::Start(48000, 1);
  VRC6Sound_Init();
  VRC6Sound_Write(2, 0, 42);
  VRC6Sound_Write(2, 1, 9);  // a clock every 20 cycles
  VRC6Sound_Write(2, 2, 0x80);
  apu::Frame(apu::FrameCycles(0, false));
  const std::vector<uint32> v = Levels();
  std::vector<uint32> seen;
  for (size_t i = 0; i < 140 * 3; i += 20) seen.push_back(v[i + 10] / 192);
  // Accumulator 0, 42, ..., 252 then reset: its top five bits, six rising steps and a drop.
  std::vector<uint32> steps = seen;
  std::sort(steps.begin(), steps.end());
  steps.erase(std::unique(steps.begin(), steps.end()), steps.end());
  EXPECT_EQ(steps, std::vector<uint32>({0, 5, 10, 15, 21, 26, 31}));
}

TEST(MMC5Sound, JoinsAtFirstWriteAndShortPeriodsAreSilent) {
  apu::Start(48000, 1);
  MMC5Sound_Init();
  EXPECT_EQ(GameExpSound.HiFill, nullptr) << "no frame hook before the first write";
  struct Case {
    uint16 wl;
    bool on;
  } cases[] = {{6, false}, {7, true}, {0x7FF, true}};
  for (const Case &c : cases) {
    Mapper5_SW(0x5000, 0xFF);  // 75% duty, volume 15
    Mapper5_SW(0x5002, c.wl & 0xFF);
    Mapper5_SW(0x5003, c.wl >> 8);
    Mapper5_SW(0x5015, 0x01);
    ASSERT_NE(GameExpSound.HiFill, nullptr);
    apu::Frame(apu::FrameCycles(0, false));
    const std::vector<uint32> v = Levels();
    EXPECT_EQ(*std::max_element(v.begin(), v.end()), c.on ? 15u * 256 : 0u) << c.wl;
    if (c.on && c.wl == 7) {
      EXPECT_NEAR(HighShare(v), 0.75, 0.01);
    }
  }
  Mapper5_SW(0x5015, 0x00);
  Mapper5_SW(0x5015, 0x01);
  apu::Frame(apu::FrameCycles(0, false));
  std::vector<uint32> v = Levels();
  EXPECT_EQ(*std::max_element(v.begin(), v.end()), 0u) << "$5015 stops it until $5003";
  // The raw channel: level x 32, silenced by $5010 bit 6.
  Mapper5_SW(0x5011, 0x80);
  apu::Frame(apu::FrameCycles(0, false));
  v = Levels();
  EXPECT_EQ(*std::min_element(v.begin(), v.end()), 0x80u * 32);
  Mapper5_SW(0x5010, 0x40);
  apu::Frame(apu::FrameCycles(0, false));
  v = Levels();
  EXPECT_EQ(*std::max_element(v.begin(), v.end()), 0u);
}

// Channel c's registers through the address and data ports.
void N106(uint8 addr, std::initializer_list<uint8> bytes) {
  N106Sound_AddrWrite(0x80 | addr);
  for (uint8 b : bytes) N106Sound_DataWrite(b);
}

TEST(N106Sound, ChannelsInUse) {
  struct Case {
    uint8 count;   // $7F bits 4-6
    int channel;   // the one given a volume
    bool heard;
  } cases[] = {{0, 7, true}, {0, 6, false}, {7, 0, true}, {3, 4, true}, {3, 3, false}};
  for (const Case &c : cases) {
    apu::Start(48000, 1);
    N106Sound_ClearRAM();
    N106Sound_Init();
    N106(0x00, {0xFF, 0xFF, 0x00, 0x00});  // 8 samples: four 15s, four 0s
    const uint8 base = static_cast<uint8>(0x40 + 8 * c.channel);
    N106(base, {0x00, 0, 0x40, 0, 0xF8 | 0, 0, 0, 15});  // length 8, frequency $4000
    N106(0x7F, {static_cast<uint8>(c.count << 4 | (c.channel == 7 ? 15 : 0))});
    apu::Frame(apu::FrameCycles(0, false));
    const std::vector<uint32> v = Levels();
    EXPECT_EQ(*std::max_element(v.begin(), v.end()) > 0, c.heard) << int(c.count) << " " << c.channel;
  }
  // Byte 4 below $20 silences a channel whatever its volume.
  apu::Start(48000, 1);
  N106Sound_ClearRAM();
  N106Sound_Init();
  N106(0x00, {0xFF, 0xFF, 0x00, 0x00});
  N106(0x78, {0x00, 0, 0x40, 0, 0x18, 0, 0, 15});
  apu::Frame(apu::FrameCycles(0, false));
  const std::vector<uint32> v = Levels();
  EXPECT_EQ(*std::max_element(v.begin(), v.end()), 0u);
}

}  // namespace
