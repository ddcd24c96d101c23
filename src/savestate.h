// Save states: the whole machine as a ZVS file, the ten numbered slots per game and their row
// on the picture.
#pragma once
#include <cstdio>
#include "types.h"

enum : uint32 { ZORVSS_VERSION = 9813 };  // version the writer puts in the header

// Writes a complete state at the current position of st (the position ends after it);
// 1 when every byte was written, 0 otherwise.
int ZORVSS_SaveFP(FILE *st);
// Reads a state from the current position of st. The state is read whole and checked before
// anything is changed: 1 when it was applied, 0 (nothing changed) for a bad magic, a file cut
// short or damaged chunks. On success the position is just after the state as written.
int ZORVSS_LoadFP(FILE *st);
// While a state is being applied (from GameStateRestore): nonzero when the state carried the
// row whose variable is v, so a game can tell rows it got from rows the state lacked.
int ZORVSS_RowRestored(const void *v);
// The same on the named file, or on the file of the selected slot when fname is null, with
// messages. Saving goes through a temporary file, so a failed save keeps the old one.
int ZORVSS_Save(const char *fname);
int ZORVSS_Load(const char *fname);
// Notes which slot files exist; selects slot 0 and hides the slot row. At game load and when
// the folder of states changes.
void ZORVSS_CheckStates(void);
// status[i] = 1 for each slot i whose file of FileNameKind kind exists, else 0.
void ZORVSS_CheckSlotFiles(int kind, int status[10]);

// Host calls. w is a slot 0-9, or -1 to hide the slot row.
// What choosing a state slot and loading a state do to movies: hide the movie row, stop a movie
// (it goes on only from the state it began with). Bound by the movie module; null without it.
extern void (*ZORVSS_StateSlotChosenHook)(void);
extern void (*ZORVSS_StateLoadHook)(void);

void ZORVI_SelectState(int w);
void ZORVI_SaveState(const char *fname);
// Stops a movie being played or recorded first; during network play the loaded state is sent
// on to the other players.
void ZORVI_LoadState(const char *fname);

// The slot row while a slot was just selected; called by the frame end (ZORV_PutImage).
void ZORV_DrawSaveStates(uint8 *XBuf);

// During network play: sends a state file (read from its start) to the server with command
// cmd; nonzero when it was sent.
extern int (*ZORV_NetplaySendFileHook)(int cmd, FILE *fp);
