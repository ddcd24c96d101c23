// Joysticks on SDL2's joystick layer, polled: no SDL events are queued, each poll updates the
// sticks' state and reads it.
#include "joystick_sdl.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace plat {

// Hands out sticks as handles that each own one SDL joystick and hold its axis, hat and button
// counts, cut to the fixed sizes of JoyState. JoyInit has to succeed first; after that a caller
// opens a stick by index and repeats JoyPoll and JoyRead, until JoyClose or JoyQuit frees the
// handle. The handles given out are also kept in one list, which is how JoyQuit finds those still
// open.
struct JoyDevice {
  SDL_Joystick *joy;
  int axes, hats, buttons;  // what the device has, within what is read
};

namespace {

bool started = false;
std::vector<JoyDevice *> open;

// SDL's count calls return a negative number on failure, which becomes 0 here: -1 gives 0, and 6
// axes with room for 3 give 3.
int Within(int n, int most) { return n < 0 ? 0 : std::min(n, most); }

}  // namespace

bool JoyInit(std::string *why) {
  if (started) return true;
  // Set ahead of SDL_InitSubSystem because SDL reads it while starting; with it SDL leaves the
  // process's SIGINT and SIGTERM handling alone.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  // Sticks are read whatever window has the focus.
  SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
  if (SDL_InitSubSystem(SDL_INIT_JOYSTICK) != 0) {
    if (why) *why = SDL_GetError();
    return false;
  }
  SDL_JoystickEventState(SDL_IGNORE);
  started = true;
  return true;
}

// JoyClose takes each handle out of the list, so the loop ends, and the sticks are closed while
// SDL's joystick layer still runs.
void JoyQuit() {
  while (!open.empty()) JoyClose(open.back());
  if (!started) return;
  SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
  started = false;
}

int JoyAttached() {
  if (!started) return 0;
  SDL_JoystickUpdate();  // takes in sticks attached since
  return std::max(SDL_NumJoysticks(), 0);
}

JoyDevice *JoyOpen(int index, JoyInfo *info, std::string *why) {
  if (!started || index < 0 || index >= SDL_NumJoysticks()) {
    if (why) *why = "no such joystick";
    return nullptr;
  }
  SDL_Joystick *j = SDL_JoystickOpen(index);
  if (!j) {
    if (why) *why = SDL_GetError();
    return nullptr;
  }
  JoyDevice *d = new JoyDevice{j, Within(SDL_JoystickNumAxes(j), JOY_AXES),
                               Within(SDL_JoystickNumHats(j), JOY_HATS),
                               Within(SDL_JoystickNumButtons(j), JOY_BUTTONS)};
  open.push_back(d);
  if (info) {
    SDL_JoystickGUID g = SDL_JoystickGetGUID(j);
    static_assert(sizeof g.data == sizeof info->guid);
    memcpy(info->guid, g.data, sizeof info->guid);
    const char *name = SDL_JoystickName(j);
    info->name = name ? name : "";
    for (int a = 0; a < JOY_AXES; a++) {
      // SDL scales every axis to the same signed 16-bit range.
      info->range[a] = a < d->axes ? JoyRange{-32768, 32767} : JoyRange{};
    }
  }
  return d;
}

void JoyClose(JoyDevice *d) {
  if (!d) return;
  // The pointer is compared but not followed until it is found, so one that is not in the list is
  // ignored.
  auto it = std::find(open.begin(), open.end(), d);
  if (it == open.end()) return;
  open.erase(it);
  SDL_JoystickClose(d->joy);
  delete d;
}

JoyPollResult JoyPoll(JoyDevice *d) {
  if (!d || !started) return JoyPollResult::Failed;
  SDL_JoystickUpdate();
  return SDL_JoystickGetAttached(d->joy) ? JoyPollResult::Ok : JoyPollResult::Lost;
}

bool JoyAcquire(JoyDevice *d) { return d && started && SDL_JoystickGetAttached(d->joy); }

uint32_t JoyPovOfHat(uint8_t hat) {
  switch (hat) {
    case SDL_HAT_UP: return 0;
    case SDL_HAT_RIGHTUP: return 4500;
    case SDL_HAT_RIGHT: return 9000;
    case SDL_HAT_RIGHTDOWN: return 13500;
    case SDL_HAT_DOWN: return 18000;
    case SDL_HAT_LEFTDOWN: return 22500;
    case SDL_HAT_LEFT: return 27000;
    case SDL_HAT_LEFTUP: return 31500;
    default: return JOY_POV_CENTRED;  // centred, or opposite directions at once
  }
}

// Asks SDL for no update: the values date from the last SDL_JoystickUpdate, which JoyPoll and
// JoyAttached run for all open sticks together.
bool JoyRead(JoyDevice *d, JoyState *s) {
  if (!d || !s || !started) return false;
  for (int a = 0; a < JOY_AXES; a++) s->axis[a] = a < d->axes ? SDL_JoystickGetAxis(d->joy, a) : 0;
  for (int h = 0; h < JOY_HATS; h++)
    s->pov[h] = h < d->hats ? JoyPovOfHat(SDL_JoystickGetHat(d->joy, h)) : JOY_POV_CENTRED;
  for (int b = 0; b < JOY_BUTTONS; b++)
    s->buttons[b] = b < d->buttons && SDL_JoystickGetButton(d->joy, b) ? 0x80 : 0;
  return true;
}

}  // namespace plat
