// The sound unit (APU): registers, channels, frame sequencer, DMC, and the rendering of the
// channels into output samples.
//
//   $4000-$4003  pulse 1: duty/envelope, sweep, period low, length index/period high
//   $4004-$4007  pulse 2: the same
//   $4008        triangle linear counter (bit 7 also halts the length counter)
//   $400A-$400B  triangle period low, length index/period high
//   $400C        noise envelope; $400E mode (bit 7) and period index; $400F length index
//   $4010-$4013  DMC: IRQ/loop/rate, direct level, sample address, sample length
//   $4015        write: channel enables; read: length counters, DMC active, interrupt flags
//   $4017        frame sequencer: bit 7 five-step mode, bit 6 interrupt inhibit
//
// Rendering is lazy: every channel remembers how far it has been rendered, and each register
// write first renders the channels it affects up to the current CPU cycle.
#include "sound.h"
#include <algorithm>
#include <cstring>
#include <iterator>
#include "bus.h"
#include "filter.h"
#include "git.h"
#include "message.h"
#include "timing.h"
#include "wave.h"
#include "x6502.h"

EXPSOUND GameExpSound;

int32 Wave[SOUND_WAVE_SIZE];
int32 WaveHi[SOUND_WAVEHI_SIZE];
int32 WaveFinal[SOUND_WAVE_SIZE];
uint32 soundtsoffs;
uint32 soundtsinc;
int32 nesincsize;

// ---- Channel and sequencer state ----

struct ENVUNIT {
  uint8 Speed;       // envelope period, or the constant volume
  uint8 Mode;        // bit 0 constant volume, bit 1 loop (and length-counter halt)
  uint8 DecCountTo1; // divider, counts down to 1
  uint8 decvolume;   // decaying volume 0-15
  int reloaddec;     // restart at the next envelope clock
};

static uint8 PSG[0x10];
static uint8 RawDALatch;     // DMC output level 0-127
static uint8 EnabledChannels;
static uint8 SIRQStat;       // 0x40 frame interrupt, 0x80 DMC interrupt

static ENVUNIT EnvUnits[3];  // pulse 1, pulse 2, noise
static int32 lengthcount[4];
static int32 curfreq[2];
static uint8 sweepon[2];
static uint8 SweepCount[2];
static int32 RectDutyCount[2];
static uint8 TriCount;
static uint8 TriMode;
static int32 tristep;
static uint16 nreg;

static uint8 fcnt;
static int32 fhcnt;
static int32 fhinc = 357960;
static uint8 IRQFrameMode;

static uint8 DMCFormat, DMCAddressLatch, DMCSizeLatch;
static int32 DMCPeriod = 428;
static int32 DMCacc;
static uint8 DMCBitCount;
static uint32 DMCAddress;
static int32 DMCSize;
static uint8 DMCShift;
static uint8 DMCHaveSample;
static uint8 DMCHaveDMA;
static uint8 DMCDMABuf;

// The bus (BusGeneration) on which the unit's registers were last installed; it takes part in
// the processor's cycles only while that bus stands.
static uint32 soundbus = ~0u;

SoundDebt sounddebt;

// Off its bus the hook only drops what it is owed, so it need not run for a long while: the
// unit comes back only through SetNESSoundMap, which settles (dropping the debt) first.
enum : int32 { kDueOffTheBus = 1 << 30 };

// The cycles after which the hook has more to do than count down; 0: call it every instruction.
static void SetDue(void) {
  if (soundbus != BusGeneration) {
    sounddebt.due = kDueOffTheBus;
    return;
  }
  if (DMCSize && !DMCHaveDMA) {
    sounddebt.due = 0;
    return;
  }
  const int32 frame = (fhcnt + kBudgetPerCycle - 1) / kBudgetPerCycle;
  // The bits inside a DMC byte change only its level; the last one may start a fetch.
  const int32 byteend = DMCacc + (7 - DMCBitCount) * DMCPeriod;
  sounddebt.due = std::max<int32>(0, std::min(frame, byteend));
}

// ---- Renderer state ----

static uint32 ChannelBC[5];  // render positions: pulse 1, pulse 2, triangle, noise, DMC
static int32 wlcount[4];     // high quality: cycles to each sequencer's next step
static int32 sqacc[2];       // low quality: phases in nesincsize units
static int32 triacc, noiseacc;
static int32 tcout;          // low-quality triangle level x 3
static int inbuf;            // samples of the last frame
// Mixing tables; entries past the channels' range extend the curve, so an expansion chip that
// spills out of its field cannot index past them.
static uint32 wlookup1[256];
static uint32 wlookup2[256];

static void Dummyfunc(void) {}
static void (*DoSQ1)(void) = Dummyfunc;
static void (*DoSQ2)(void) = Dummyfunc;
static void (*DoTriangle)(void) = Dummyfunc;
static void (*DoNoise)(void) = Dummyfunc;
static void (*DoPCM)(void) = Dummyfunc;

// ---- Tables ----

static constexpr uint8 RectDuties[4] = {1, 2, 4, 6};
static constexpr uint8 lengthtable[0x20] = {
    10, 254, 20, 2,  40, 4,  80, 6,  160, 8,  60, 10, 14, 12, 26, 14,
    12, 16,  24, 18, 48, 20, 96, 22, 192, 24, 72, 26, 16, 28, 32, 30};
// Noise periods in CPU cycles between clocks of the shift register.
static constexpr int32 NTSCNoiseFreqTable[0x10] = {4,   8,   16,  32,  64,  96,   128,  160,
                                                   202, 254, 380, 508, 762, 1016, 2034, 4068};
