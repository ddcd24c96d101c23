// Frames per second of whole games: a few public test ROMs run frame by frame, with and without
// sound. A ROM that is absent (or does not load) is skipped. The game-like fixture runs at each
// sound quality.
#include <benchmark/benchmark.h>
#include <string>
#include "../tests/testhost.h"
#include "driver.h"
#include "sound.h"

namespace {

void RunPath(benchmark::State &state, const std::string &path, int rate, int quality) {
  static bool initialised = false;
  if (!initialised && !ZORVI_Initialize()) {
    state.SkipWithError("the core could not be initialised");
    return;
  }
  initialised = true;
  ZORVI_SetSoundQuality(quality);
  ZORVI_Sound(rate);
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
  ZORVI_SetSoundQuality(0);
}

void RunGame(benchmark::State &state, const char *rom, int rate) {
  RunPath(state, testhost::TestRomDir() + "/" + rom, rate, 0);
}

// 64 sprites, a scroll split, all five channels with the DMC, pad reads.
void RunGameLike(benchmark::State &state, int quality) {
  RunPath(state, std::string(ZORV_FIXTURE_DIR) + "/game_like.nes", 44100, quality);
}

}  // namespace

BENCHMARK_CAPTURE(RunGame, nestest, "nestest/nestest.nes", 0)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(RunGame, nestest_sound, "nestest/nestest.nes", 44100)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(RunGame, ppu_vbl_nmi, "ppu_vbl_nmi/ppu_vbl_nmi.nes", 44100)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(RunGame, instr_misc_mmc1, "instr_misc/instr_misc.nes", 44100)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(RunGame, mmc3, "mmc3_test_2/rom_singles/4-scanline_timing.nes", 44100)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(RunGameLike, quality0, 0)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(RunGameLike, quality1, 1)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(RunGameLike, quality2, 2)->Unit(benchmark::kMicrosecond);
