// The FM synthesiser: tables, register writes, envelope, phase and the two LFOs.
//
// Units: phase 18 bits (wave index = phase >> 9, 512 entries); envelope phase 22 bits, its
// output 7 bits in 0.375 dB steps; attenuation in 0.1875 dB steps, 256 of them to silence;
// linear amplitude 11 bits (2047). Vibrato 6.4 Hz, 13.75 cents deep; tremolo 3.7 Hz.
#include "mappers/opll/opll.h"
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

// Turns register writes into sound by two-operator FM. OPLL_writeReg decodes registers into steps
// and levels cached in each slot, looked up in tables that all instances share. For each sample
// calc advances the LFOs, phases and envelopes, bends the carrier's wave by the modulator's output
// and sums the channels; moocow adds the result to a buffer. Levels are kept as attenuations,
// which simply add, until db2lin makes them linear. The tables must be built before any register
// write, since the updates read them.
constexpr double kPi = 3.14159265358979323846;

// Built-in instruments 1-15, eight bytes each in register order $00-$07.
constexpr uint8 default_inst[15][8] = {
    {0x03, 0x21, 0x04, 0x06, 0x8D, 0xF2, 0x42, 0x17},
    {0x13, 0x41, 0x05, 0x0E, 0x99, 0x96, 0x63, 0x12},
    {0x31, 0x11, 0x10, 0x0A, 0xF0, 0x9C, 0x32, 0x02},
    {0x21, 0x61, 0x1D, 0x07, 0x9F, 0x64, 0x20, 0x27},
    {0x22, 0x21, 0x1E, 0x06, 0xF0, 0x76, 0x08, 0x28},
    {0x02, 0x01, 0x06, 0x00, 0xF0, 0xF2, 0x03, 0x95},
    {0x21, 0x61, 0x1C, 0x07, 0x82, 0x81, 0x16, 0x07},
    {0x23, 0x21, 0x1A, 0x17, 0xEF, 0x82, 0x25, 0x15},
    {0x25, 0x11, 0x1F, 0x00, 0x86, 0x41, 0x20, 0x11},
    {0x85, 0x01, 0x1F, 0x0F, 0xE4, 0xA2, 0x11, 0x12},
    {0x07, 0xC1, 0x2B, 0x45, 0xB4, 0xF1, 0x24, 0xF4},
    {0x61, 0x23, 0x11, 0x06, 0x96, 0x96, 0x13, 0x16},
    {0x01, 0x02, 0xD3, 0x05, 0x82, 0xA2, 0x31, 0x51},
    {0x61, 0x22, 0x0D, 0x02, 0xC3, 0x7F, 0x24, 0x05},
    {0x21, 0x62, 0x0E, 0x00, 0xA1, 0xA0, 0x44, 0x17},
};

// Frequency multipliers x 2, by ML.
constexpr uint32 mltable[16] = {1, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 20, 24, 24, 30, 30};
// Key-scale level attenuation by the top four bits of the frequency number, in dB x 2.
constexpr double kltable[16] = {0,    18,    24,   27.75, 30,   32.25, 33.75, 35.25,
                                36,   37.5,  38.25, 39,   39.75, 40.5,  41.25, 42};

constexpr uint32 kEGEnd = 1u << 22;  // envelope phase of silence

// The shared tables. The clock-dependent ones follow the last clock, the rate-dependent ones
// the last rate; the remembered values start where no real clock or rate lies.
struct Tables {
  int32 pmtable[256];
  int32 amtable[256];
  int32 db2lin[1024];
  uint32 ar_adjust[128];
  uint32 tll[16][8][64][4];
  uint32 rks[2][8][2];
  uint32 fullsin[512];
  uint32 halfsin[512];
  uint32 dphase[512][8][16];
  uint32 dphaseAR[16][16];
  uint32 dphaseDR[16][16];
  uint32 sl[16];
  uint32 pm_dphase, am_dphase;
  uint32 clk = 844451141, rate = 3354932;
};
Tables T;

const uint32 *const waveform[2] = {T.fullsin, T.halfsin};