static constexpr int32 PALNoiseFreqTable[0x10] = {4,   8,   14,  30,  60,  88,   118,  148,
                                                  188, 236, 354, 472, 708, 944, 1890, 3778};
// CPU cycles per DMC output bit.
static constexpr int32 NTSCDMCTable[0x10] = {428, 380, 340, 320, 286, 254, 226, 214,
                                             190, 160, 142, 128, 106, 84,  72,  54};
static constexpr int32 PALDMCTable[0x10] = {398, 354, 316, 298, 276, 236, 210, 198,
                                            176, 148, 132, 118, 98,  78,  66,  50};

// Output rates the buffers are sized for.
enum : uint32 { kMinRate = 8000, kMaxRate = 96000 };

static inline int32 NoisePeriod(void) {
  return (PAL ? PALNoiseFreqTable : NTSCNoiseFreqTable)[PSG[0xE] & 0xF];
}
static inline void LoadDMCPeriod(uint8 V) { DMCPeriod = (PAL ? PALDMCTable : NTSCDMCTable)[V & 0xF]; }

static inline void PrepDPCM(void) {
  DMCAddress = 0x4000 + (DMCAddressLatch << 6);  // CPU $C000 + 64 x latch
  DMCSize = (DMCSizeLatch << 4) + 1;
}

// ---- Positions ----

// Division by a divisor that changes only with the settings, as a multiply and a shift: with
// k = 48 + ceil(log2 d) and m = ceil(2^k / d), floor(n * m / 2^k) = floor(n / d) for every
// n < 2^48 (m * d - 2^k < d <= 2^(k - 48)).
struct FixedDivisor {
  uint32 d = 0;
#if defined(__SIZEOF_INT128__)
  uint64 m = 0;
  int k = 0;
  void Set(uint32 div) {
    d = div;
    int l = 0;
    while (l < 32 && (uint64{1} << l) < div) l++;
    k = 48 + l;
    const unsigned __int128 p = static_cast<unsigned __int128>(1) << k;
    m = static_cast<uint64>((p + div - 1) / div);
  }
  uint64 Div(uint64 n) const { return static_cast<uint64>((static_cast<unsigned __int128>(n) * m) >> k); }
#else
  void Set(uint32 div) { d = div; }
  uint64 Div(uint64 n) const { return n / d; }
#endif
};
static FixedDivisor bysoundtsinc, bynesincsize;

static inline uint32 NowCycles(void) {
  // The DMC moves soundtsoffs back by up to one instruction's cycles to render a level change at
  // its exact cycle; at the very start of a buffer that can point before it.
  int64 now = static_cast<int32>(soundtsoffs + timestamp);
  if (now < 0) return 0;
  return static_cast<uint32>(now);
}

uint32 ZORVSND_HiNow(void) {
  uint32 now = NowCycles();
  return now < SOUND_WAVEHI_SIZE ? now : SOUND_WAVEHI_SIZE;
}

uint32 ZORVSND_LoNow(void) {
  if (!soundtsinc) return 0;
  if (ZORV_UNLIKELY(bysoundtsinc.d != soundtsinc)) bysoundtsinc.Set(soundtsinc);
  const uint64 e = bysoundtsinc.Div(static_cast<uint64>(NowCycles()) << 16);
  // The frame end writes the entry of the last (partial) sample, so stay below the end.
  const uint64 lim = SOUND_WAVE_SIZE * 16 - 16;
  return static_cast<uint32>(e < lim ? e : lim);
}

// ---- Channel outputs ----

static inline uint8 EnvelopeLevel(int x) {
  const ENVUNIT &e = EnvUnits[x];
  return (e.Mode & 1) ? (e.Speed & 0xF) : (e.decvolume & 0xF);
}

// A pulse sounds only with a period of 8-$7FF, an upward sweep target below $800 and a running
// length counter.
static inline bool PulseAudible(int x) {
  const int32 cf = curfreq[x];
  if (!lengthcount[x] || cf < 8 || cf > 0x7FF) return false;
  const uint8 sw = PSG[(x << 2) | 1];
  if (!(sw & 8) && (cf + (cf >> (sw & 7))) >= 0x800) return false;
  return true;
}

static inline int32 TriangleLevel(int32 step) { return (step & 0x10) ? (step & 0xF) : 15 - (step & 0xF); }
static inline int32 TrianglePeriod(void) { return ((PSG[0xB] & 7) << 8) | PSG[0xA]; }

// The 15-bit shift register: bit 14 silences the channel; the feedback taps bit 8 in the short
// mode and bit 13 in the long one.
static inline int NoiseTap(void) { return (PSG[0xE] & 0x80) ? 8 : 13; }
static inline uint32 ClockNoise(uint32 r, int tap) { return ((r << 1) | (((r >> 14) ^ (r >> tap)) & 1)) & 0x7FFF; }

static inline void AddSpan(uint32 from, uint32 n, int32 v) {
  if (!v) return;
  int32 *p = WaveHi + from;
  for (uint32 i = 0; i < n; i++) p[i] += v;
}

// Low quality: positions from .. from + n - 1 (16 per output sample) each add v to their sample.
static inline void AddLoSpan(uint32 from, uint32 n, int32 v) {
  if (!v || !n) return;
  uint32 p = from;
  const uint32 end = from + n;
  if ((p >> 4) == ((end - 1) >> 4)) {  // within one sample: most spans of a fast timer
    Wave[p >> 4] += v * static_cast<int32>(n);
    return;
  }
  if ((p & 15) && (p >> 4) != ((end - 1) >> 4)) {  // the first, partial sample
    Wave[p >> 4] += v * static_cast<int32>(16 - (p & 15));
    p = (p | 15) + 1;
  }
  for (; p + 16 <= end; p += 16) Wave[p >> 4] += v * 16;
  if (p < end) Wave[p >> 4] += v * static_cast<int32>(end - p);
}

