// The FM synthesiser: instrument decoding, table arithmetic, the envelope's timing and the
// register rules, on an instance driven directly.
#include "mappers/opll/opll.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>
#include "crc32.h"

namespace {

constexpr uint32 kClock = 3579545;
constexpr double kChipRate = kClock / 72.0;

struct OpllFixture : ::testing::Test {
  OPLL *o = nullptr;
  void SetUp() override { o = OPLL_new(kClock, 44100); ASSERT_NE(o, nullptr); }
  void TearDown() override { OPLL_delete(o); }
  int32 Sample() {
    int32 v = 0;
    moocow(o, &v, 1, 0);
    return v - 0x8000;
  }
  // Samples until the slot leaves `mode` (at most `limit`).
  int Until(int slot, int32 mode, int limit) {
    int n = 0;
    while (o->slot[slot].eg_mode == mode && n < limit) {
      Sample();
      n++;
    }
    return n;
  }
};

struct Decoded {
  int inst, carrier;
  uint32 TL, FB, EG, ML, AR, DR, SL, RR, KR, KL, AM, PM, WF;
};

// Each built-in instrument's bytes decoded by hand: modulator row, then carrier row.
constexpr Decoded kBuiltIn[] = {
    {1, 0, 4, 6, 0, 3, 8, 13, 4, 2, 0, 0, 0, 0, 0},  {1, 1, 0, 0, 1, 1, 15, 2, 1, 7, 0, 0, 0, 0, 0},
    {2, 0, 5, 6, 0, 3, 9, 9, 6, 3, 1, 0, 0, 0, 1},   {2, 1, 0, 0, 0, 1, 9, 6, 1, 2, 0, 0, 0, 1, 0},
    {3, 0, 16, 2, 1, 1, 15, 0, 3, 2, 1, 0, 0, 0, 1}, {3, 1, 0, 0, 0, 1, 9, 12, 0, 2, 1, 0, 0, 0, 0},
    {4, 0, 29, 7, 1, 1, 9, 15, 2, 0, 0, 0, 0, 0, 0}, {4, 1, 0, 0, 1, 1, 6, 4, 2, 7, 0, 0, 0, 1, 0},
    {5, 0, 30, 6, 1, 2, 15, 0, 0, 8, 0, 0, 0, 0, 0}, {5, 1, 0, 0, 1, 1, 7, 6, 2, 8, 0, 0, 0, 0, 0},
    {6, 0, 6, 0, 0, 2, 15, 0, 0, 3, 0, 0, 0, 0, 0},  {6, 1, 0, 0, 0, 1, 15, 2, 9, 5, 0, 0, 0, 0, 0},
    {7, 0, 28, 7, 1, 1, 8, 2, 1, 6, 0, 0, 0, 0, 0},  {7, 1, 0, 0, 1, 1, 8, 1, 0, 7, 0, 0, 0, 1, 0},
    {8, 0, 26, 7, 1, 3, 14, 15, 2, 5, 0, 0, 0, 0, 0}, {8, 1, 0, 0, 1, 1, 8, 2, 1, 5, 0, 0, 0, 0, 1},
    {9, 0, 31, 0, 1, 5, 8, 6, 2, 0, 0, 0, 0, 0, 0},  {9, 1, 0, 0, 0, 1, 4, 1, 1, 1, 1, 0, 0, 0, 0},
    {10, 0, 31, 7, 0, 5, 14, 4, 1, 1, 0, 0, 1, 0, 1}, {10, 1, 0, 0, 0, 1, 10, 2, 1, 2, 0, 0, 0, 0, 0},
    {11, 0, 43, 5, 0, 7, 11, 4, 2, 4, 0, 0, 0, 0, 0}, {11, 1, 0, 0, 0, 1, 15, 1, 15, 4, 0, 1, 1, 1, 0},
    {12, 0, 17, 6, 1, 1, 9, 6, 1, 3, 0, 0, 0, 1, 0}, {12, 1, 0, 0, 1, 3, 9, 6, 1, 6, 0, 0, 0, 0, 0},
    {13, 0, 19, 5, 0, 1, 8, 2, 3, 1, 0, 3, 0, 0, 0}, {13, 1, 0, 0, 0, 2, 10, 2, 5, 1, 0, 0, 0, 0, 0},
    {14, 0, 13, 2, 1, 1, 12, 3, 2, 4, 0, 0, 0, 1, 0}, {14, 1, 0, 0, 1, 2, 7, 15, 0, 5, 0, 0, 0, 0, 0},
    {15, 0, 14, 0, 1, 1, 10, 1, 4, 4, 0, 0, 0, 0, 0}, {15, 1, 0, 0, 1, 2, 10, 0, 1, 7, 0, 0, 0, 1, 0},
    // The user instrument after $00-$07 = C5 6A 3F D9 7B E4 9A 2C.
    {0, 0, 63, 1, 0, 5, 7, 11, 9, 10, 0, 0, 1, 1, 1},  {0, 1, 0, 0, 1, 10, 14, 4, 2, 12, 0, 3, 0, 1, 1},
};

void ExpectPatch(const OPLL_PATCH &p, const Decoded &d) {
  EXPECT_EQ(p.TL, d.TL);
  EXPECT_EQ(p.FB, d.FB);
  EXPECT_EQ(p.EG, d.EG);
  EXPECT_EQ(p.ML, d.ML);
  EXPECT_EQ(p.AR, d.AR);
  EXPECT_EQ(p.DR, d.DR);
  EXPECT_EQ(p.SL, d.SL);
  EXPECT_EQ(p.RR, d.RR);
  EXPECT_EQ(p.KR, d.KR);
  EXPECT_EQ(p.KL, d.KL);
  EXPECT_EQ(p.AM, d.AM);
  EXPECT_EQ(p.PM, d.PM);
  EXPECT_EQ(p.WF, d.WF);
}

uint32 Crc(const void *p, size_t n) { return CalcCRC32(0, static_cast<const uint8 *>(p), n); }

}  // namespace

