#include <gtest/gtest.h>
#include <algorithm>
#include <cstdio>
#include <iterator>
#include <set>
#include <string>
#include "soundharness.h"
#include "testhost.h"

using namespace apu;

namespace {

constexpr uint8 kLengths[32] = {10, 254, 20, 2,  40, 4,  80, 6,  160, 8,  60, 10, 14, 12, 26, 14,
                                12, 16,  24, 18, 48, 20, 96, 22, 192, 24, 72, 26, 16, 28, 32, 30};

// Highest pulse level over `cycles` (the duty's high part shows the envelope's output).
uint32 PulseLevel(uint32 cycles) {
  uint32 m = 0;
  for (uint32 e : RawFrame(cycles)) m = std::max(m, Pulses(e));
  return m;
}

// Pulse timer period from the length of a complete high run (duty 2: four of eight steps).
int32 PulsePeriod(const std::vector<uint32> &r) {
  size_t i = 0;
  while (i < r.size() && Pulses(r[i])) i++;  // skip a partial run
  while (i < r.size() && !Pulses(r[i])) i++;
  size_t j = i;
  while (j < r.size() && Pulses(r[j])) j++;
  if (j >= r.size() || j == i) return -1;
  return static_cast<int32>((j - i) / 8) - 1;
}

}  // namespace

TEST(Sound, LengthCounterLoadTable) {
  Start(0, 0);
  for (int idx = 0; idx < 32; idx++) {
    W(0x4015, 0x01);
    W(0x4000, 0x00);
    W(0x4003, static_cast<uint8>(idx << 3));
    int clocks = 0;
    while ((R(0x4015) & 1) && clocks < 300) {
      W(0x4017, 0xC0);  // one half-frame clock at once
      clocks++;
    }
    EXPECT_EQ(clocks, kLengths[idx]) << "index " << idx;
  }
}

TEST(Sound, LengthCounterHaltEnableAndStatusRead) {
  Start(0, 0);
  W(0x4015, 0x0F);
  W(0x4000, 0x20);  // pulse 1 halted
  W(0x4003, 0x18);  // length 2
  W(0x4007, 0x18);
  W(0x400B, 0x18);
  W(0x400F, 0x18);
  EXPECT_EQ(R(0x4015) & 0x1F, 0x0F);
  W(0x4017, 0xC0);
  W(0x4017, 0xC0);
  EXPECT_EQ(R(0x4015) & 0x0F, 0x01);  // only the halted one is left
  W(0x4015, 0x00);                    // disabling clears the counter
  EXPECT_EQ(R(0x4015) & 0x0F, 0x00);
  W(0x4003, 0x08);                    // a load while disabled is ignored
  EXPECT_EQ(R(0x4015) & 0x0F, 0x00);
}

TEST(Sound, EnvelopeDecayAndLoop) {
  struct Case {
    uint8 reg;      // $4000 (duty 3, decay mode)
    bool loop;
  };
  for (Case c : {Case{0xC0, false}, Case{0xC1, false}, Case{0xC3, false}, Case{0xE1, true}}) {
    Start(44100, 1);
    const int p = c.reg & 0xF;
    W(0x4015, 0x01);
    W(0x4000, c.reg);
    W(0x4002, 0x80);
    W(0x4003, 0x08);  // length 254 (unless halted by the loop bit)
    W(0x4017, 0x40);
    for (int k = 1; k <= 40; k++) {
      W(0x4017, 0xC0);  // one envelope clock
      int expect = 15 - (k - 1) / (p + 1);
      if (expect < 0) expect = c.loop ? ((expect % 16) + 16) % 16 : 0;
      ASSERT_EQ(PulseLevel(2100), static_cast<uint32>(expect))
          << "register " << int(c.reg) << " clock " << k;
    }
  }
}

TEST(Sound, ConstantVolume) {
  Start(44100, 1);
  W(0x4015, 0x01);
  W(0x4000, 0xD9);  // constant volume 9
  W(0x4002, 0x80);
  W(0x4003, 0x08);
  for (int k = 0; k < 5; k++) {
    W(0x4017, 0xC0);
    EXPECT_EQ(PulseLevel(2100), 9u);
  }
}