// Positions until a low-quality timer counting down by nesincsize from acc reaches zero or below
// (at least one).
static inline uint32 LoStepsToReload(int32 acc) {
  if (acc <= 0) return 1u;
  if (ZORV_UNLIKELY(bynesincsize.d != static_cast<uint32>(nesincsize))) bynesincsize.Set(static_cast<uint32>(nesincsize));
  return static_cast<uint32>(bynesincsize.Div(static_cast<uint64>(acc) + static_cast<uint32>(nesincsize) - 1));
}

// ---- High-quality renderers: one WaveHi entry per CPU cycle ----

// The part of the high-quality buffer channel ch has not rendered yet: false when there is none.
// The channel counts as rendered up to now afterwards.
static inline bool TakeSpan(int ch, uint32 *pos, uint32 *end) {
  *end = ZORVSND_HiNow();
  *pos = ChannelBC[ch];
  if (*end <= *pos) return false;
  ChannelBC[ch] = *end;
  return true;
}

// Walks [pos, end) in the spans of a channel timer: span(pos, n) for each piece of constant
// output, step() each time the timer runs out and reloads from period. Returns the timer left.
template <class Span, class Step>
static inline int32 WalkTimer(uint32 pos, uint32 end, int32 wl, int32 period, Span span,
                              Step step) {
  if (wl <= 0) wl = 1;
  while (pos < end) {
    const uint32 n = static_cast<uint32>(wl) < end - pos ? static_cast<uint32>(wl) : end - pos;
    span(pos, n);
    pos += n;
    wl -= static_cast<int32>(n);
    if (!wl) {
      step();
      wl = period;
    }
  }
  return wl;
}

static void RDoSQ(int x) {
  uint32 pos, end;
  if (!TakeSpan(x, &pos, &end)) return;
  if (!PulseAudible(x)) return;  // silent: the timer and duty step stand still
  const int32 amp = EnvelopeLevel(x) << 24;
  const int32 duty = RectDuties[PSG[x << 2] >> 6];
  int32 dc = RectDutyCount[x];
  wlcount[x] = WalkTimer(
      pos, end, wlcount[x], (curfreq[x] << 1) + 2,
      [&](uint32 p, uint32 n) {
        if (dc < duty) AddSpan(p, n, amp);
      },
      [&] { dc = (dc + 1) & 7; });
  RectDutyCount[x] = dc;
}

static void RDoSQ1(void) { RDoSQ(0); }
static void RDoSQ2(void) { RDoSQ(1); }

static void RDoTriangle(void) {
  uint32 pos, end;
  if (!TakeSpan(2, &pos, &end)) return;
  int32 amp = (TriangleLevel(tristep) * 3) << 16;
  if (!lengthcount[2] || !TriCount) {  // halted: the level holds
    AddSpan(pos, end - pos, amp);
    return;
  }
  wlcount[2] = WalkTimer(
      pos, end, wlcount[2], TrianglePeriod() + 1, [&](uint32 p, uint32 n) { AddSpan(p, n, amp); },
      [&] {
        tristep = (tristep + 1) & 0x1F;
        amp = (TriangleLevel(tristep) * 3) << 16;
      });
}

static void RDoNoise(void) {
  uint32 pos, end;
  if (!TakeSpan(3, &pos, &end)) return;
  const int32 level = lengthcount[3] ? EnvelopeLevel(2) << 17 : 0;
  const int tap = NoiseTap();
  uint32 r = nreg;
  int32 amp = (r & 0x4000) ? 0 : level;
  wlcount[3] = WalkTimer(
      pos, end, wlcount[3], NoisePeriod(), [&](uint32 p, uint32 n) { AddSpan(p, n, amp); },
      [&] {
        r = ClockNoise(r, tap);
        amp = (r & 0x4000) ? 0 : level;
      });
  nreg = static_cast<uint16>(r);
}

static void RDoPCM(void) {
  uint32 pos, end;
  if (TakeSpan(4, &pos, &end)) AddSpan(pos, end - pos, RawDALatch << 16);
}

// ---- Low-quality renderers: 16 positions per output sample, accumulated into Wave ----

// A low-quality channel timer: *acc counts down by nesincsize a position and reloads from freq;
// left is the positions up to its next reload. Off: it stands still and never reloads.
struct LoTimer {
  int32 *acc;
  int32 inc;
  int32 freq;
  uint32 left;
  LoTimer(int32 *a, bool on, int32 f)
      : acc(a), inc(on ? nesincsize : 0), freq(f), left(inc > 0 ? LoStepsToReload(*a) : ~0u) {}
  // Runs m positions (m <= left); the count of reloads it met.
  uint32 Run(uint32 m) {
    if (!inc) return 0;
    *acc -= static_cast<int32>(m) * inc;
    left -= m;
    if (left) return 0;
    uint32 n = 0;
    do {
      *acc += freq;
      n++;
    } while (*acc <= 0);
    left = LoStepsToReload(*acc);
    return n;
  }
};

