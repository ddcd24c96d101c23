// Device choice per port, the bindings of every emulated device's buttons, and the per-frame
// poll that fills the buffers the core's devices read.
#include "hostinput.h"

#include <cstring>

#include "input.h"
#include "joystick.h"
#include "keyboard.h"
#include "display.h"
#include "plat.h"

// Turns keyboard, joystick and mouse state into the buffers that the emulated devices read.
// UsrInputType is the user's choice and InputType the one in force: ParseGIInput copies the first
// to the second, lets the game override it, and has InitOtherInput give the core each device's
// buffer. For every poll ReadHostInput must run first, since UpdateDevices tests the bindings
// against the state it refreshed. Binding tables are filled by InputDefaults and checked by
// CheckInputConfig, which clears records that are not valid.
int UsrInputType[3] = {SI_GAMEPAD, SI_GAMEPAD, SIFC_NONE};
int InputType[3];
// Nonzero means the emulated keyboard receives the keys, despite the name: KeyboardCaptured and
// UpdateDevices both test it that way.
int cidisabled = 0;
int gametype = 0;
int cspec = 0;
int screenmode = 0;
int mousex = 0, mousey = 0, mouseb = 0;

// Entries 0 to 7 of a pad become bits 0 to 7 of its byte; entries 8 and 9 are the turbo versions
// of entries 0 and 1.
ButtConfig GamePadConfig[4][10];
ButtConfig powerpadsc[2][12];
ButtConfig FTrainerButtons[12];
ButtConfig QuizKingButtons[6];
ButtConfig HyperShotButtons[4];
ButtConfig MahjongButtons[21];
ButtConfig fkbmap[72];
ButtConfig suborkbmap[96];
ButtConfig TopRiderButtons[8];

// One byte per pad, with the first pad in the lowest byte.
uint32 JSreturn = 0;
uint32 powerpadbuf[2];
// Holds x, y and the button bits, in that order, as GetMouseData writes them.
uint32 MouseData[3];
uint8 fkbkeys[72];
uint8 suborkbkeys[96];
uint32 HyperShotData, MahjongData, QuizKingData, FTrainerData, TopRiderData;
uint8 BWorldData[15];

// Each binding table is stored as its raw 84-byte records.
CFGSTRUCT InputConfig[] = {
    AC(UsrInputType),    AC(powerpadsc),    AC(QuizKingButtons), AC(FTrainerButtons),
    AC(HyperShotButtons), AC(MahjongButtons), AC(GamePadConfig),  AC(fkbmap),
    AC(suborkbmap),      ENDCFGSTRUCT,
};

// ---- Defaults ----
static void SetKey(ButtConfig *bc, uint8 code) {
  // Clearing the whole record first leaves the unused alternatives zero and NumC at 0, which is
  // what marks a control as unbound.
  memset(bc, 0, sizeof *bc);
  if (!code) return;  // unbound
  bc->ButtType[0] = BUTTC_KEYBOARD;
  bc->ButtonNum[0] = code;
  bc->NumC = 1;
}

// N is taken from both arrays, so a table and a code list of different lengths do not compile.
template <size_t N>
static void SetKeys(ButtConfig (&t)[N], const uint8 (&codes)[N]) {
  for (size_t i = 0; i < N; i++) SetKey(&t[i], codes[i]);
}

