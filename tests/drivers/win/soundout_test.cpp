// Sound output: the fill target, the room in the ring from scripted play positions (wraps,
// a dry ring, a full one), writes in pieces, silencing, restarts on setting changes, and a
// game's sound through the frame step into SDL's file driver.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "configtab.h"
#include "driver.h"
#include "fronttest.h"
#include "main.h"
#include "menu.h"
#include "msglog.h"
#include "plat.h"
#include "sound_sdl.h"
#include "soundout.h"
#include "throttle.h"
#include "window.h"
#include "events.h"

namespace {

// No test ever plays on the developer's speakers.
const bool quiet = [] { return setenv("SDL_AUDIODRIVER", "dummy", 0) == 0; }();

// Play positions the ring reports, one per read; the last one stays.
std::deque<uint32> positions;
uint32 ScriptedPosition() {
  uint32 p = positions.front();
  if (positions.size() > 1) positions.pop_front();
  return p;
}

std::vector<uint8> RingBytes() {
  plat::SoundRegion r;
  std::vector<uint8> out;
  if (!plat::SoundLock(0, DSBufferSize, &r)) return out;
  out.assign(r.p1, r.p1 + r.n1);
  plat::SoundUnlock(r);
  return out;
}

class FrontSound : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(quiet);
    fronttest::ResetFront();
    soundo = 1;
    positions = {0};
    plat::SoundScriptPlayPosition(ScriptedPosition);
  }
  void TearDown() override {
    TrashSound();
    plat::SoundScriptPlayPosition(nullptr);
    SetConfigDefaults();
  }
  void Open() {
    ASSERT_EQ(InitSound(), 1) << LogView();
    ASSERT_EQ(DSBufferSize, 65536u);
    ASSERT_EQ(RawCanWrite(), BufHowMuch);  // starts playing from 0, nothing written yet
  }
};

TEST_F(FrontSound, FillTargetTable) {
  struct Case {
    int rate, ms, options;
    uint32 bytes;
  } cases[] = {
      {44100, 50, 6, 4410},    // 2,205 samples
      {11025, 15, 7, 165},     // 8-bit
      {22050, 100, 6, 4410},
      {48000, 20, 6, 1920},
      {96000, 200, 7, 19200},  // 8-bit: below half the ring
      {96000, 200, 6, 32766},  // 38,400 would pass half the ring: held below it
      {0, 50, 6, 4410},        // a rate from a damaged configuration: the default
      {44100, 5000, 6, 17640}, // longer than the dialog offers: its 200 ms
  };
  for (const Case &c : cases) {
    soundrate = c.rate;
    soundbuftime = c.ms;
    soundoptions = c.options;
    ASSERT_EQ(InitSound(), 1);
    EXPECT_EQ(BufHowMuch, c.bytes) << c.rate << " Hz " << c.ms << " ms";
    EXPECT_EQ(bittage, (c.options & 1) ? 0 : 1);
    EXPECT_EQ(GetMaxSound(), static_cast<int>(c.bytes >> bittage));
    EXPECT_LT(BufHowMuch, DSBufferSize / 2);
    TrashSound();
  }
}

TEST_F(FrontSound, RoomFromThePositionsTable) {
  Open();
  ASSERT_EQ(BufHowMuch, 4410u);
  struct Case {
    uint32 w, p, room, wafter;
  } cases[] = {
      {1000, 1000, 4410, 1000},    // empty: the whole target
      {3000, 1000, 2410, 3000},
      {5410, 1000, 0, 5410},       // filled up to the target
      {64000, 63126, 3536, 64000}, // the limit (2,000) has wrapped, the writer not yet
      {100, 65000, 3774, 100},     // the writer has wrapped, the play position not yet
      {1000, 3000, 0, 7410},       // ran dry: the writer skips to the limit
      // Ran dry across the end of the ring: the room is counted from the new positions, never
      // a whole ring over data still to be played.
      {65000, 200, 0, 4610},
  };
  for (const Case &c : cases) {
    ToWritePos = c.w;
    positions = {c.p};
    EXPECT_EQ(RawCanWrite(), c.room) << "W " << c.w << " P " << c.p;
    EXPECT_EQ(ToWritePos, c.wafter) << "W " << c.w << " P " << c.p;
    EXPECT_EQ(GetWriteSound(), static_cast<int>(c.room >> 1)) << "W " << c.w << " P " << c.p;
  }
}

TEST_F(FrontSound, StoppedRingStartsAgainAtZero) {
  Open();
  ToWritePos = 1234;
  positions = {1000};
  EXPECT_EQ(CheckDStatus(), 1);
  EXPECT_EQ(ToWritePos, 1234u);  // playing: left alone
  plat::SoundStopPlaying();
  EXPECT_EQ(CheckDStatus(), 1);
  EXPECT_EQ(ToWritePos, 0u);
  EXPECT_TRUE(plat::SoundStatus() & plat::SOUND_PLAYING);
}