static void RDoSQLQ(void) {
  const uint32 end = ZORVSND_LoNow();
  const uint32 start = ChannelBC[0];
  if (end <= start) return;
  ChannelBC[0] = end;
  int32 ttable[2][8];
  int32 level[2] = {0, 0};
  bool on[2];
  for (int x = 0; x < 2; x++) {
    on[x] = PulseAudible(x);
    if (on[x]) level[x] = EnvelopeLevel(x);
    const int32 duty = RectDuties[PSG[x << 2] >> 6];
    for (int y = 0; y < 8; y++) ttable[x][y] = y < duty ? level[x] : 0;
  }
  LoTimer t0(&sqacc[0], on[0], (curfreq[0] + 1) << 18);
  LoTimer t1(&sqacc[1], on[1], (curfreq[1] + 1) << 18);
  int32 amp = wlookup1[ttable[0][RectDutyCount[0] & 7] + ttable[1][RectDutyCount[1] & 7]];
  // Whole spans between the timers' reloads.
  for (uint32 p = start; p < end;) {
    const uint32 m = std::min({end - p, t0.left, t1.left});
    AddLoSpan(p, m, amp);
    p += m;
    const uint32 r0 = t0.Run(m), r1 = t1.Run(m);
    if (r0 | r1) {
      RectDutyCount[0] = (RectDutyCount[0] + r0) & 7;
      RectDutyCount[1] = (RectDutyCount[1] + r1) & 7;
      amp = wlookup1[ttable[0][RectDutyCount[0]] + ttable[1][RectDutyCount[1]]];
    }
  }
}

// The DMC changes its level every 54-428 cycles, far more often than the triangle and noise
// registers change: at low quality its changes wait here, as the position up to which the old
// level holds, and the next render of the three splits its spans at them.
struct PcmChange {
  uint32 pos;
  uint8 level;
};
static PcmChange pcmchanges[64];
static uint32 pcmpending;

// Renders triangle, noise and DMC from ChannelBC[2] up to position end, through the pending DMC
// changes (whose positions lie at or below end), then with the present level.
static void RenderTNDLQ(uint32 end) {
  const uint32 start = ChannelBC[2];
  if (end <= start) return;  // nothing is pending either: changes lie above the rendered part
  ChannelBC[2] = end;
  const int32 period = TrianglePeriod();
  // Periods 0-3 would step far above the audible range: the triangle halts there.
  LoTimer tri(&triacc, lengthcount[2] && TriCount && period > 3, (period + 1) << 17);
  LoTimer noise(&noiseacc, lengthcount[3] != 0, NoisePeriod() << 17);
  const int32 nlevel = lengthcount[3] ? EnvelopeLevel(2) << 1 : 0;
  const int tap = NoiseTap();
  uint32 lfsr = nreg;
  uint32 next = 0;  // the pending change that ends the DMC level in use
  uint32 stop = pcmpending ? std::min(pcmchanges[0].pos, end) : end;
  // The mix of triangle and noise over the DMC level in use.
  const uint32 *mix = wlookup2 + (pcmpending ? pcmchanges[0].level : RawDALatch & 0x7F);
  int32 namp = (lfsr & 0x4000) ? 0 : nlevel;
  int32 amp = mix[tcout + namp];
  // Whole spans between the timers' reloads and the DMC's changes.
  for (uint32 p = start; p < end;) {
    const uint32 m = std::min({stop - p, tri.left, noise.left});
    AddLoSpan(p, m, amp);
    p += m;
    const uint32 rt = tri.Run(m), rn = noise.Run(m);
    bool changed = false;
    if (rt | rn) {
      if (rt) {
        tristep = (tristep + rt) & 0x1F;
        tcout = TriangleLevel(tristep) * 3;
      }
      for (uint32 k = 0; k < rn; k++) lfsr = ClockNoise(lfsr, tap);
      namp = (lfsr & 0x4000) ? 0 : nlevel;
      changed = true;
    }
    if (p == stop && next < pcmpending) {
      next++;
      stop = next < pcmpending ? std::min(pcmchanges[next].pos, end) : end;
      mix = wlookup2 + (next < pcmpending ? pcmchanges[next].level : RawDALatch & 0x7F);
      changed = true;
    }
    if (changed) amp = mix[tcout + namp];
  }
  pcmpending = 0;
  nreg = static_cast<uint16>(lfsr);
}

static void RDoTriangleNoisePCMLQ(void) { RenderTNDLQ(ZORVSND_LoNow()); }

// The DMC level is about to change: the present one holds up to now.
static void RDoPCMLQ(void) {
  const uint32 now = ZORVSND_LoNow();
  if (now <= (pcmpending ? pcmchanges[pcmpending - 1].pos : ChannelBC[2])) return;
  if (pcmpending == std::size(pcmchanges)) RenderTNDLQ(pcmchanges[pcmpending - 1].pos);
  pcmchanges[pcmpending++] = {now, static_cast<uint8>(RawDALatch & 0x7F)};
}

// Renders up to the last pending DMC change, as if each had rendered when it came: before
// anything changes what the renderer reads without rendering first.
static void RenderPendingPCM(void) {
  if (pcmpending) RenderTNDLQ(pcmchanges[pcmpending - 1].pos);
}

// ---- Frame sequencer ----