TEST_F(OpllFixture, EveryInstrumentDecodes) {
  const uint8 user[8] = {0xC5, 0x6A, 0x3F, 0xD9, 0x7B, 0xE4, 0x9A, 0x2C};
  for (uint32 r = 0; r < 8; r++) OPLL_writeReg(o, r, user[r]);
  for (const Decoded &d : kBuiltIn) {
    SCOPED_TRACE(::testing::Message() << "instrument " << d.inst << (d.carrier ? " carrier" : " modulator"));
    ExpectPatch(OPLL_decodeInstrument(o, d.inst, d.carrier), d);
  }
  // A channel set to instrument 0 carries the user instrument in its slots.
  OPLL_writeReg(o, 0x32, 0x05);
  ExpectPatch(o->slot[4].patch, kBuiltIn[30]);
  ExpectPatch(o->slot[5].patch, kBuiltIn[31]);
}

// Entries worked out by hand from the formulas, then every table pinned by its CRC-32, so any
// change to the arithmetic shows.
TEST_F(OpllFixture, Tables) {
  const OPLL_Tables t = OPLL_tables();
  EXPECT_EQ(t.db2lin[0], 2047);
  EXPECT_EQ(t.db2lin[32], 1025);  // 6 dB: 2047 x 10^-0.3
  EXPECT_EQ(t.db2lin[256], 0);
  EXPECT_EQ(t.db2lin[512], -2047);
  EXPECT_EQ(t.fullsin[0], 255u);  // sin 0: silence
  EXPECT_EQ(t.fullsin[128], 0u);  // the peak
  EXPECT_EQ(t.fullsin[256], 255u + 512);
  EXPECT_EQ(t.halfsin[300], 255u);
  EXPECT_EQ(t.ar_adjust[0], 128u);
  EXPECT_EQ(t.ar_adjust[1], 127u);
  EXPECT_EQ(t.ar_adjust[127], 0u);
  EXPECT_EQ(t.pmtable[64], 258);  // 256 x 2^(13.75 / 1200)
  EXPECT_EQ(t.amtable[64], 12);
  EXPECT_EQ(t.tll[(15 * 8 + 7) * 256 + 0 * 4 + 3], 112u);  // 42 dB x 2 / 0.375 ... at TL 0, KL 3
  EXPECT_EQ(t.tll[(15 * 8 + 7) * 256 + 10 * 4 + 0], 20u);  // KL 0: 2 x TL
  EXPECT_EQ(t.rks[(1 * 8 + 5) * 2 + 1], 11u);
  EXPECT_EQ(t.sl[15], 1u << 22);
  // fnum 290, block 4, ML 1: ((290 x 2) << 4) >> 2 = 2320 chip steps, at 44,100 Hz 2615.
  EXPECT_EQ(t.dphase[(290 * 8 + 4) * 16 + 1], 2615u);

  const uint32 pinned[] = {
      Crc(t.pmtable, 256 * 4),      Crc(t.amtable, 256 * 4),        Crc(t.db2lin, 1024 * 4),
      Crc(t.ar_adjust, 128 * 4),    Crc(t.tll, 16 * 8 * 64 * 4 * 4), Crc(t.rks, 2 * 8 * 2 * 4),
      Crc(t.fullsin, 512 * 4),      Crc(t.halfsin, 512 * 4),        Crc(t.dphase, 512 * 8 * 16 * 4),
      Crc(t.dphaseAR, 16 * 16 * 4), Crc(t.dphaseDR, 16 * 16 * 4),   Crc(t.sl, 16 * 4),
      t.pm_dphase,                  t.am_dphase,
  };
  const uint32 expect[] = {0xD42FCBFA, 0x5ECF8B05, 0x49E06F4E, 0x4A1BFAEE, 0xD606BD24,
                           0x9E82F186, 0xCB76743F, 0xCB393766, 0x92232EC3, 0xBE43E974,
                           0xEE7814C0, 0xC8412D73, 10, 5};
  for (size_t i = 0; i < sizeof pinned / sizeof pinned[0]; i++)
    EXPECT_EQ(pinned[i], expect[i]) << "table " << i;
}