TEST(Sound, SweepTargetsAndMute) {
  struct Case {
    int ch;
    int32 period;
    uint8 sweep;     // $4001
    bool before;     // audible before the clock
    int32 after;     // period after one sweep clock; -1 silent, -2 audible but not measured
  };
  const Case cases[] = {
      {0, 0x100, 0x81, true, 0x180},   // up, shift 1
      {0, 0x100, 0x89, true, 0x07F},   // down: pulse 1 subtracts one more
      {1, 0x100, 0x89, true, 0x080},   // down: pulse 2
      {0, 0x100, 0x80, true, 0x100},   // shift 0: the period stays
      {0, 0x400, 0x80, false, -1},     // up, shift 0 from $400: silenced for good
      {0, 0x400, 0x08, true, -2},      // downward target is never tested
      {0, 0x500, 0x01, true, -2},      // sweep off, target $780
      {0, 0x500, 0x00, false, -1},     // sweep off, target $A00: silent anyway
      {0, 0x007, 0x08, false, -1},     // period below 8
      {0, 0x008, 0x08, true, 0x008},
      {0, 0x7FF, 0x08, true, -2},
  };
  for (const Case &c : cases) {
    Start(44100, 1);
    const uint32 base = 0x4000 + 4 * c.ch;
    W(0x4015, 0x03);
    W(base, 0xBF);  // duty 2, halt, constant volume 15
    W(base + 1, c.sweep);
    W(base + 2, c.period & 0xFF);
    W(base + 3, static_cast<uint8>(c.period >> 8));
    W(0x4017, 0x40);
    EXPECT_EQ(PulseLevel(6000) > 0, c.before) << c.ch << " " << c.period << " " << int(c.sweep);
    W(0x4017, 0xC0);  // one half-frame clock: the sweep divider (period 1) fires
    std::vector<uint32> r = RawFrame(14000);
    bool audible = std::any_of(r.begin(), r.end(), [](uint32 e) { return Pulses(e) != 0; });
    if (c.after == -1) {
      EXPECT_FALSE(audible) << c.period;
    } else {
      EXPECT_TRUE(audible) << c.period;
      if (c.after >= 0) {
        EXPECT_EQ(PulsePeriod(r), c.after) << c.ch << " " << c.period;
      }
    }
  }
}

TEST(Sound, SilentPulseKeepsItsDutyPosition) {
  Start(44100, 1);
  W(0x4015, 0x01);
  W(0x4000, 0xBF);
  W(0x4002, 0x05);  // period 5: silent
  W(0x4003, 0x08);
  for (uint32 e : RawFrame(3000)) ASSERT_EQ(Pulses(e), 0u);
  W(0x4002, 0x40);  // audible again: the first step is still the duty step the write set (7)
  std::vector<uint32> r = RawFrame(200);
  EXPECT_EQ(Pulses(r[0]), 0u);
}

TEST(Sound, LinearCounter) {
  for (bool control : {false, true}) {
    Start(44100, 1);
    W(0x4015, 0x04);
    W(0x4008, control ? 0x85 : 0x05);
    W(0x400A, 0x10);
    W(0x400B, 0x08);
    W(0x4017, 0x40);
    auto running = [] {
      std::set<uint32> levels;
      for (uint32 e : RawFrame(600)) levels.insert(TND(e));
      return levels.size() > 1;
    };
    EXPECT_FALSE(running()) << "before the first reload";
    for (int k = 1; k <= 8; k++) {
      W(0x4017, 0xC0);
      const bool expect = control || k <= 5;  // reload 5, then 4, 3, 2, 1, 0
      EXPECT_EQ(running(), expect) << "control " << control << " clock " << k;
    }
  }
}

TEST(Sound, HaltedTriangleHoldsItsLevel) {
  Start(44100, 1);
  W(0x4015, 0x04);
  W(0x4008, 0x81);
  W(0x400A, 0x00);
  W(0x400B, 0x08);
  W(0x4017, 0xC0);
  Advance(37);  // some steps of a one-cycle period
  W(0x4015, 0x00);  // length 0: halts
  EndFrame();
  std::vector<uint32> r = RawFrame(500);
  std::set<uint32> levels;
  for (uint32 e : r) levels.insert(TND(e));
  EXPECT_EQ(levels.size(), 1u);
}

// Cycle (after the $4017 write at cycle 0) at which a length counter loaded right after the write
// runs out: the half-frame clocks of each mode.
TEST(Sound, FrameSequencerStepTiming) {
  struct Case {
    uint8 mode;
    uint8 len;  // $4003 value
    uint32 expires;
  };
  const Case cases[] = {
      {0x00, 0x18, 22373}, {0x40, 0x18, 29830}, {0x80, 0x18, 37288}, {0xC0, 0x18, 37288},
      {0x00, 0x28, 52203}, {0x80, 0x28, 74575},
  };
  for (const Case &c : cases) {
    Start(0, 0);
    W(0x4015, 0x01);
    W(0x4017, c.mode);
    W(0x4003, c.len);
    uint32 t = 0;
    while ((R(0x4015) & 1) && t < 100000) {
      Advance(1, 1);
      t++;
    }
    EXPECT_EQ(t, c.expires) << "mode " << int(c.mode) << " length " << int(c.len);
  }
}

