// The input configuration dialogs: the device of each port and of the expansion port, the
// button grids of the configurable devices, and the wait for keys or joystick controls that
// binds one button.
#pragma once
#include "joystick.h"

enum {
  INP_PORT1 = 104, INP_PORT2 = 105, INP_EXP = 110, INP_CONF1 = 106, INP_CONF2 = 107,
  INP_CONFEXP = 111, INP_NAME1 = 200, INP_NAME2 = 201, INP_NAMEEXP = 202, INP_CLOSE = 1,
  GRID_FIRST = 300, GRID_GROUP1 = 100, GRID_GROUP2 = 101, GRID_NOFOURSCORE = 400,
  DWB_TEXT = 100, DWB_CLEAR = 200, DWB_CLOSE = 201,
};

// Port device names (port 1 shows the first six, port 2 all) and expansion device names (the
// list shows the first thirteen).
extern const char *const strn[7];
extern const char *const strf[14];
extern const int haven[7];
extern const int havef[14];

void ConfigInput(void);
// Waits for the inputs that bind bc, in a dialog titled text.
void DWaitButton(const char *text, ButtConfig *bc);

// The binding's edits as the wait dialog makes them: the first input replaces the old binding,
// each different one adds an alternative; 1 when the wait is over (the same control twice in a
// row, or four alternatives).
struct ButtWait {
  ButtConfig *bc;
  int started;  // 1 until the first input
};
int WaitAddKey(ButtWait *w, int key);
int WaitAddJoy(ButtWait *w, const JoyGuid &guid, uint8 devicenum, uint16 code);
