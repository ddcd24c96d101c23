// Namco 106 sound. The chip serves its channels in turn, 15 half CPU cycles each: a channel's
// sample position moves by its frequency every 15 x (channels in use) half cycles, in 17
// fraction bits.
#include "mappers/n106snd.h"
#include <cstring>
#include "bus.h"
#include "git.h"
#include "mappers/expsound.h"
#include "ppu.h"
#include "sound.h"
#include "state.h"

// Plays waves stored as nibbles in the same RAM that holds the channels' registers. The port
// address is latched in dopol; with sound on, a write to a channel register first renders up to
// now with the old settings, then stores the byte and refreshes that channel's caches. Both
// renderers use PlayIndex and vcount but in different units, so M19SC clears them on a rate
// change. The frame hooks join at such a write or at a state load with a volume set.
static uint8 IRAM[128];
static uint8 dopol;
static uint32 FreqCache[8], LengthCache[8], EnvCache[8];
static uint32 PlayIndex[8];
static int32 vcount[8];
static int32 CVBC;   // high quality: position in CPU cycles
static uint32 dwave; // low quality: position in whole output samples
static expsnd::Mode mode;

static int Channels(void) { return ((IRAM[0x7F] >> 4) & 7) + 1; }

// Unpacks channel c's registers for the renderers. With r[4] = 0x08, bits 2-4 hold 2 and the wave
// is (8 - 2) x 4 = 24 samples; the length is never below 4.
static void FixCache(int c) {
  const uint8 *r = IRAM + 0x40 + c * 8;
  FreqCache[c] = r[0] | (r[2] << 8) | ((r[4] & 3) << 16);
  LengthCache[c] = (8 - ((r[4] >> 2) & 7)) * 4;
  EnvCache[c] = static_cast<uint32>((r[7] & 15) * 576716.0);
}

void N106Sound_Rebuild(void) {
  for (int c = 0; c < 8; c++) FixCache(c);
}

static void NamcoSound(int);
static void DoNamcoSoundHQ(void);
static void SyncHQ(int32 ts);

void N106Sound_Restore(void) {
  N106Sound_Rebuild();
  // A state that carries sound puts the chip in the mix, as a channel write would have.
  bool sounding = false;
  for (uint32 e : EnvCache) sounding = sounding || e;
  if (mode && sounding) {
    GameExpSound.Fill = NamcoSound;
    GameExpSound.HiFill = DoNamcoSoundHQ;
    GameExpSound.HiSync = SyncHQ;
  }
}

static uint32 Sample(int c, uint32 index) {
  // Positions wrap at 256 nibbles, the whole RAM. Index 3 with a wave start of 2 gives p = 5, the
  // high nibble of byte 2.
  const uint32 p = (index + IRAM[0x46 + c * 8]) & 0xFF;
  const uint8 b = IRAM[(p >> 1) & 0x7F];
  return (p & 1) ? b >> 4 : b & 15;
}

static bool Silent(int c) { return !(IRAM[0x44 + c * 8] & 0xE0) || !EnvCache[c]; }

// Half cycles [h, h + n) each add v into their cycle's entry.
static void HalfAdd(uint32 h, uint32 n, int32 v) {
  if (!v || !n) return;
  // An odd h is the second half of a cycle, so it fills its entry only in part. For h = 3, n = 4:
  // entry 1 gets v, entry 2 gets 2v and entry 3 gets v.
  if (h & 1) {
    WaveHi[h >> 1] += v;
    h++;
    n--;
  }
  expsnd::HiAdd(h >> 1, n >> 1, v * 2);
  if (n & 1) WaveHi[(h + n - 1) >> 1] += v;
}

static void DoNamcoSoundHQ(void) {
  const uint32 end = ZORVSND_HiNow();
  const uint32 start = CVBC < 0 ? 0u : static_cast<uint32>(CVBC);
  if (end <= start) return;
  const int nch = Channels();
  // Half cycles between two moves of a channel: 120 with eight channels in use. vcount holds the
  // wait less one, hence the + 1 in run and the - 1 on reload.
  const int32 P = 15 * nch;
  for (int c = 7; c >= 8 - nch; c--) {
    if (Silent(c) || !LengthCache[c]) continue;
    uint32 smp = Sample(c, PlayIndex[c] >> 17);
    int32 vc = vcount[c] < 0 ? 0 : vcount[c];
    for (uint32 h = start * 2; h < end * 2;) {
      const uint32 run = static_cast<uint32>(vc) + 1;
      const uint32 n = run < end * 2 - h ? run : end * 2 - h;
      HalfAdd(h, n, static_cast<int32>((static_cast<uint64>(EnvCache[c]) * smp) >> 16));
      h += n;
      // The span ended before the next move was due; the rest of the wait carries over to the next
      // call.
      if (n < run) {
        vc -= static_cast<int32>(n);
        break;
      }
      PlayIndex[c] += FreqCache[c];
      while ((PlayIndex[c] >> 17) >= LengthCache[c]) PlayIndex[c] -= LengthCache[c] << 17;
      smp = Sample(c, PlayIndex[c] >> 17);
      vc = P - 1;
    }
    vcount[c] = vc;
  }
  CVBC = static_cast<int32>(end);
}