// Pad 1: A on X, B on Z. Alt and Ctrl there would make chords the desktop and the program take
// (Ctrl+Alt+Right switches workspaces, Alt+Enter is full screen).
static constexpr uint8 kPad1[10] = {
    DIK_X, DIK_Z, DIK_TAB, DIK_RETURN, DIK_UP, DIK_DOWN, DIK_LEFT, DIK_RIGHT, 0, 0,
};
static constexpr uint8 kPowerPad[12] = {
    DIK_O, DIK_P, DIK_LBRACKET, DIK_RBRACKET, DIK_K, DIK_L, DIK_SEMICOLON, DIK_APOSTROPHE, DIK_M,
    DIK_COMMA, DIK_PERIOD, DIK_SLASH,
};
static constexpr uint8 kQuizKing[6] = {DIK_Q, DIK_W, DIK_E, DIK_R, DIK_T, DIK_Y};
static constexpr uint8 kHyperShot[4] = {DIK_Q, DIK_W, DIK_E, DIK_R};
static constexpr uint8 kMahjong[21] = {
    DIK_Q, DIK_W, DIK_E, DIK_R, DIK_T, DIK_A, DIK_S, DIK_D, DIK_F, DIK_G, DIK_H, DIK_J, DIK_K,
    DIK_L, DIK_Z, DIK_X, DIK_C, DIK_V, DIK_B, DIK_N, DIK_M,
};
static constexpr uint8 kTopRider[8] = {DIK_Q, DIK_W, DIK_E, DIK_R, DIK_T, DIK_Y, DIK_U, DIK_I};
// The order is that of fkbmap, and so of the bytes in fkbkeys. Inserting or moving an entry would
// shift the keys after it to other positions.
static constexpr uint8 kFkb[72] = {
    DIK_F1, DIK_F2, DIK_F3, DIK_F4, DIK_F5, DIK_F6, DIK_F7, DIK_F8, DIK_1, DIK_2, DIK_3, DIK_4,
    DIK_5, DIK_6, DIK_7, DIK_8, DIK_9, DIK_0, DIK_MINUS, DIK_EQUALS, DIK_BACKSLASH, DIK_BACK,
    DIK_ESCAPE, DIK_Q, DIK_W, DIK_E, DIK_R, DIK_T, DIK_Y, DIK_U, DIK_I, DIK_O, DIK_P, DIK_GRAVE,
    DIK_LBRACKET, DIK_RETURN, DIK_LCONTROL, DIK_A, DIK_S, DIK_D, DIK_F, DIK_G, DIK_H, DIK_J, DIK_K,
    DIK_L, DIK_SEMICOLON, DIK_APOSTROPHE, DIK_RBRACKET, DIK_NUMPAD0, DIK_LSHIFT, DIK_Z, DIK_X,
    DIK_C, DIK_V, DIK_B, DIK_N, DIK_M, DIK_COMMA, DIK_PERIOD, DIK_SLASH, DIK_RMENU, DIK_RSHIFT,
    DIK_LMENU, DIK_SPACE, DIK_DELETE, DIK_END, DIK_NEXT, DIK_UP, DIK_LEFT, DIK_RIGHT, DIK_DOWN,
};
// Follows the order of suborkbmap in the same way; the closing 0 leaves the last control unbound.
static constexpr uint8 kSuborKb[96] = {
    DIK_ESCAPE, DIK_F1, DIK_F2, DIK_F3, DIK_F4, DIK_F5, DIK_F6, DIK_F7, DIK_F8, DIK_F9, DIK_F10,
    DIK_F11, DIK_F12, DIK_NUMLOCK, DIK_GRAVE, DIK_1, DIK_2, DIK_3, DIK_4, DIK_5, DIK_6, DIK_7,
    DIK_8, DIK_9, DIK_0, DIK_MINUS, DIK_EQUALS, DIK_BACK, DIK_INSERT, DIK_HOME, DIK_PRIOR,
    DIK_PAUSE, DIK_DIVIDE, DIK_MULTIPLY, DIK_SUBTRACT, DIK_TAB, DIK_Q, DIK_W, DIK_E, DIK_R, DIK_T,
    DIK_Y, DIK_U, DIK_I, DIK_O, DIK_P, DIK_LBRACKET, DIK_RBRACKET, DIK_RETURN, DIK_DELETE, 0xCA,
    DIK_NEXT, DIK_NUMPAD7, DIK_NUMPAD8, DIK_NUMPAD9, DIK_ADD, DIK_CAPITAL, DIK_A, DIK_S, DIK_D,
    DIK_F, DIK_G, DIK_H, DIK_J, DIK_K, DIK_L, DIK_SEMICOLON, DIK_APOSTROPHE, DIK_NUMPAD4,
    DIK_NUMPAD5, DIK_NUMPAD6, DIK_LSHIFT, DIK_Z, DIK_X, DIK_C, DIK_V, DIK_B, DIK_N, DIK_M,
    DIK_COMMA, DIK_PERIOD, DIK_SLASH, DIK_BACKSLASH, DIK_UP, DIK_NUMPAD1, DIK_NUMPAD2, DIK_NUMPAD3,
    DIK_LCONTROL, DIK_LMENU, DIK_SPACE, DIK_LEFT, DIK_DOWN, DIK_RIGHT, DIK_NUMPAD0, DIK_DECIMAL, 0,
};