static void FrameSoundStuff(int V) {
  DoSQ1();
  DoSQ2();
  DoNoise();
  DoTriangle();

  if (!(V & 1)) {  // half-frame: length counters and sweeps
    if (!(PSG[8] & 0x80) && lengthcount[2] > 0) lengthcount[2]--;
    if (!(PSG[0xC] & 0x20) && lengthcount[3] > 0) lengthcount[3]--;
    for (int P = 0; P < 2; P++) {
      if (!(PSG[P << 2] & 0x20) && lengthcount[P] > 0) lengthcount[P]--;
      if (!sweepon[P]) continue;
      if (SweepCount[P]) SweepCount[P]--;
      if (SweepCount[P]) continue;
      const uint8 R = PSG[(P << 2) + 1];
      SweepCount[P] = ((R >> 4) & 7) + 1;
      const int s = R & 7;
      if (R & 8) {
        // Downward: pulse 1 adds the one's complement, pulse 2 the two's complement.
        if (curfreq[P] && s) curfreq[P] -= (curfreq[P] >> s) + (P == 0 ? 1 : 0);
      } else {
        const int32 t = curfreq[P] + (curfreq[P] >> s);
        if (t & 0x800) {
          sweepon[P] = 0;
          curfreq[P] = 0;
        } else if (curfreq[P] && s) {
          curfreq[P] = t;
        }
      }
    }
  }

  // Linear counter.
  if (TriMode)
    TriCount = PSG[8] & 0x7F;
  else if (TriCount)
    TriCount--;
  if (!(PSG[8] & 0x80)) TriMode = 0;

  // Envelopes.
  for (ENVUNIT &e : EnvUnits) {
    if (e.reloaddec) {
      e.DecCountTo1 = e.Speed + 1;
      e.decvolume = 15;
      e.reloaddec = 0;
      continue;
    }
    if (e.DecCountTo1) e.DecCountTo1--;
    if (e.DecCountTo1) continue;
    e.DecCountTo1 = e.Speed + 1;
    if (e.decvolume || (e.Mode & 2)) e.decvolume = (e.decvolume - 1) & 0xF;
  }
}

static void FrameSoundUpdate(void) {
  if (!fcnt && !(IRQFrameMode & 3)) {
    SIRQStat |= 0x40;
    X6502_IRQBegin(ZORV_IQFCOUNT);
  }
  if (fcnt == 3 && (IRQFrameMode & 2)) fhcnt += fhinc;  // five-step: one interval longer
  FrameSoundStuff(fcnt);
  fcnt = (fcnt + 1) & 3;
}

// ---- Bus handlers ----

static void Write_PSG(uint32 A, uint8 V) {
  ZORV_SoundSettle();
  A &= 0x1F;
  switch (A) {
    case 0x0:
    case 0x4: {
      const int x = A >> 2;
      x ? DoSQ2() : DoSQ1();
      EnvUnits[x].Mode = (V >> 4) & 3;
      EnvUnits[x].Speed = V & 0xF;
      break;
    }
    case 0x1:
    case 0x5:
      sweepon[A >> 2] = V & 0x80;
      break;
    case 0x2:
    case 0x6: {
      const int x = A >> 2;
      x ? DoSQ2() : DoSQ1();
      curfreq[x] = (curfreq[x] & ~0xFF) | V;
      break;
    }
    case 0x3:
    case 0x7: {
      const int x = A >> 2;
      if (EnabledChannels & (1 << x)) {
        x ? DoSQ2() : DoSQ1();
        lengthcount[x] = lengthtable[V >> 3];
      }
      sweepon[x] = PSG[(x << 2) | 1] & 0x80;
      curfreq[x] = PSG[(x << 2) | 2] | ((V & 7) << 8);
      SweepCount[x] = ((PSG[(x << 2) | 1] >> 4) & 7) + 1;
      RectDutyCount[x] = 7;
      EnvUnits[x].reloaddec = 1;
      break;
    }
    case 0xA:
      DoTriangle();
      break;
    case 0xB:
      DoTriangle();
      if (EnabledChannels & 4) lengthcount[2] = lengthtable[V >> 3];
      TriMode = 1;
      break;
    case 0xC:
      DoNoise();
      EnvUnits[2].Speed = V & 0xF;
      EnvUnits[2].Mode = (V >> 4) & 3;
      break;
    case 0xE:
      DoNoise();
      break;
    case 0xF:
      DoNoise();
      if (EnabledChannels & 8) lengthcount[3] = lengthtable[V >> 3];
      EnvUnits[2].reloaddec = 1;
      break;
    default:  // $4008, $4009, $400D: stored only
      break;
  }
  PSG[A & 0xF] = V;
  SetDue();
}

static void Write_DMCRegs(uint32 A, uint8 V) {
  ZORV_SoundSettle();
  switch (A & 0xF) {
    case 0x0:
      DoPCM();
      LoadDMCPeriod(V);
      if (SIRQStat & 0x80) {
        if (V & 0x80) {
          X6502_IRQBegin(ZORV_IQDPCM);
        } else {
          X6502_IRQEnd(ZORV_IQDPCM);
          SIRQStat &= ~0x80;
        }
      }
      DMCFormat = V;
      break;
    case 0x1:
      DoPCM();
      RawDALatch = V & 0x7F;
      break;
    case 0x2:
      DMCAddressLatch = V;
      break;
    case 0x3:
      DMCSizeLatch = V;
      break;
  }
  SetDue();
}

static void StatusWrite(uint32 A, uint8 V) {
  ZORV_SoundSettle();
  DoSQ1();
  DoSQ2();
  DoTriangle();
  DoNoise();
  DoPCM();
  for (int x = 0; x < 4; x++)
    if (!(V & (1 << x))) lengthcount[x] = 0;
  if (V & 0x10) {
    if (!DMCSize) PrepDPCM();
  } else {
    DMCSize = 0;
  }
  SIRQStat &= ~0x80;
  X6502_IRQEnd(ZORV_IQDPCM);
  EnabledChannels = V & 0x1F;
  SetDue();
}

