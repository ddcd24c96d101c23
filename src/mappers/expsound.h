// Render helpers shared by the cartridge sound chips (VRC6, Sunsoft 5B, MMC5) and their NSF
// copies: positions, span adds into the two sample buffers, and one square-like channel whose
// sequencer steps every `period` CPU cycles.
//
// A channel's position counts CPU cycles (high quality, WaveHi entries) or sixteenths of an
// output sample (low quality, Wave[p >> 4]). In low quality one CPU cycle is 131072 phase units
// and each sixteenth sample takes nesincsize of them away.
#pragma once
#include "git.h"
#include "sound.h"
#include "types.h"

namespace expsnd {

// Which renderer a chip uses: chosen when the sound variables are rebuilt.
enum Mode : int { kOff = 0, kLow = 1, kHigh = 2 };

inline Mode CurrentMode(void) {
  if (!FSettings.SndRate) return kOff;
  return FSettings.soundq > 0 ? kHigh : kLow;
}

// The span [*pos, *end) a channel has not rendered yet in the mode's buffer; false when empty.
// The channel counts as rendered up to now afterwards.
inline bool Take(Mode m, int32 *bc, uint32 *pos, uint32 *end) {
  *end = m == kHigh ? ZORVSND_HiNow() : ZORVSND_LoNow();
  *pos = *bc < 0 ? 0u : static_cast<uint32>(*bc);
  if (*end <= *pos) return false;
  *bc = static_cast<int32>(*end);
  return true;
}

inline void HiAdd(uint32 from, uint32 n, int32 v) {
  if (!v) return;
  int32 *p = WaveHi + from;
  for (uint32 i = 0; i < n; i++) p[i] += v;
}

// Sixteenth-sample positions [from, from + n), each adding v into its output sample.
inline void LoAdd(uint32 from, uint32 n, int32 v) {
  if (!v) return;
  while (n) {
    const uint32 k = 16 - (from & 15) < n ? 16 - (from & 15) : n;
    Wave[from >> 4] += v * static_cast<int32>(k);
    from += k;
    n -= k;
  }
}

// A sequencer clocked every `period` CPU cycles. The high-quality timer counts cycles; the
// low-quality phase counts 131072ths of a cycle, kept in 64 bits (the 5B's longest period is
// 65536 cycles: 2^33 units).
struct Seq {
  int32 bc;      // render position
  int32 timer;   // high quality: cycles to the next step
  int64 phase;   // low quality: units to the next step
  int32 step;    // sequencer position
};

inline void Clear(Seq &s) { s = Seq{}; }

// Renders [pos, end) of one sequencer: level(step) per position, advance(step) per clock.
template <class Level, class Advance>
inline void Walk(Mode m, Seq &s, uint32 pos, uint32 end, int32 period, Level level,
                 Advance advance) {
  if (period < 1) period = 1;
  if (m == kHigh) {
    int32 t = s.timer > 0 ? s.timer : 1;
    while (pos < end) {
      const uint32 n = static_cast<uint32>(t) < end - pos ? static_cast<uint32>(t) : end - pos;
      HiAdd(pos, n, level(s.step));
      pos += n;
      t -= static_cast<int32>(n);
      if (!t) {
        s.step = advance(s.step);
        t = period;
      }
    }
    s.timer = t;
    return;
  }
  const int64 inc = nesincsize > 0 ? nesincsize : 1;
  const int64 len = static_cast<int64>(period) << 17;
  int64 ph = s.phase;
  while (pos < end) {
    // Positions until the phase runs out: the level of each is the one before its step.
    const int64 k = ph > 0 ? (ph + inc - 1) / inc : 1;
    const uint32 n = k < static_cast<int64>(end - pos) ? static_cast<uint32>(k) : end - pos;
    LoAdd(pos, n, level(s.step));
    pos += n;
    ph -= inc * n;
    while (ph <= 0) {
      ph += len;
      s.step = advance(s.step);
    }
  }
  s.phase = ph;
}

}  // namespace expsnd
