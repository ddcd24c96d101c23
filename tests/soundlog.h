// Runs a fixture ROM through the whole core with the sound log on and reads the log back.
#pragma once
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "driver.h"
#include "runner.h"
#include "tempdir.h"
#include "testhost.h"
#include "wave.h"

namespace soundlog {

inline uint32 Get32(const std::string &b, size_t o) {
  return uint8(b[o]) | (uint8(b[o + 1]) << 8) | (uint8(b[o + 2]) << 16) | (uint32(uint8(b[o + 3])) << 24);
}

// Emulates `frames` frames of the game at path at quality q and the given rate with the sound
// log on; returns the logged samples (checking the file) and the count the core emitted.
inline std::vector<int32> LoggedFile(const std::string &path, int q, uint32 rate, int frames,
                                     size_t *emitted) {
  testhost::TempDir dir;
  const std::string fn = dir / "tone.wav";
  ZORVI_Sound(static_cast<int>(rate));
  ZORVI_SetSoundQuality(q);
  EXPECT_TRUE(runner::Load(path.c_str())) << path;
  EXPECT_EQ(ZORVI_BeginWaveRecord(fn.c_str()), 1);
  *emitted = 0;
  for (int i = 0; i < frames; i++) {
    uint8 *gfx;
    int32 *sound;
    int32 n = 0;
    ZORVI_Emulate(&gfx, &sound, &n, 0);
    *emitted += n;
  }
  EXPECT_EQ(ZORVI_EndWaveRecord(), 1);
  const std::string b = testhost::ReadFile(fn);
  std::vector<int32> s;
  if (b.size() < 44 || b.compare(0, 4, "RIFF") || b.compare(8, 8, "WAVEfmt ") || b.compare(36, 4, "data")) {
    ADD_FAILURE() << "not a RIFF WAVE file";
    return s;
  }
  EXPECT_EQ(Get32(b, 4), b.size() - 8);
  EXPECT_EQ(Get32(b, 24), rate);
  EXPECT_EQ(Get32(b, 40), b.size() - 44);
  for (size_t o = 44; o + 1 < b.size(); o += 2) s.push_back(int16(uint8(b[o]) | (uint8(b[o + 1]) << 8)));
  return s;
}

// The same for fixture `rom`; names without an extension are cartridge images.
inline std::vector<int32> Logged(const char *rom, int q, uint32 rate, int frames, size_t *emitted) {
  std::string path = std::string(ZORV_FIXTURE_DIR) + "/" + rom;
  if (path.find('.', path.rfind('/')) == std::string::npos) path += ".nes";
  return LoggedFile(path, q, rate, frames, emitted);
}

// A test over fixture ROMs: a fresh core per case, the log and sound off afterwards.
template <class Param>
class LogTest : public ::testing::TestWithParam<Param> {
 protected:
  void SetUp() override {
    ASSERT_EQ(ZORVI_Initialize(), 1);
    testhost::Clear();
  }
  void TearDown() override {
    ZORVI_EndWaveRecord();
    ZORVI_CloseGame();
    ZORVI_Sound(0);
    ZORVI_Kill();
  }
};

}  // namespace soundlog