static void TopRiderDefaults(void) { SetKeys(TopRiderButtons, kTopRider); }

// Pads 2 to 4 start unbound. Both power pads and the trainer mat share one key list, so with these
// defaults a key presses the same spot on each of them.
void InputDefaults(void) {
  UsrInputType[0] = UsrInputType[1] = SI_GAMEPAD;
  UsrInputType[2] = SIFC_NONE;
  SetKeys(GamePadConfig[0], kPad1);
  for (int p = 1; p < 4; p++)
    for (ButtConfig &b : GamePadConfig[p]) SetKey(&b, 0);
  SetKeys(powerpadsc[0], kPowerPad);
  SetKeys(powerpadsc[1], kPowerPad);
  SetKeys(FTrainerButtons, kPowerPad);
  SetKeys(QuizKingButtons, kQuizKing);
  SetKeys(HyperShotButtons, kHyperShot);
  SetKeys(MahjongButtons, kMahjong);
  SetKeys(fkbmap, kFkb);
  SetKeys(suborkbmap, kSuborKb);
  TopRiderDefaults();
}

// ---- Validation of stored bindings ----
enum { kMaxAlternatives = 4 };

// An axis code may carry a direction flag and an axis number from 0 to 2; number 3 passes the mask
// but fails the second test. A hat code may use just the bits of 0x33 beside its flag, and a plain
// button must be below 128.
static bool JoyCodeValid(uint16 c) {
  if (c & JOYC_AXIS) return (c & ~(JOYC_AXIS | JOYC_NEGATIVE | 3)) == 0 && (c & 3) <= 2;
  if (c & JOYC_HAT) return (c & ~(JOYC_HAT | 0x33)) == 0;
  return c < 128;
}

// NumC is checked before the loop because it bounds the indexing. A count of 0 is valid and means
// unbound; alternatives past NumC are not looked at.
int ButtConfigValid(const ButtConfig *bc) {
  if (bc->NumC > kMaxAlternatives) return 0;
  for (uint32 i = 0; i < bc->NumC; i++) {
    if (bc->ButtType[i] == BUTTC_KEYBOARD) {
      if (bc->ButtonNum[i] > 255) return 0;
    } else if (bc->ButtType[i] == BUTTC_JOYSTICK) {
      if (!JoyCodeValid(bc->ButtonNum[i])) return 0;
    } else {
      return 0;
    }
  }
  return 1;
}

// One bad alternative clears the whole record, so the control becomes unbound instead of keeping
// part of its binding.
static void CheckTable(ButtConfig *t, size_t n) {
  for (size_t i = 0; i < n; i++)
    if (!ButtConfigValid(&t[i])) memset(&t[i], 0, sizeof t[i]);
}

// Every stored table, with its number of controls.
struct BindTable {
  // Points at the first record, with two-dimensional tables treated as one run: 4 pads of 10
  // entries are 40 records.
  ButtConfig *t;
  size_t n;
};
static const BindTable kStored[] = {
    {&GamePadConfig[0][0], 40}, {&powerpadsc[0][0], 24}, {fkbmap, 72},
    {suborkbmap, 96},           {QuizKingButtons, 6},    {FTrainerButtons, 12},
    {MahjongButtons, 21},       {HyperShotButtons, 4},
};

// Repairs the tables in place, so it has to run after stored bindings have been read into them.
void CheckInputConfig(void) {
  for (const BindTable &b : kStored) CheckTable(b.t, b.n);
}

// ---- Life of the host input ----
int InitDInput(void) { return 1; }

void InitInputStuff(void) {
  KeyboardInitialize();
  InitJoysticks();
  for (const BindTable &b : kStored)
    for (size_t i = 0; i < b.n; i++) JoyClearBC(&b.t[i]);
}

// Shuts down in the reverse of the order InitInputStuff starts things.
void DestroyInput(void) {
  KillJoysticks();
  KeyboardClose();
}

