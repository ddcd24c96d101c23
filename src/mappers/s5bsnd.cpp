// Sunsoft 5B tone channels: the output toggles every 16 x (period + 1) CPU cycles and carries
// the volume while high.
#include "mappers/s5bsnd.h"
#include "bus.h"
#include "mappers/expsound.h"
#include "sound.h"
#include "state.h"

static uint8 regs[16];
static uint8 sunindex;
static expsnd::Seq seq[3];
static expsnd::Mode mode;

static void DoAYSQ(int x) {
  uint32 pos, end;
  if (!expsnd::Take(mode, &seq[x].bc, &pos, &end)) return;
  if (regs[7] & (1 << x)) return;
  const int32 v = regs[8 + x] & 15;
  if (!v && mode == expsnd::kLow) return;
  const int32 amp = v * (mode == expsnd::kHigh ? 96 : 6);
  // (P + 1) x 16 cycles per toggle: up to 65536, whose low-quality phase needs 64 bits.
  const int32 period = ((((regs[2 * x + 1] & 15) << 8) | regs[2 * x]) + 1) << 4;
  expsnd::Walk(
      mode, seq[x], pos, end, period, [&](int32 d) { return d ? amp : 0; },
      [](int32 d) { return d ^ 1; });
}

static void RenderAll(void) {
  if (!mode) return;
  for (int x = 0; x < 3; x++) DoAYSQ(x);
}

static void AYSound(int Count) {
  RenderAll();
  for (auto &s : seq) s.bc = Count;
}

static void AYSoundHQ(void) { RenderAll(); }

static void AYHiSync(int32 ts) {
  for (auto &s : seq) s.bc = ts;
}

void Mapper69_ESI(void) {
  GameExpSound.RChange = Mapper69_ESI;
  GameExpSound.HiSync = AYHiSync;
  for (auto &s : seq) expsnd::Clear(s);
  mode = expsnd::CurrentMode();
}

void S5BSound_Init(void) {
  sunindex = 0;
  for (uint8 &r : regs) r = 0;
  Mapper69_ESI();
}

void Mapper69_SWL(uint32, uint8 V) { sunindex = static_cast<uint8>(V % 14); }

void Mapper69_SWH(uint32, uint8 V) {
  GameExpSound.Fill = AYSound;
  GameExpSound.HiFill = AYSoundHQ;
  if (mode) {
    switch (sunindex) {
      case 0: case 1: case 8: DoAYSQ(0); break;
      case 2: case 3: case 9: DoAYSQ(1); break;
      case 4: case 5: case 10: DoAYSQ(2); break;
      case 7: RenderAll(); break;
    }
  }
  regs[sunindex] = V;
}

void NSFAY_Init(void) {
  S5BSound_Init();
  SetWriteHandler(0xC000, 0xDFFF, Mapper69_SWL);
  SetWriteHandler(0xE000, 0xFFFF, Mapper69_SWH);
}

void S5BSound_AddState(void) {
  AddExState(regs, 14, 0, "5BRG");
  AddExState(&sunindex, 1, 0, "5BIX");
}

void S5BSound_Restore(void) {
  sunindex = static_cast<uint8>(sunindex % 14);
  // A state that carries sound puts the chip in the mix, as a data write would have.
  for (int r = 0; r < 14; r++)
    if (regs[r]) {
      GameExpSound.Fill = AYSound;
      GameExpSound.HiFill = AYSoundHQ;
      break;
    }
}

uint8 S5BSound_Reg(int r) { return (r >= 0 && r < 14) ? regs[r] : 0; }
uint8 S5BSound_Index(void) { return sunindex; }