// Attack and release take the times their rates give at the chip's own rate (clock / 72),
// whatever the output rate.
TEST_F(OpllFixture, EnvelopeTimes) {
  for (uint32 rate : {44100u, 48000u}) {
    SCOPED_TRACE(rate);
    OPLL_set_rate(o, rate);
    OPLL_reset(o);
    // User instrument: carrier AR 8, DR 0, SL 0, RR 6, sustained (EG); modulator silent.
    const uint8 user[8] = {0x20, 0x21, 0x3F, 0x00, 0xF0, 0x80, 0x0F, 0x06};
    for (uint32 r = 0; r < 8; r++) OPLL_writeReg(o, r, user[r]);
    OPLL_writeReg(o, 0x30, 0x00);
    OPLL_writeReg(o, 0x10, 0x20);
    OPLL_writeReg(o, 0x20, 0x10 | (4 << 1));  // key on, block 4: rks = 4 >> 1 = 2
    ASSERT_EQ(o->slot[1].eg_mode, OPLL_ATTACK);
    const int attack = Until(1, OPLL_ATTACK, 100000);
    // AR 8, rks 2: RM 8, RL 2; the envelope phase 2^22 at (3 x 6) << 9 a chip sample.
    const double attackSec = (1 << 22) / double((3 * 6) << 9) / kChipRate;
    EXPECT_NEAR(attack / double(rate), attackSec, 0.02 * attackSec + 1.5 / rate);
    EXPECT_EQ(o->slot[1].eg_mode, OPLL_DECAY);
    Sample();
    EXPECT_EQ(o->slot[1].eg_mode, OPLL_SUSHOLD) << "SL 0 is reached at once";
    int32 peak = 0;
    for (int i = 0; i < 400; i++) peak = std::max(peak, std::abs(Sample()));
    EXPECT_GT(peak, 1500) << "a sustained tone at full level";

    OPLL_writeReg(o, 0x20, 4 << 1);  // key off
    ASSERT_EQ(o->slot[1].eg_mode, OPLL_RELEASE);
    const int release = Until(1, OPLL_RELEASE, 10000000);
    // EG set, no sustain bit: the release runs at RR 6, rks 2: RM 6, RL 2: 6 << 5 a chip sample.
    const double releaseSec = (1 << 22) / double(6 << 5) / kChipRate;
    EXPECT_NEAR(release / double(rate), releaseSec, 0.02 * releaseSec);
    EXPECT_EQ(o->slot[1].eg_mode, OPLL_FINISH);
    for (int i = 0; i < 100; i++) ASSERT_EQ(Sample(), 0) << "a finished channel adds nothing";
  }
}