// ---- Device choice ----
static bool PortReadsMouse(int k) { return k == SI_ZAPPER || k == SI_ARKANOID || k == SI_MOUSE; }
static bool ExpReadsMouse(int k) {
  return k == SIFC_ARKANOID || k == SIFC_SHADOW || k == SIFC_OEKAKIDS;
}

void InitOtherInput(void) {
  for (int port = 0; port < 2; port++) {
    // The zapper is tested ahead of PortReadsMouse, which is also true for it, because it needs
    // screenmode as its attribute; the other mouse devices get 0 here.
    int k = InputType[port];
    if (k == SI_GAMEPAD) ZORVI_SetInput(port, k, &JSreturn, 0);
    else if (k == SI_ZAPPER) ZORVI_SetInput(port, k, MouseData, screenmode);
    else if (k == SI_POWERPADA || k == SI_POWERPADB) ZORVI_SetInput(port, k, &powerpadbuf[port], 0);
    else if (PortReadsMouse(k)) ZORVI_SetInput(port, k, MouseData, 0);
    else ZORVI_SetInput(port, k, nullptr, 0);
  }
  int e = InputType[2];
  // A device without a case below keeps the null buffer and is still passed to the core, which
  // replaces the previous choice.
  void *buf = nullptr;
  int attrib = 0;
  switch (e) {
    case SIFC_ARKANOID: buf = MouseData; break;
    case SIFC_SHADOW:
    case SIFC_OEKAKIDS: buf = MouseData; attrib = screenmode; break;
    case SIFC_FKB: buf = fkbkeys; break;
    case SIFC_SUBORKB: buf = suborkbkeys; break;
    case SIFC_HYPERSHOT: buf = &HyperShotData; break;
    case SIFC_MAHJONG: buf = &MahjongData; break;
    case SIFC_QUIZKING: buf = &QuizKingData; break;
    case SIFC_FTRAINERA:
    case SIFC_FTRAINERB: buf = &FTrainerData; break;
    case SIFC_BWORLD: buf = BWorldData; break;
    case SIFC_TOPRIDER: buf = &TopRiderData; break;
    default: break;  // none, and the four-player adapter, which reads the gamepads
  }
  ZORVI_SetInputFC(e, buf, attrib);
  ZORVI_DisableFourScore((eoptions & EO_NOFOURSCORE) ? 1 : 0);
}

void InputUserActiveFix(void) {
  for (int i = 0; i < 3; i++) InputType[i] = UsrInputType[i];
}

// Starts from the user's choice each time, so one game's overrides do not carry over to the next.
// Without a game it stops there and leaves the core's devices alone.
void ParseGIInput(ZORVGI *gi) {
  InputUserActiveFix();
  if (!gi) {
    gametype = 0;
    cspec = 0;
    return;
  }
  // A negative value means the game names no device for that port; 0 is a real choice and does
  // override the user's.
  if (gi->input[0] >= 0) InputType[0] = gi->input[0];
  if (gi->input[1] >= 0) InputType[1] = gi->input[1];
  if (gi->inputfc >= 0) InputType[2] = gi->inputfc;
  cspec = gi->cspecial;
  gametype = gi->type;
  InitOtherInput();
}

void InputScreenChanged(int fs) {
  if (GI) {
    for (int port = 0; port < 2; port++)
      if (InputType[port] == SI_ZAPPER || InputType[port] == SI_MOUSE)
        ZORVI_SetInput(port, InputType[port], MouseData, fs);
    if (InputType[2] == SIFC_SHADOW) ZORVI_SetInputFC(SIFC_SHADOW, MouseData, fs);
  }
  // Stored even when no game is loaded, so that InitOtherInput passes the right mode for the next
  // one.
  screenmode = fs;
}

// ---- The per-frame poll ----
int DTestButton(ButtConfig *bc) {
  // Limits the walk to the four alternatives of a record, even if its count has not been
  // validated.
  uint32 n = bc->NumC < 4 ? bc->NumC : 4;
  for (uint32 x = 0; x < n; x++) {
    if (bc->ButtType[x] != BUTTC_KEYBOARD) continue;
    if (bc->ButtonNum[x] < 256 && keys[bc->ButtonNum[x]]) return 1;
  }
  // Joystick alternatives are tried once no bound key is down; one pressed alternative of either
  // kind is enough.
  return DTestButtonJoy(bc);
}