TEST(Sound, FrameInterrupt) {
  struct Case {
    uint8 mode;
    std::vector<uint32> raised;  // cycles at which the interrupt line comes up
    bool atWrite;
  };
  const Case cases[] = {
      {0x00, {7458, 37288, 67118}, false},
      {0x40, {}, false},
      {0x80, {}, true},   // five-step: only the step the write runs under the old mode
      {0xC0, {}, false},  // raised and cleared by the same write
  };
  for (const Case &c : cases) {
    Start(0, 0);
    W(0x4017, c.mode);
    EXPECT_EQ((X.IRQlow & ZORV_IQFCOUNT) != 0, c.atWrite) << int(c.mode);
    EXPECT_EQ((R(0x4015) & 0x40) != 0, c.atWrite);  // the read clears it
    EXPECT_EQ(X.IRQlow & ZORV_IQFCOUNT, 0u);
    std::vector<uint32> seen;
    for (uint32 t = 1; t <= 70000; t++) {
      Advance(1, 1);
      if (X.IRQlow & ZORV_IQFCOUNT) {
        seen.push_back(t);
        // A tool's peek leaves it pending; the CPU's read clears it.
        zorvindbg = 1;
        EXPECT_EQ(R(0x4015) & 0x40, 0x40);
        zorvindbg = 0;
        EXPECT_NE(X.IRQlow & ZORV_IQFCOUNT, 0u);
        EXPECT_EQ(R(0x4015) & 0x40, 0x40);
        EXPECT_EQ(X.IRQlow & ZORV_IQFCOUNT, 0u);
        EXPECT_EQ(R(0x4015) & 0x40, 0);
      }
    }
    EXPECT_EQ(seen, c.raised) << "mode " << int(c.mode);
  }
}

TEST(Sound, InhibitClearsPendingFrameInterrupt) {
  Start(0, 0);
  W(0x4017, 0x00);
  Advance(7460, 1);
  ASSERT_NE(X.IRQlow & ZORV_IQFCOUNT, 0u);
  W(0x4017, 0x40);
  EXPECT_EQ(X.IRQlow & ZORV_IQFCOUNT, 0u);
  EXPECT_EQ(R(0x4015) & 0x40, 0);
}

// The DMC interrupt and fetches run the same with sound off.
TEST(Sound, DmcInterruptAndLoop) {
  for (uint32 rate : {0u, 44100u}) {
    Start(rate, 1);
    W(0x4010, 0x8F);  // interrupt on, fastest rate
    W(0x4012, 0x00);
    W(0x4013, 0x00);  // one byte
    W(0x4015, 0x10);
    EXPECT_EQ(R(0x4015) & 0x90, 0x10);
    Advance(4);
    EXPECT_EQ(R(0x4015) & 0x90, 0x80) << rate;  // fetched: done, interrupt flag up
    EXPECT_NE(X.IRQlow & ZORV_IQDPCM, 0u);
    EXPECT_NE(R(0x4015) & 0x80, 0);  // reading does not clear it
    W(0x4010, 0x0F);                 // interrupt off: line and flag drop
    EXPECT_EQ(X.IRQlow & ZORV_IQDPCM, 0u);
    EXPECT_EQ(R(0x4015) & 0x80, 0);

    // $4015 write clears it too.
    W(0x4010, 0x8F);
    W(0x4015, 0x10);
    Advance(600);  // the buffered byte moves on, then the next fetch ends the sample
    ASSERT_NE(X.IRQlow & ZORV_IQDPCM, 0u);
    W(0x4015, 0x00);
    EXPECT_EQ(X.IRQlow & ZORV_IQDPCM, 0u);
    EXPECT_EQ(R(0x4015) & 0x80, 0);

    // Looping: restarts from the latches, never an interrupt.
    W(0x4010, 0xCF);
    W(0x4015, 0x10);
    for (int i = 0; i < 200; i++) {
      Advance(50);
      ASSERT_EQ(R(0x4015) & 0x90, 0x10) << rate;
    }
    EXPECT_EQ(X.IRQlow & ZORV_IQDPCM, 0u);
    if (rate) {
      EXPECT_FALSE(EndFrame().empty());
    }
  }
}