TEST_F(OpllFixture, RegisterRules) {
  // AR 15 is at full level from the first sample: the attack goes straight to decay.
  const uint8 user[8] = {0x21, 0x21, 0x3F, 0x00, 0xF0, 0xF0, 0x00, 0x00};
  for (uint32 r = 0; r < 8; r++) OPLL_writeReg(o, r, user[r]);
  OPLL_writeReg(o, 0x30, 0x00);
  OPLL_writeReg(o, 0x31, 0x1F);  // channel 1: instrument 1, volume 15
  OPLL_writeReg(o, 0x10, 0x80);
  OPLL_writeReg(o, 0x20, 0x10 | (7 << 1) | 1);
  Sample();
  EXPECT_EQ(o->slot[1].eg_mode, OPLL_DECAY);
  EXPECT_EQ(o->slot[1].egout, 0u);

  // Key on again while the key bit is set does not restart the envelope.
  for (int i = 0; i < 50; i++) Sample();
  const int32 mode = o->slot[1].eg_mode;
  const uint32 phase = o->slot[1].eg_phase, wave = o->slot[1].phase;
  OPLL_writeReg(o, 0x20, 0x10 | (7 << 1) | 1);
  EXPECT_EQ(o->slot[1].eg_mode, mode);
  EXPECT_EQ(o->slot[1].eg_phase, phase);
  EXPECT_EQ(o->slot[1].phase, wave);

  // Volume 15: 60 total-level steps (45 dB) on the carrier, plus key scaling (KL 0 here).
  OPLL_writeReg(o, 0x11, 0x80);
  EXPECT_EQ(o->slot[3].volume, 60);
  EXPECT_EQ(o->slot[3].tll, 120u);

  // A user-instrument register changes the channels on instrument 0 at once, no others.
  const uint32 before = o->slot[3].dphase;
  OPLL_writeReg(o, 0x01, 0x25);  // carrier ML 5
  EXPECT_EQ(o->slot[1].patch.ML, 5u);
  EXPECT_EQ(o->slot[1].dphase, OPLL_tables().dphase[(0x180 * 8 + 7) * 16 + 5]);
  EXPECT_EQ(o->slot[3].dphase, before);
  EXPECT_EQ(o->slot[3].patch.ML, 1u);

  // Registers past the six channels are ignored.
  OPLL_writeReg(o, 0x16, 0xFF);
  OPLL_writeReg(o, 0x26, 0xFF);
  OPLL_writeReg(o, 0x36, 0xFF);
  for (const OPLL_SLOT &s : o->slot) EXPECT_LT(s.fnum, 512);
}

// The sum of six channels at full level stays a 16-bit value.
TEST_F(OpllFixture, FullLevelFitsSixteenBits) {
  for (uint32 c = 0; c < 6; c++) {
    OPLL_writeReg(o, 0x30 + c, 0x60);
    OPLL_writeReg(o, 0x10 + c, 0x40 + c * 20);
    OPLL_writeReg(o, 0x20 + c, 0x30 | (4 << 1));
  }
  int32 peak = 0;
  for (int i = 0; i < 44100; i++) peak = std::max(peak, std::abs(Sample()));
  EXPECT_GT(peak, 2000);
  EXPECT_LE(peak, 6 * 2047);
}

TEST(Opll, NullAndZeroRate) {
  EXPECT_EQ(OPLL_new(kClock, 0), nullptr);
  OPLL_reset(nullptr);
  OPLL_writeReg(nullptr, 0x10, 1);
  OPLL_set_rate(nullptr, 44100);
  OPLL_delete(nullptr);
}
