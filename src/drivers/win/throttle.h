// The frame step after every emulated frame: sound, pacing by the sound ring or by the clock,
// frame skipping, the picture, the event pump, the focus and pause waits and the input poll.
#pragma once
#include "types.h"

extern int maxconbskip;  // most pictures skipped in a row while catching up
extern int ffbskip;      // the same while fast-forwarding
extern int NoWaiting;    // bit 0 fast-forward held, bit 1 network data already waiting
extern int ZORVDnetplay; // nonzero while connected to a play server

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

void SoundStep(uint8 *XBuf, int32 *Buffer, int Count);
void ThrottleStep(uint8 *XBuf);
// Sets skipcount, uflow and ltime back to their start values.
void ResetPacing(void);

void ZORVD_Update(uint8 *XBuf, int32 *Buffer, int Count);
uint64 ZORVD_GetTime(void);
uint64 ZORVD_GetTimeFreq(void);