// Low quality: whole output samples [dwave, upto) into Wave, 16 steps each.
static void DoNamcoSound(uint32 upto) {
  if (upto > SOUND_WAVE_SIZE) upto = SOUND_WAVE_SIZE;
  if (upto <= dwave) return;
  const int nch = Channels();
  for (int c = 7; c >= 8 - nch; c--) {
    if (Silent(c) || !FreqCache[c] || !LengthCache[c]) continue;
    const long double rate = static_cast<long double>(FreqCache[c]) * 21477272.0L /
                             (static_cast<long double>(nch) * 4194304.0L * 45.0L);
    // Time runs at 32768 units per sixteenth of an output sample, and inc is the wait for one wave
    // sample. PlayIndex counts whole samples here. A zero frequency was skipped above, as it would
    // make rate 0.
    const int32 inc = static_cast<int32>((FSettings.SndRate * 32768.0L) / rate);
    uint32 smp = Sample(c, PlayIndex[c]);
    const int32 env = static_cast<int32>(EnvCache[c]);
    for (uint32 s = dwave; s < upto; s++) {
      int32 acc = 0;
      for (int k = 0; k < 16; k++) {
        if (vcount[c] >= inc) {
          if (++PlayIndex[c] >= LengthCache[c]) PlayIndex[c] = 0;
          smp = Sample(c, PlayIndex[c]);
          vcount[c] -= inc;
        }
        acc += (env * static_cast<int32>(smp)) >> 19;
        vcount[c] += 32768;
      }
      Wave[s] += acc;
    }
  }
  dwave = upto;
}

static void NamcoSoundHack(void) {
  if (mode == expsnd::kHigh)
    DoNamcoSoundHQ();
  else if (mode == expsnd::kLow)
    DoNamcoSound(ZORVSND_LoNow() >> 4);
}

static void NamcoSound(int) {
  DoNamcoSound(ZORVSND_LoNow() >> 4);
  // The next frame fills Wave from its start again.
  dwave = 0;
}

static void SyncHQ(int32 ts) { CVBC = ts; }

static void M19SC(void) {
  mode = expsnd::CurrentMode();
  if (!mode) return;
  std::memset(PlayIndex, 0, sizeof PlayIndex);
  std::memset(vcount, 0, sizeof vcount);
  CVBC = 0;
  dwave = 0;
}

void N106Sound_Init(void) {
  GameExpSound.RChange = M19SC;
  dopol = 0;
  M19SC();
  N106Sound_Rebuild();
}

void N106Sound_ClearRAM(void) { std::memset(IRAM, 0, sizeof IRAM); }

void N106Sound_DataWrite(uint8 V) {
  if (dopol & 0x40) {
    if (mode) {
      NamcoSoundHack();
      GameExpSound.Fill = NamcoSound;
      GameExpSound.HiFill = DoNamcoSoundHQ;
      GameExpSound.HiSync = SyncHQ;
    }
  }
  IRAM[dopol & 0x7F] = V;
  if (dopol & 0x40) FixCache((dopol >> 3) & 7);
  // The address wraps from 0x7F to 0 and keeps the auto-increment bit: 0xFF becomes 0x80.
  if (dopol & 0x80) dopol = static_cast<uint8>(0x80 | ((dopol + 1) & 0x7F));
}

void N106Sound_AddrWrite(uint8 V) { dopol = V; }

uint8 Namco_Read4800(uint32) {
  const uint8 r = IRAM[dopol & 0x7F];
  if ((dopol & 0x80) && !zorvindbg) dopol = static_cast<uint8>(0x80 | ((dopol + 1) & 0x7F));
  return r;
}

uint8 *N106Sound_RAM(void) { return IRAM; }

void N106Sound_AddState(void) {
  AddExState(IRAM, 128, 0, "IRAM");
  AddExState(&dopol, 1, 0, "DOPL");
}

static void NSFN106_write(uint32 A, uint8 V) {
  if ((A & 0xF800) == 0x4800)
    N106Sound_DataWrite(V);
  else if ((A & 0xF800) == 0xF800)
    N106Sound_AddrWrite(V);
}

void NSFN106_Init(void) {
  SetWriteHandler(0xF800, 0xFFFF, NSFN106_write);
  SetWriteHandler(0x4800, 0x4FFF, NSFN106_write);
  SetReadHandler(0x4800, 0x4FFF, Namco_Read4800);
  N106Sound_Init();
}
