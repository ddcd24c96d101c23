#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <vector>
#include "filter.h"
#include "fir/fir.h"
#include "git.h"
#include "sound.h"
#include "zorv.h"

namespace {

struct Table {
  const char *name;
  const int32 *half;
  size_t len;  // entries of the half
  uint32 rate;
  bool pal;
};

#define ZORV_TABLE(t, r, p) Table{#t, t, std::size(t), r, p}
const Table kTables[] = {
    ZORV_TABLE(C44100NTSC, 44100, false),    ZORV_TABLE(C44100PAL, 44100, true),
    ZORV_TABLE(C48000NTSC, 48000, false),    ZORV_TABLE(C48000PAL, 48000, true),
    ZORV_TABLE(C96000NTSC, 96000, false),    ZORV_TABLE(C96000PAL, 96000, true),
    ZORV_TABLE(SQ2C44100NTSC, 44100, false), ZORV_TABLE(SQ2C44100PAL, 44100, true),
    ZORV_TABLE(SQ2C48000NTSC, 48000, false), ZORV_TABLE(SQ2C48000PAL, 48000, true),
    ZORV_TABLE(SQ2C96000NTSC, 96000, false), ZORV_TABLE(SQ2C96000PAL, 96000, true),
};
#undef ZORV_TABLE

double CpuClock(bool pal) { return pal ? 108960620544.0 / 65536 : 117294545454.0 / 65536; }

// The full filter: the table, then the table mirrored (what the decimator builds).
std::vector<double> Full(const Table &t) {
  std::vector<double> h(t.half, t.half + t.len);
  for (size_t i = t.len; i-- > 0;) h.push_back(t.half[i]);
  return h;
}

// Gain in dB relative to DC, from the DFT of the symmetric filter about its centre.
double GainDb(const std::vector<double> &h, double f, double fs) {
  const size_t n = h.size();
  const double w = 2 * M_PI * f / fs;
  double a = 0, dc = 0;
  for (size_t i = 0; i < n / 2; i++) {
    a += 2 * h[i] * std::cos(w * (i - (n - 1) / 2.0));
    dc += 2 * h[i];
  }
  return 20 * std::log10(std::fabs(a / dc) + 1e-30);
}

}  // namespace

TEST(FirTables, LengthSumAndShape) {
  for (const Table &t : kTables) {
    const bool sq2 = t.name[0] == 'S';
    EXPECT_EQ(t.len, sq2 ? 512u : 242u) << t.name;
    int64 sum = 0;
    int32 peak = 0;
    for (size_t i = 0; i < t.len; i++) {
      sum += 2 * static_cast<int64>(t.half[i]);
      peak = std::max(peak, t.half[i]);
    }
    EXPECT_GE(sum, 1033562) << t.name;
    EXPECT_LE(sum, 1054914) << t.name;
    EXPECT_EQ(t.half[t.len - 1], peak) << t.name << ": the tap next to the centre is the largest";
    EXPECT_LT(std::abs(t.half[0]) * 20, peak) << t.name << ": the outer end is small";
  }
}

TEST(FirTables, StopBandFromHalfTheOutputRate) {
  for (const Table &t : kTables) {
    const std::vector<double> h = Full(t);
    const double fs = CpuClock(t.pal);
    const double need = h.size() == 1024 ? -75.0 : -60.0;
    const double step = fs / (8.0 * h.size());
    double worst = -400;
    for (double f = t.rate / 2.0; f < fs / 2; f += step) worst = std::max(worst, GainDb(h, f, fs));
    EXPECT_LE(worst, need) << t.name;
  }
}

TEST(FirTables, FlatPassBand) {
  for (const Table &t : kTables) {
    const std::vector<double> h = Full(t);
    const double fs = CpuClock(t.pal);
    const bool sq2 = h.size() == 1024;
    const double edge = t.rate == 96000 ? (sq2 ? 40000 : 35000)
                                        : (t.rate == 48000 ? (sq2 ? 17500 : 13500) : (sq2 ? 16000 : 12000));
    const double ripple = sq2 ? 0.2 : 0.6;
    for (double f = 0; f <= edge; f += 100)
      ASSERT_NEAR(GainDb(h, f, fs), 0.0, ripple) << t.name << " at " << f << " Hz";
  }
}