TEST_F(FrontSound, LostDeviceIsRestored) {
  Open();
  ToWritePos = 3000;
  uint8 mark = 0x5A;
  RawWrite(&mark, 1);
  plat::SoundLoseDevice();
  EXPECT_TRUE(plat::SoundStatus() & plat::SOUND_LOST);
  positions = {0};
  EXPECT_EQ(RawCanWrite(), 4410u);  // restored and started again at offset 0
  EXPECT_EQ(ToWritePos, 0u);
  EXPECT_EQ(plat::SoundStatus(), uint32{plat::SOUND_PLAYING});
  EXPECT_EQ(RingBytes()[3000], 0x5A);  // the ring kept its bytes
}

TEST_F(FrontSound, WriteWaitsForRoomAndWraps) {
  Open();
  // 500 bytes free at first, wrapping at the ring's end; then the play position moves on.
  const uint32 p0 = 65300 + 500 - 4410;  // the limit 500 past W = 65,300, across the end
  ToWritePos = 65300;
  positions = {p0, p0, p0, p0 + 1000};
  std::vector<uint8> data(1470);
  for (size_t i = 0; i < data.size(); i++) data[i] = static_cast<uint8>(i * 7 + 1);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(RawWrite(data.data(), static_cast<uint32>(data.size())), 1);
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1));
  EXPECT_EQ(ToWritePos, (65300u + 1470u) % 65536u);
  std::vector<uint8> ring = RingBytes();
  ASSERT_EQ(ring.size(), 65536u);
  for (size_t i = 0; i < data.size(); i++)
    ASSERT_EQ(ring[(65300 + i) % 65536], data[i]) << i;
  EXPECT_EQ(ring[(65300 + 1470) % 65536], 0);  // nothing past the end of the write
  EXPECT_EQ(RawWrite(data.data(), 0), 1);
}

// A full ring that the device empties only after 40 ms: the writer sleeps until the room
// should be there instead of looking every millisecond (which kept a core busy at 60 frames a
// second), and still writes all of it once the position moves.
uint64 fullsince = 0;
int reads = 0;
uint32 EmptiedAfter40Ms() {
  reads++;
  return plat::ClockTicks() - fullsince < 40000000ull ? 0u : 2000u;
}

TEST_F(FrontSound, FullRingWaitSleepsInsteadOfPolling) {
  Open();
  ToWritePos = 4410;  // full up to the fill target
  reads = 0;
  fullsince = plat::ClockTicks();
  plat::SoundScriptPlayPosition(EmptiedAfter40Ms);
  std::vector<uint8> data(1470, 0x33);  // a frame of 16-bit samples
  EXPECT_EQ(RawWrite(data.data(), static_cast<uint32>(data.size())), 1);
  EXPECT_GE(plat::ClockTicks() - fullsince, 40000000ull);
  EXPECT_EQ(ToWritePos, 4410u + 1470u);
  EXPECT_LT(reads, 20);
}

TEST_F(FrontSound, StalledDeviceDoesNotHangTheWriter) {
  Open();
  ToWritePos = 4410;  // full, and the play position never moves
  positions = {0};
  uint8 b[16] = {};
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(RawWrite(b, sizeof b), 1);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  EXPECT_EQ(ToWritePos, 4410u);
}

TEST_F(FrontSound, StopSoundSilencesTheWholeRing) {
  for (int options : {6, 7}) {
    soundoptions = options;
    Open();
    ToWritePos = 0;
    std::vector<uint8> loud(BufHowMuch, 0x55);
    RawWrite(loud.data(), static_cast<uint32>(loud.size()));
    EXPECT_EQ(RingBytes()[10], 0x55);
    StopSound();
    const uint8 silence = options & 1 ? 0x80 : 0;
    std::vector<uint8> ring = RingBytes();
    ASSERT_EQ(ring.size(), 65536u);
    for (size_t i = 0; i < ring.size(); i++) ASSERT_EQ(ring[i], silence) << i;
    EXPECT_TRUE(plat::SoundStatus() & plat::SOUND_PLAYING);  // it goes on playing
    TrashSound();
  }
}

