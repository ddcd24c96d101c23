// The Famicom Disk System: disk images (with or without their 16-byte header), the user's BIOS
// file "disksys.rom", the RAM adapter's drive registers and its two interrupts, the player's
// disk commands, the disk-save file that keeps changes to the disk, and the sides in save states.
#pragma once
#include "types.h"

struct ZORVFILE;

// The last loader of the chain: 1 when the file is a disk image and everything loaded.
int FDSLoad(const char *name, ZORVFILE *fp);

// The player's disk commands (console commands $18, $19 and $1A); oride is not used.
void ZORV_FDSInsert(int oride);  // insert the selected side, or eject the one that is in
void ZORV_FDSEject(void);
void ZORV_FDSSelect(void);       // the next side, only while no side is in
