// The front end's main unit: start-up, the main loop, the frame step, the exit procedure and
// shut-down. The state the modules share is in frontstate.h.
#pragma once
#include <string>
#include "frontstate.h"

// The program entry of the front end; returns the exit code.
int ZorvMain(int argc, char *argv[]);

// Dispatches every pending window event (moocow set meanwhile); 1 while the program is not
// exiting.
int BlockingCheck(void);
void DoPriority(void);
void CreateDirs(void);
void SetDirs(void);
void RemoveDirs(void);
// The folder of the configuration file and the default data folders: the program's folder when
// it can be written, else the per-user data folder.
std::string GetBaseDirectory(const std::string &programfile);
// The folder that holds the data subfolders: the base-folder override when set, else BaseDir.
const char *DataBase(void);
// The frame step after every emulated frame: sound and pacing, the picture, the window's
// events and waits, the input poll.
void ZORVD_Update(uint8 *XBuf, int32 *Buffer, int Count);
// The input poll of every frame: the host's keys and joysticks, the hot keys, the devices' data.
void ZORVD_UpdateInput(void);
