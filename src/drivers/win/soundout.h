// Sound output: the ring the frame step writes the game's samples into, played by the host's
// sound device. The writer keeps the data at most BufHowMuch bytes ahead of the play position
// and waits for room, waking when the device should have taken its next chunk: with sound on,
// the sound device paces the emulation.
// Samples are mono, 16-bit signed, or 8-bit unsigned when forced (silence 0 or 128).
#pragma once
#include "types.h"

// Settings (stored in the configuration file).
extern int soundrate;     // Hz
extern int soundbuftime;  // how far ahead of the play position to fill, ms
extern int soundoptions;  // 1 force 8-bit, 2 secondary buffer, 4 global focus
extern int soundquality;
extern int soundvolume;

// Run-time state.
extern int bittage;          // 1 for 16-bit samples, 0 for 8-bit
extern uint32 BufHowMuch;    // fill target in bytes; kept below half the ring
extern uint32 DSBufferSize;  // the ring's size in bytes (0 while no ring is open)
extern uint32 ToWritePos;    // ring offset of the next byte to write

enum { SOUND_RING_BYTES = 65536 };

// Opens the sound device and the ring and turns the core's sound on; 1 on success, 0 (with a
// message, and the core's sound off) on failure.
int InitSound(void);
// Core's sound off; stops and closes the ring and the device.
void TrashSound(void);
// Fills the whole ring with silence; it goes on playing. For everything that stops the frame
// loop for a while (pauses, menus, dialogs, window moves).
void StopSound(void);
// The status steps of every writer: restores a lost device; a ring that is not playing starts
// again at offset 0 with ToWritePos 0. 0 when there is no usable ring.
int CheckDStatus(void);
// Room in the ring in bytes: how much can be written now without waiting.
uint32 RawCanWrite(void);
// Writes len bytes, waiting for room; returns 1.
int RawWrite(void *data, uint32 len);
// The same two in samples.
int GetWriteSound(void);
int GetMaxSound(void);

// Fill target of the current settings: soundrate x soundbuftime in bytes, held below half the
// ring and at least two of the device's chunks.
uint32 FillTarget(void);
// Setting changes as the sound dialog makes them; those that need a new device set-up restart
// the output (only while sound is on).
void RestartSound(void);
void SoundSetEnabled(int on);
void SoundSetOptions(int options);
void SoundSetRate(int rate);
void SoundSetQuality(int quality);
void SoundSetBufTime(int ms);
