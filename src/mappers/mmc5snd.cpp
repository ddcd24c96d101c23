// MMC5 sound. A pulse's 8-step duty position advances every 2 x (period + 1) CPU cycles; the
// pulse sounds only with a period of 7 or more while running.
#include "mappers/mmc5snd.h"
#include "mappers/expsound.h"
#include "sound.h"

// Renders lazily: a write to duty, low period bits, raw level or enable first plays the time gone
// by with the old value, then stores the new one, so the change is heard at its own moment. Each
// voice has its own render position. The frame hooks play what is left of the frame; they join the
// mix at a register write or at a state load that carries sound.
MMC5APU MMC5Sound;

static expsnd::Seq seq[2];
static int32 rawbc;
static expsnd::Mode mode;
static constexpr int32 tal[4] = {1, 2, 4, 6};  // steps of eight that are high, by duty

SFORMAT MMC5Sound_StateRegs[] = {
    {&MMC5Sound.wl[0], 2 | SFMULTI, "SDW0"},
    {&MMC5Sound.wl[1], 2 | SFMULTI, "SDW1"},
    {MMC5Sound.env, 2, "SDEV"},
    {&MMC5Sound.enable, 1, "SDEN"},
    {&MMC5Sound.running, 1, "SDRU"},
    {&MMC5Sound.raw, 1, "SDRW"},
    {&MMC5Sound.rawcontrol, 1, "SDRC"},
    {nullptr, 0, nullptr},
};

// Plays pulse P from its last position to now. Take moves the position even when the pulse turns
// out to be silent, so that span is skipped for good, while step and timer stay as they were. In
// high quality, env 0x8F gives a level of 15 x 256 = 3840 during tal[2] = 4 of the eight steps.
static void Do5SQ(int P) {
  if (!mode) return;
  uint32 pos, end;
  if (!expsnd::Take(mode, &seq[P].bc, &pos, &end)) return;
  const int32 wl = MMC5Sound.wl[P];
  if (wl < 7 || !(MMC5Sound.running & (1 << P))) return;
  const int32 amp = (MMC5Sound.env[P] & 15) * (mode == expsnd::kHigh ? 256 : 16);
  const int32 duty = tal[MMC5Sound.env[P] >> 6];
  expsnd::Walk(
      mode, seq[P], pos, end, 2 * wl + 2, [&](int32 d) { return d < duty ? amp : 0; },
      [](int32 d) { return (d + 1) & 7; });
}

static void Do5PCM(void) {
  if (!mode) return;
  uint32 pos, end;
  if (!expsnd::Take(mode, &rawbc, &pos, &end)) return;
  if ((MMC5Sound.rawcontrol & 0x40) || !MMC5Sound.raw) return;
  if (mode == expsnd::kHigh)
    expsnd::HiAdd(pos, end - pos, MMC5Sound.raw * 32);
  else
    expsnd::LoAdd(pos, end - pos, MMC5Sound.raw * 2);
}

static void RenderAll(void) {
  Do5SQ(0);
  Do5SQ(1);
  Do5PCM();
}

static void MMC5RunSound(int Count) {
  RenderAll();
  // All three voices go on from Count at the next render.
  seq[0].bc = seq[1].bc = rawbc = Count;
}

static void MMC5RunSoundHQ(void) { RenderAll(); }

static void MMC5HiSync(int32 ts) { seq[0].bc = seq[1].bc = rawbc = ts; }

void Mapper5_ESI(void) {
  GameExpSound.RChange = Mapper5_ESI;
  GameExpSound.HiSync = MMC5HiSync;
  for (auto &s : seq) expsnd::Clear(s);
  rawbc = 0;
  mode = expsnd::CurrentMode();
}

void MMC5Sound_Init(void) {
  MMC5Sound = MMC5APU{};
  Mapper5_ESI();
}

void Mapper5_SW(uint32 A, uint8 V) {
  GameExpSound.Fill = MMC5RunSound;
  GameExpSound.HiFill = MMC5RunSoundHQ;
  const int P = (A >> 2) & 1;
  switch (A & 0x1F) {
    case 0x00: case 0x04:
      Do5SQ(P);
      MMC5Sound.env[P] = V;
      break;
    case 0x02: case 0x06:
      Do5SQ(P);
      MMC5Sound.wl[P] = static_cast<uint16>((MMC5Sound.wl[P] & ~0xFF) | V);
      break;
    case 0x03: case 0x07:
      MMC5Sound.wl[P] = static_cast<uint16>((MMC5Sound.wl[P] & 0xFF) | ((V & 7) << 8));
      MMC5Sound.running |= static_cast<uint8>(1 << P);
      break;
    case 0x10:
      Do5PCM();
      MMC5Sound.rawcontrol = V;
      break;
    case 0x11:
      Do5PCM();
      MMC5Sound.raw = V;
      break;
    case 0x15:
      Do5SQ(0);
      Do5SQ(1);
      // The AND can only stop a pulse; a set bit here does not start one.
      MMC5Sound.running &= V;
      MMC5Sound.enable = V;
      break;
  }
}

void MMC5Sound_Restore(void) {
  for (uint16 &w : MMC5Sound.wl) w &= 0x7FF;
  MMC5Sound.running &= 3;
  // A state that carries sound puts the chip in the mix, as a register write would have.
  if (MMC5Sound.running || MMC5Sound.raw) {
    GameExpSound.Fill = MMC5RunSound;
    GameExpSound.HiFill = MMC5RunSoundHQ;
  }
}
