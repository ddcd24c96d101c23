// The Disk System's sound unit, stepped bit-serially the way the chip's shift-and-add
// multiplier works: one unit clock every 2 CPU cycles, eight clocks to a multiplication.
//
//   $4040-$407F  wave table, 64 six-bit samples (writable only while $4089 bit 7 is set)
//   $4080  volume envelope: bit 7 off (and load bits 0-5 as the volume), bit 6 up, 0-5 speed
//   $4081  stored only
//   $4082  wave frequency bits 0-7
//   $4083  bits 0-3 wave frequency bits 8-11; bit 6 halts both envelopes
//   $4084  modulation envelope, as $4080 for the modulation depth
//   $4085  modulation table write index (0-31)
//   $4086  modulation frequency bits 0-7
//   $4087  bits 0-3 modulation frequency bits 8-11; bit 7 modulation off
//   $4088  modulation table data (3 bits), written at the index, which then advances
//   $4089  bit 7 wave table writable (the channel is silent), bits 0-1 master volume
//   $408A  envelope speed multiplier
//   $4090  read: volume; $4092 read: modulation depth (bits 6-7 open bus)
#include "fdssound.h"
#include <cstring>
#include "bus.h"
#include "git.h"
#include "sound.h"
#include "state.h"
#include "x6502.h"

namespace {

struct FDSSOUND {
  int64 cycles;   // added to count per render position
  int64 count;    // clock accumulator; one unit clock is 2^40
  int64 envcount; // clocks to the next envelope step
  uint32 b19shiftreg60;  // wave frequency, shifted left once per clock of a group of eight
  uint32 b24adder66;     // adder output, 25 bits
  uint32 b24latch68;     // wave position, 25 bits; bits 19-24 pick the sample
  uint32 b17latch76;     // modulation position; bits 13-17 pick the step
  int32 clockcount;      // place of the clock in its group of eight
  uint8 b8shiftreg88;    // modulation multiplier, shifted right once per clock
  uint8 amplitude[2];    // volume, modulation depth (0-63)
  uint8 speedo[2];
  uint8 mwcount, mwstart;
  uint8 mwave[32];       // modulation table, 3-bit entries
  uint8 cwave[64];       // wave table, 6-bit entries
  uint8 SPSG[11];        // last writes to $4080-$408A
};

constexpr uint32 kAdderMask = 0x1FFFFFF;
constexpr int64 kClock = int64(1) << 40;

FDSSOUND fdso;
int counto[2];  // envelope dividers
int32 FBC;      // render position: sixteenth samples (low quality) or CPU cycles (high quality)

// NTSC CPU clock x 2^39: the unit's clocks per second, in its 2^40 units, times two.
constexpr uint64 kLowQualityBase = 983937962356363648ull;

void SetCycles(void) {
  if (!FSettings.SndRate) return;
  fdso.cycles = FSettings.soundq ? int64(1) << 39
                                 : int64(kLowQualityBase / (uint64(FSettings.SndRate) * 16));
}

void DoEnv(void) {
  for (int i = 0; i < 2; i++) {
    const uint8 reg = fdso.SPSG[i << 2];
    if ((reg & 0x80) || (fdso.SPSG[3] & 0x40)) continue;
    if (counto[i] > 0) {
      counto[i]--;
      continue;
    }
    if (reg & 0x40) {
      if (fdso.amplitude[i] < 0x3F) fdso.amplitude[i]++;
    } else if (fdso.amplitude[i] > 0) {
      fdso.amplitude[i]--;
    }
    counto[i] = reg & 0x3F;
  }
}

// The multiplier of this group of eight clocks: 128 plus twice the modulation, as a bit mask
// shifted out from bit 0.
uint8 ModulationMultiplier(void) {
  if (fdso.SPSG[7] & 0x80) return 0x80;
  const uint8 w = fdso.mwave[(fdso.b17latch76 >> 13) & 31];
  const int t = w & 3, g = fdso.amplitude[1];
  int m = 0;
  if (t) m = (w & 4) ? -(g * (4 - t)) : g * t;
  m *= 2;
  if (m < -128) m = -128;
  if (m > 127) m = 127;
  return static_cast<uint8>((m + 128) & 0xFF);
}

void ClockUnit(void) {
  if (fdso.clockcount == 0) {
    fdso.b19shiftreg60 = ((fdso.SPSG[3] & 0xF) << 8) | fdso.SPSG[2];
    fdso.b17latch76 += ((fdso.SPSG[7] & 0xF) << 8) | fdso.SPSG[6];
    fdso.b8shiftreg88 = ModulationMultiplier();
  } else {
    fdso.b19shiftreg60 <<= 1;
    fdso.b8shiftreg88 >>= 1;
  }
  fdso.b24adder66 = (fdso.b19shiftreg60 + fdso.b24latch68) & kAdderMask;
  if (fdso.b8shiftreg88 & 1) fdso.b24latch68 = fdso.b24adder66;
  fdso.clockcount = (fdso.clockcount + 1) & 7;
  if (--fdso.envcount <= 0) {
    fdso.envcount += fdso.SPSG[10] * 3;
    DoEnv();
  }
}

// Advances the unit by one render position and returns its level there, already scaled by 1.5
// for the mix (at most 6048, inside the 16 bits the mix keeps for expansion chips).
inline int32 Step(void) {
  fdso.count += fdso.cycles;
  while (fdso.count >= 32768) {
    fdso.count -= kClock;
    ClockUnit();
  }
  const int32 vol = fdso.amplitude[0] < 32 ? fdso.amplitude[0] : 32;
  const int32 L = fdso.cwave[(fdso.b24latch68 >> 19) & 63] * vol * 4 / ((fdso.SPSG[9] & 3) + 2);
  return L + (L >> 1);
}

void RenderSound(void) {
  const int32 end = static_cast<int32>(ZORVSND_LoNow());
  int32 pos = FBC;
  FBC = end;
  if (fdso.SPSG[9] & 0x80) return;  // the wave table is open: the channel is silent
  for (; pos < end; pos++) Wave[pos >> 4] += Step() >> 4;
}

void RenderSoundHQ(void) {
  const int32 end = static_cast<int32>(ZORVSND_HiNow());
  int32 pos = FBC;
  FBC = end;
  if (fdso.SPSG[9] & 0x80) return;
  for (; pos < end; pos++) WaveHi[pos] += Step();
}

void RenderNow(void) {
  if (!FSettings.SndRate) return;
  if (FSettings.soundq)
    RenderSoundHQ();
  else
    RenderSound();
}

void FDSSound(int Count) {
  RenderSound();
  FBC = Count;
}

void HQSync(int32 ts) { FBC = ts; }

uint8 FDSWaveRead(uint32 A) { return (X.DB & 0xC0) | fdso.cwave[A & 0x3F]; }

void FDSWaveWrite(uint32 A, uint8 V) {
  if (fdso.SPSG[9] & 0x80) fdso.cwave[A & 0x3F] = V & 0x3F;
}

uint8 FDSSRead(uint32 A) {
  switch (A & 0xF) {
    case 0x0: return (X.DB & 0xC0) | fdso.amplitude[0];
    case 0x2: return (X.DB & 0xC0) | fdso.amplitude[1];
    default: return X.DB;
  }
}

void FDSSWrite(uint32 A, uint8 V) {
  RenderNow();
  A -= 0x4080;
  switch (A) {
    case 0x0:
    case 0x4:
      if (V & 0x80) fdso.amplitude[(A >> 2) & 1] = V & 0x3F;
      break;
    case 0x7:
      fdso.b17latch76 = 0;
      fdso.SPSG[5] = 0;
      break;
    case 0x8:
      fdso.b17latch76 = 0;
      fdso.mwave[fdso.SPSG[5] & 31] = V & 7;
      fdso.SPSG[5] = (fdso.SPSG[5] + 1) & 31;
      break;
  }
  fdso.SPSG[A] = V;
}

void InstallHandlers(void) {
  SetReadHandler(0x4040, 0x407F, FDSWaveRead);
  SetWriteHandler(0x4040, 0x407F, FDSWaveWrite);
  SetWriteHandler(0x4080, 0x408A, FDSSWrite);
  SetReadHandler(0x4090, 0x4092, FDSSRead);
}

// Rate, quality or video system changed: every render position restarted at 0.
void FDS_ESI(void) {
  SetCycles();
  FBC = 0;
  InstallHandlers();
}

}  // namespace

