// Host joysticks (at most 32) and the bindable controls: whether a binding (ButtConfig) is
// pressed, new-control detection for the binding dialogs, and a binding's display text.
//
// Joystick control codes (ButtonNum of a joystick alternative):
//   axis    0x8000 | (0x4000 for the negative direction) | axis (0 X, 1 Y, 2 Z)
//   hat     0x2000 | hat << 4 (0-3) | direction (0 up, 1 right, 2 down, 3 left)
//   button  the button number (0-127)
#pragma once
#include "joystick_sdl.h"
#include "types.h"

// A joystick's identifier, kept with its bindings to find it again after a restart.
struct JoyGuid {
  uint8 b[16];
};

// One bindable control: up to four alternatives, each a key or a joystick control. Stored raw
// in the configuration file (84 bytes).
struct ButtConfig {
  uint8 ButtType[4];   // BUTTC_KEYBOARD or BUTTC_JOYSTICK
  uint8 DeviceNum[4];  // joystick number in this run's list; 255 when it is not present
  uint16 ButtonNum[4]; // key code, or joystick control code
  uint32 NumC;         // alternatives in use, 0-4
  JoyGuid DeviceInstance[4];
};
static_assert(sizeof(ButtConfig) == 84);

enum { BUTTC_KEYBOARD = 0, BUTTC_JOYSTICK = 1 };
enum { MAX_JOYSTICKS = 32, JOY_ABSENT = 255 };
enum : uint16 { JOYC_AXIS = 0x8000, JOYC_NEGATIVE = 0x4000, JOYC_HAT = 0x2000 };
enum { POV_CENTRED = 16 };

extern int numjoysticks;

// Opens every attached joystick, up to 32; the list stays as it is until the next start.
int InitJoysticks(void);
int KillJoysticks(void);
// Forgets this frame's reads (once per frame, before controls are tested).
void UpdateJoysticks(void);
// Joystick alternatives get the number of the present joystick with their identifier, or 255.
void JoyClearBC(ButtConfig *bc);
// 1 when any joystick alternative is pressed.
int DTestButtonJoy(ButtConfig *bc);

// Axis position over its range: -0x20000 at min to +0x20000 at max. A direction is pressed
// beyond half deflection (|p| > 0xFFFF); an empty range is never pressed.
int64 AxisPosition(int32 value, int32 min, int32 max);
// Direction (0 up, 1 right, 2 down, 3 left) of a hat angle in hundredths of a degree, or
// POV_CENTRED. roundpos -1: the nearest direction; 0 and 1: the two directions of a diagonal
// within 22.5 degrees of 45 (0 the one anticlockwise, 1 the one clockwise).
int POVFix(long pov, int roundpos);

// New-control detection for the binding dialog: begin, test every 25 ms, end.
void BeginJoyWait(void);
// 1 when a control was newly pressed since the last test, with its joystick and code.
int DoJoyWaitTest(JoyGuid *guid, uint8 *devicenum, uint16 *buttonnum);
void EndJoyWait(void);

// A new text describing the binding ("KB: Q (10), JS 0 axis x+"); the caller frees it.
char *MakeButtString(ButtConfig *bc);

// The identifier of open joystick n (n below numjoysticks).
const JoyGuid &JoystickGuid(int n);