// Tells whether key k is bound to a gamepad in use. All ten entries are scanned, so turbo keys
// count too; with no gamepad on either port the answer is false.
bool PadKey(int k) {
  if (k < 0 || k > 255) return false;
  bool pads = InputType[0] == SI_GAMEPAD || InputType[1] == SI_GAMEPAD;
  if (!pads) return false;
  // Pads 3 and 4 count when the four-player expansion is chosen or the four-player adapter has not
  // been turned off.
  const int n = InputType[2] == SIFC_4PLAYER || !(eoptions & EO_NOFOURSCORE) ? 4 : 2;
  for (int p = 0; p < n; p++) {
    for (const ButtConfig &bc : GamePadConfig[p]) {
      uint32 alts = bc.NumC < 4 ? bc.NumC : 4;
      for (uint32 x = 0; x < alts; x++)
        if (bc.ButtType[x] == BUTTC_KEYBOARD && bc.ButtonNum[x] == k) return true;
    }
  }
  return false;
}

int KeyboardCaptured(void) {
  return (InputType[2] == SIFC_FKB || InputType[2] == SIFC_SUBORKB) && cidisabled;
}

// Changes bit 0 alone, because NoWaiting carries another flag in bit 1. While the emulated
// keyboard has the keys, the bit is cleared even if the key is down.
void FastForwardKey(void) {
  if (keys[DIK_GRAVE] && !KeyboardCaptured()) NoWaiting |= 1;
  else NoWaiting &= ~1;
}

static int rapid = 0;  // turbo phase, flipped every gamepad update

// Flipping the phase on each call makes a held turbo button read as pressed in one update and
// released in the next. All pads share the phase, so the function must run once per poll: a second
// call would flip it straight back.
void UpdateGamepad(void) {
  rapid ^= 1;
  uint32 js = 0;
  for (int n = 0; n < 4; n++) {
    uint32 pad = 0;
    for (int b = 0; b < 8; b++)
      if (DTestButton(&GamePadConfig[n][b])) pad |= 1u << b;
    // Turbo is merged into the normal button bits, so holding the normal button as well hides the
    // alternation.
    if (rapid) {
      if (DTestButton(&GamePadConfig[n][8])) pad |= 0x01;
      if (DTestButton(&GamePadConfig[n][9])) pad |= 0x02;
    }
    // A pad cannot hold opposite directions: both read as released.
    if ((pad & 0xC0) == 0xC0) pad &= ~0xC0u;
    // Bits 4 and 5 are up and down, bits 6 and 7 left and right: a pad value of 0xF1 ends as 0x01.
    if ((pad & 0x30) == 0x30) pad &= ~0x30u;
    js |= pad << (8 * n);
  }
  JSreturn = js;
}

// Control i sets bit i, so controls 0 and 3 give 9. The largest table used here has 21 controls,
// which fits the 32 bits.
static uint32 Mask(ButtConfig *t, int n) {
  uint32 m = 0;
  for (int i = 0; i < n; i++)
    if (DTestButton(&t[i])) m |= 1u << i;
  return m;
}

static void Keys(ButtConfig *t, uint8 *out, int n) {
  for (int i = 0; i < n; i++) out[i] = DTestButton(&t[i]) ? 1 : 0;
}