void FDSSoundReset(void) {
  std::memset(&fdso, 0, sizeof(fdso));
  counto[0] = counto[1] = 0;
  FBC = 0;
  SetCycles();
  InstallHandlers();
  GameExpSound.Fill = FDSSound;
  GameExpSound.HiFill = RenderSoundHQ;
  GameExpSound.HiSync = HQSync;
  GameExpSound.RChange = FDS_ESI;
}

void FDSSoundStateAdd(void) {
  AddExState(fdso.cwave, 64, 0, "WAVE");
  AddExState(fdso.mwave, 32, 0, "MWAV");
  AddExState(fdso.amplitude, 2, 0, "AMPL");
  AddExState(fdso.SPSG, 11, 0, "SPSG");
  AddExState(&fdso.b8shiftreg88, 1, 0, "B88");
  AddExState(&fdso.clockcount, 4, 1, "CLOC");
  AddExState(&fdso.b19shiftreg60, 4, 1, "B60");
  AddExState(&fdso.b24adder66, 4, 1, "B66");
  AddExState(&fdso.b24latch68, 4, 1, "B68");
  AddExState(&fdso.b17latch76, 4, 1, "B76");
}

void FDSSoundStateRestore(void) {
  // The wave position indexes the wave table: keep every field at its hardware width.
  fdso.b24latch68 &= kAdderMask;
  fdso.b24adder66 &= kAdderMask;
  fdso.clockcount &= 7;
  for (uint8 &w : fdso.cwave) w &= 0x3F;
  for (uint8 &m : fdso.mwave) m &= 7;
  for (uint8 &a : fdso.amplitude) a &= 0x3F;
  fdso.SPSG[5] &= 31;
}
