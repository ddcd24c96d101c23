// A picture unit on its own: powered, with pattern and name-table memory of the test's own and
// a stand-in processor that only spends time and runs scheduled bus accesses at given cycles.
#pragma once
#include <gtest/gtest.h>
#include <algorithm>
#include <cstring>
#include <functional>
#include <vector>
#include "bus.h"
#include "cart.h"
#include "input.h"
#include "overlays.h"
#include "ppu.h"
#include "video.h"
#include "x6502.h"
#include "zorv.h"

namespace ppuenv {

inline uint8 chr[0x2000];        // pattern space, one contiguous 8 KiB
inline uint8 ntram[4][0x400];    // four separate name tables (four-screen layout)

struct Event {
  uint32 cycle;                  // timestamp at which it runs
  std::function<void()> fn;
};
inline std::vector<Event> events;
inline size_t nextevent;
inline uint64 dots;              // dots handed to the processor so far
inline uint64 slicestart;        // dots handed out before the current slice
inline void (*onCycle)(void);   // called before each processor cycle, or null

// Spends the slice one cycle at a time like the real core charges cycles, running the events
// that are due first.
inline void FakeRun(int32 n) {
  slicestart = dots;
  dots += (uint32)n;
  X.count += n * (PAL ? 15 : 16);
  while (X.count > 0) {
    while (nextevent < events.size() && events[nextevent].cycle <= timestamp) events[nextevent++].fn();
    if (onCycle) onCycle();
    timestamp++;
    X.count -= 48;
  }
}

inline void At(uint32 cycle, std::function<void()> fn) {
  events.push_back({cycle, std::move(fn)});
  std::stable_sort(events.begin(), events.end(),
                   [](const Event &a, const Event &b) { return a.cycle < b.cycle; });
}

inline void W(uint32 a, uint8 v) { BWrite[a](a, v); }
inline uint8 R(uint32 a) { return ARead[a](a); }

// Runs one frame as the core's frame step does, with the cycle count starting at 0.
inline void Frame() {
  nextevent = 0;
  ZORVPPU_Loop(0);
  ZORV_PutImage();
  timestamp = 0;
  events.clear();
  nextevent = 0;
}

// The processor cycle at which the renderer is at screen pixel x of visible line y of a frame
// that starts with a 16-dot pre-render tail (dots are counted from the frame start).
inline uint32 CycleAt(int y, int x) { return (uint32)((7486 + 341 * y + 16 + x) / 3); }

// No board hooks, no layer switched off, the usual sprite limit.
inline void ClearHooks() {
  PPU_hook = nullptr;
  GameHBIRQHook = GameHBIRQHook2 = nullptr;
  InputScanlineHook = nullptr;
  MMC5Hack = 0;
  MMC5_hb = nullptr;
  PPU_ViewHook = nullptr;
  ZORVI_SetRenderDisable(0, 0);
  ZORVI_DisableSpriteLimitation(0);
}

inline void PowerUp(int pal = 0) {
  if (!XBuf) ZORV_InitVirtualVideo();
  ZORVPPU_Init();
  ZORV_InstallDefaultHandlers();
  PAL = (uint8)pal;
  ZORVPPU_SetVideoSystem(pal);
  ZORVPPU_Power();
  std::memset(&X, 0, sizeof(X));
  timestamp = 0;
  X6502_Run = FakeRun;
  onCycle = nullptr;
  events.clear();
  nextevent = 0;
  dots = 0;
  std::memset(chr, 0, sizeof(chr));
  std::memset(ntram, 0, sizeof(ntram));
  for (int i = 0; i < 8; i++) VPage[i] = MMC5BGVPage[i] = MMC5SPRVPage[i] = chr;
  for (int i = 0; i < 4; i++) vnapage[i] = ntram[i];
  PPUCHRRAM = 0xFF;
  PPUNTARAM = 0x0F;
  zorvindbg = 0;
  ClearHooks();
}

// Setup, then the two dead frames after power-on.
inline void PowerLive(int pal = 0) {
  PowerUp(pal);
  Frame();
  Frame();
  dots = 0;
}

// A small deterministic generator for test pictures.
struct Lcg {
  uint32 s;
  uint8 Next() {
    s = s * 1103515245u + 12345u;
    return (uint8)(s >> 16);
  }
};

// Gives the processor and the hooks back to the rest of the test program.
inline void Release() {
  ZORV_KillVirtualVideo();
  X6502_Run = X6502_RunNormal;
  onCycle = nullptr;
  events.clear();
  PAL = 0;
  ClearHooks();
}

struct Test : ::testing::Test {
  void TearDown() override { Release(); }
};

}  // namespace ppuenv
