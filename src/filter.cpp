// Output filters of the sound unit.
//
// High quality: the channels are rendered once per CPU cycle and decimated to the output rate by
// a polyphase FIR (484 or 1024 taps, tables in fir/); each output sample interpolates linearly
// between the filter evaluated at the two input samples around its exact position.
// Both qualities then go through SexyFilter: volume, two one-pole stages that remove DC and
// limiting to 16 bits; optionally a one-pole low-pass follows.
#include "filter.h"
#include <cmath>
#include <cstring>
#include "fir/fir.h"
#include "git.h"
#include "sound.h"
#include "timing.h"

static double taps[484];     // active 484-tap filter (quality 1)
static double sq2taps[1024]; // active 1024-tap filter (quality 2)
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
    for (int i = 0; i < 512; i++) sq2taps[i] = sq2taps[1023 - i] = t[i];
  } else {
    const int32 *t = FirTables484[idx];
    for (int i = 0; i < 242; i++) taps[i] = taps[483 - i] = t[i];
  }
}

// The dot products run in double: taps and inputs are integers, so every product and partial
// sum of real sound is exact and the order of the additions does not matter; that lets them
// run four lanes wide. The result differs from a sum of products each shifted right by 6
// only by that rounding, under one unit of the output.
typedef double v4d __attribute__((vector_size(32)));
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define ZORV_VECTOR_CLONES __attribute__((target_clones("arch=x86-64-v3", "default")))
#else
#define ZORV_VECTOR_CLONES
#endif

// A macro rather than a function: a vector passed by value outside an AVX clone would change
// the calling convention between the clones.
#define Load4(p) \
  __extension__({ \
    v4d v_; \
    std::memcpy(&v_, (p), sizeof v_); \
    v_; \
  })

// a = sum c[k] s[k], b = sum c[k] s[k + 1], for k < n (n a multiple of 4).
ZORV_VECTOR_CLONES static void Dot2(const double *c, const double *s, uint32 n, double *a,
                                    double *b) {
  v4d a0 = {}, a1 = {}, a2 = {}, a3 = {}, b0 = {}, b1 = {}, b2 = {}, b3 = {};
  uint32 k = 0;
  for (; k + 16 <= n; k += 16) {
    const v4d c0 = Load4(c + k), c1 = Load4(c + k + 4), c2 = Load4(c + k + 8),
              c3 = Load4(c + k + 12);
    a0 += c0 * Load4(s + k);
    a1 += c1 * Load4(s + k + 4);
    a2 += c2 * Load4(s + k + 8);
    a3 += c3 * Load4(s + k + 12);
    b0 += c0 * Load4(s + k + 1);
    b1 += c1 * Load4(s + k + 5);
    b2 += c2 * Load4(s + k + 9);
    b3 += c3 * Load4(s + k + 13);
  }
  for (; k < n; k += 4) {
    const v4d c0 = Load4(c + k);
    a0 += c0 * Load4(s + k);
    b0 += c0 * Load4(s + k + 1);
  }
  const v4d av = (a0 + a1) + (a2 + a3), bv = (b0 + b1) + (b2 + b3);
  *a = (av[0] + av[1]) + (av[2] + av[3]);
  *b = (bv[0] + bv[1]) + (bv[2] + bv[3]);
}

// The input is converted to double a window at a time, so the copy stays small.
static constexpr uint32 kWindow = 2048;
static double window[kWindow];

int32 FirDecimate(const int32 *in, int32 *out, uint32 inlen) {
  const bool sq2 = FSettings.soundq == 2;
  const double *c = sq2 ? sq2taps : taps;
  const uint32 n = sq2 ? 1024 : 484;
  const uint32 max = inlen ? (inlen - 1) << 16 : 0;
  uint32 x = mrindex;
  if (x < (n << 16)) x = n << 16;  // the filter reaches n - 1 entries back
  int32 count = 0;
  while (x < max) {
    // The filter is symmetric, so tap k meets input j - (n - 1) + k as well as j - k: both sums
    // walk forward. Each output needs inputs j - (n - 1) .. j + 1.
    const uint32 base = (x >> 16) - (n - 1);
    const uint32 span = inlen - base < kWindow ? inlen - base : kWindow;
    for (uint32 i = 0; i < span; i++) window[i] = in[base + i];
    while (x < max && (x >> 16) + 1 - base < span) {
      double sa, sb;
      Dot2(c, window + ((x >> 16) - (n - 1) - base), n, &sa, &sb);
      const int64 a = static_cast<int64>(std::floor(sa * (1.0 / 64)));
      const int64 b = static_cast<int64>(std::floor(sb * (1.0 / 64)));
      const int64 f = x & 0xFFFF;
      out[count++] = static_cast<int32>((a * (65536 - f) + b * f) >> 27);
      x += mrratio;
    }
  }
  mrindex = x - max + (n << 16);
  return count;
}

int32 NeoFilterSound(int32 *in, int32 *out, uint32 inlen, int32 *leftover) {
  const int32 count = FirDecimate(in, out, inlen);
  *leftover = static_cast<int32>((FSettings.soundq == 2 ? 1024 : 484) + 1);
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