// The processor owes the unit its cycles between events and calls it only when one is due, and
// the renderers step whole spans (at low quality the DMC's level changes wait for the next
// render): the frame and DMC interrupts, the fetches (and the cycles they steal), the samples
// and the state come out as with a call and a render after every instruction.
TEST(Sound, OwedCyclesAndLateRendersChangeNothing) {
  struct Run {
    std::vector<uint32> lines;  // interrupt lines after each instruction
    std::vector<Fetch> fetched;
    std::vector<uint32> samples;
    std::vector<uint8> state;
  };
  enum Mode { kEach, kOwed, kEachRendered };
  auto play = [](Mode mode, int q) {
    Run r;
    Start(44100, q);
    uint32 seed = 99;
    for (uint8 &b : rom) b = static_cast<uint8>((seed = seed * 1103515245u + 12345u) >> 16);
    static constexpr uint8 kSetup[][2] = {
        {0x17, 0x00},                              // four steps, interrupt on
        {0x00, 0xBF}, {0x02, 0x40}, {0x03, 0x08},  // pulse 1
        {0x08, 0xFF}, {0x0A, 0x20}, {0x0B, 0x08},  // triangle
        {0x0C, 0x3F}, {0x0E, 0x02}, {0x0F, 0x08},  // noise, 16 cycles a clock
        {0x10, 0x4E}, {0x12, 0x10}, {0x13, 0x02},  // looping DMC, 72 cycles a bit
        {0x15, 0x1F},
    };
    for (const auto &w : kSetup) W(0x4000 + w[0], w[1]);
    GameExpSound.HiFill = CaptureHi;
    GameExpSound.Fill = [](int) { raw.assign(Wave, Wave + (ZORVSND_LoNow() >> 4) + 1); };
    for (int frame = 0; frame < 3; frame++) {
      for (uint32 done = 0; done < FrameCycles(frame, false);) {
        seed = seed * 1103515245u + 12345u;
        const uint32 c = 2 + (seed >> 16) % 6;  // instructions of 2-7 cycles
        timestamp += c;
        const int t = X.tcount + static_cast<int>(c);
        X.tcount = 0;
        if (mode == kOwed)
          ZORV_SoundCycles(t);
        else
          ZORV_SoundCPUHook(t);
        done += c;
        if (mode == kEachRendered) {  // the same values again: each write renders its channels
          W(0x4002, 0x40);
          W(0x400A, 0x20);
        }
        switch ((seed >> 8) % 997) {  // now and then a register access between events
          case 0: W(0x4017, (seed & 0x100) ? 0x80 : 0x00); break;
          case 1: R(0x4015); break;
          case 2: W(0x4015, (seed & 0x200) ? 0x1F : 0x1B); break;
          case 3: W(0x4010, (seed & 0x400) ? 0x4F : 0xC8); break;
          case 4: W(0x4011, (seed >> 4) & 0x7F); break;
          default: break;
        }
        r.lines.push_back(X.IRQlow & (ZORV_IQFCOUNT | ZORV_IQDPCM));
      }
      // The channels' sums before the output filter, whose state runs on from earlier tests.
      raw.clear();
      EndFrame();
      r.samples.insert(r.samples.end(), raw.begin(), raw.end());
    }
    r.fetched = fetches;
    for (const SFORMAT *e = ZORVSND_STATEINFO; e->v; e++) {
      const uint8 *b = static_cast<const uint8 *>(e->v);
      r.state.insert(r.state.end(), b, b + (e->s & ~SFMULTI));
    }
    return r;
  };
  for (int q : {0, 2}) {
    const Run each = play(kEach, q);
    ASSERT_GT(each.fetched.size(), 100u);
    EXPECT_GT(each.samples.size(), 1000u);
    for (Mode m : {kOwed, kEachRendered}) {
      const Run other = play(m, q);
      EXPECT_EQ(other.lines, each.lines) << q << m;
      ASSERT_EQ(other.fetched.size(), each.fetched.size()) << q << m;
      for (size_t i = 0; i < each.fetched.size(); i++) {
        ASSERT_EQ(other.fetched[i].ts, each.fetched[i].ts) << q << m << " fetch " << i;
        ASSERT_EQ(other.fetched[i].addr, each.fetched[i].addr) << q << m << " fetch " << i;
      }
      EXPECT_EQ(other.samples, each.samples) << q << m;
      EXPECT_EQ(other.state, each.state) << q << m;
      EXPECT_EQ(sounddebt.owed, 0);  // the frame end settled
    }
  }
  std::memset(&GameExpSound, 0, sizeof(GameExpSound));
}

TEST(Sound, DmcSampleLengthFromLatch) {
  Start(0, 0);
  W(0x4010, 0x0F);  // 54 cycles a bit: a byte every 432 cycles
  W(0x4013, 0x01);  // 17 bytes
  W(0x4015, 0x10);
  uint32 t = 0;
  while ((R(0x4015) & 0x10) && t < 20000) {
    Advance(2, 2);
    t += 2;
  }
  // The first two bytes come at once (buffer and shifter), then one every 432 cycles.
  EXPECT_GT(t, 14u * 432u);
  EXPECT_LT(t, 16u * 432u + 8u);
}

