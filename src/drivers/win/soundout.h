// Sound output to the host's sound device: the ring the frame step writes into, silencing, and
// the sound settings. This build has no output device yet: InitSound says so and returns 0, so
// the program runs without sound and the clock paces it; the writers below are what the frame
// step uses once a device is there.
#pragma once
#include "types.h"

extern int soundrate;     // Hz
extern int soundbuftime;  // how far ahead of the play cursor to fill, ms
extern int soundoptions;  // 1 force 8-bit, 2 secondary buffer, 4 global focus
extern int soundquality;
extern int soundvolume;
extern int bittage;       // 1 for 16-bit samples, 0 for 8-bit
extern uint32 BufHowMuch; // fill target in bytes

int InitSound(void);
void TrashSound(void);
void StopSound(void);
// Room in the ring in bytes.
uint32 RawCanWrite(void);
// Writes len bytes, waiting for room; returns 1.
int RawWrite(void *data, uint32 len);
