// Output filters of the sound unit.
//
// High quality: the channels are rendered once per CPU cycle and decimated to the output rate by
// a polyphase FIR (484 or 1024 taps, tables in fir/); each output sample interpolates linearly
// between the filter evaluated at the two input samples around its exact position.
// Both qualities then go through SexyFilter: volume, two one-pole stages that remove DC and
// limiting to 16 bits; optionally a one-pole low-pass follows.
#include "filter.h"
#include "fir/fir.h"
#include "git.h"
#include "sound.h"
#include "timing.h"

static int32 coeffs[484];     // active 484-tap filter (quality 1)
static int32 sq2coeffs[1024]; // active 1024-tap filter (quality 2)
static uint32 mrratio;        // CPU cycles per output sample, 16.16
static uint32 mrindex;        // position of the next output sample in the input, 16.16

static int64 sexyacc1, sexyacc2; // output filter state, kept across frames
static int64 lowpassacc;         // low-pass state

// CPU clock x 65536.
static constexpr int64 kClockNTSC = 117294545454LL;
static constexpr int64 kClockPAL = 108960620544LL;

void MakeFilters(int32 rate) {
  mrindex = (FSettings.soundq == 2 ? 1025u : 485u) << 16;
  if (rate <= 0) return;
  mrratio = static_cast<uint32>((PAL ? kClockPAL : kClockNTSC) / rate);
  // Rates other than 48,000 and 96,000 Hz use the 44,100 Hz table.
  int idx = (PAL ? 1 : 0) + (rate == 48000 ? 2 : 0) + (rate == 96000 ? 4 : 0);
  if (FSettings.soundq == 2) {
    const int32 *t = FirTables1024[idx];
    for (int i = 0; i < 512; i++) sq2coeffs[i] = sq2coeffs[1023 - i] = t[i];
  } else {
    const int32 *t = FirTables484[idx];
    for (int i = 0; i < 242; i++) coeffs[i] = coeffs[483 - i] = t[i];
  }
}

int32 NeoFilterSound(int32 *in, int32 *out, uint32 inlen, int32 *leftover) {
  const bool sq2 = FSettings.soundq == 2;
  const int32 *c = sq2 ? sq2coeffs : coeffs;
  const uint32 n = sq2 ? 1024 : 484;
  const uint32 max = inlen ? (inlen - 1) << 16 : 0;
  uint32 x = mrindex;
  if (x < (n << 16)) x = n << 16;  // the filter reaches n - 1 entries back
  int32 count = 0;
  while (x < max) {
    // The filter is symmetric, so tap k meets input j - (n - 1) + k as well as j - k: both sums
    // walk forward. Products and sums in 64 bits: a full-scale input times a centre tap
    // exceeds 32 bits.
    const int32 *s = in + (x >> 16) - (n - 1);
    int64 a = 0, b = 0;
    for (uint32 k = 0; k < n; k++) {
      const int64 ck = c[k];
      a += (ck * s[k]) >> 6;
      b += (ck * s[k + 1]) >> 6;
    }
    const int64 f = x & 0xFFFF;
    out[count++] = static_cast<int32>((a * (65536 - f) + b * f) >> 27);
    x += mrratio;
  }
  mrindex = x - max + (n << 16);
  *leftover = static_cast<int32>(n + 1);
  if (GameExpSound.NeoFill) GameExpSound.NeoFill(out, count);
  SexyFilter(out, out, count);
  if (FSettings.lowpass) SexyFilter2(out, count);
  return count;
}

void SexyFilter(int32 *in, int32 *out, int32 count) {
  if (!FSettings.SndRate) return;
  const int64 mul1 = (94u << 16) / FSettings.SndRate;
  const int64 mul2 = (24u << 16) / FSettings.SndRate;
  int64 vmul = (static_cast<int64>(FSettings.SoundVolume) * 3 * 16384) / 100;
  if (FSettings.soundq)
    vmul /= 4;
  else
    vmul *= 2;
  for (int32 i = 0; i < count; i++) {
    const int64 ino = vmul * in[i];
    sexyacc1 += ((ino - sexyacc1) * mul1) >> 16;
    sexyacc2 += ((ino - sexyacc1 - sexyacc2) * mul2) >> 16;
    in[i] = 0;
    int64 t = (sexyacc1 - ino + sexyacc2) >> 16;
    if (t > 32767) t = 32767;
    if (t < -32768) t = -32768;
    out[i] = static_cast<int32>(t);
  }
}

void SexyFilter2(int32 *in, int32 count) {
  for (int32 i = 0; i < count; i++) {
    lowpassacc += ((static_cast<int64>(in[i]) << 16) - lowpassacc) >> 3;
    in[i] = static_cast<int32>(lowpassacc >> 16);
  }
}
