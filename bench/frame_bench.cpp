// Frames per second of whole games: a few public test ROMs run frame by frame, with and without
// sound. A ROM that is absent (or does not load) is skipped.
#include <benchmark/benchmark.h>
#include <string>
#include "../tests/testhost.h"
#include "driver.h"
#include "sound.h"

namespace {

void RunGame(benchmark::State &state, const char *rom, int rate) {
  static bool initialised = false;
  if (!initialised && !ZORVI_Initialize()) {
    state.SkipWithError("the core could not be initialised");
    return;
  }
  initialised = true;
  ZORVI_Sound(rate);
  std::string path = testhost::TestRomDir() + "/" + rom;
  if (!ZORVI_LoadGame(path.c_str())) {
    state.SkipWithError(("cannot load " + path).c_str());
    return;
  }
  uint8 *gfx;
  int32 *sound;
  int32 ssize;
  for (int i = 0; i < 10; i++) ZORVI_Emulate(&gfx, &sound, &ssize, 0);  // past the start-up frames
  for (auto _ : state) {
    ZORVI_Emulate(&gfx, &sound, &ssize, 0);
    benchmark::DoNotOptimize(gfx);
    benchmark::DoNotOptimize(ssize);
  }
  state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
  ZORVI_CloseGame();
}

}  // namespace

BENCHMARK_CAPTURE(RunGame, nestest, "nestest/nestest.nes", 0)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(RunGame, nestest_sound, "nestest/nestest.nes", 44100)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(RunGame, ppu_vbl_nmi, "ppu_vbl_nmi/ppu_vbl_nmi.nes", 44100)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(RunGame, instr_misc_mmc1, "instr_misc/instr_misc.nes", 44100)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(RunGame, mmc3, "mmc3_test_2/rom_singles/4-scanline_timing.nes", 44100)
    ->Unit(benchmark::kMicrosecond);
