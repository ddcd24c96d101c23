// Host joysticks through the platform's SDL joystick layer (src/platform/joystick_sdl), and the
// tests of bound controls. Each joystick is read at most once per frame however many controls
// refer to it. Everything that comes from a binding (device numbers, control codes, the number
// of alternatives) is checked against what exists before it indexes anything.
#include "joystick.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "keys.h"
#include "message.h"

int numjoysticks = 0;

static plat::JoyDevice *Joysticks[MAX_JOYSTICKS];
static JoyGuid JoyGUID[MAX_JOYSTICKS];
static plat::JoyRange ranges[MAX_JOYSTICKS][plat::JOY_AXES];
static plat::JoyState StatusSave[MAX_JOYSTICKS];  // the last state read (during a wait: the reference)
static int HavePolled[MAX_JOYSTICKS];
static int canax[MAX_JOYSTICKS][plat::JOY_AXES];  // axis seen near its centre during a wait

static uint32 Alternatives(const ButtConfig *bc) { return bc->NumC < 4 ? bc->NumC : 4; }

int InitJoysticks(void) {
  KillJoysticks();
  std::string why;
  if (!plat::JoyInit(&why)) {
    ZORV_printf("Joysticks cannot be used: %s\n", why.c_str());
    return 1;
  }
  uint8 model[MAX_JOYSTICKS][16];
  const int attached = plat::JoyAttached();
  for (int i = 0; i < attached && numjoysticks < MAX_JOYSTICKS; i++) {
    plat::JoyInfo info;
    plat::JoyDevice *d = plat::JoyOpen(i, &info, &why);
    if (!d) {
      ZORV_printf("Device creation of a joystick failed during init.\n");
      continue;
    }
    const int n = numjoysticks++;
    Joysticks[n] = d;
    // Equal sticks share SDL's identifier: the second, third ... of a model are told apart by
    // their order among the sticks of that model.
    memcpy(model[n], info.guid, 16);
    int same = 0;
    for (int k = 0; k < n; k++) same += memcmp(model[k], info.guid, 16) == 0;
    memcpy(JoyGUID[n].b, info.guid, 16);
    JoyGUID[n].b[15] ^= static_cast<uint8>(same);
    for (int a = 0; a < plat::JOY_AXES; a++) ranges[n][a] = info.range[a];
    HavePolled[n] = 0;
  }
  return 1;
}

int KillJoysticks(void) {
  for (int n = 0; n < numjoysticks; n++) {
    plat::JoyClose(Joysticks[n]);
    Joysticks[n] = nullptr;
  }
  numjoysticks = 0;
  plat::JoyQuit();
  return 1;
}

void UpdateJoysticks(void) { memset(HavePolled, 0, sizeof HavePolled); }

const JoyGuid &JoystickGuid(int n) { return JoyGUID[n >= 0 && n < MAX_JOYSTICKS ? n : 0]; }

void JoyClearBC(ButtConfig *bc) {
  for (uint32 x = 0; x < Alternatives(bc); x++) {
    if (bc->ButtType[x] != BUTTC_JOYSTICK) continue;
    bc->DeviceNum[x] = JOY_ABSENT;
    for (int n = 0; n < numjoysticks; n++) {
      if (memcmp(JoyGUID[n].b, bc->DeviceInstance[x].b, 16) == 0) {
        bc->DeviceNum[x] = static_cast<uint8>(n);
        break;
      }
    }
  }
}

// Polls joystick n (taking it back once when it was lost) and reads its state.
static bool ReadStick(int n, plat::JoyState *s) {
  plat::JoyPollResult r = plat::JoyPoll(Joysticks[n]);
  if (r == plat::JoyPollResult::Lost) {
    if (!plat::JoyAcquire(Joysticks[n])) return false;
    r = plat::JoyPoll(Joysticks[n]);
  }
  return r == plat::JoyPollResult::Ok && plat::JoyRead(Joysticks[n], s);
}

int64 AxisPosition(int32 value, int32 min, int32 max) {
  const int64 span = static_cast<int64>(max) - min;
  if (!span) return 0;
  return (static_cast<int64>(value) - min) * 0x40000 / span - 0x20000;
}

int POVFix(long pov, int roundpos) {
  if ((pov & 0xFFFF) == 0xFFFF) return POV_CENTRED;
  if (pov < 0 || pov >= 36000) return POV_CENTRED;  // not an angle: read as centred
  if (roundpos == -1) {
    const long q = pov / 4500;
    return static_cast<int>(((q >> 1) + (q & 1)) & 3);  // an exact diagonal rounds clockwise
  }
  const long b = pov / 9000, r = pov % 9000;
  if (r <= 2249) return static_cast<int>(b);
  if (r > 6750) return static_cast<int>((b + 1) % 4);
  return static_cast<int>(roundpos ? (b + 1) % 4 : b);
}