// x scaled from the chip's own rate (clock / 72) to the output rate, rounded.
uint32 RateAdjust(double x) {
  return static_cast<uint32>(std::trunc(x * T.clk / 72.0 / T.rate + 0.5));
}

void MakeClockTables() {
  for (int i = 0; i < 256; i++)
    T.pmtable[i] = static_cast<int32>(
        std::trunc(256.0 * std::pow(2.0, 13.75 * std::sin(2 * kPi * i / 256) / 1200)));
  for (int i = 0; i < 256; i++)
    T.amtable[i] = static_cast<int32>(std::trunc(6.4 * (std::sin(2 * kPi * i / 256) + 1)));
  for (int i = 0; i < 512; i++) {
    // 32 steps are 6 dB, so entry 32 is 1025, about half of 2047. Entries 256-511 are 0 so that a
    // wave and an envelope attenuation can be added without a range check.
    T.db2lin[i] = i < 256 ? static_cast<int32>(std::trunc(2047 * std::pow(10.0, -i * 0.1875 / 20)))
                          : 0;
    T.db2lin[i + 512] = -T.db2lin[i];
  }
  // Entry 0 is set by hand because log(0) is not finite. The curve falls fast at first: 127 at
  // entry 1, 17 at entry 64, 0 at entry 127.
  T.ar_adjust[0] = 128;
  for (int i = 1; i < 128; i++)
    T.ar_adjust[i] = static_cast<uint32>(std::trunc(127 - 128 * std::log(i) / std::log(128)));
  for (int f = 0; f < 16; f++)
    for (int b = 0; b < 8; b++)
      for (int tl = 0; tl < 64; tl++)
        for (int kl = 0; kl < 4; kl++) {
          uint32 v = 2 * tl;
          // KL 3 takes the key scaling whole, 2 halves it and 1 quarters it. For f = 15, b = 7, kl
          // = 3, t is 42 and adds 42 / 0.375 = 112; for low notes t is not positive and nothing is
          // added.
          if (kl) {
            const int t = static_cast<int>(std::trunc(kltable[f] - 6 * (7 - b)));
            if (t > 0) v += static_cast<uint32>(std::trunc((t >> (3 - kl)) / 0.375));
          }
          T.tll[f][b][tl][kl] = v;
        }
  for (int f8 = 0; f8 < 2; f8++)
    for (int b = 0; b < 8; b++) {
      T.rks[f8][b][1] = static_cast<uint32>(2 * b + f8);
      T.rks[f8][b][0] = static_cast<uint32>(b >> 1);
    }
  for (int i = 0; i < 128; i++) {
    const double s = std::sin(2 * kPi * i / 512);
    T.fullsin[i] = s == 0 ? 255
                          : std::min<uint32>(
                                static_cast<uint32>(-std::trunc(20 * std::log10(s) / 0.1875)), 255);
    T.fullsin[255 - i] = T.fullsin[i];
  }
  for (int i = 0; i < 256; i++) T.fullsin[256 + i] = T.fullsin[i] + 512;  // the negative half
  for (int i = 0; i < 256; i++) {
    T.halfsin[i] = T.fullsin[i];
    T.halfsin[256 + i] = T.fullsin[0];
  }
}