// Converts the pointer position to a point on the emulated picture. Negative positions become 0
// before the conversion to unsigned, where they would otherwise turn into huge values.
void GetMouseData(uint32 md[3]) {
  uint32 x = mousex < 0 ? 0 : static_cast<uint32>(mousex);
  uint32 y = mousey < 0 ? 0 : static_cast<uint32>(mousey);
  int fx, fy;
  // If no picture point is found in full screen, neither branch runs and the clamped pointer
  // position is used as it is.
  if (fullscreen && FullScreenPicturePoint(mousex, mousey, &fx, &fy)) {
    // The frame sits inside the mode's picture: the point on the frame itself.
    x = fx < 0 ? 0 : static_cast<uint32>(fx);
    y = fy < 0 ? 0 : static_cast<uint32>(fy);
  } else if (!fullscreen) {
    if (ismaximized) {
      int cw, ch;
      plat::GetClientSize(&cw, &ch);
      // Guards the divisions against an empty client area. Multiplying first keeps the precision:
      // with a picture 256 wide in a client area of 1024, x = 514 gives 514 * 256 / 1024 = 128.
      if (cw > 0 && ch > 0) {
        x = x * static_cast<uint32>(PictureWidth()) / static_cast<uint32>(cw);
        y = y * static_cast<uint32>(totallines) / static_cast<uint32>(ch);
      }
    } else {
      // Undoes the window's scaling: with a multiplier of 2.0, position 301 becomes 150 after the
      // fraction is dropped.
      x = static_cast<uint32>(x / winsizemulx);
      y = static_cast<uint32>(y / winsizemuly);
    }
    // With the sides clipped, the first visible column is column 8 of the picture.
    if (eoptions & EO_CLIPSIDES) x += 8;
  }
  y += static_cast<uint32>(srendline);
  md[0] = x;
  md[1] = y;
  // From the buttons alone: a modifier key held does not hide a click.
  md[2] = static_cast<uint32>(mouseb & 3);
}

void ReadHostInput(void) {
  KeyboardUpdateState();
  UpdateJoysticks();
}

// The ports only note that a gamepad or mouse is present, and the shared update runs once at the
// end. Calling UpdateGamepad per port would break its turbo phase when both ports hold pads.
void UpdateDevices(void) {
  bool pads = false, mouse = false;
  for (int port = 0; port < 2; port++) {
    int k = InputType[port];
    if (k == SI_GAMEPAD) pads = true;
    else if (PortReadsMouse(k)) mouse = true;
    else if (k == SI_POWERPADA || k == SI_POWERPADB) powerpadbuf[port] = Mask(powerpadsc[port], 12);
  }
  if (ExpReadsMouse(InputType[2])) mouse = true;
  switch (InputType[2]) {
    case SIFC_FKB:
      if (cidisabled) Keys(fkbmap, fkbkeys, 72);
      break;
    case SIFC_SUBORKB:
      if (cidisabled) Keys(suborkbmap, suborkbkeys, 96);
      break;
    case SIFC_HYPERSHOT: HyperShotData = Mask(HyperShotButtons, 4); break;
    case SIFC_MAHJONG: MahjongData = Mask(MahjongButtons, 21); break;
    case SIFC_QUIZKING: QuizKingData = Mask(QuizKingButtons, 6); break;
    case SIFC_FTRAINERA:
    case SIFC_FTRAINERB: FTrainerData = Mask(FTrainerButtons, 12); break;
    case SIFC_TOPRIDER: TopRiderData = Mask(TopRiderButtons, 8); break;
    default: break;
  }
  if (pads) UpdateGamepad();
  if (mouse) GetMouseData(MouseData);
}

// ---- Device names of a command line ----
static int NameIndex(const char *s, const char *const *names, int n) {
  // A null, unknown or differently capitalised name gives -1, which the callers take as leaving
  // the choice alone.
  if (!s) return -1;
  for (int i = 0; i < n; i++)
    if (!strcmp(s, names[i])) return i;
  return -1;
}

// The index found here is stored directly as the device number, so the order must match the SI_
// values.
static const char *const kPortNames[7] = {"none",      "gamepad",   "zapper", "powerpada",
                                          "powerpadb", "arkanoid",  "mouse"};
// Likewise tied by position to the SIFC_ values.
static const char *const kExpNames[12] = {"none",   "arkanoid",  "shadow",    "4player",
                                          "fkb",    "suborkb",   "hypershot", "mahjong",
                                          "quizking", "ftrainera", "ftrainerb", "oekakids"};

// Changes the user's choice alone; InputType follows at the next InputUserActiveFix.
void Input1(const char *s) {
  int i = NameIndex(s, kPortNames, 6);  // no mouse on port 1
  if (i >= 0) UsrInputType[0] = i;
}

void Input2(const char *s) {
  int i = NameIndex(s, kPortNames, 7);
  if (i >= 0) UsrInputType[1] = i;
}

void FCExp(const char *s) {
  int i = NameIndex(s, kExpNames, 12);
  if (i >= 0) UsrInputType[2] = i;
}