namespace {

void Settings(uint32 rate, int q, bool pal) {
  std::memset(&GameExpSound, 0, sizeof(GameExpSound));
  FSettings.SndRate = rate;
  FSettings.soundq = q;
  FSettings.SoundVolume = 100;
  FSettings.lowpass = 0;
  PAL = pal ? 1 : 0;
  MakeFilters(static_cast<int32>(rate));
}

// A sine at f Hz (CPU-clock samples) through the decimator and output filter; the amplitude of
// the output's second half at `measure` Hz (a Hann-windowed DFT, so the output filter's slow
// settling does not count).
double Through(double f, double amp, bool pal, double measure, int32 *count = nullptr) {
  static int32 in[40000];
  static int32 out[SOUND_WAVE_SIZE];
  const double fs = CpuClock(pal);
  for (int i = 0; i < 40000; i++) in[i] = static_cast<int32>(std::lround(amp * std::sin(2 * M_PI * f * i / fs)));
  int32 left = 0;
  const int32 n = NeoFilterSound(in, out, 40000, &left);
  if (count) *count = n;
  const int32 m = n - n / 2;
  const double w = 2 * M_PI * measure / FSettings.SndRate;
  double re = 0, im = 0, ws = 0;
  for (int32 i = 0; i < m; i++) {
    const double win = 0.5 - 0.5 * std::cos(2 * M_PI * i / (m - 1));
    re += win * out[n / 2 + i] * std::cos(w * i);
    im += win * out[n / 2 + i] * std::sin(w * i);
    ws += win;
  }
  return 2 * std::sqrt(re * re + im * im) / ws;
}

}  // namespace

// Gain of the whole high-quality path: x8 in the decimator, x 3/4 in the output filter.
TEST(Decimator, PassesTheBandAndRejectsAliases) {
  for (int q : {1, 2}) {
    for (bool pal : {false, true}) {
      for (uint32 rate : {44100u, 48000u, 96000u}) {
        Settings(rate, q, pal);
        int32 n = 0;
        const double pass = Through(1000, 10000, pal, 1000, &n);
        EXPECT_NEAR(20 * std::log10(pass / 15000), 0.0, 0.6) << q << pal << rate;
        EXPECT_NEAR(n, (40000 - (q == 2 ? 1025 : 485)) * rate / CpuClock(pal), 1.5);
        // 0.68 of the rate would fold over to 0.32 of it.
        EXPECT_LE(Through(rate * 0.68, 10000, pal, rate * 0.32) / 15000, std::pow(10, (q == 2 ? -72 : -57) / 20.0))
            << q << pal << rate;
      }
    }
  }
}

TEST(Decimator, OtherRatesUseThe44100Table) {
  Settings(22050, 1, false);
  int32 n = 0;
  EXPECT_NEAR(20 * std::log10(Through(1000, 10000, false, 1000, &n) / 15000), 0.0, 0.6);
  EXPECT_NEAR(n, (40000 - 485) * 22050 / CpuClock(false), 1.5);  // the real rate's step
}

// Full-scale input (all channels and 16 bits of expansion sound) times a centre tap of the
// 96,000 Hz filters does not fit 32 bits; the decimator still gives the DC gain of 8.
TEST(Decimator, WideInputKeepsItsGain) {
  Settings(96000, 2, false);
  static int32 zero[SOUND_WAVE_SIZE], out[SOUND_WAVE_SIZE], in[40000];
  for (int rep = 0; rep < 60; rep++) SexyFilter(zero, out, SOUND_WAVE_SIZE);  // settle the output filter
  FSettings.SoundVolume = 10;
  for (int32 &v : in) v = 80000;
  int32 left = 0;
  ASSERT_GT(NeoFilterSound(in, out, 40000, &left), 0);
  const int32 vmul = 10 * 3 * 16384 / 100 / 4;
  const double expect = -(8.0 * 80000 * vmul / 65536);  // the output filter inverts
  EXPECT_NEAR(out[0], expect, std::fabs(expect) * 0.01);
}

