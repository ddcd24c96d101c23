// Running a test ROM headless: the test-status protocol at $6000, plain work RAM for boards that
// map nothing at $6000-$7FFF, the text of the screen. Used by romrun and by in-process suites.
//
// Test-status protocol of the public test ROMs:
//   $6000       status: $80 running, $81 press reset after at least 100 ms, below $80 final code
//   $6001-6003  signature DE B0 61
//   $6004-      zero-terminated text
#pragma once
#include <string>
#include "types.h"

namespace runner {

// Maps 8 KiB of plain RAM over $6000-$7FFF when the board maps nothing there; boards with
// their own RAM keep it. Call after every power-on (power clears the RAM) and reset.
void PatchWorkRAM(bool power);
// The status byte, or -1 while the signature is absent.
int Status();
// The text from $6004, as the ROM wrote it.
std::string Text();
// Name table $2000 as text: one line per row of tiles, tile numbers as ASCII where printable
// (others blank), trailing blanks cut and blank rows dropped.
std::string Screen();
// MD5 of the 256x240 frame buffer, 32 hex digits.
std::string FrameMD5();
// Newlines as \n, backslashes doubled, other control bytes as \xHH: one line of output.
std::string Escape(const std::string &s);

struct Run {
  int frames = 0;     // frames emulated
  bool done = false;  // a final status was reported and its text settled
  int resets = 0;     // resets pressed for the ROM
};

// Called before each frame with its number (0 first), e.g. to set the pads.
typedef void (*FrameHook)(int frame, void *ctx);

// Emulates up to maxframes frames of the loaded game, pressing reset when the ROM asks for it;
// with untildone it stops once a final status is reported and the text and screen have not
// changed for a while.
Run RunFrames(int maxframes, bool untildone, FrameHook hook = nullptr, void *ctx = nullptr);

// Loads a game for a run: the core's load, then the work-RAM patch. False when it did not load.
bool Load(const char *path);

}  // namespace runner
