// Frame pacing against a fake clock and a fake sound ring: when frames wait, when they are
// late, which pictures are skipped, and what is written to the ring.
#include <gtest/gtest.h>

#include <vector>

#include "fronttest.h"
#include "main.h"
#include "soundout.h"
#include "throttle.h"

namespace {

uint64 now;
std::vector<unsigned> sleeps;
std::vector<uint8 *> blits;
uint32 room;                       // what the ring reports free, in bytes
std::vector<std::vector<uint8>> writes;

uint64 FakeNow() { return now; }
// Time passes only while sleeping; even a sleep of 0 ms takes a tenth of one.
void FakeSleep(unsigned ms) {
  sleeps.push_back(ms);
  now += static_cast<uint64>(ms) * 1000000 + 100000;
}
uint32 FakeRoom() { return room; }
int FakeWrite(void *data, uint32 bytes) {
  const uint8 *b = static_cast<const uint8 *>(data);
  writes.emplace_back(b, b + bytes);
  room = bytes > room ? 0 : room - bytes;
  return 1;
}
void FakeBlit(uint8 *x) { blits.push_back(x); }

class FrontPacing : public ::testing::Test {
 protected:
  PaceHooks saved;
  uint8 frame[256 * 240];
  uint64 period;
  void SetUp() override {
    fronttest::ResetFront();
    saved = pace;
    pace = {FakeNow, FakeSleep, FakeRoom, FakeWrite, FakeBlit};
    now = 1000000000000ull;
    sleeps.clear();
    blits.clear();
    writes.clear();
    room = 0;
    soundo = 0;
    eoptions = 0;
    tfreq = 1000000000ull << 16;  // a nanosecond clock
    desiredfps = 1008307711u >> 8;  // NTSC
    period = FramePeriod();
    bittage = 1;
  }
  void TearDown() override { pace = saved; }
};

TEST_F(FrontPacing, PeriodOfTheNtscFrame) {
  EXPECT_EQ(period, 16638988u);  // ns: 65536e9 / 3938701, about 1 / 60.0998 s
}

TEST_F(FrontPacing, FirstFrameResynchronises) {
  EXPECT_EQ(ThrottleWait(), 0);
  EXPECT_EQ(ltime, now);
  EXPECT_TRUE(sleeps.empty());
}

TEST_F(FrontPacing, OnTimeFrameSleepsUntilDue) {
  ltime = now;
  const uint64 start = now;
  EXPECT_EQ(ThrottleWait(), 0);
  // 16.64 ms to wait: whole milliseconds first, then short sleeps up to the due time.
  ASSERT_GE(sleeps.size(), 2u);
  EXPECT_EQ(sleeps[0], 16u);
  EXPECT_EQ(sleeps.back(), 0u);
  EXPECT_EQ(ltime, start + period);  // advanced by exactly one period, rounding not carried
  EXPECT_GE(now, start + period);
  EXPECT_LT(now, start + period + 1000000);
}

TEST_F(FrontPacing, BehindMarksLateAndSkipsUpToTheLimit) {
  maxconbskip = 1;
  ltime = now - period * 7 / 2;  // 3.5 periods behind
  const uint64 start = ltime;
  ThrottleStep(frame);  // 2.5 behind after this frame: late, skipped
  EXPECT_EQ(ltime, start + period);
  EXPECT_TRUE(blits.empty());
  EXPECT_EQ(skipcount, 1);
  ThrottleStep(frame);  // still late, but the limit of one skip in a row was reached
  EXPECT_EQ(blits.size(), 1u);
  EXPECT_EQ(skipcount, 0);
  ThrottleStep(frame);  // half a period behind: on time
  EXPECT_EQ(blits.size(), 2u);
  EXPECT_TRUE(sleeps.empty());
  ThrottleStep(frame);  // ahead now: waits for its time
  EXPECT_FALSE(sleeps.empty());
  EXPECT_EQ(ltime, start + 4 * period);
}

TEST_F(FrontPacing, FarBehindJumpsToNow) {
  ltime = now - tfreq * 4 / desiredfps;  // four periods, as one division
  ThrottleStep(frame);
  EXPECT_EQ(ltime, now);
  EXPECT_EQ(blits.size(), 1u);
  EXPECT_EQ(skipcount, 0);
}

TEST_F(FrontPacing, NoThrottleOptionNeverSleeps) {
  eoptions = EO_NOTHROTTLE;
  ltime = now;
  for (int i = 0; i < 5; i++) ThrottleStep(frame);
  EXPECT_TRUE(sleeps.empty());
  EXPECT_EQ(blits.size(), 5u);
}

TEST_F(FrontPacing, ClockThrottlesOnlyWhenSoundCannotPace) {
  struct Case {
    int sound, nofocus, options, nowaiting;
    uint32 eopt;
    bool want;
  } cases[] = {
      {0, 0, 6, 0, 0, true},  {1, 0, 6, 0, 0, false}, {1, 1, 0, 0, 0, true},
      {1, 1, 2, 0, 0, false}, {0, 0, 6, 1, 0, false}, {0, 0, 6, 2, 0, false},
      {0, 0, 6, 0, EO_NOTHROTTLE, false},
  };
  for (const Case &c : cases) {
    soundo = c.sound;
    nofocus = c.nofocus;
    soundoptions = c.options;
    NoWaiting = c.nowaiting;
    eoptions = c.eopt;
    EXPECT_EQ(ClockThrottles(), c.want);
  }
}

TEST_F(FrontPacing, ZeroSkipLimitDrawsEveryPicture) {
  maxconbskip = 0;
  ltime = now - period * 3;
  ThrottleStep(frame);
  EXPECT_EQ(blits.size(), 1u);
}

TEST_F(FrontPacing, FastForwardSkipsUpToItsLimit) {
  NoWaiting = 1;
  ffbskip = 3;
  maxconbskip = 0;
  for (int i = 0; i < 8; i++) ThrottleStep(frame);
  EXPECT_EQ(blits.size(), 2u);  // every fourth picture
  EXPECT_TRUE(sleeps.empty());
}

TEST_F(FrontPacing, SoundWrittenAsSixteenBitSamples) {
  BufHowMuch = 1470 * 2;
  room = 1000 * 2;
  int32 buf[800];
  for (int i = 0; i < 800; i++) buf[i] = (i << 16) | (0x8000 + i);  // high bits are ignored
  SoundStep(frame, buf, 800);
  size_t bytes = 0;
  for (auto &w : writes) bytes += w.size();
  EXPECT_EQ(bytes, 1600u);
  EXPECT_EQ(writes[0][0], 0x00);
  EXPECT_EQ(writes[0][1], 0x80);
  EXPECT_EQ(blits.size(), 1u);  // room left for 200 samples: not behind
}

TEST_F(FrontPacing, EightBitSamplesFlipTheTopBit) {
  bittage = 0;
  BufHowMuch = 4000;
  room = 2000;
  int32 buf[3] = {0, 0x7F00, -0x8000};
  SoundStep(frame, buf, 3);
  ASSERT_EQ(writes.size(), 1u);
  EXPECT_EQ(writes[0], (std::vector<uint8>{0x80, 0xFF, 0x00}));
}

TEST_F(FrontPacing, BehindTheSoundCardSkipsAndDropsTheRest) {
  maxconbskip = 9;
  BufHowMuch = 100000;
  room = 20000;  // samples of room after the frame: far more than 90 % of a frame
  std::vector<int32> buf(735, 0);
  SoundStep(frame, buf.data(), 735);
  EXPECT_TRUE(blits.empty());
  EXPECT_EQ(skipcount, 1);
  ASSERT_EQ(writes.size(), 1u);
  EXPECT_EQ(writes[0].size(), 735u * 2);
}

TEST_F(FrontPacing, DryRingMakesEveryFrameACandidate) {
  BufHowMuch = 2000;
  room = 2000;  // all free: the ring ran dry
  std::vector<int32> buf(900, 0);
  SoundStep(frame, buf.data(), 900);
  EXPECT_EQ(uflow, 1);
  EXPECT_TRUE(blits.empty());
  room = 100;  // full again: room no more than the frame
  SoundStep(frame, buf.data(), 900);
  EXPECT_EQ(uflow, 0);
}

TEST_F(FrontPacing, LongFramesWrittenInPiecesThatFit) {
  std::vector<int32> buf(MBUFFER_SAMPLES * 2 + 5, 1);
  WriteSamples(buf.data(), static_cast<int>(buf.size()));
  ASSERT_EQ(writes.size(), 3u);
  EXPECT_EQ(writes[0].size(), MBUFFER_SAMPLES * 2u);
  EXPECT_EQ(writes[2].size(), 10u);
}

TEST_F(FrontPacing, FastForwardWithSoundNeverWaits) {
  NoWaiting = 1;
  ffbskip = 0;
  BufHowMuch = 100000;
  room = 100 * 2;
  std::vector<int32> buf(735, 0);
  SoundStep(frame, buf.data(), 735);
  size_t bytes = 0;
  for (auto &w : writes) bytes += w.size();
  EXPECT_EQ(bytes, 200u);  // only what fitted; the rest dropped
  EXPECT_EQ(blits.size(), 1u);
}

}  // namespace
