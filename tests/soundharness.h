// Drives the sound unit directly: register writes through the bus, CPU time through the
// per-instruction hook, frames through FlushEmulateSound; the raw per-cycle channel levels are
// captured through the expansion-sound frame hook.
#pragma once
#include <cmath>
#include <cstring>
#include <vector>
#include "bus.h"
#include "git.h"
#include "ppu.h"
#include "sound.h"
#include "x6502.h"
#include "zorv.h"

namespace apu {

// CPU cycles of frame i: the PPU's 29780.5 (NTSC) or 33247.5 (PAL) cycles alternate.
inline uint32 FrameCycles(int i, bool pal) { return (pal ? 33247u : 29780u) + (i & 1); }
inline double Clock(bool pal) { return pal ? 108960620544.0 / 65536 : 117294545454.0 / 65536; }

// Program bytes the DMC fetches from, and every fetch seen (address, timestamp).
inline uint8 rom[0x8000];
struct Fetch {
  uint32 addr;
  uint32 ts;
};
inline std::vector<Fetch> fetches;
inline uint8 RomRead(uint32 A) {
  fetches.push_back({A, timestamp});
  return rom[A & 0x7FFF];
}

// Power-on with the given output rate and quality.
inline void Start(uint32 rate, int q, bool pal = false) {
  std::memset(&GameExpSound, 0, sizeof(GameExpSound));
  FSettings.SoundVolume = 100;
  FSettings.lowpass = 0;
  PAL = pal ? 1 : 0;
  ZORV_InstallDefaultHandlers();
  SetReadHandler(0x8000, 0xFFFF, RomRead);
  std::memset(rom, 0, sizeof(rom));
  fetches.clear();
  FSettings.soundq = q;
  ZORVI_Sound(static_cast<int>(rate));
  timestamp = 0;
  ZORVSND_Power();
  X.IRQlow = 0;
  X.tcount = 0;
  zorvindbg = 0;
}

inline void W(uint32 a, uint8 v) { BWrite[a](a, v); }
inline uint8 R(uint32 a) { return ARead[a](a); }

// Advances CPU time as instructions of `step` cycles would, DMA cycles included.
inline void Advance(uint32 cycles, uint32 step = 4) {
  while (cycles) {
    const uint32 c = cycles < step ? cycles : step;
    timestamp += c;
    const int t = X.tcount + static_cast<int>(c);
    X.tcount = 0;
    ZORV_SoundCPUHook(t);
    cycles -= c;
  }
}

// Ends the frame as the core does and returns its samples.
inline std::vector<int32> EndFrame(void) {
  const int n = FlushEmulateSound();
  timestamp = 0;
  return std::vector<int32>(WaveFinal, WaveFinal + n);
}

inline std::vector<int32> Frame(uint32 cycles) {
  Advance(cycles);
  return EndFrame();
}

// High quality: the packed per-cycle entries of the frame before mixing.
inline std::vector<uint32> raw;
inline void CaptureHi(void) {
  const uint32 e = ZORVSND_HiNow();
  raw.assign(WaveHi + soundtsoffs, WaveHi + e);
}
inline std::vector<uint32> RawFrame(uint32 cycles) {
  GameExpSound.HiFill = CaptureHi;
  raw.clear();
  Frame(cycles);
  GameExpSound.HiFill = nullptr;
  return raw;
}
inline uint32 Pulses(uint32 e) { return e >> 24; }
inline uint32 TND(uint32 e) { return (e >> 16) & 0xFF; }

// Frequency from the positive-going zero crossings, interpolated between samples. A crossing
// counts only after the signal went below -10% of its RMS, so steps and ringing near zero
// cannot add crossings.
inline double Pitch(const std::vector<int32> &s, double rate) {
  double rms = 0;
  for (int32 v : s) rms += static_cast<double>(v) * v;
  const double h = s.empty() ? 0 : 0.1 * std::sqrt(rms / s.size());
  std::vector<double> t;
  bool armed = false;
  for (size_t i = 1; i < s.size(); i++) {
    if (s[i] < -h) armed = true;
    if (armed && s[i - 1] < 0 && s[i] >= 0) {
      t.push_back(static_cast<double>(i - 1) + -s[i - 1] / static_cast<double>(s[i] - s[i - 1]));
      armed = false;
    }
  }
  if (t.size() < 2) return 0;
  return (t.size() - 1) * rate / (t.back() - t.front());
}

// The frequency of the strongest spectral line between lo and hi Hz, to 0.05 Hz: the
// fundamental of a tone rich in harmonics, whose zero crossings are too many to count.
inline double PeakFrequency(const std::vector<int32> &s, double rate, double lo, double hi) {
  double best = 0, bestp = -1;
  for (double f = lo; f <= hi; f += 0.05) {
    const double w = 2 * 3.14159265358979323846 * f / rate, c = 2 * std::cos(w);
    double s1 = 0, s2 = 0;
    for (int32 v : s) {
      const double s0 = v + c * s1 - s2;
      s2 = s1;
      s1 = s0;
    }
    const double p = s1 * s1 + s2 * s2 - c * s1 * s2;
    if (p > bestp) {
      bestp = p;
      best = f;
    }
  }
  return best;
}

// The lag (in samples) of the strongest self-similarity between 0.4 and 1.7 times `near`: the
// period of a repeating but not sine-like signal such as short-mode noise.
inline int BestLag(const std::vector<int32> &s, double near) {
  int best = 0;
  double bestv = -1e300;
  for (int L = static_cast<int>(near * 0.4); L <= static_cast<int>(near * 1.7); L++) {
    double a = 0;
    for (size_t i = 0; i + L < s.size(); i++) a += static_cast<double>(s[i]) * s[i + L];
    if (a > bestv) {
      bestv = a;
      best = L;
    }
  }
  return best;
}

// Short-mode noise at period index 4: 64-cycle clocks, 93 clocks a repeat (300.7 Hz on NTSC).
inline double NoiseShortLag(double rate) { return rate / (Clock(false) / (64 * 93)); }

inline double Rms(const std::vector<int32> &s) {
  double a = 0;
  for (int32 v : s) a += static_cast<double>(v) * v;
  return s.empty() ? 0 : std::sqrt(a / s.size());
}

// Plays `frames` frames and returns the samples after the first `settle` ones.
inline std::vector<int32> Play(int frames, int settle, bool pal = false) {
  std::vector<int32> out;
  for (int i = 0; i < frames; i++) {
    std::vector<int32> f = Frame(FrameCycles(i, pal));
    if (i >= settle) out.insert(out.end(), f.begin(), f.end());
  }
  return out;
}

}  // namespace apu
