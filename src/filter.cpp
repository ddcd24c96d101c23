// Output filters of the sound unit.
//
// High quality: the channels are rendered once per CPU cycle and decimated to the output rate by
// a polyphase FIR (484 or 1024 taps, tables in fir/); each output sample interpolates linearly
// between the filter evaluated at the two input samples around its exact position.
// Both qualities then go through SexyFilter: volume, two one-pole stages that remove DC and
// limiting to 16 bits; optionally a one-pole low-pass follows.
#include "filter.h"
#include <cstring>
#include "fir/fir.h"
#include "git.h"
#include "sound.h"
#include "timing.h"

// The first halves of the active filter (the rest mirrors them), padded with zeros to a whole
// number of vectors: 242 of 248 for quality 1, 512 for quality 2.
static constexpr uint32 kLanes = 8;
alignas(32) static float halftaps[512];
static uint32 halfcount;   // taps of the half, unpadded
static uint32 mrratio;     // CPU cycles per output sample, 16.16
static uint32 mrindex;     // position of the next output sample in the input, 16.16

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
  const bool sq2 = FSettings.soundq == 2;
  const int32 *t = sq2 ? FirTables1024[idx] : FirTables484[idx];
  halfcount = sq2 ? 512 : 242;
  for (uint32 i = 0; i < 512; i++) halftaps[i] = i < halfcount ? static_cast<float>(t[i]) : 0.0f;
}

// The filter is symmetric, so each tap multiplies the sum of the two inputs it meets, and each
// output is the filter at the two input samples around its position, interpolated. The sums
// run in float, eight lanes wide (without AVX2 and FMA the default clone takes two halves and
// rounds each product): taps (16 bits) and inputs (18 bits with the mirrored one) are exact,
// each product rounds by under 2^-9 of an output unit, and the result stays within a unit of
// the exact sum of products each shifted right by 6.
typedef float v8f __attribute__((vector_size(32)));
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define ZORV_VECTOR_CLONES __attribute__((target_clones("arch=x86-64-v3", "default")))
#else
#define ZORV_VECTOR_CLONES
#endif

// A macro rather than a function: a vector passed by value outside an AVX clone would change
// the calling convention between the clones.
#define Load8(p) \
  __extension__({ \
    v8f v_; \
    std::memcpy(&v_, (p), sizeof v_); \
    v_; \
  })

typedef double v4d __attribute__((vector_size(32)));
// The eight lanes of two sums, added in double.
#define SumLanes(x, y) \
  __extension__({ \
    const v4d w_ = __builtin_convertvector(__builtin_shufflevector(x, x, 0, 1, 2, 3), v4d) + \
                   __builtin_convertvector(__builtin_shufflevector(x, x, 4, 5, 6, 7), v4d) + \
                   (__builtin_convertvector(__builtin_shufflevector(y, y, 0, 1, 2, 3), v4d) + \
                    __builtin_convertvector(__builtin_shufflevector(y, y, 4, 5, 6, 7), v4d)); \
    (w_[0] + w_[1]) + (w_[2] + w_[3]); \
  })

// a = sum c[k] (f[k] + r[k]), b = sum c[k] (f[k + 1] + r[k - 1]), for k < n (n a multiple of 8).
ZORV_VECTOR_CLONES static void FoldedDot2(const float *c, const float *f, const float *r, uint32 n,
                                          double *a, double *b) {
  v8f a0 = {}, a1 = {}, b0 = {}, b1 = {};
  uint32 k = 0;
  for (; k + 16 <= n; k += 16) {
    const v8f c0 = Load8(c + k), c1 = Load8(c + k + 8);
    a0 += c0 * (Load8(f + k) + Load8(r + k));
    a1 += c1 * (Load8(f + k + 8) + Load8(r + k + 8));
    b0 += c0 * (Load8(f + k + 1) + Load8(r + k - 1));
    b1 += c1 * (Load8(f + k + 9) + Load8(r + k + 7));
  }
  for (; k < n; k += 8) {
    const v8f c0 = Load8(c + k);
    a0 += c0 * (Load8(f + k) + Load8(r + k));
    b0 += c0 * (Load8(f + k + 1) + Load8(r + k - 1));
  }
  *a = SumLanes(a0, a1);
  *b = SumLanes(b0, b1);
}

// f[i] = in[i] and r[n - 1 - i] = in[i], for i < n.
typedef int32 v8i __attribute__((vector_size(32)));
ZORV_VECTOR_CLONES static void Widen(const int32 *in, uint32 n, float *f, float *r) {
  uint32 i = 0;
  for (; i + kLanes <= n; i += kLanes) {
    v8i w;
    std::memcpy(&w, in + i, sizeof w);
    const v8f v = __builtin_convertvector(w, v8f);
    const v8f b = __builtin_shufflevector(v, v, 7, 6, 5, 4, 3, 2, 1, 0);
    std::memcpy(f + i, &v, sizeof v);
    std::memcpy(r + n - kLanes - i, &b, sizeof b);
  }
  for (; i < n; i++) f[i] = r[n - 1 - i] = static_cast<float>(in[i]);
}

// The input is converted to float a window at a time, forwards and backwards, so both halves of
// the filter walk forward.
static constexpr uint32 kWindow = 2048;
alignas(32) static float fwd[kWindow], rev[kWindow];

int32 FirDecimate(const int32 *in, int32 *out, uint32 inlen) {
  const bool sq2 = FSettings.soundq == 2;
  const uint32 n = sq2 ? 1024 : 484;
  const uint32 half = (halfcount + kLanes - 1) / kLanes * kLanes;
  const uint32 max = inlen ? (inlen - 1) << 16 : 0;
  uint32 x = mrindex;
  if (x < (n << 16)) x = n << 16;  // the filter reaches n - 1 entries back
  int32 count = 0;
  while (x < max) {
    // Each output needs inputs j - (n - 1) .. j + 1.
    const uint32 base = (x >> 16) - (n - 1);
    const uint32 span = inlen - base < kWindow ? inlen - base : kWindow;
    Widen(in + base, span, fwd, rev);
    while (x < max && (x >> 16) + 1 - base < span) {
      // Input t + i is fwd[t + i]; input t + n - 1 - i is rev[span - t - n + i].
      const uint32 t = (x >> 16) - (n - 1) - base;
      double sa, sb;
      FoldedDot2(halftaps, fwd + t, rev + (span - t - n), half, &sa, &sb);
      const double f = x & 0xFFFF;
      const double v = (sa * (65536 - f) + sb * f) * (1.0 / (64.0 * 134217728.0));
      int64 y = static_cast<int64>(v);  // rounded down, without a call to floor
      if (static_cast<double>(y) > v) y--;
      out[count++] = static_cast<int32>(y);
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