void MakeRateTables() {
  // Phase units per output sample, 2^18 to a wave. Frequency number 290, block 4 and ML 1 give
  // ((290 x 2) << 4) >> 2 = 2320 before scaling, about 440 Hz at a clock of 3579545. The shift by
  // 2 also takes back the doubling in mltable.
  for (uint32 f = 0; f < 512; f++)
    for (uint32 b = 0; b < 8; b++)
      for (uint32 ml = 0; ml < 16; ml++)
        T.dphase[f][b][ml] = RateAdjust(((f * mltable[ml]) << b) >> 2);
  for (uint32 ar = 0; ar < 16; ar++)
    for (uint32 rks = 0; rks < 16; rks++) {
      const uint32 rm = std::min<uint32>(ar + (rks >> 2), 15), rl = rks & 3;
      // AR 0 never leaves silence, and AR 15 is instant, which Envelope handles by testing for it;
      // both therefore have a zero step.
      T.dphaseAR[ar][rks] = (ar == 0 || ar == 15) ? 0 : RateAdjust((3 * (rl + 4)) << (rm + 1));
    }
  for (uint32 r = 0; r < 16; r++)
    for (uint32 rks = 0; rks < 16; rks++) {
      const uint32 rm = std::min<uint32>(r + (rks >> 2), 15), rl = rks & 3;
      // A rate of 0 is caught first: rm could be 0 there, and rm - 1 would wrap to a huge shift
      // count.
      T.dphaseDR[r][rks] = r == 0 ? 0 : RateAdjust((rl + 4) << (rm - 1));
    }
  for (uint32 i = 0; i < 15; i++) T.sl[i] = i << 18;
  T.sl[15] = kEGEnd;
  T.pm_dphase = RateAdjust(6.4 * 65536 / (T.clk / 72));
  T.am_dphase = RateAdjust(3.7 * 65536 / (T.clk / 72));
}

// The rate must not be zero: after a clock change T.rate is 0, and a rate of 0 would then pass for
// already built. OPLL_new and OPLL_set_rate turn it away.
void MakeTables(uint32 clk, uint32 rate) {
  if (clk != T.clk) {
    T.clk = clk;
    MakeClockTables();
    T.rate = 0;  // the rate tables depend on the clock too
  }
  if (rate != T.rate) {
    T.rate = rate;
    MakeRateTables();
  }
}

// Unpacks one operator from the eight bytes. Both share byte 3: bits 6-7 and 4 are the carrier's,
// bits 3 and 0-2 the modulator's. A carrier keeps TL 0 and FB 0, since its level comes from the
// channel volume.
OPLL_PATCH Decode(const uint8 *inst, int carrier) {
  OPLL_PATCH p{};
  const uint8 b = inst[carrier];
  p.AM = (b >> 7) & 1;
  p.PM = (b >> 6) & 1;
  p.EG = (b >> 5) & 1;
  p.KR = (b >> 4) & 1;
  p.ML = b & 15;
  if (carrier) {
    p.KL = (inst[3] >> 6) & 3;
    p.WF = (inst[3] >> 4) & 1;
  } else {
    p.KL = (inst[2] >> 6) & 3;
    p.TL = inst[2] & 63;
    p.WF = (inst[3] >> 3) & 1;
    p.FB = inst[3] & 7;
  }
  p.AR = (inst[4 + carrier] >> 4) & 15;
  p.DR = inst[4 + carrier] & 15;
  p.SL = (inst[6 + carrier] >> 4) & 15;
  p.RR = inst[6 + carrier] & 15;
  return p;
}

const uint8 *Instrument(const OPLL *o, int n) { return n ? default_inst[n - 1] : o->CustInst; }

OPLL_SLOT &Mod(OPLL *o, int c) { return o->slot[2 * c]; }
OPLL_SLOT &Car(OPLL *o, int c) { return o->slot[2 * c + 1]; }

// Changes only the decoded patches; the caller must run the matching Update functions before the
// slots' cached values follow.
void SetInstrument(OPLL *o, int c, int n) {
  o->patch_number[c] = n;
  Mod(o, c).patch = Decode(Instrument(o, n), 0);
  Car(o, c).patch = Decode(Instrument(o, n), 1);
}