static uint8 StatusRead(uint32 A) {
  ZORV_SoundSettle();
  uint8 ret = SIRQStat;
  for (int x = 0; x < 4; x++)
    if (lengthcount[x]) ret |= 1 << x;
  if (DMCSize) ret |= 0x10;
  if (!zorvindbg) {  // a tool's peek leaves the frame interrupt pending
    SIRQStat &= ~0x40;
    X6502_IRQEnd(ZORV_IQFCOUNT);
  }
  SetDue();
  return ret;
}

void Write_IRQFM(uint32 A, uint8 V) {
  ZORV_SoundSettle();
  fcnt = 0;
  if (V & 0x80) FrameSoundUpdate();  // still under the previous mode
  fhcnt = fhinc;
  if (V & 0x40) {
    fcnt = 1;
    X6502_IRQEnd(ZORV_IQFCOUNT);
    SIRQStat &= ~0x40;
  }
  IRQFrameMode = (V >> 6) & 3;
  SetDue();
}

void SetNESSoundMap(void) {
  ZORV_SoundSettle();
  soundbus = BusGeneration;
  SetWriteHandler(0x4000, 0x400F, Write_PSG);
  SetWriteHandler(0x4010, 0x4013, Write_DMCRegs);
  SetWriteHandler(0x4017, 0x4017, Write_IRQFM);
  SetWriteHandler(0x4015, 0x4015, StatusWrite);
  SetReadHandler(0x4015, 0x4015, StatusRead);
  SetDue();
}

// ---- CPU hook ----

// DMC output unit: `cycles` more of its timer. A level change renders the old level up to the
// exact cycle of its bit, the timer's remainder plus `back` cycles before the timestamp.
static void DmcOutput(int cycles, int32 back) {
  DMCacc -= cycles;
  while (DMCacc <= 0) {
    if (DMCHaveSample) {
      if (FSettings.SndRate) {
        const int32 at = DMCacc - back;
        soundtsoffs += at;
        DoPCM();
        soundtsoffs -= at;
      }
      if (DMCShift & 1) {
        if (RawDALatch <= 125) RawDALatch += 2;
      } else {
        if (RawDALatch >= 2) RawDALatch -= 2;
      }
    }
    DMCShift >>= 1;
    DMCacc += DMCPeriod;
    DMCBitCount = (DMCBitCount + 1) & 7;
    if (!DMCBitCount) {
      if (DMCHaveDMA) {
        DMCShift = DMCDMABuf;
        DMCHaveSample = 1;
        DMCHaveDMA = 0;
      } else {
        DMCHaveSample = 0;
      }
    }
  }
}

void ZORV_SoundCPUHook(int cycles) {
  const int owed = sounddebt.owed;
  sounddebt.owed = 0;
  // The unit takes part only while its registers are on the bus (power-on installs them): a
  // processor run on a bus without it never meets a frame interrupt it cannot acknowledge, nor
  // DMC fetches that nothing started.
  if (ZORV_UNLIKELY(soundbus != BusGeneration)) {
    sounddebt.due = kDueOffTheBus;
    return;
  }
  if (owed) {
    // The instructions before this one, which ended this one's cycles (and any extra counted
    // since) before the timestamp: no frame step, DMC fetch or end of a DMC byte came among them.
    fhcnt -= owed * kBudgetPerCycle;
    DmcOutput(owed, X.tcount + cycles);
  }
  fhcnt -= cycles * kBudgetPerCycle;
  if (fhcnt <= 0) {
    FrameSoundUpdate();
    fhcnt += fhinc;
  }

  // DMC fetch: four stolen cycles, each a read of the same address; the last value counts.
  if (DMCSize && !DMCHaveDMA) {
    const uint32 a = 0x8000 + DMCAddress;
    X6502_DMR(a);
    X6502_DMR(a);
    X6502_DMR(a);
    DMCDMABuf = X6502_DMR(a);
    DMCHaveDMA = 1;
    DMCAddress = (DMCAddress + 1) & 0x7FFF;
    DMCSize--;
    if (!DMCSize) {
      if (DMCFormat & 0x40) {
        PrepDPCM();
      } else {
        SIRQStat |= 0x80;
        if (DMCFormat & 0x80) X6502_IRQBegin(ZORV_IQDPCM);
      }
    }
  }

  DmcOutput(cycles, 0);
  SetDue();
}

// ---- Lifecycle ----

void ZORVSND_Reset(void) {
  ZORV_SoundSettle();
  RenderPendingPCM();
  fhcnt = fhinc;
  IRQFrameMode = 0;
  fcnt = 0;
  nreg = 1;
  for (int x = 0; x < 2; x++) {
    wlcount[x] = 2048;
    sqacc[x] = nesincsize ? (1 << 28) / nesincsize : 1;
    sweepon[x] = 0;
    curfreq[x] = 0;
  }
  wlcount[2] = 1;
  wlcount[3] = 2048;
  DMCHaveDMA = DMCHaveSample = 0;
  SIRQStat = 0;
  RawDALatch = 0;
  TriCount = 0;
  TriMode = 0;
  tristep = 0;
  EnabledChannels = 0;
  for (int32 &l : lengthcount) l = 0;
  DMCAddressLatch = 0;
  DMCSizeLatch = 0;
  DMCFormat = 0;
  DMCAddress = 0;
  DMCSize = 0;
  DMCShift = 0;
  SetDue();
}

