// Pacing after every emulated frame: the sound, pacing by the sound ring or by the clock, frame
// skipping and the picture.
#pragma once
#include "types.h"

extern int maxconbskip;  // most pictures skipped in a row while catching up
extern int ffbskip;      // the same while fast-forwarding

// State carried between frames.
extern int skipcount;
extern int uflow;
extern uint64 ltime;

// What the frame step uses of the outside world; tests put fakes here.
struct PaceHooks {
  uint64 (*now)(void);               // the high-resolution clock
  void (*sleepms)(unsigned ms);
  uint32 (*rawcanwrite)(void);       // room in the sound ring, bytes
  int (*rawwrite)(void *data, uint32 bytes);
  void (*blit)(uint8 *xbuf);
};
extern PaceHooks pace;

enum { MBUFFER_SAMPLES = 3840 };

int SkipLimit(void);
// Clock ticks of one frame.
uint64 FramePeriod(void);
// True when the clock (not the sound ring) must pace a frame that brought no samples.
bool ClockThrottles(void);
// Waits until the frame is due; returns 1 when the emulation is still more than a frame behind.
int ThrottleWait(void);
// Converts and writes count samples (in pieces that fit the conversion buffer).
void WriteSamples(const int32 *buf, int count);
// Converts Count samples (at most 3,840) to the output format and writes them.
void ZORVD_WriteSoundData(int32 *Buffer, int Count);

void SoundStep(uint8 *XBuf, int32 *Buffer, int Count);
void ThrottleStep(uint8 *XBuf);
// Sets skipcount, uflow and ltime back to their start values.
void ResetPacing(void);

uint64 ZORVD_GetTime(void);
uint64 ZORVD_GetTimeFreq(void);