void UpdatePG(OPLL_SLOT &s) { s.dphase = T.dphase[s.fnum & 511][s.block & 7][s.patch.ML]; }
void UpdateTLL(OPLL_SLOT &s) {
  const uint32 level = s.type ? static_cast<uint32>(s.volume) : s.patch.TL;
  s.tll = T.tll[(s.fnum >> 5) & 15][s.block & 7][level & 63][s.patch.KL];
}
void UpdateRKS(OPLL_SLOT &s) { s.rks = T.rks[(s.fnum >> 8) & 1][s.block & 7][s.patch.KR]; }
void UpdateWF(OPLL_SLOT &s) { s.sintbl = waveform[s.patch.WF]; }
void UpdateEG(OPLL_SLOT &s) {
  switch (s.eg_mode) {
    case OPLL_ATTACK: s.eg_dphase = T.dphaseAR[s.patch.AR][s.rks]; break;
    case OPLL_DECAY: s.eg_dphase = T.dphaseDR[s.patch.DR][s.rks]; break;
    case OPLL_SUSTAIN: s.eg_dphase = T.dphaseDR[s.patch.RR][s.rks]; break;
    case OPLL_RELEASE:
      if (s.sustine)
        s.eg_dphase = T.dphaseDR[5][s.rks];
      else if (s.patch.EG)
        s.eg_dphase = T.dphaseDR[s.patch.RR][s.rks];
      else
        s.eg_dphase = T.dphaseDR[7][s.rks];
      break;
    default: s.eg_dphase = 0; break;
  }
}
void UpdateAll(OPLL_SLOT &s) {
  UpdatePG(s);
  UpdateTLL(s);
  UpdateRKS(s);
  UpdateWF(s);
  UpdateEG(s);  // after the rate key scale it reads
}

void SlotReset(OPLL_SLOT &s, int type) {
  s = OPLL_SLOT{};
  s.type = type;
  s.sintbl = waveform[0];
  s.eg_phase = kEGEnd;
}

// Sets no envelope step: the UpdateAll that follows in OPLL_writeReg picks it from the new mode.
// SlotOff relies on the same.
void SlotOn(OPLL_SLOT &s) {
  s.eg_mode = OPLL_ATTACK;
  s.eg_phase = 0;
  s.phase = 0;
}

void SlotOff(OPLL_SLOT &s) {
  // Leaving the attack keeps the loudness reached: the attack curve's level as a decay phase.
  if (s.eg_mode == OPLL_ATTACK) s.eg_phase = T.ar_adjust[(s.eg_phase >> 15) & 127] << 15;
  s.eg_mode = OPLL_RELEASE;
}

// Advances one slot's envelope by a sample and leaves its attenuation in egout. The level comes
// from the phase before the step, in 0.375 dB units. A note runs through attack and decay down to
// SL, then holds if EG is set or fades at RR; key-off leads to release, and reaching kEGEnd to
// finish.
void Envelope(OPLL *o, OPLL_SLOT &s) {
  const uint32 e = s.eg_phase;
  uint32 level;
  switch (s.eg_mode) {
    case OPLL_ATTACK:
      level = T.ar_adjust[(e >> 15) & 127];
      s.eg_phase += s.eg_dphase;
      if ((s.eg_phase & kEGEnd) || s.patch.AR == 15) {
        level = 0;
        s.eg_phase = 0;
        s.eg_mode = OPLL_DECAY;
        s.eg_dphase = T.dphaseDR[s.patch.DR][s.rks];
      }
      break;
    case OPLL_DECAY:
      level = e >> 15;
      s.eg_phase += s.eg_dphase;
      if (s.eg_phase >= T.sl[s.patch.SL]) {
        s.eg_phase = T.sl[s.patch.SL];
        if (s.patch.EG) {
          s.eg_mode = OPLL_SUSHOLD;
          s.eg_dphase = 0;
        } else {
          s.eg_mode = OPLL_SUSTAIN;
          s.eg_dphase = T.dphaseDR[s.patch.RR][s.rks];
        }
      }
      break;
    case OPLL_SUSHOLD:
      level = e >> 15;
      // A register write can change the patch while the note is held; once EG is clear the note
      // has to start fading.
      if (!s.patch.EG) {
        s.eg_mode = OPLL_SUSTAIN;
        s.eg_dphase = T.dphaseDR[s.patch.RR][s.rks];
      }
      break;
    case OPLL_SUSTAIN:
    case OPLL_RELEASE:
      if (e < kEGEnd) {
        level = e >> 15;
        s.eg_phase += s.eg_dphase;
      } else {
        s.eg_mode = OPLL_FINISH;
        level = 127;
      }
      break;
    default: level = 127; break;
  }
  // Doubling turns 0.375 dB units into the 0.1875 dB units of the tremolo and the wave tables. Lin
  // takes the cap of 255 as silence.
  uint32 out = 2 * (level + s.tll);
  if (s.patch.AM) out += static_cast<uint32>(o->lfo_am);
  s.egout = std::min<uint32>(out, 255);
}