// Each fetch steals four CPU cycles, reading the sample address four times; addresses run from
// $C000 + 64 x latch and wrap from $FFFF to $8000.
TEST(Sound, DmcFetchesStealFourCycles) {
  Start(0, 0);
  W(0x4010, 0x0F);
  W(0x4012, 0xFF);  // $FFC0
  W(0x4013, 0x04);  // 65 bytes
  W(0x4015, 0x10);
  uint32 advanced = 0;
  while ((R(0x4015) & 0x10) && advanced < 40000) {
    Advance(4);
    advanced += 4;
  }
  ASSERT_EQ(fetches.size(), 65u * 4);
  for (size_t i = 0; i < 65; i++) {
    const uint32 addr = i < 64 ? 0xFFC0 + i : 0x8000;
    for (size_t k = 0; k < 4; k++) {
      ASSERT_EQ(fetches[4 * i + k].addr, addr) << i;
      if (k) {
        ASSERT_EQ(fetches[4 * i + k].ts, fetches[4 * i].ts + k) << "one cycle per read";
      }
    }
  }
  EXPECT_EQ(timestamp, advanced + 65 * 4);
}

TEST(Sound, DmcLevelStaysWithinRange) {
  struct Case {
    uint8 data, start, low, high;
  };
  for (Case c : {Case{0xFF, 121, 121, 127}, Case{0x00, 6, 0, 6}, Case{0xAA, 64, 62, 64}}) {
    Start(44100, 1);
    std::memset(rom, c.data, sizeof(rom));
    W(0x4011, c.start);
    W(0x4010, 0x4F);  // loop, 54 cycles a bit
    W(0x4015, 0x10);
    std::set<uint32> levels;
    uint32 last = 0;
    std::vector<uint32> changes;
    uint32 at = 0;
    for (int f = 0; f < 2; f++) {
      GameExpSound.HiFill = CaptureHi;
      Advance(10000, 7);
      EndFrame();
      for (uint32 e : raw) {
        const uint32 v = TND(e) - 45;
        if (at && v != last) changes.push_back(at);
        levels.insert(v);
        last = v;
        at++;
      }
    }
    EXPECT_EQ(*levels.begin(), c.low) << int(c.data);
    EXPECT_EQ(*levels.rbegin(), c.high) << int(c.data);
    if (c.data == 0xAA) {
      // Rendered at each bit's own cycle, not at the instruction boundaries (7 cycles apart
      // here); only a bit right after a fetch lands up to the four stolen cycles late.
      ASSERT_GT(changes.size(), 100u);
      size_t exact = 0;
      for (size_t i = 1; i < changes.size(); i++) {
        const uint32 d = changes[i] - changes[i - 1];
        ASSERT_GE(d, 50u);
        ASSERT_LE(d, 58u);
        exact += d == 54;
      }
      EXPECT_GT(exact * 10, changes.size() * 7);
      EXPECT_NEAR(static_cast<double>(changes.back() - changes.front()) / (changes.size() - 1), 54.0, 0.1);
    }
  }
}

TEST(Sound, DmcDirectLevel) {
  Start(44100, 1);
  for (uint8 v : {0, 1, 64, 127, 200}) {
    W(0x4011, v);
    std::vector<uint32> r = RawFrame(1000);
    ASSERT_FALSE(r.empty());
    // The idle triangle sits at its top step, 3 x 15.
    EXPECT_EQ(TND(r.back()), 45u + (v & 0x7F));
  }
}

TEST(Sound, NoisePeriodsAreCpuCycles) {
  constexpr uint32 ntsc[16] = {4, 8, 16, 32, 64, 96, 128, 160, 202, 254, 380, 508, 762, 1016, 2034, 4068};
  constexpr uint32 pal[16] = {4, 8, 14, 30, 60, 88, 118, 148, 188, 236, 354, 472, 708, 944, 1890, 3778};
  for (bool isPal : {false, true}) {
    for (int idx = 0; idx < 16; idx++) {
      Start(44100, 1, isPal);
      W(0x4015, 0x08);
      W(0x400C, 0x3F);
      W(0x400E, static_cast<uint8>(idx));
      W(0x400F, 0x08);
      W(0x4017, 0x40);
      // Shift-register clocks land on multiples of the period; with enough of them some output
      // runs last a single clock.
      const uint32 expect = (isPal ? pal : ntsc)[idx];
      uint32 shortest = ~0u;
      for (int f = 0; f < (idx > 12 ? 12 : 2); f++) {
        std::vector<uint32> r = RawFrame(FrameCycles(f, isPal));
        uint32 run = 0;
        bool first = true;
        for (size_t i = 1; i < r.size(); i++) {
          run++;
          if (TND(r[i]) != TND(r[i - 1])) {
            if (!first) shortest = std::min(shortest, run);
            first = false;
            run = 0;
          }
        }
      }
      EXPECT_EQ(shortest, expect) << (isPal ? "PAL" : "NTSC") << " index " << idx;
    }
  }
}

