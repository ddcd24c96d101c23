// The NSF music player: a loader of the game-file chain that maps the file's program data,
// runs its init and play routines through a small driver at $3800-$3835 once per frame, sets
// up the expansion sound chip the file names, and draws the song screen (texts, song number, a
// picture of the sound wave) on which the pads choose songs.
//
// Player registers:
//   $3FF0 read   song start pending (255), cleared by the read
//   $3FF1 read   restarts the sound hardware and RAM for a song; returns the song number - 1
//   $3FF3 read   1 on a PAL console, else 0;   write: start songs at the next frame
//   $3FF4 write  stop the per-frame play calls; $3FF5 write: call play every frame
//   $5FF8-$5FFF  with bank switching: 4 KiB bank of page $8000-$F000 (also $5FF6-$5FF7 for
//                $6000-$7000 with the disk-system chip)
#pragma once
#include "file.h"
#include "types.h"

// Takes the file when it is an NSF (1); 0 hands it on.
int NSFLoad(const char *name, ZORVFILE *fp);

// The song screen on or off.
void ZORVI_NSFSetVis(int mode);
// Moves the song by amount (kept within the file's songs) and starts it; returns the new song.
int ZORVI_NSFChange(int amount);
// Copies the header's texts (at most maxlen - 1 characters each, then 0); returns the number
// of songs.
int ZORVI_NSFGetInfo(char *name, char *artist, char *copyright, int maxlen);
// The song now chosen (1-based), or 0 without an NSF.
int ZORVI_NSFCurrentSong(void);