static bool ControlPressed(int n, uint16 code) {
  const plat::JoyState &s = StatusSave[n];
  if (code & JOYC_AXIS) {
    const int a = code & 3;
    if (a >= plat::JOY_AXES) return false;
    const plat::JoyRange &r = ranges[n][a];
    if (r.min == r.max) return false;
    const int64 p = AxisPosition(s.axis[a], r.min, r.max);
    return (code & JOYC_NEGATIVE) ? p < -0xFFFF : p > 0xFFFF;
  }
  if (code & JOYC_HAT) {
    const long pov = static_cast<long>(s.pov[(code >> 4) & 3]);
    const int dir = code & 3;
    return POVFix(pov, 0) == dir || POVFix(pov, 1) == dir;
  }
  return (s.buttons[code & 127] & 0x80) != 0;
}

int DTestButtonJoy(ButtConfig *bc) {
  for (uint32 x = 0; x < Alternatives(bc); x++) {
    if (bc->ButtType[x] != BUTTC_JOYSTICK) continue;
    const int n = bc->DeviceNum[x];
    if (n >= numjoysticks) continue;
    if (!HavePolled[n]) {
      if (!ReadStick(n, &StatusSave[n])) return 0;
      HavePolled[n] = 1;
    }
    if (ControlPressed(n, bc->ButtonNum[x])) return 1;
  }
  return 0;
}

void BeginJoyWait(void) {
  memset(canax, 0, sizeof canax);
  for (int n = 0; n < numjoysticks; n++) ReadStick(n, &StatusSave[n]);
}

int DoJoyWaitTest(JoyGuid *guid, uint8 *devicenum, uint16 *buttonnum) {
  for (int n = 0; n < numjoysticks; n++) {
    plat::JoyState fresh;
    if (!ReadStick(n, &fresh)) return 0;
    plat::JoyState &ref = StatusSave[n];
    int code = -1;
    for (int b = 0; b < plat::JOY_BUTTONS && code < 0; b++)
      if ((fresh.buttons[b] & 0x80) && !(ref.buttons[b] & 0x80)) code = b;
    // X and Y only; an axis counts once it has been seen near its centre since the wait began.
    for (int a = 0; a < 2 && code < 0; a++) {
      const plat::JoyRange &r = ranges[n][a];
      if (r.min == r.max) continue;
      const int64 p = AxisPosition(fresh.axis[a], r.min, r.max);
      if ((p > 0xFFFF || p < -0xFFFF) && canax[n][a]) {
        code = JOYC_AXIS | (p < 0 ? JOYC_NEGATIVE : 0) | a;
        canax[n][a] = 0;
      } else if (p >= -0x8000 && p <= 0x8000) {
        canax[n][a] = 1;
      }
    }
    for (int h = 0; h < plat::JOY_HATS && code < 0; h++) {
      const int now = POVFix(static_cast<long>(fresh.pov[h]), -1);
      const int before = POVFix(static_cast<long>(ref.pov[h]), -1);
      if (now != POV_CENTRED && before == POV_CENTRED) code = JOYC_HAT | h << 4 | now;
    }
    ref = fresh;
    if (code >= 0) {
      *guid = JoyGUID[n];
      *devicenum = static_cast<uint8>(n);
      *buttonnum = static_cast<uint16>(code);
      return 1;
    }
  }
  return 0;
}

void EndJoyWait(void) {
  // The states read while waiting are no frame's reads.
  memset(HavePolled, 0, sizeof HavePolled);
  memset(canax, 0, sizeof canax);
}

char *MakeButtString(ButtConfig *bc) {
  static const char *const axisname[4] = {"x", "y", "z", "?"};
  char buf[512];
  size_t len = 0;
  buf[0] = 0;
  auto add = [&](const char *fmt, auto... args) {
    if (len >= sizeof buf) return;
    int n = snprintf(buf + len, sizeof buf - len, fmt, args...);
    if (n > 0) len += static_cast<size_t>(n);
  };
  for (uint32 x = 0; x < Alternatives(bc); x++) {
    if (x) add("%s", ", ");
    const unsigned code = bc->ButtonNum[x];
    if (bc->ButtType[x] == BUTTC_KEYBOARD) {
      const char *name = plat::KeyName(static_cast<int>(code));
      if (name) add("KB: %.16s (%02X)", name, code);
      else add("KB: %02X", code);
      continue;
    }
    add("JS %d ", bc->DeviceNum[x]);
    if (code & JOYC_AXIS) add("axis %s%s", axisname[code & 3], (code & JOYC_NEGATIVE) ? "-" : "+");
    else if (code & JOYC_HAT) add("hat %d:%d", (code >> 4) & 3, code & 3);
    else add("button %d", code & 127);
  }
  return strdup(buf);
}
