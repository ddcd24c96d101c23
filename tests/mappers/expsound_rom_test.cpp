// The cartridge sound chips through the whole core: each fixture ROM plays every channel alone
// for 20 frames (a known note), then all of them at full volume. The sound log gives the pitch
// of each note and the peak level of the full mix.
#include <gtest/gtest.h>
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>
#include "soundharness.h"
#include "soundlog.h"

namespace {

constexpr double kClk = 1789772.7272;  // NTSC CPU clock

struct Unit {
  const char *rom;
  std::vector<double> notes;  // Hz, one 20-frame segment each, from frame 1
  int full;                   // segment of the full-volume mix
  int extra;                  // segment after the mix with one more note (MMC5's raw channel), or -1
};

const Unit kUnits[] = {
    {"vrc6_tones", {kClk / (16 * 254), kClk / (16 * 170), kClk / (14 * 290)}, 3, -1},
    {"fme7_tones", {kClk / (32 * 127), kClk / (32 * 85), kClk / (32 * 254)}, 3, -1},
    {"mmc5_tones", {kClk / (16 * 254), kClk / (16 * 170), kClk / 2020}, 2, 3},
    {"n106_tones",
     {24000 * kClk / 125829120, 26400 * kClk / 125829120, 28800 * kClk / 125829120,
      31200 * kClk / 125829120, 33600 * kClk / 125829120, 36000 * kClk / 125829120,
      38400 * kClk / 125829120, 40800 * kClk / 125829120},
     8, -1},
};

struct Case {
  int unit;
  int q;
  uint32 rate;
};

class ExpSoundRom : public soundlog::LogTest<Case> {};

// Samples of frames [from, to) of the log.
std::vector<int32> Frames(const std::vector<int32> &s, uint32 rate, double from, double to) {
  const double per = rate / 60.0988;
  const size_t a = std::min(s.size(), static_cast<size_t>(from * per));
  const size_t b = std::min(s.size(), static_cast<size_t>(to * per));
  return std::vector<int32>(s.begin() + a, s.begin() + b);
}

TEST_P(ExpSoundRom, NotesAndFullLevel) {
  const Case c = GetParam();
  const Unit &u = kUnits[c.unit];
  const int segs = static_cast<int>(u.notes.size()) + 1 - (u.extra >= 0 ? 1 : 0);
  size_t emitted = 0;
  const std::vector<int32> s = soundlog::Logged(u.rom, c.q, c.rate, 20 * segs + 25, &emitted);
  ASSERT_EQ(s.size(), emitted);
  for (size_t k = 0; k < u.notes.size(); k++) {
    // The segment of note k: the raw note plays after the full mix.
    const int seg = (u.extra >= 0 && static_cast<int>(k) == static_cast<int>(u.notes.size()) - 1) ? u.extra
                                                                                                  : static_cast<int>(k);
    const std::vector<int32> w = Frames(s, c.rate, 4 + 20 * seg, 19 + 20 * seg);
    EXPECT_GT(apu::Rms(w), 500.0) << "note " << k << " is silent";
    EXPECT_NEAR(apu::Pitch(w, c.rate), u.notes[k], 1.0) << "note " << k;
  }
  const std::vector<int32> all = Frames(s, c.rate, 4 + 20 * u.full, 19 + 20 * u.full);
  ASSERT_FALSE(all.empty());
  const auto [lo, hi] = std::minmax_element(all.begin(), all.end());
  EXPECT_GT(*lo, -32768) << "the full mix clips";
  EXPECT_LT(*hi, 32767) << "the full mix clips";
  EXPECT_GT(apu::Rms(all), 1000.0);
}

std::vector<Case> AllCases() {
  std::vector<Case> v;
  for (int u = 0; u < 4; u++)
    for (int q : {0, 1})
      for (uint32 r : {44100u, 48000u}) v.push_back({u, q, r});
  for (int u = 0; u < 4; u++) v.push_back({u, 2, 44100});  // the longest filter too
  return v;
}

INSTANTIATE_TEST_SUITE_P(Fixtures, ExpSoundRom, ::testing::ValuesIn(AllCases()),
                         [](const ::testing::TestParamInfo<Case> &i) {
                           char name[64];
                           std::snprintf(name, sizeof(name), "%s_q%d_%u", kUnits[i.param.unit].rom, i.param.q,
                                         i.param.rate);
                           return std::string(name);
                         });

}  // namespace
