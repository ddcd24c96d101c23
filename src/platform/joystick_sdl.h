// Joysticks through SDL2, read as the front end wants them: three axes (X, Y, Z) each with its
// range, up to four hats as angles in hundredths of a degree clockwise from up, and up to 128
// buttons whose state byte has its top bit set while pressed. What a device has fewer of reads
// as centred, released, or (an axis) with an empty range.
#pragma once
#include <cstdint>
#include <string>

namespace plat {

enum { JOY_AXES = 3, JOY_HATS = 4, JOY_BUTTONS = 128 };
enum : uint32_t { JOY_POV_CENTRED = 0xFFFFFFFF };

struct JoyRange {
  int32_t min = 0, max = 0;  // both 0: the device has no such axis
};

struct JoyState {
  int32_t axis[JOY_AXES];
  uint32_t pov[JOY_HATS];
  uint8_t buttons[JOY_BUTTONS];
};

struct JoyInfo {
  uint8_t guid[16];  // SDL's identifier of the model and its driver (equal for equal sticks)
  std::string name;
  JoyRange range[JOY_AXES];
};

// Starts SDL's joystick layer (once); false with SDL's reason in *why.
bool JoyInit(std::string *why);
// Closes every open stick and ends the joystick layer.
void JoyQuit();
// Sticks attached now.
int JoyAttached();

struct JoyDevice;
// Opens attached stick index (0 to JoyAttached() - 1); null with SDL's reason in *why.
JoyDevice *JoyOpen(int index, JoyInfo *info, std::string *why);
void JoyClose(JoyDevice *d);

enum class JoyPollResult { Ok, Lost, Failed };
// Brings the device's state up to date; Lost once it has been unplugged.
JoyPollResult JoyPoll(JoyDevice *d);
// Takes a lost device back; false while it is gone.
bool JoyAcquire(JoyDevice *d);
// The state of the last poll.
bool JoyRead(JoyDevice *d, JoyState *s);

// Hat value of SDL's hat bits (SDL_HAT_UP ... ): an angle, or JOY_POV_CENTRED.
uint32_t JoyPovOfHat(uint8_t hat);

}  // namespace plat
