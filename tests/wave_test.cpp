/*
 * Checks the recording of sound output to a WAV file, from opening a log to refusing or losing
 * one. Each test makes a temporary folder and starts the sound unit before it begins a log,
 * because a log is refused at rate 0. Samples reach the log either directly or through whole
 * emulated frames, and the bytes on disk are then read back and compared. The log is a single
 * shared state: a begin while one is open ends the earlier one, and an end without one returns 0.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <cstdio>
#include <iterator>
#include <string>
#include <vector>
#include "soundharness.h"
#include "tempdir.h"
#include "testhost.h"
#include "wave.h"

namespace {

std::vector<uint8> ReadAll(const std::string &fn) {
  const std::string s = testhost::ReadFile(fn);
  return std::vector<uint8>(s.begin(), s.end());
}
// WAV fields are little-endian. The top byte is cast before its shift because a byte of $80 or
// more shifted by 24 would not fit in an int.
uint32 Get32(const std::vector<uint8> &b, size_t o) {
  return b[o] | (b[o + 1] << 8) | (b[o + 2] << 16) | (static_cast<uint32>(b[o + 3]) << 24);
}
uint32 Get16(const std::vector<uint8> &b, size_t o) { return b[o] | (b[o + 1] << 8); }

// Checks the header against the file's own size and the rate.
void ExpectHeader(const std::vector<uint8> &b, uint32 rate) {
  // A failed ASSERT leaves only this helper, not the calling test, but it does keep the fixed
  // offsets below within the buffer.
  ASSERT_GE(b.size(), 44u);
  EXPECT_EQ(std::string(b.begin(), b.begin() + 4), "RIFF");
  // The RIFF size leaves out its own first 8 bytes, so an empty log of 44 bytes holds 36 here.
  EXPECT_EQ(Get32(b, 4), b.size() - 8);
  EXPECT_EQ(std::string(b.begin() + 8, b.begin() + 16), "WAVEfmt ");
  EXPECT_EQ(Get32(b, 16), 16u);
  EXPECT_EQ(Get16(b, 20), 1u);
  EXPECT_EQ(Get16(b, 22), 1u);
  EXPECT_EQ(Get32(b, 24), rate);
  // One channel of 16-bit samples takes 2 bytes a sample: 44100 Hz gives 88200 bytes a second.
  EXPECT_EQ(Get32(b, 28), rate * 2);
  EXPECT_EQ(Get16(b, 32), 2u);
  EXPECT_EQ(Get16(b, 34), 16u);
  EXPECT_EQ(std::string(b.begin() + 36, b.begin() + 40), "data");
  EXPECT_EQ(Get32(b, 40), b.size() - 44);
}

}  // namespace

TEST(WaveLog, EmptyLog) {
  testhost::TempDir dir;
  apu::Start(44100, 0);
  const std::string fn = dir / "empty.wav";
  ASSERT_EQ(ZORVI_BeginWaveRecord(fn.c_str()), 1);
  EXPECT_EQ(ZORVI_EndWaveRecord(), 1);
  EXPECT_EQ(ZORVI_EndWaveRecord(), 0);
  std::vector<uint8> b = ReadAll(fn);
  EXPECT_EQ(b.size(), 44u);
  ExpectHeader(b, 44100);
  EXPECT_EQ(Get32(b, 4), 36u);
  EXPECT_EQ(Get32(b, 40), 0u);
}

TEST(WaveLog, SamplesAndHeaderAfterEveryWrite) {
  testhost::TempDir dir;
  apu::Start(48000, 0);
  const std::string fn = dir / "data.wav";
  ASSERT_EQ(ZORVI_BeginWaveRecord(fn.c_str()), 1);
  // Only the low 16 bits of a sample are stored: $12345678 ends up as the bytes 78 56.
  int32 a[] = {0, 1, -1, 32767, -32768, 0x12345678};
  // The result counts bytes, not samples.
  EXPECT_EQ(ZORV_WriteWaveData(a, 6), 12);
  EXPECT_EQ(ZORV_WriteWaveData(a, 0), 0);
  std::vector<uint8> b = ReadAll(fn);  // still open: the header already matches
  ASSERT_EQ(b.size(), 56u);
  ExpectHeader(b, 48000);
  const uint8 expect[] = {0x00, 0x00, 0x01, 0x00, 0xFF, 0xFF, 0xFF, 0x7F, 0x00, 0x80, 0x78, 0x56};
  EXPECT_EQ(std::vector<uint8>(b.begin() + 44, b.end()), std::vector<uint8>(std::begin(expect), std::end(expect)));
  EXPECT_EQ(ZORV_WriteWaveData(a + 1, 2), 4);
  ZORVI_Sound(96000);  // the header keeps the rate the log started with
  EXPECT_EQ(ZORVI_EndWaveRecord(), 1);
  b = ReadAll(fn);
  ASSERT_EQ(b.size(), 60u);
  ExpectHeader(b, 48000);
  EXPECT_EQ(ZORV_WriteWaveData(a, 6), 0);  // no log
}

TEST(WaveLog, FramesOfTheSoundUnit) {
  testhost::TempDir dir;
  apu::Start(44100, 1);
  // The channel is enabled first, since a write to $4003 loads the length counter only of an
  // enabled channel.
  apu::W(0x4015, 0x01);
  apu::W(0x4000, 0xBF);
  apu::W(0x4002, 0xFD);
  apu::W(0x4003, 0x00);
  const std::string fn = dir / "frames.wav";
  ASSERT_EQ(ZORVI_BeginWaveRecord(fn.c_str()), 1);
  std::vector<int32> all;
  for (int i = 0; i < 5; i++) {
    std::vector<int32> f = apu::Frame(apu::FrameCycles(i, false));
    all.insert(all.end(), f.begin(), f.end());
  }
  timestamp = 0;
  EXPECT_EQ(FlushEmulateSound(), 0);  // an empty frame logs nothing
  ASSERT_EQ(ZORVI_EndWaveRecord(), 1);
  std::vector<uint8> b = ReadAll(fn);
  ExpectHeader(b, 44100);
  ASSERT_EQ(b.size(), 44 + 2 * all.size());
  // Get16 returns an unsigned value, so the cast restores the sign: $FFFF becomes -1.
  for (size_t i = 0; i < all.size(); i++)
    ASSERT_EQ(static_cast<int16>(Get16(b, 44 + 2 * i)), all[i]) << i;
}

TEST(WaveLog, RefusedWhileSoundIsOff) {
  testhost::TempDir dir;
  apu::Start(0, 0);
  // Errors of earlier tests are dropped, so the single one counted below comes from the refused
  // begin.
  testhost::Clear();
  const std::string fn = dir / "off.wav";
  EXPECT_EQ(ZORVI_BeginWaveRecord(fn.c_str()), 0);
  EXPECT_EQ(testhost::errors.size(), 1u);
  struct stat st;
  EXPECT_NE(stat(fn.c_str(), &st), 0);
  EXPECT_EQ(ZORVI_EndWaveRecord(), 0);
}

TEST(WaveLog, SecondBeginEndsTheFirst) {
  testhost::TempDir dir;
  apu::Start(44100, 0);
  const std::string a = dir / "a.wav", b = dir / "b.wav";
  int32 s[] = {5, 6, 7};
  ASSERT_EQ(ZORVI_BeginWaveRecord(a.c_str()), 1);
  ZORV_WriteWaveData(s, 3);
  // No end call comes between: the first file must still be complete, 44 + 3 * 2 = 50 bytes.
  ASSERT_EQ(ZORVI_BeginWaveRecord(b.c_str()), 1);
  ZORV_WriteWaveData(s, 1);
  ASSERT_EQ(ZORVI_EndWaveRecord(), 1);
  std::vector<uint8> fa = ReadAll(a), fb = ReadAll(b);
  EXPECT_EQ(fa.size(), 50u);
  ExpectHeader(fa, 44100);
  EXPECT_EQ(fb.size(), 46u);
  ExpectHeader(fb, 44100);
}

TEST(WaveLog, OpenAndWriteErrors) {
  testhost::TempDir dir;
  apu::Start(44100, 0);
  testhost::Clear();
  EXPECT_EQ(ZORVI_BeginWaveRecord((dir / "no_such_folder/x.wav").c_str()), 0);
  EXPECT_EQ(testhost::errors.size(), 1u);
  EXPECT_EQ(ZORVI_EndWaveRecord(), 0);

  struct stat st;
  if (stat("/dev/full", &st) != 0) GTEST_SKIP() << "no /dev/full to fail writes";
  testhost::Clear();
  ASSERT_EQ(ZORVI_BeginWaveRecord("/dev/full"), 1);  // the header is still buffered
  int32 s[64] = {};
  ZORV_WriteWaveData(s, 64);
  EXPECT_EQ(testhost::errors.size(), 1u);    // the write fails: the log ends with a message
  EXPECT_EQ(ZORV_WriteWaveData(s, 64), 0);
  EXPECT_EQ(ZORVI_EndWaveRecord(), 0);
}
