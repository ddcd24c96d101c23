// The 256x240 frame buffer, the overlays drawn over it at the end of a frame (one-line
// message, ten-slot row, text), and PNG snapshots of it.
//
// XBuf holds host palette indices, 256 bytes per line:
//   $80-$BF colour without emphasis   $40-$7F with the frame's emphasis
//   $C0-$FF all three emphasis bits   0-6 overlay colours
#pragma once
#include "types.h"

extern uint8 *XBuf;

int ZORV_InitVirtualVideo(void);
void ZORV_KillVirtualVideo(void);
void ZORV_ResetMessages(void);
// Draws the message over the picture while it is showing; one frame of its time passes.
void ZORV_DrawMessage(void);
// The message now shown over the picture, or null when none is.
const char *ZORV_ShownMessage(void);
// Shows a message over the picture for 180 frames; at most 64 characters are kept. Text from
// outside (file names, network) goes in as an argument, never as the format.
void ZORV_DispMessage(const char *format, ...) ZORV_PRINTF(1, 2);

// Draws up to 255 characters onto an 8-bit picture of row pitch width, character i at column 8i;
// set font bits become fgcolor, the rest of the picture shows through; clipped at the end of
// the row.
void DrawTextTrans(uint8 *dest, uint32 width, const uint8 *textmsg, int fgcolor);
// The same onto the frame buffer at column x, line y (either may be negative), clipped to it.
void ZORV_DrawText(uint8 *XBuf, int x, int y, const char *text, int fgcolor);
// The ten-slot row of save states and movies: nstatus[slot] nonzero for a slot holding a file,
// cur the selected slot (0-9).
void ZORV_DrawNumberRow(uint8 *XBuf, const int *nstatus, int cur);

// The NSF player's screen, drawn at the end of each frame of an NSF file (null otherwise).
extern void (*NSFDrawHook)(uint8 *XBuf);

// ---- Snapshots ----
// Writes the snapshot ZORVI_SaveSnapshot asked for: its number, -1 when writing failed, -2 when
// none was asked for.
int ZORV_TakeRequestedSnapshot(void);
// Tells the user how ZORV_TakeRequestedSnapshot went (nothing for -2).
void ZORV_SnapshotMessage(int snapnum);
// Requests a snapshot of the current frame, written at its end as the next free numbered file.
void ZORVI_SaveSnapshot(void);
// Writes the drawn lines of the frame buffer as a PNG file of that name now; 1 on success.
// A failed write leaves no file under that name.
int ZORV_SaveSnapshotAs(const char *fn);
