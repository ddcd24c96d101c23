// Fixture ROMs that play a tone, run through the whole core (loader, processor, picture unit,
// sound unit) with the sound log on; the log is read back and its tone measured.
#include <gtest/gtest.h>
#include <cstdio>
#include <string>
#include <vector>
#include "driver.h"
#include "runner.h"
#include "soundharness.h"
#include "soundlog.h"
#include "tempdir.h"
#include "testhost.h"
#include "wave.h"

namespace {

// One run: the fixture to play, the sound quality (0 to 2) and the output rate in Hz.
struct RomCase {
  const char *rom;
  int q;
  uint32 rate;
};

// TEST_P needs a fixture parameterised on RomCase for GetParam; the base supplies it.
class SoundRom : public soundlog::LogTest<RomCase> {};

}  // namespace

TEST_P(SoundRom, ToneInTheLog) {
  const RomCase c = GetParam();
  size_t emitted = 0;
  std::vector<int32> s = soundlog::Logged(c.rom, c.q, c.rate, 60, &emitted);
  // Compared before the trim below changes the size: the log must hold exactly as many samples as
  // were emitted.
  ASSERT_EQ(s.size(), emitted);
  // Drops a sixth of a second, 7350 samples at 44100 Hz; the min keeps the end iterator inside a
  // shorter log.
  s.erase(s.begin(), s.begin() + std::min<size_t>(s.size(), c.rate / 6));  // settling
  // A near-silent log stops here, since a pitch measured on it would mean nothing.
  ASSERT_GT(apu::Rms(s), 1000.0);
  const std::string rom = c.rom;
  // The VRC7 fixtures are judged by their strongest frequency between 420 and 460 Hz, not by
  // Pitch.
  if (rom == "vrc7_tone" || rom == "nsf_vrc7.nsf") {
    EXPECT_NEAR(apu::PeakFrequency(s, c.rate, 420, 460), 440.0, 1.0);
  } else if (rom == "apu_noise300") {
    // The tolerance here is one sample of lag, not 1 Hz: a 300.7 Hz repeat at 48000 Hz is about
    // 159.6 samples.
    EXPECT_NEAR(apu::BestLag(s, apu::NoiseShortLag(c.rate)), apu::NoiseShortLag(c.rate), 1.0);
  } else {
    EXPECT_NEAR(apu::Pitch(s, c.rate), 440.0, 1.0);
  }
}

// Only the pulse runs at all nine pairs of quality and rate; the others take a subset. A repeated
// case would give a duplicate test name, which GoogleTest rejects.
INSTANTIATE_TEST_SUITE_P(
    Fixtures, SoundRom,
    ::testing::Values(RomCase{"apu_pulse440", 0, 44100}, RomCase{"apu_pulse440", 0, 48000},
                      RomCase{"apu_pulse440", 0, 96000}, RomCase{"apu_pulse440", 1, 44100},
                      RomCase{"apu_pulse440", 1, 48000}, RomCase{"apu_pulse440", 1, 96000},
                      RomCase{"apu_pulse440", 2, 44100}, RomCase{"apu_pulse440", 2, 48000},
                      RomCase{"apu_pulse440", 2, 96000}, RomCase{"apu_triangle440", 0, 48000},
                      RomCase{"apu_triangle440", 1, 96000}, RomCase{"apu_triangle440", 2, 44100},
                      RomCase{"apu_noise300", 0, 96000}, RomCase{"apu_noise300", 1, 44100},
                      RomCase{"apu_noise300", 2, 48000}, RomCase{"vrc7_tone", 0, 44100},
                      RomCase{"vrc7_tone", 0, 48000}, RomCase{"vrc7_tone", 1, 44100},
                      RomCase{"vrc7_tone", 1, 48000}, RomCase{"vrc7_tone", 2, 44100},
                      RomCase{"vrc7_tone", 2, 48000}, RomCase{"nsf_tone.nsf", 0, 44100},
                      RomCase{"nsf_tone.nsf", 1, 48000}, RomCase{"nsf_tone.nsf", 2, 44100},
                      RomCase{"nsf_vrc7.nsf", 0, 48000}, RomCase{"nsf_vrc7.nsf", 1, 44100},
                      RomCase{"nsf_vrc7.nsf", 2, 48000}, RomCase{"nsf_vrc6.nsf", 0, 44100},
                      RomCase{"nsf_vrc6.nsf", 1, 48000}, RomCase{"nsf_mmc5.nsf", 0, 48000},
                      RomCase{"nsf_mmc5.nsf", 1, 44100}, RomCase{"nsf_5b.nsf", 0, 44100},
                      RomCase{"nsf_5b.nsf", 1, 48000}, RomCase{"nsf_n106.nsf", 0, 48000},
                      RomCase{"nsf_n106.nsf", 1, 44100}, RomCase{"nsf_fds.nsf", 0, 48000},
                      RomCase{"nsf_fds.nsf", 1, 44100}),
    [](const ::testing::TestParamInfo<RomCase> &i) {
      char name[64];
      std::snprintf(name, sizeof(name), "%s_q%d_%u", i.param.rom, i.param.q, i.param.rate);
      std::string n = name;
      // GoogleTest allows only letters, digits and underscores in these names, so nsf_vrc7.nsf at
      // quality 0 and 48000 Hz becomes nsf_vrc7_nsf_q0_48000.
      for (char &ch : n)
        if (ch == '.') ch = '_';
      return n;
    });
