// The console's clocks as the processor, the picture unit and the sound unit count them.
#pragma once
#include "types.h"

// The processor's time budget (X.count) counts 1/48 of a CPU cycle.
inline constexpr int32 kBudgetPerCycle = 48;
// 1 while the core runs as a PAL console (the clocks and tables of the PAL machine).
extern uint8 PAL;

// Budget units per PPU dot: three dots a CPU cycle on NTSC, 3.2 on PAL.
inline constexpr int32 kBudgetPerDotNTSC = 16;
inline constexpr int32 kBudgetPerDotPAL = 15;
// PPU dots per line.
inline constexpr int32 kDotsPerLine = 341;
// Lines the picture unit draws into the frame buffer.
inline constexpr int32 kVisibleLines = 240;
// Lines per frame, visible and blank.
inline constexpr int32 kLinesPerFrameNTSC = 262;
inline constexpr int32 kLinesPerFramePAL = 312;
// Dots of a frame outside the wait in vertical blank: the post-render line, the 12 dots before
// the flag rises, the pre-render line and the visible lines.
inline constexpr int32 kDotsOutsideVBlank = (kVisibleLines + 2) * kDotsPerLine + 12;
static_assert(kDotsOutsideVBlank == 82534);