// Mixed values of the carried tail: DMC alone, and the DMC with a pulse at full volume.
TEST(Sound, MixingTablesUseRealDivision) {
  static std::vector<int32> tail;
  for (uint8 v : {0, 1, 7, 30, 77, 127}) {
    Start(44100, 1);
    GameExpSound.HiSync = [](int32 ts) { tail.assign(WaveHi, WaveHi + ts); };
    W(0x4011, v);
    Frame(2000);
    const uint32 i = 45 + v;
    const int32 expect = static_cast<int32>(2681569.28 / (24329.0 / i + 100));
    ASSERT_EQ(tail.size(), 485u);
    for (int32 t : tail) ASSERT_EQ(t, expect) << int(v);
  }
  Start(44100, 1);
  GameExpSound.HiSync = [](int32 ts) { tail.assign(WaveHi, WaveHi + ts); };
  W(0x4015, 0x01);
  W(0x4000, 0xFF);  // duty 3, constant 15
  W(0x4002, 0x10);
  W(0x4003, 0x00);
  Frame(3000);
  const int32 base = static_cast<int32>(2681569.28 / (24329.0 / 45 + 100));
  const int32 high = base + static_cast<int32>(1564999.68 / (8128.0 / 15 + 100));
  std::set<int32> seen(tail.begin(), tail.end());
  EXPECT_EQ(seen, (std::set<int32>{base, high}));
}

TEST(Sound, ExpansionHookOrder) {
  static std::string calls;
  static int fillCount, neoCount, hiSync;
  for (int q : {0, 1, 2}) {
    Start(44100, q);
    calls.clear();
    GameExpSound.Fill = [](int c) { calls += "F"; fillCount = c; };
    GameExpSound.NeoFill = [](int32 *, int c) { calls += "N"; neoCount = c; };
    GameExpSound.HiFill = [] { calls += "H"; };
    GameExpSound.HiSync = [](int32 ts) { calls += "S"; hiSync = ts; };
    GameExpSound.RChange = [] { calls += "R"; };
    ZORVI_Sound(44100);
    EXPECT_EQ(calls, "R");
    calls.clear();
    Advance(29781);
    const uint32 E = ZORVSND_LoNow();
    const int n = FlushEmulateSound();
    timestamp = 0;
    if (q == 0) {
      EXPECT_EQ(calls, "F");
      EXPECT_EQ(fillCount, static_cast<int>(E & 15));
    } else {
      EXPECT_EQ(calls, "HNS");
      EXPECT_EQ(neoCount, n);
      EXPECT_EQ(hiSync, q == 2 ? 1025 : 485);
    }
  }
}

TEST(Sound, SamplesPerFrame) {
  for (bool pal : {false, true}) {
    for (int q : {0, 1, 2}) {
      for (uint32 rate : {44100u, 96000u}) {
        Start(rate, q, pal);
        Frame(FrameCycles(0, pal));  // the first frame after a restart fills the filter
        uint64 cycles = 0;
        size_t total = 0;
        const double per = rate * (pal ? 33247.5 : 29780.5) / Clock(pal);
        for (int i = 1; i <= 60; i++) {
          const uint32 c = FrameCycles(i, pal);
          const size_t n = Frame(c).size();
          EXPECT_NEAR(static_cast<double>(n), per, 1.5) << pal << q << rate;
          cycles += c;
          total += n;
        }
        // Low quality drops up to a sixteenth of a sample at each frame end.
        EXPECT_NEAR(static_cast<double>(total), rate * cycles / Clock(pal), q ? 2.0 : 60 / 16.0 + 1)
            << pal << q << rate;
      }
    }
  }
  Start(44100, 0);
  EXPECT_NEAR(static_cast<double>(Frame(29781).size()), 735, 2);
  Start(44100, 0, true);
  EXPECT_NEAR(static_cast<double>(Frame(33248).size()), 882, 1);
}

TEST(Sound, EmptyFrameAndSoundOff) {
  Start(44100, 1);
  Advance(1000);
  const uint32 before = ZORVSND_HiNow();
  timestamp = 0;
  EXPECT_EQ(FlushEmulateSound(), 0);
  timestamp = 1000;
  EXPECT_EQ(ZORVSND_HiNow(), before);  // nothing moved
  timestamp = 0;

  Start(0, 0);
  W(0x4015, 0x01);
  W(0x4000, 0xBF);
  W(0x4002, 0xFD);
  W(0x4003, 0x00);
  EXPECT_TRUE(Frame(29781).empty());
  int32 *buf = nullptr;
  EXPECT_EQ(GetSoundBuffer(&buf), 0);
  EXPECT_EQ(buf, WaveFinal);
}

namespace {
struct PitchCase {
  int q;
  uint32 rate;
};
class SoundPitch : public ::testing::TestWithParam<PitchCase> {};

std::vector<int32> PlayPulse440(int q, uint32 rate) {
  Start(rate, q);
  W(0x4015, 0x01);
  W(0x4000, 0xBF);  // duty 2, halt, constant volume 15
  W(0x4001, 0x08);
  W(0x4002, 0xFD);  // period 253: 1789773 / (16 x 254) = 440.4 Hz
  W(0x4003, 0x00);
  return Play(60, 10);
}
}  // namespace

