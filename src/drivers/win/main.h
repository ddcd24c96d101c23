// The front end's main unit: start-up, the main loop, the frame step, the exit procedure and
// shut-down. The state the modules share is in frontstate.h.
#pragma once
#include <string>
#include "frontstate.h"

// The nice value of the high-priority option: a step up, never enough to starve the display.
enum { kHighNice = -5 };

// The program entry of the front end; returns the exit code.
int ZorvMain(int argc, char *argv[]);

// Dispatches every pending window event (moocow set meanwhile); 1 while the program is not
// exiting.
int BlockingCheck(void);
void DoPriority(void);
void CreateDirs(void);
void SetDirs(void);
void RemoveDirs(void);
// The base folder (configuration, "stdout.txt", the default data folders): the program's folder
// when it already holds "zorv98.cfg" (a portable copy), else $XDG_DATA_HOME/zorvane
// (~/.local/share/zorvane), made when missing; "" when there is none.
std::string GetBaseDirectory(const std::string &programfile);
// The folder that holds the data subfolders: the base-folder override when set, else BaseDir.
const char *DataBase(void);
// The frame step after every emulated frame: sound and pacing, the picture, the window's
// events and waits, the input poll.
void ZORVD_Update(uint8 *XBuf, int32 *Buffer, int Count);
// The input poll of every frame: the host's keys and joysticks, the hot keys, the devices' data.
void ZORVD_UpdateInput(void);