TEST_F(FrontSound, SettingChangesRestartTheOutput) {
  Open();
  // Forcing 8-bit sound while it runs: a new ring of 8-bit silence.
  SoundSetOptions(soundoptions | 1);
  EXPECT_EQ(soundo, 1);
  EXPECT_EQ(bittage, 0);
  EXPECT_EQ(BufHowMuch, 2205u);
  EXPECT_EQ(RingBytes()[0], 0x80);
  // A rate below 44,100 Hz takes the quality down to low.
  soundquality = 1;
  SoundSetRate(22050);
  EXPECT_EQ(soundquality, 0);
  EXPECT_EQ(BufHowMuch, 1102u);
  SoundSetQuality(2);
  EXPECT_EQ(soundquality, 0);
  SoundSetRate(44100);
  SoundSetQuality(2);
  EXPECT_EQ(soundquality, 2);
  // The length takes effect at the next write, without a restart.
  SoundSetBufTime(100);
  EXPECT_EQ(BufHowMuch, 4410u);
  EXPECT_EQ(RawCanWrite(), 4410u);
  // Off and on again.
  SoundSetEnabled(0);
  EXPECT_EQ(soundo, 0);
  EXPECT_FALSE(plat::SoundIsOpen());
  EXPECT_EQ(RawCanWrite(), 0u);
  EXPECT_EQ(RawWrite(&soundo, 4), 1);  // nothing to write into: dropped
  SoundSetOptions(6);                  // with sound off only the option changes
  EXPECT_FALSE(plat::SoundIsOpen());
  SoundSetEnabled(1);
  EXPECT_EQ(soundo, 1);
  EXPECT_EQ(bittage, 1);
}

TEST_F(FrontSound, NoDeviceTurnsSoundOff) {
  // An audio driver that does not exist.
  const char *old = getenv("SDL_AUDIODRIVER");
  std::string keep = old ? old : "";
  setenv("SDL_AUDIODRIVER", "nonexistent", 1);
  EXPECT_EQ(InitSound(), 0);
  setenv("SDL_AUDIODRIVER", keep.c_str(), 1);
  ASSERT_FALSE(fronttest::boxes.empty());
  EXPECT_EQ(fronttest::boxes.back().text, "DirectSound: Error creating DirectSound object.");
  EXPECT_FALSE(plat::SoundIsOpen());
  EXPECT_EQ(RawCanWrite(), 0u);
}

// Ten seconds of a game's sound through the frame step, with SDL's file driver as the device
// (the CTest test frontend_sound_disk sets it up).
TEST(FrontSoundDisk, TenSecondsPacedBySound) {
  const char *driver = getenv("SDL_AUDIODRIVER");
  const char *file = getenv("SDL_DISKAUDIOFILE");
  if (!driver || std::string(driver) != "disk" || !file)
    GTEST_SKIP() << "runs as the CTest test frontend_sound_disk";
  fronttest::ResetFront();
  std::string dir = fronttest::ScratchDir();
  ASSERT_EQ(ZORVI_Initialize(), 1);
  ZORVI_SetBaseDirectory(dir.c_str());
  ASSERT_TRUE(plat::Init(0, nullptr));
  ASSERT_EQ(CreateMainWindow(), 1);
  soundo = 1;
  tmethod = 1;
  tfreq = plat::ClockFreq() << 16;
  ASSERT_EQ(ALoad(ZORV_FIXTURE_DIR "/apu_pulse440.nes"), 1);
  ASSERT_EQ(InitSound(), 1);
  ASSERT_EQ(plat::SoundDriver(), "disk");

  const uint64 start = plat::ClockTicks();
  int64 samples = 0;
  for (int frame = 0; frame < 600; frame++) {
    uint8 *gfx = nullptr;
    int32 *sound = nullptr;
    int32 count = 0;
    ZORVI_Emulate(&gfx, &sound, &count, 0);
    ASSERT_GT(count, 0);
    samples += count;
    ZORVD_Update(gfx, sound, count);
  }
  const double secs = static_cast<double>(plat::ClockTicks() - start) / plat::ClockFreq();
  TrashSound();
  ZORVI_CloseGame();
  GI = nullptr;
  plat::DestroyMainWindow();
  ZORVI_Kill();

  EXPECT_EQ(ltime, 0u);  // the clock throttle never ran: the sound paced every frame
  const double fps = 600 / secs;
  EXPECT_GT(fps, 55.0);
  EXPECT_LT(fps, 65.0);
  EXPECT_NEAR(static_cast<double>(samples) / 44100, 9.98, 0.05);  // the core's own count

  // 16-bit mono at 44,100 Hz: about ten seconds of it, the square wave at 440 Hz.
  std::string raw = fronttest::ReadFile(file);
  const size_t n = raw.size() / 2;
  EXPECT_GT(n / 44100.0, 9.5);
  EXPECT_LT(n / 44100.0, secs + 1.0);
  std::vector<int16> s(n);
  memcpy(s.data(), raw.data(), n * 2);
  // Sign changes around the middle value in five seconds from the second second on.
  const size_t from = 44100, to = 6 * 44100;
  ASSERT_GT(n, to);
  int lo = 32767, hi = -32768;
  for (size_t i = from; i < to; i++) {
    lo = std::min<int>(lo, s[i]);
    hi = std::max<int>(hi, s[i]);
  }
  EXPECT_GT(hi - lo, 1000);
  const int mid = (lo + hi) / 2;
  int changes = 0;
  for (size_t i = from + 1; i < to; i++) changes += (s[i - 1] < mid) != (s[i] < mid);
  EXPECT_NEAR(changes / 5.0 / 2, 440.4, 5.0);
}

}  // namespace