void ZORVSND_Power(void) {
  RenderPendingPCM();
  SetNESSoundMap();
  std::memset(PSG, 0, sizeof(PSG));
  ZORVSND_Reset();
  std::memset(Wave, 0, sizeof(Wave));
  std::memset(WaveHi, 0, sizeof(WaveHi));
  std::memset(EnvUnits, 0, sizeof(EnvUnits));
  for (uint32 &c : ChannelBC) c = 0;
  soundtsoffs = 0;
  LoadDMCPeriod(DMCFormat);
  DMCacc = 0;  // the output unit starts as at the first power-on, whatever ran before
  SetDue();
}

SFORMAT ZORVSND_STATEINFO[] = {
    {&fhcnt, 4 | SFMULTI, "FHCN"},
    {&fcnt, 1, "FCNT"},
    {PSG, 0x10, "PSG"},
    {&EnabledChannels, 1, "ENCH"},
    {&IRQFrameMode, 1, "IQFM"},
    {&nreg, 2 | SFMULTI, "NREG"},
    {&TriMode, 1, "TRIM"},
    {&TriCount, 1, "TRIC"},
    {&EnvUnits[0].Speed, 1, "E0SP"},
    {&EnvUnits[1].Speed, 1, "E1SP"},
    {&EnvUnits[2].Speed, 1, "E2SP"},
    {&EnvUnits[0].Mode, 1, "E0MO"},
    {&EnvUnits[1].Mode, 1, "E1MO"},
    {&EnvUnits[2].Mode, 1, "E2MO"},
    {&EnvUnits[0].DecCountTo1, 1, "E0D1"},
    {&EnvUnits[1].DecCountTo1, 1, "E1D1"},
    {&EnvUnits[2].DecCountTo1, 1, "E2D1"},
    {&EnvUnits[0].decvolume, 1, "E0DV"},
    {&EnvUnits[1].decvolume, 1, "E1DV"},
    {&EnvUnits[2].decvolume, 1, "E2DV"},
    {&lengthcount[0], 4 | SFMULTI, "LEN0"},
    {&lengthcount[1], 4 | SFMULTI, "LEN1"},
    {&lengthcount[2], 4 | SFMULTI, "LEN2"},
    {&lengthcount[3], 4 | SFMULTI, "LEN3"},
    {sweepon, 2, "SWEE"},
    {&curfreq[0], 4 | SFMULTI, "CRF1"},
    {&curfreq[1], 4 | SFMULTI, "CRF2"},
    {SweepCount, 2, "SWCT"},
    {&SIRQStat, 1, "SIRQ"},
    {&DMCacc, 4 | SFMULTI, "5ACC"},
    {&DMCBitCount, 1, "5BIT"},
    {&DMCAddress, 4 | SFMULTI, "5ADD"},
    {&DMCSize, 4 | SFMULTI, "5SIZ"},
    {&DMCShift, 1, "5SHF"},
    {&DMCHaveDMA, 1, "5HVD"},
    {&DMCHaveSample, 1, "5HVS"},
    {&DMCSizeLatch, 1, "5SZL"},
    {&DMCAddressLatch, 1, "5ADL"},
    {&DMCFormat, 1, "5FMT"},
    {&RawDALatch, 1, "RWDA"},
    {nullptr, 0, nullptr},
};

void ZORVSND_SaveState(void) {
  ZORV_SoundSettle();
  RenderPendingPCM();  // the noise register is part of the state
}

static inline int32 Clamp(int32 v, int32 lo, int32 hi) { return v < lo ? lo : (v > hi ? hi : v); }

// A state file is outside data: bring every restored value back into the range the channels
// can produce, so nothing indexes past a table or runs away.
void ZORVSND_LoadState(int version) {
  sounddebt.owed = 0;  // the cycles owed and the DMC changes belong to the state just replaced
  pcmpending = 0;
  LoadDMCPeriod(DMCFormat);
  RawDALatch &= 0x7F;
  DMCAddress &= 0x7FFF;
  fcnt &= 3;
  IRQFrameMode &= 3;
  EnabledChannels &= 0x1F;
  SIRQStat &= 0xC0;
  nreg &= 0x7FFF;
  TriCount &= 0x7F;
  for (ENVUNIT &e : EnvUnits) {
    e.Speed &= 0xF;
    e.Mode &= 3;
    e.decvolume &= 0xF;
    if (e.DecCountTo1 > 16) e.DecCountTo1 = 16;
  }
  for (int32 &l : lengthcount) l = Clamp(l, 0, 254);
  for (int x = 0; x < 2; x++) {
    curfreq[x] &= 0x7FF;
    SweepCount[x] &= 0xF;
    sweepon[x] &= 0x80;
  }
  DMCBitCount &= 7;
  DMCSize = Clamp(DMCSize, 0, (0xFF << 4) + 1);
  DMCHaveDMA = DMCHaveDMA ? 1 : 0;
  DMCHaveSample = DMCHaveSample ? 1 : 0;
  if (DMCacc < 1 || DMCacc > NTSCDMCTable[0]) DMCacc = DMCPeriod;
  if (fhcnt < 1 || fhcnt > 2 * 399024) fhcnt = fhinc;
  SetDue();
}

// ---- Frame end ----