TEST_P(SoundPitch, Pulse440) {
  const PitchCase c = GetParam();
  std::vector<int32> s = PlayPulse440(c.q, c.rate);
  EXPECT_NEAR(Pitch(s, c.rate), 440.0, 1.0);
  EXPECT_GT(Rms(s), 1000.0);
}

TEST_P(SoundPitch, Triangle440) {
  const PitchCase c = GetParam();
  Start(c.rate, c.q);
  W(0x4015, 0x04);
  W(0x4008, 0xFF);
  W(0x400A, 126);  // 1789773 / (32 x 127) = 440.4 Hz
  W(0x400B, 0x00);
  std::vector<int32> s = Play(60, 10);
  EXPECT_NEAR(Pitch(s, c.rate), 440.0, 1.0);
  EXPECT_GT(Rms(s), 1000.0);
}

// Short-mode noise repeats every 93 clocks: 64-cycle clocks give a 300.7 Hz tone.
TEST_P(SoundPitch, NoiseShortMode) {
  const PitchCase c = GetParam();
  Start(c.rate, c.q);
  W(0x4015, 0x08);
  W(0x400C, 0x3F);
  W(0x400E, 0x84);
  W(0x400F, 0x00);
  std::vector<int32> s = Play(40, 10);
  const double lag = NoiseShortLag(c.rate);
  const int best = BestLag(s, lag);
  EXPECT_NEAR(best, lag, 1.0) << "tone " << c.rate / best << " Hz";
}

INSTANTIATE_TEST_SUITE_P(QualitiesAndRates, SoundPitch,
                         ::testing::Values(PitchCase{0, 44100}, PitchCase{0, 48000}, PitchCase{0, 96000},
                                           PitchCase{1, 44100}, PitchCase{1, 48000}, PitchCase{1, 96000},
                                           PitchCase{2, 44100}, PitchCase{2, 48000}, PitchCase{2, 96000}),
                         [](const ::testing::TestParamInfo<PitchCase> &i) {
                           char name[32];
                           std::snprintf(name, sizeof(name), "q%d_%u", i.param.q, i.param.rate);
                           return std::string(name);
                         });

TEST(Sound, QualitiesGiveTheSameLevel) {
  for (uint32 rate : {44100u, 96000u}) {
    const double ref = Rms(PlayPulse440(0, rate));
    for (int q : {1, 2}) {
      const double db = 20 * std::log10(Rms(PlayPulse440(q, rate)) / ref);
      EXPECT_NEAR(db, 0.0, 1.0) << "quality " << q << " at " << rate;
    }
  }
}

// Rate, quality and video-system changes in the middle of a frame: the output neither clips nor
// jumps by more than the tone itself spans.
TEST(Sound, SettingChangesWhileRunning) {
  Start(44100, 1);
  W(0x4015, 0x04);
  W(0x4008, 0xFF);
  W(0x400A, 0xFE);  // 220 Hz triangle
  W(0x400B, 0x00);
  std::vector<int32> steady = Play(30, 15);
  const auto [lo, hi] = std::minmax_element(steady.begin(), steady.end());
  const int32 span = *hi - *lo;
  ASSERT_GT(span, 2000);

  struct Change {
    const char *what;
    void (*apply)();
  };
  const Change changes[] = {
      {"rate 48000", [] { ZORVI_Sound(48000); }},
      {"quality 2", [] { ZORVI_SetSoundQuality(2); }},
      {"rate 96000", [] { ZORVI_Sound(96000); }},
      {"quality 0", [] { ZORVI_SetSoundQuality(0); }},
      {"rate 44100", [] { ZORVI_Sound(44100); }},
      {"quality 1", [] { ZORVI_SetSoundQuality(1); }},
      {"PAL", [] { PAL = 1; SetSoundVariables(); }},
      {"quality 2", [] { ZORVI_SetSoundQuality(2); }},
      {"NTSC", [] { PAL = 0; SetSoundVariables(); }},
      {"quality 0", [] { ZORVI_SetSoundQuality(0); }},
      {"PAL", [] { PAL = 1; SetSoundVariables(); }},
      {"quality 1", [] { ZORVI_SetSoundQuality(1); }},
  };
  int32 last = steady.back();
  for (const Change &c : changes) {
    for (int f = 0; f < 4; f++) {
      const uint32 cyc = FrameCycles(f, PAL);
      if (f == 1) {
        Advance(cyc / 2);
        c.apply();
        Advance(cyc - cyc / 2);
      } else {
        Advance(cyc);
      }
      for (int32 s : EndFrame()) {
        ASSERT_LT(s, 32767) << c.what;
        ASSERT_GT(s, -32768) << c.what;
        ASSERT_LE(std::abs(s - last), span) << c.what;
        last = s;
      }
    }
  }
  PAL = 0;
}

