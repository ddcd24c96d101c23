// VRC6 sound. Pulses: a 16-step duty counter clocked every period + 1 CPU cycles, high while
// the counter is above the duty (or always in constant mode). Sawtooth: every 2 x (period + 1)
// cycles the accumulator gains the rate; the seventh clock resets it, so the output (its top
// five bits) rises in six steps and drops.
#include "mappers/vrc6snd.h"
#include "bus.h"
#include "mappers/expsound.h"
#include "sound.h"
#include "state.h"

static uint8 regs[3][3];
static expsnd::Seq seq[3];
static uint8 sawacc;  // sawtooth accumulator; seq[2].step holds its step counter (0-6)
static expsnd::Mode mode;

static int32 Period(int ch) { return ((regs[ch][2] & 0x0F) << 8) | regs[ch][1]; }

static void RenderPulse(int ch) {
  uint32 pos, end;
  if (!expsnd::Take(mode, &seq[ch].bc, &pos, &end)) return;
  const uint8 r0 = regs[ch][0];
  if (!(regs[ch][2] & 0x80)) return;
  const int32 amp = (r0 & 15) * (mode == expsnd::kHigh ? 192 : 12);
  const int32 duty = (r0 >> 4) & 7;
  const bool constant = r0 & 0x80;
  expsnd::Walk(
      mode, seq[ch], pos, end, Period(ch) + 1,
      [&](int32 d) { return (constant || d > duty) ? amp : 0; },
      [](int32 d) { return (d + 1) & 15; });
}

static void RenderSaw(void) {
  uint32 pos, end;
  if (!expsnd::Take(mode, &seq[2].bc, &pos, &end)) return;
  if (!(regs[2][2] & 0x80)) return;
  const int32 scale = mode == expsnd::kHigh ? 192 : 12;
  const uint8 rate = regs[2][0] & 0x3F;
  expsnd::Walk(
      mode, seq[2], pos, end, (Period(2) + 1) * 2,
      [&](int32) { return ((sawacc >> 3) & 31) * scale; },
      [&](int32 b3) {
        b3++;
        sawacc = static_cast<uint8>(sawacc + rate);
        if (b3 == 7) b3 = sawacc = 0;
        return b3;
      });
}

static void Render(int ch) {
  if (!mode) return;
  if (ch == 2)
    RenderSaw();
  else
    RenderPulse(ch);
}

static void RenderAll(void) {
  for (int ch = 0; ch < 3; ch++) Render(ch);
}

static void VRC6Sound(int Count) {
  RenderAll();
  for (auto &s : seq) s.bc = Count;
}

static void VRC6SoundHQ(void) { RenderAll(); }

static void VRC6SyncHQ(int32 ts) {
  for (auto &s : seq) s.bc = ts;
}

void VRC6_ESI(void) {
  GameExpSound.Fill = VRC6Sound;
  GameExpSound.HiFill = VRC6SoundHQ;
  GameExpSound.HiSync = VRC6SyncHQ;
  GameExpSound.RChange = VRC6_ESI;
  for (auto &s : seq) expsnd::Clear(s);
  sawacc = 0;
  mode = expsnd::CurrentMode();
}

void VRC6Sound_Init(void) {
  for (auto &r : regs)
    for (uint8 &b : r) b = 0;
  VRC6_ESI();
}

void VRC6Sound_Write(int ch, int r, uint8 V) {
  if (ch < 0 || ch > 2 || r < 0 || r > 2) return;
  regs[ch][r] = V;
  Render(ch);
}

uint8 VRC6Sound_Reg(int ch, int r) { return (ch >= 0 && ch < 3 && r >= 0 && r < 3) ? regs[ch][r] : 0; }

void VRC6SW(uint32 A, uint8 V) {
  const uint32 a = A & 0xF003;
  if (a < 0x9000 || a > 0xB002 || (a & 3) == 3) return;
  VRC6Sound_Write(static_cast<int>((a >> 12) - 9), static_cast<int>(a & 3), V);
}

void NSFVRC6_Init(void) {
  VRC6Sound_Init();
  SetWriteHandler(0x8000, 0xBFFF, VRC6SW);
}

void VRC6Sound_AddState(void) { AddExState(regs, 9, 0, "V6SR"); }