int FlushEmulateSound(void) {
  ZORV_SoundSettle();  // between frames the counters stand where the processor is
  if (!timestamp) return 0;
  int count = 0;
  if (!FSettings.SndRate) {
    soundtsoffs = 0;
    for (uint32 &c : ChannelBC) c = 0;
  } else {
    DoSQ1();
    DoSQ2();
    DoTriangle();
    DoNoise();
    DoPCM();
    if (FSettings.soundq > 0) {
      if (GameExpSound.HiFill) GameExpSound.HiFill();
      const uint32 end = ZORVSND_HiNow();
      for (uint32 i = soundtsoffs; i < end; i++) {
        const uint32 e = static_cast<uint32>(WaveHi[i]);
        WaveHi[i] = static_cast<int32>((e & 0xFFFF) + wlookup2[(e >> 16) & 0xFF] + wlookup1[e >> 24]);
      }
      int32 left = 0;
      count = NeoFilterSound(WaveHi, WaveFinal, end, &left);
      // Keep the last `left` entries as the next frame's filter history; after a restart the
      // buffer can be shorter, and the missing history is silence.
      const uint32 keep = static_cast<uint32>(left);
      if (end >= keep) {
        std::memmove(WaveHi, WaveHi + (end - keep), keep * sizeof(int32));
      } else {
        std::memmove(WaveHi + (keep - end), WaveHi, end * sizeof(int32));
        std::memset(WaveHi, 0, (keep - end) * sizeof(int32));
      }
      std::memset(WaveHi + keep, 0, (SOUND_WAVEHI_SIZE - keep) * sizeof(int32));
      if (GameExpSound.HiSync) GameExpSound.HiSync(left);
      for (uint32 &c : ChannelBC) c = keep;
      soundtsoffs = keep;
    } else {
      const uint32 E = ZORVSND_LoNow();
      if (GameExpSound.Fill) GameExpSound.Fill(E & 15);
      count = static_cast<int>(E >> 4);
      SexyFilter(Wave, WaveFinal, count);
      // The partial sample carries into the next frame.
      if (count) {
        Wave[0] = (E & 15) ? Wave[count] : 0;
        Wave[count] = 0;
      }
      for (uint32 &c : ChannelBC) c = E & 15;
      pcmpending = 0;  // rendered above; positions start again
      soundtsoffs = ((E & 15) * soundtsinc) >> 16;
    }
  }
  inbuf = count;
  ZORV_WriteWaveData(WaveFinal, count);
  return count;
}

int GetSoundBuffer(int32 **W) {
  *W = WaveFinal;
  return inbuf;
}

// ---- Settings ----

void SetSoundVariables(void) {
  ZORV_SoundSettle();
  RenderPendingPCM();
  fhinc = PAL ? 8313 * kBudgetPerCycle : 14915 * kBudgetPerCycle / 2;  // 8313 or 7457.5 CPU cycles

  // Every rebuild restarts all positions at 0 with empty buffers, so no packed value or stale
  // tail of the old rate, quality or video system is mixed again.
  std::memset(Wave, 0, sizeof(Wave));
  std::memset(WaveHi, 0, sizeof(WaveHi));
  for (uint32 &c : ChannelBC) c = 0;
  soundtsoffs = 0;

  if (!FSettings.SndRate) {
    DoSQ1 = DoSQ2 = DoTriangle = DoNoise = DoPCM = Dummyfunc;
    return;
  }

  const int shift = FSettings.soundq ? 0 : 4;  // low quality adds up 16 sub-samples
  wlookup1[0] = wlookup2[0] = 0;
  for (int i = 1; i < 256; i++) {
    wlookup1[i] = static_cast<uint32>(1564999.68 / (8128.0 / i + 100)) >> shift;
    wlookup2[i] = static_cast<uint32>(2681569.28 / (24329.0 / i + 100)) >> shift;
  }

  if (FSettings.soundq > 0) {
    DoSQ1 = RDoSQ1;
    DoSQ2 = RDoSQ2;
    DoTriangle = RDoTriangle;
    DoNoise = RDoNoise;
    DoPCM = RDoPCM;
  } else {
    DoSQ1 = DoSQ2 = RDoSQLQ;
    DoTriangle = DoNoise = RDoTriangleNoisePCMLQ;
    DoPCM = RDoPCMLQ;
  }

  MakeFilters(static_cast<int32>(FSettings.SndRate));

  const uint64 sub = static_cast<uint64>(FSettings.SndRate) * 16;
  nesincsize = static_cast<int32>((PAL ? 217921241088.0L : 234589090909.0909L) / sub);
  soundtsinc = static_cast<uint32>((PAL ? 108960620544ULL : 117294545454ULL) / sub);
  sqacc[0] = sqacc[1] = 0;
  tcout = TriangleLevel(tristep) * 3;  // the low-quality level follows the shared step
  LoadDMCPeriod(DMCFormat);

  // Last, so the chip sees the new rate constants.
  if (GameExpSound.RChange) GameExpSound.RChange();
}

void ZORVI_Sound(int Rate) {
  uint32 r = Rate > 0 ? static_cast<uint32>(Rate) : 0;
  if (r && (r < kMinRate || r > kMaxRate)) {
    const uint32 c = r < kMinRate ? kMinRate : kMaxRate;
    ZORV_PrintError("Sound rate %u Hz is not supported; using %u Hz.", r, c);
    r = c;
  }
  FSettings.SndRate = r;
  SetSoundVariables();
}

void ZORVI_SetSoundQuality(int quality) {
  FSettings.soundq = quality < 0 ? 0 : (quality > 2 ? 2 : quality);
  SetSoundVariables();
}

void ZORVI_SetLowPass(int q) { FSettings.lowpass = q ? 1 : 0; }

// Beyond ten times unity the output only clips; the bound keeps the filter arithmetic in range.
void ZORVI_SetSoundVolume(uint32 volume) {
  FSettings.SoundVolume = static_cast<int>(volume > 1000 ? 1000 : volume);
}