TEST(Sound, OutOfRangeRateIsClamped) {
  testhost::Clear();
  ZORVI_Sound(1000000);
  EXPECT_EQ(FSettings.SndRate, 96000u);
  ZORVI_Sound(100);
  EXPECT_EQ(FSettings.SndRate, 8000u);
  EXPECT_EQ(testhost::errors.size(), 2u);
  ZORVI_Sound(0);
  EXPECT_EQ(FSettings.SndRate, 0u);
  EXPECT_EQ(testhost::errors.size(), 2u);
}

TEST(SoundState, RowsAndTags) {
  const char *tags[] = {"FHCN", "FCNT", "PSG", "ENCH", "IQFM", "NREG", "TRIM", "TRIC", "E0SP",
                        "E1SP", "E2SP", "E0MO", "E1MO", "E2MO", "E0D1", "E1D1", "E2D1", "E0DV",
                        "E1DV", "E2DV", "LEN0", "LEN1", "LEN2", "LEN3", "SWEE", "CRF1", "CRF2",
                        "SWCT", "SIRQ", "5ACC", "5BIT", "5ADD", "5SIZ", "5SHF", "5HVD", "5HVS",
                        "5SZL", "5ADL", "5FMT", "RWDA"};
  const uint32 sizes[] = {4 | SFMULTI, 1, 16, 1, 1, 2 | SFMULTI, 1, 1, 1, 1, 1, 1, 1, 1,
                          1, 1, 1, 1, 1, 1, 4 | SFMULTI, 4 | SFMULTI, 4 | SFMULTI, 4 | SFMULTI,
                          2, 4 | SFMULTI, 4 | SFMULTI, 2, 1, 4 | SFMULTI, 1, 4 | SFMULTI,
                          4 | SFMULTI, 1, 1, 1, 1, 1, 1, 1};
  size_t n = 0;
  while (ZORVSND_STATEINFO[n].v) n++;
  ASSERT_EQ(n, std::size(tags));
  for (size_t i = 0; i < n; i++) {
    EXPECT_STREQ(ZORVSND_STATEINFO[i].desc, tags[i]);
    EXPECT_EQ(ZORVSND_STATEINFO[i].s, sizes[i]) << tags[i];
  }
}

namespace {
void *Row(const char *tag) {
  for (SFORMAT *r = ZORVSND_STATEINFO; r->v; r++)
    if (std::string(r->desc) == tag) return r->v;
  return nullptr;
}
}  // namespace

// A state file with every row at its worst: restored values are brought back into range and
// the channels run without reading past a table.
TEST(SoundState, LoadMasksRestoredValues) {
  for (int q : {0, 1}) {
    Start(44100, q);
    for (SFORMAT *r = ZORVSND_STATEINFO; r->v; r++) std::memset(r->v, 0xFF, r->s & ~SFMULTI);
    ZORVSND_LoadState(9813);
    EXPECT_EQ(*static_cast<uint8 *>(Row("RWDA")), 0x7F);
    EXPECT_EQ(*static_cast<uint32 *>(Row("5ADD")), 0x7FFFu);
    EXPECT_EQ(*static_cast<uint8 *>(Row("FCNT")), 3);
    EXPECT_EQ(*static_cast<uint8 *>(Row("E0SP")), 0x0F);
    EXPECT_EQ(*static_cast<uint8 *>(Row("E2DV")), 0x0F);
    EXPECT_EQ(*static_cast<int32 *>(Row("CRF1")), 0x7FF);
    EXPECT_EQ(*static_cast<int32 *>(Row("LEN0")), 0);  // -1 is no count
    EXPECT_EQ(*static_cast<uint16 *>(Row("NREG")), 0x7FFF);
    EXPECT_EQ(*static_cast<uint8 *>(Row("5BIT")), 7);
    EXPECT_EQ(*static_cast<int32 *>(Row("5SIZ")), 0);
    const int32 acc = *static_cast<int32 *>(Row("5ACC"));
    EXPECT_GE(acc, 1);
    EXPECT_LE(acc, 428);
    const int32 fh = *static_cast<int32 *>(Row("FHCN"));
    EXPECT_GE(fh, 1);
    EXPECT_LE(fh, 2 * 399024);
    W(0x4015, 0x1F);
    W(0x4003, 0xFF);
    W(0x4007, 0xFF);
    W(0x400B, 0xFF);
    W(0x400F, 0xFF);
    for (int f = 0; f < 3; f++)
      for (int32 s : Frame(29781)) ASSERT_LE(std::abs(s), 32768);
  }
}
