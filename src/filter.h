// Output filters of the sound unit: the FIR decimator of the high-quality path, the output
// filter (volume, DC removal, limiting) of both paths, and the optional one-pole low-pass.
#pragma once
#include "types.h"

// Chooses the FIR table for the output rate, video system and quality and restarts the
// decimator.
void MakeFilters(int32 rate);
// Decimates in[0 .. inlen-1] (one entry per CPU cycle) into out and applies the output
// filters; *leftover is the number of input entries to keep at the start of the next frame.
// The decimation alone: the FIR outputs of in[0 .. inlen-1] into out, advancing the position.
int32 FirDecimate(const int32 *in, int32 *out, uint32 inlen);
int32 NeoFilterSound(int32 *in, int32 *out, uint32 inlen, int32 *leftover);
// Volume, DC removal and limiting to 16 bits; clears each input after reading it (in and out
// may be the same array).
void SexyFilter(int32 *in, int32 *out, int32 count);
// The low-pass alone, in place.
void SexyFilter2(int32 *in, int32 count);