// Index into the linear table: wave attenuation plus envelope attenuation.
int32 Lin(const OPLL_SLOT &s, uint32 index) {
  // The mask wraps a modulated index round the wave, negative offsets included. With silence
  // handled first, the sum is at most 767 + 254 = 1021, inside the table.
  return s.egout >= 255 ? 0 : T.db2lin[s.sintbl[index & 511] + s.egout];
}

void ResetInstance(OPLL *o) {
  o->adr = 0;
  o->out = 0;
  o->pm_phase = 0;
  o->am_phase = 0;
  o->mask = 0;
  for (int i = 0; i < 12; i++) {
    SlotReset(o->slot[i], i & 1);
    o->slot_on_flag[i] = 0;
  }
  for (int c = 0; c < 6; c++) {
    o->key_status[c] = 0;
    o->patch_number[c] = 0;
  }
  // Writing zeros through the normal path makes the slots' cached values match the cleared
  // registers. Slots and patch numbers are cleared beforehand because these writes read them.
  for (uint32 r = 0; r < 0x40; r++) OPLL_writeReg(o, r, 0);
}

// One output sample: the six channels' sum, signed 16-bit.
int16 calc(OPLL *o) {
  o->am_phase = static_cast<int32>((static_cast<uint32>(o->am_phase) + T.am_dphase) & 0xFFFF);
  o->pm_phase = (o->pm_phase + T.pm_dphase) & 0xFFFF;
  o->lfo_am = T.amtable[static_cast<uint32>(o->am_phase) >> 8];
  o->lfo_pm = T.pmtable[o->pm_phase >> 8];

  for (OPLL_SLOT &s : o->slot) {
    if (s.patch.PM)
      s.phase += static_cast<uint32>((static_cast<int64>(s.dphase) * o->lfo_pm) >> 8);
    else
      s.phase += s.dphase;
    s.phase &= 0x3FFFF;
    s.pgout = s.phase >> 9;
    Envelope(o, s);
  }

  int32 sum = 0;
  for (int c = 0; c < 6; c++) {
    OPLL_SLOT &m = Mod(o, c), &k = Car(o, c);
    // The loop above has already advanced every slot, so a masked channel keeps its place in time
    // while it is left out.
    if (k.eg_mode == OPLL_FINISH || (o->mask & (1u << c))) continue;
    m.output[1] = m.output[0];
    // Feedback phase-modulates the modulator by its own recent output.
    if (m.patch.FB)
      m.output[0] = Lin(m, m.pgout + static_cast<uint32>((m.feedback >> 1) >> (7 - m.patch.FB)));
    else
      m.output[0] = Lin(m, m.pgout);
    // The mean of the last two outputs bends the carrier now and feeds back into the modulator at
    // the next sample.
    m.feedback = (m.output[0] + m.output[1]) >> 1;
    k.output[1] = k.output[0];
    k.output[0] = Lin(k, k.pgout + static_cast<uint32>(m.feedback));
    sum += (k.output[0] + k.output[1]) >> 1;
  }
  o->out = sum;
  return static_cast<int16>(sum);
}

}  // namespace

OPLL *OPLL_new(uint32 clk, uint32 rate) {
  if (!clk || !rate) return nullptr;
  MakeTables(clk, rate);
  OPLL *o = static_cast<OPLL *>(std::calloc(1, sizeof(OPLL)));
  if (!o) return nullptr;
  ResetInstance(o);
  return o;
}

void OPLL_reset(OPLL *opll) {
  if (opll) ResetInstance(opll);
}

void OPLL_delete(OPLL *opll) { std::free(opll); }

void OPLL_set_rate(OPLL *opll, uint32 rate) {
  if (!opll || !rate) return;
  MakeTables(T.clk, rate);
  // Steps taken from the old tables follow the new ones.
  for (OPLL_SLOT &s : opll->slot) UpdateAll(s);
}

