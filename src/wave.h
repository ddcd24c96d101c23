// The sound log: every frame's finished samples appended to a RIFF WAVE file (16-bit mono PCM).
#pragma once
#include "types.h"

// Starts a log into fn at the current output rate; 0 when it cannot (sound off, file not
// opened), with a message. A log already open is ended first.
int ZORVI_BeginWaveRecord(const char *fn);
// Fills in the lengths and closes the log; 0 when none was open.
int ZORVI_EndWaveRecord(void);
// Appends Count samples (their low 16 bits); returns the bytes written, 0 without a log.
int ZORV_WriteWaveData(int32 *Buffer, int Count);