TEST(OutputFilter, VolumeDcRemovalAndLimit) {
  Settings(44100, 1, false);
  static int32 buf[4096], out[4096];
  static int uncleared;
  auto sine = [](int vol) {
    FSettings.SoundVolume = vol;
    double amp = 0;
    for (int rep = 0; rep < 20; rep++) {
      for (int i = 0; i < 4096; i++) buf[i] = static_cast<int32>(800 * std::sin(2 * M_PI * 441 * i / 44100.0));
      SexyFilter(buf, out, 4096);
      for (int i = 0; i < 4096; i++) uncleared += buf[i] != 0;  // inputs are cleared
    }
    for (int i = 0; i < 4096; i++) amp = std::max(amp, std::fabs(static_cast<double>(out[i])));
    return amp;
  };
  const double a100 = sine(100);
  EXPECT_NEAR(a100, 800 * 12288 / 65536.0, 8);
  EXPECT_NEAR(sine(200) / a100, 2.0, 0.02);
  EXPECT_EQ(sine(0), 0.0);
  EXPECT_EQ(uncleared, 0);

  // A constant input settles to silence.
  FSettings.SoundVolume = 100;
  for (int rep = 0; rep < 40; rep++) {
    for (int i = 0; i < 4096; i++) buf[i] = 5000;
    SexyFilter(buf, out, 4096);
  }
  EXPECT_LE(std::abs(out[4095]), 2);

  // Far beyond 16 bits: limited, never wrapped.
  for (int32 v : {40000000, -40000000, 2000000000, -2000000000}) {
    for (int i = 0; i < 8; i++) buf[i] = v;
    SexyFilter(buf, out, 8);
    EXPECT_EQ(out[0], v > 0 ? -32768 : 32767) << v;  // the filter inverts
    for (int i = 0; i < 64; i++) buf[i] = 0;
    for (int rep = 0; rep < 400; rep++) SexyFilter(buf, out, 64);
  }
}

TEST(OutputFilter, LowPass) {
  static int32 buf[256];
  for (int i = 0; i < 256; i++) buf[i] = 0;
  SexyFilter2(buf, 256);
  SexyFilter2(buf, 0);  // no samples: nothing changes
  for (int i = 0; i < 64; i++) buf[i] = 8000;
  SexyFilter2(buf, 64);
  for (int i = 0; i < 64; i++) {
    const double expect = 8000 * (1 - std::pow(7.0 / 8, i + 1));
    ASSERT_NEAR(buf[i], expect, 2.0) << i;
  }
}

namespace {

// The decimator as first written: 64-bit products, each shifted right by 6 before it is added.
struct ReferenceFir {
  std::vector<int64> c;
  uint32 index;
  uint32 ratio;
  ReferenceFir(const int32 *half, uint32 n, uint32 rate, bool pal) : c(n) {
    for (uint32 i = 0; i < n / 2; i++) c[i] = c[n - 1 - i] = half[i];
    index = (n + 1) << 16;
    ratio = static_cast<uint32>((pal ? 108960620544LL : 117294545454LL) / rate);
  }
  int32 Run(const int32 *in, int32 *out, uint32 inlen) {
    const uint32 n = static_cast<uint32>(c.size());
    const uint32 max = (inlen - 1) << 16;
    uint32 x = index < (n << 16) ? n << 16 : index;
    int32 count = 0;
    while (x < max) {
      const int32 *s = in + (x >> 16) - (n - 1);
      int64 a = 0, b = 0;
      for (uint32 k = 0; k < n; k++) {
        a += (c[k] * s[k]) >> 6;
        b += (c[k] * s[k + 1]) >> 6;
      }
      const int64 f = x & 0xFFFF;
      out[count++] = static_cast<int32>((a * (65536 - f) + b * f) >> 27);
      x += ratio;
    }
    index = x - max + (n << 16);
    return count;
  }
};

}  // namespace

// The vectorised decimator gives the first one's outputs to within one unit, over full-scale
// noise (all channels and 16 bits of expansion sound) and a pulse wave with single-cycle
// spikes, for every table, and keeps its position across frames the same way.
TEST(Decimator, MatchesTheExactSumToOneUnit) {
  static int32 in[40000], got[SOUND_WAVE_SIZE], want[SOUND_WAVE_SIZE];
  uint32 seed = 12345;
  auto noise = [&seed]() {
    seed = seed * 1664525u + 1013904223u;
    return static_cast<int32>((seed >> 8) % 82000);
  };
  for (const Table &t : kTables) {
    const int q = t.name[0] == 'S' ? 2 : 1;
    Settings(t.rate, q, t.pal);
    ReferenceFir ref(t.half, static_cast<uint32>(t.len * 2), t.rate, t.pal);
    int32 worst = 0, outputs = 0;
    for (int frame = 0; frame < 4; frame++) {
      for (uint32 i = 0; i < 40000; i++) {
        if (frame < 2)
          in[i] = noise();
        else
          in[i] = ((i / 1789) & 1) ? 82000 : (i % 997 == 0 ? 82000 : 0);
      }
      const int32 n = FirDecimate(in, got, 40000);
      ASSERT_EQ(n, ref.Run(in, want, 40000)) << t.name << " frame " << frame;
      for (int32 i = 0; i < n; i++) worst = std::max(worst, std::abs(got[i] - want[i]));
      outputs += n;
    }
    EXPECT_LE(worst, 1) << t.name;
    EXPECT_GT(outputs, 3000) << t.name;
  }
}