void OPLL_writeReg(OPLL *o, uint32 reg, uint32 value) {
  if (!o) return;
  reg &= 0x3F;
  value &= 0xFF;
  if (reg < 8) {
    o->CustInst[reg] = static_cast<uint8>(value);
    for (int c = 0; c < 6; c++) {
      if (o->patch_number[c] != 0) continue;
      SetInstrument(o, c, 0);
      OPLL_SLOT &m = Mod(o, c), &k = Car(o, c);
      switch (reg) {
        case 0: UpdatePG(m); UpdateRKS(m); UpdateEG(m); break;
        case 1: UpdatePG(k); UpdateRKS(k); UpdateEG(k); break;
        case 2: UpdateTLL(m); break;
        case 3: UpdateWF(m); UpdateWF(k); break;
        case 4: case 6: UpdateEG(m); break;
        case 5: case 7: UpdateEG(k); break;
      }
    }
    return;
  }
  const int c = static_cast<int>(reg & 15);
  if (c >= 6) return;
  OPLL_SLOT &m = Mod(o, c), &k = Car(o, c);
  switch (reg >> 4) {
    case 1:
      o->LowFreq[c] = static_cast<uint8>(value);
      m.fnum = k.fnum = static_cast<int32>(((o->HiFreq[c] & 1) << 8) | value);
      UpdateAll(m);
      UpdateAll(k);
      break;
    case 2:
      o->HiFreq[c] = static_cast<uint8>(value);
      m.fnum = k.fnum = static_cast<int32>(((value & 1) << 8) | o->LowFreq[c]);
      m.block = k.block = static_cast<int32>((value >> 1) & 7);
      k.sustine = static_cast<int32>((value >> 5) & 1);
      if (value & 0x10) {
        // slot_on_flag tells whether the key was already down, so a write that only changes the
        // pitch does not restart the note. The value 0x35 means sustain, key on, block 2 and
        // frequency bit 8 set.
        if (!o->slot_on_flag[2 * c]) SlotOn(m);
        if (!o->slot_on_flag[2 * c + 1]) SlotOn(k);
        o->key_status[c] = 1;
      } else {
        // Key-off releases the carrier alone; the modulator's envelope runs on in its current
        // mode.
        if (o->slot_on_flag[2 * c + 1]) SlotOff(k);
        o->key_status[c] = 0;
      }
      UpdateAll(m);
      UpdateAll(k);
      // Done last, as the key tests above need the flags from before this write.
      for (int i = 0; i < 6; i++)
        o->slot_on_flag[2 * i] = o->slot_on_flag[2 * i + 1] = (o->HiFreq[i] >> 4) & 1;
      break;
    case 3:
      o->InstVol[c] = static_cast<uint8>(value);
      SetInstrument(o, c, static_cast<int>(value >> 4));
      // Converts to TL steps: one volume step is four of them, or 3 dB.
      k.volume = static_cast<int32>((value & 15) << 2);
      UpdateAll(m);
      UpdateAll(k);
      break;
  }
}

void moocow(OPLL *opll, int32 *buf, int count, int shift) {
  // The offset makes the signed sample positive before the shift. Samples are added to what buf
  // holds, and each one moves the chip's state on.
  for (int i = 0; i < count; i++) buf[i] += (calc(opll) + 0x8000) << shift;
}

OPLL_PATCH OPLL_decodeInstrument(const OPLL *opll, int n, int carrier) {
  return Decode(Instrument(opll, n & 15), carrier ? 1 : 0);
}

// The pointers lead into the shared tables, so a later clock or rate change shows through them,
// while pm_dphase and am_dphase are copies from the time of the call. Until an OPLL_new has built
// them, the tables are all zero.
OPLL_Tables OPLL_tables(void) {
  return OPLL_Tables{T.pmtable, T.amtable, &T.db2lin[0], T.ar_adjust, &T.tll[0][0][0][0],
                     &T.rks[0][0][0], T.fullsin, T.halfsin, &T.dphase[0][0][0],
                     &T.dphaseAR[0][0], &T.dphaseDR[0][0], T.sl, T.pm_dphase, T.am_dphase};
}
