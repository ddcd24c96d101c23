// Frame conversion of a 256 x 240 frame to a 32-bit surface: plain, doubled, and through each
// special scaler. The frame is a busy pattern of tiles and diagonals, so the scalers' edge
// paths run as well as their flat-area shortcut.
#include <benchmark/benchmark.h>
#include <vector>
#include "drivers/common/vidblit.h"

namespace {

std::vector<uint8> MakeFrame() {
  std::vector<uint8> f(256 * 240);
  for (int y = 0; y < 240; y++)
    for (int x = 0; x < 256; x++) {
      uint8 v = uint8(((x / 8) ^ (y / 8)) & 3);  // tiles
      if ((x + y) % 16 < 3) v = 0x20 + uint8((x - y) & 7);  // diagonal stripes
      if (y > 200) v = 0x0F;  // a flat band
      f[y * 256 + x] = v;
    }
  return f;
}

void BlitTo32(benchmark::State &state, int special, int factor) {
  if (!InitBlitToHigh(4, 0xFF0000, 0xFF00, 0xFF, 0, special)) {
    state.SkipWithError("conversion could not be set up");
    return;
  }
  uint8 pal[1024];
  for (int i = 0; i < 256; i++) {
    pal[4 * i] = uint8(i * 5);
    pal[4 * i + 1] = uint8(255 - i * 3);
    pal[4 * i + 2] = uint8(i * 11);
    pal[4 * i + 3] = 0;
  }
  SetPaletteBlitToHigh(pal);
  const std::vector<uint8> frame = MakeFrame();
  const int w = 256 * factor, h = 240 * factor, pitch = w * 4;
  std::vector<uint8> surface(size_t(pitch) * h);
  for (auto _ : state) {
    const int ok = Blit8ToHigh(frame.data(), surface.data(), 256, 240, pitch, factor, factor,
                               frame.size(), w, h);
    benchmark::DoNotOptimize(ok);
    benchmark::ClobberMemory();
  }
  state.counters["fps"] =
      benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
  KillBlitToHigh();
}

}  // namespace

BENCHMARK_CAPTURE(BlitTo32, x1, 0, 1)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BlitTo32, x2, 0, 2)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BlitTo32, hq2x, 1, 2)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BlitTo32, hq3x, 3, 3)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BlitTo32, scale2x, 2, 2)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BlitTo32, scale3x, 4, 3)->Unit(benchmark::kMicrosecond);
