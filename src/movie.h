// Movies: the pad bytes of every gamepad update and the reset and power commands, recorded
// from a save state and replayed from it. Ten numbered slots per game, with a row on the
// picture; the host may name any file instead.
//
// File (.zvm): a save state as ZORVSS_SaveFP writes it, then events to the end of the file.
// Event: one byte, then 0-3 bytes of delta (pad updates since the previous event, least
// significant byte first):
//   bit 7      1 command, 0 button
//   bits 6-5   number of delta bytes
//   bits 4-3   button: pad 0-3          bits 2-0  button: bit 0-7 (toggled)
//   bits 4-0   command: console command code; 0 is a no-op filler and the final event
#pragma once
#include "types.h"

// Host calls. Each toggles: start or stop recording (to fname, or to the selected slot when
// null); start or stop playback. Recording and playback exclude each other.
void ZORVI_SaveMovie(char *fname);
void ZORVI_LoadMovie(char *fname);
// Selects slot w (0-9), or hides the slot row with -1.
void ZORVI_SelectMovie(int w);

// The gamepads' update hands the four pad bytes to the recorder, or has them replaced by the
// player's (input.h hooks, set while a movie records or plays).
void ZORVMOV_AddJoy(uint8 *js);
// Reset (1) and power (2) note themselves here; recorded while recording.
void ZORVMOV_AddCommand(int cmd);
int ZORVMOV_IsPlaying(void);
int ZORVMOV_IsRecording(void);
// Stops playback or recording, whichever runs: before a state is loaded, and when the game is
// closed or changed.
void ZORVMOV_Stop(void);
// Notes which slot files exist; at game load and when the folder of movies changes.
void ZORVMOV_CheckMovies(void);

// The slot row while a slot was just selected; called by the frame end (ZORV_PutImage).
void ZORV_DrawMovies(uint8 *XBuf);
