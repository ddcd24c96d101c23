// Key codes, the key state and key names.
#include "keys.h"

#include <QGuiApplication>
#include <QKeyEvent>

#include <array>
#include <cstring>

namespace plat {
namespace {

// Translates Qt key events into DIK_ key codes and keeps a 256-byte picture of which keys are
// down. An event goes through KeyEventToState to KeyCodeOfEvent, which prefers the native scan
// code and falls back on Qt's key value; SetKeyState then records the result in two arrays.
// ReadKeys merges those arrays for the caller, and KeysLost empties them and makes the next read
// report the loss. Code 0 means no key throughout: the lookups return it for a miss and
// SetKeyState drops it. KeyName stands apart from that state and uses a table built at compile
// time.
struct KeyPair {
  int from;
  uint8_t code;
};

// Linux input codes that differ from the scan code (1-83 are the same in both numberings).
constexpr KeyPair kLinuxKeys[] = {
    {86, DIK_OEM_102},     {87, DIK_F11},         {88, DIK_F12},
    {89, DIK_ABNT_C1},     {92, DIK_CONVERT},     {93, DIK_KANA},
    {94, DIK_NOCONVERT},   {96, DIK_NUMPADENTER}, {97, DIK_RCONTROL},
    {98, DIK_DIVIDE},      {99, DIK_SYSRQ},       {100, DIK_RMENU},
    {102, DIK_HOME},       {103, DIK_UP},         {104, DIK_PRIOR},
    {105, DIK_LEFT},       {106, DIK_RIGHT},      {107, DIK_END},
    {108, DIK_DOWN},       {109, DIK_NEXT},       {110, DIK_INSERT},
    {111, DIK_DELETE},     {113, DIK_MUTE},       {114, DIK_VOLUMEDOWN},
    {115, DIK_VOLUMEUP},   {116, DIK_POWER},      {117, DIK_NUMPADEQUALS},
    {119, DIK_PAUSE},      {121, DIK_NUMPADCOMMA}, {124, DIK_YEN},
    {125, DIK_LWIN},       {126, DIK_RWIN},       {127, DIK_APPS},
    {140, DIK_CALCULATOR}, {142, DIK_SLEEP},      {143, DIK_WAKE},
    {163, DIK_NEXTTRACK},  {164, DIK_PLAYPAUSE},  {165, DIK_PREVTRACK},
    {166, DIK_MEDIASTOP},  {172, DIK_WEBHOME},    {183, DIK_F13},
    {184, DIK_F14},        {185, DIK_F15},
};

// Qt keys away from the keypad, placed as on a US keyboard (a shifted character names the key
// it is on).
constexpr KeyPair kQtKeys[] = {
    {Qt::Key_Escape, DIK_ESCAPE},
    {Qt::Key_1, DIK_1}, {Qt::Key_Exclam, DIK_1}, {Qt::Key_2, DIK_2}, {Qt::Key_At, DIK_2},
    {Qt::Key_3, DIK_3}, {Qt::Key_NumberSign, DIK_3}, {Qt::Key_4, DIK_4},
    {Qt::Key_Dollar, DIK_4}, {Qt::Key_5, DIK_5}, {Qt::Key_Percent, DIK_5}, {Qt::Key_6, DIK_6},
    {Qt::Key_AsciiCircum, DIK_6}, {Qt::Key_7, DIK_7}, {Qt::Key_Ampersand, DIK_7},
    {Qt::Key_8, DIK_8}, {Qt::Key_Asterisk, DIK_8}, {Qt::Key_9, DIK_9},
    {Qt::Key_ParenLeft, DIK_9}, {Qt::Key_0, DIK_0}, {Qt::Key_ParenRight, DIK_0},
    {Qt::Key_Minus, DIK_MINUS}, {Qt::Key_Underscore, DIK_MINUS}, {Qt::Key_Equal, DIK_EQUALS},
    {Qt::Key_Plus, DIK_EQUALS}, {Qt::Key_Backspace, DIK_BACK}, {Qt::Key_Tab, DIK_TAB},
    {Qt::Key_Backtab, DIK_TAB},
    {Qt::Key_Q, DIK_Q}, {Qt::Key_W, DIK_W}, {Qt::Key_E, DIK_E}, {Qt::Key_R, DIK_R},
    {Qt::Key_T, DIK_T}, {Qt::Key_Y, DIK_Y}, {Qt::Key_U, DIK_U}, {Qt::Key_I, DIK_I},
    {Qt::Key_O, DIK_O}, {Qt::Key_P, DIK_P}, {Qt::Key_BracketLeft, DIK_LBRACKET},
    {Qt::Key_BraceLeft, DIK_LBRACKET}, {Qt::Key_BracketRight, DIK_RBRACKET},
    {Qt::Key_BraceRight, DIK_RBRACKET}, {Qt::Key_Return, DIK_RETURN},
    {Qt::Key_Control, DIK_LCONTROL},
    {Qt::Key_A, DIK_A}, {Qt::Key_S, DIK_S}, {Qt::Key_D, DIK_D}, {Qt::Key_F, DIK_F},
    {Qt::Key_G, DIK_G}, {Qt::Key_H, DIK_H}, {Qt::Key_J, DIK_J}, {Qt::Key_K, DIK_K},
    {Qt::Key_L, DIK_L}, {Qt::Key_Semicolon, DIK_SEMICOLON}, {Qt::Key_Colon, DIK_SEMICOLON},
    {Qt::Key_Apostrophe, DIK_APOSTROPHE}, {Qt::Key_QuoteDbl, DIK_APOSTROPHE},
    {Qt::Key_QuoteLeft, DIK_GRAVE}, {Qt::Key_AsciiTilde, DIK_GRAVE},
    {Qt::Key_Shift, DIK_LSHIFT}, {Qt::Key_Backslash, DIK_BACKSLASH},
    {Qt::Key_Bar, DIK_BACKSLASH},
    {Qt::Key_Z, DIK_Z}, {Qt::Key_X, DIK_X}, {Qt::Key_C, DIK_C}, {Qt::Key_V, DIK_V},
    {Qt::Key_B, DIK_B}, {Qt::Key_N, DIK_N}, {Qt::Key_M, DIK_M}, {Qt::Key_Comma, DIK_COMMA},
    {Qt::Key_Less, DIK_COMMA}, {Qt::Key_Period, DIK_PERIOD}, {Qt::Key_Greater, DIK_PERIOD},
    {Qt::Key_Slash, DIK_SLASH}, {Qt::Key_Question, DIK_SLASH}, {Qt::Key_Alt, DIK_LMENU},
    {Qt::Key_Space, DIK_SPACE}, {Qt::Key_CapsLock, DIK_CAPITAL},
    {Qt::Key_F1, DIK_F1}, {Qt::Key_F2, DIK_F2}, {Qt::Key_F3, DIK_F3}, {Qt::Key_F4, DIK_F4},
    {Qt::Key_F5, DIK_F5}, {Qt::Key_F6, DIK_F6}, {Qt::Key_F7, DIK_F7}, {Qt::Key_F8, DIK_F8},
    {Qt::Key_F9, DIK_F9}, {Qt::Key_F10, DIK_F10}, {Qt::Key_F11, DIK_F11},
    {Qt::Key_F12, DIK_F12}, {Qt::Key_F13, DIK_F13}, {Qt::Key_F14, DIK_F14},
    {Qt::Key_F15, DIK_F15}, {Qt::Key_NumLock, DIK_NUMLOCK}, {Qt::Key_ScrollLock, DIK_SCROLL},
    {Qt::Key_Enter, DIK_NUMPADENTER}, {Qt::Key_AltGr, DIK_RMENU}, {Qt::Key_Print, DIK_SYSRQ},
    {Qt::Key_SysReq, DIK_SYSRQ}, {Qt::Key_Pause, DIK_PAUSE}, {Qt::Key_Home, DIK_HOME},
    {Qt::Key_Up, DIK_UP}, {Qt::Key_PageUp, DIK_PRIOR}, {Qt::Key_Left, DIK_LEFT},
    {Qt::Key_Right, DIK_RIGHT}, {Qt::Key_End, DIK_END}, {Qt::Key_Down, DIK_DOWN},
    {Qt::Key_PageDown, DIK_NEXT}, {Qt::Key_Insert, DIK_INSERT}, {Qt::Key_Delete, DIK_DELETE},
    {Qt::Key_Meta, DIK_LWIN}, {Qt::Key_Super_L, DIK_LWIN}, {Qt::Key_Super_R, DIK_RWIN},
    {Qt::Key_Menu, DIK_APPS}, {Qt::Key_VolumeMute, DIK_MUTE},
    {Qt::Key_VolumeDown, DIK_VOLUMEDOWN}, {Qt::Key_VolumeUp, DIK_VOLUMEUP},
    {Qt::Key_MediaTogglePlayPause, DIK_PLAYPAUSE}, {Qt::Key_MediaPlay, DIK_PLAYPAUSE},
    {Qt::Key_MediaStop, DIK_MEDIASTOP}, {Qt::Key_MediaNext, DIK_NEXTTRACK},
    {Qt::Key_MediaPrevious, DIK_PREVTRACK}, {Qt::Key_Calculator, DIK_CALCULATOR},
    {Qt::Key_HomePage, DIK_WEBHOME}, {Qt::Key_PowerOff, DIK_POWER}, {Qt::Key_Sleep, DIK_SLEEP},
    {Qt::Key_WakeUp, DIK_WAKE}, {Qt::Key_yen, DIK_YEN}, {Qt::Key_Henkan, DIK_CONVERT},
    {Qt::Key_Muhenkan, DIK_NOCONVERT}, {Qt::Key_Katakana, DIK_KANA},
    {Qt::Key_Hiragana_Katakana, DIK_KANA},
};

// Qt keys on the keypad, with Num Lock on or off.
constexpr KeyPair kQtKeypad[] = {
    {Qt::Key_0, DIK_NUMPAD0}, {Qt::Key_1, DIK_NUMPAD1}, {Qt::Key_2, DIK_NUMPAD2},
    {Qt::Key_3, DIK_NUMPAD3}, {Qt::Key_4, DIK_NUMPAD4}, {Qt::Key_5, DIK_NUMPAD5},
    {Qt::Key_6, DIK_NUMPAD6}, {Qt::Key_7, DIK_NUMPAD7}, {Qt::Key_8, DIK_NUMPAD8},
    {Qt::Key_9, DIK_NUMPAD9}, {Qt::Key_Insert, DIK_NUMPAD0}, {Qt::Key_End, DIK_NUMPAD1},
    {Qt::Key_Down, DIK_NUMPAD2}, {Qt::Key_PageDown, DIK_NUMPAD3}, {Qt::Key_Left, DIK_NUMPAD4},
    {Qt::Key_Clear, DIK_NUMPAD5}, {Qt::Key_Right, DIK_NUMPAD6}, {Qt::Key_Home, DIK_NUMPAD7},
    {Qt::Key_Up, DIK_NUMPAD8}, {Qt::Key_PageUp, DIK_NUMPAD9}, {Qt::Key_Period, DIK_DECIMAL},
    {Qt::Key_Delete, DIK_DECIMAL}, {Qt::Key_Comma, DIK_NUMPADCOMMA},
    {Qt::Key_Plus, DIK_ADD}, {Qt::Key_Minus, DIK_SUBTRACT}, {Qt::Key_Asterisk, DIK_MULTIPLY},
    {Qt::Key_Slash, DIK_DIVIDE}, {Qt::Key_Equal, DIK_NUMPADEQUALS},
    {Qt::Key_Enter, DIK_NUMPADENTER}, {Qt::Key_Return, DIK_NUMPADENTER},
};

// The names are string literals, so the pointers stay good for the whole run and nobody frees
// them.
struct KeyNamePair {
  uint8_t code;
  const char *name;
};

// The order of the rows does not matter, as MakeNameIndex files each one under its code. If a code
// were listed twice, the later row would win.
constexpr KeyNamePair kNames[] = {
    {DIK_ESCAPE, "Escape"}, {DIK_1, "1"}, {DIK_2, "2"}, {DIK_3, "3"}, {DIK_4, "4"},
    {DIK_5, "5"}, {DIK_6, "6"}, {DIK_7, "7"}, {DIK_8, "8"}, {DIK_9, "9"}, {DIK_0, "0"},
    {DIK_MINUS, "-"}, {DIK_EQUALS, "="}, {DIK_BACK, "Backspace"}, {DIK_TAB, "Tab"},
    {DIK_Q, "Q"}, {DIK_W, "W"}, {DIK_E, "E"}, {DIK_R, "R"}, {DIK_T, "T"}, {DIK_Y, "Y"},
    {DIK_U, "U"}, {DIK_I, "I"}, {DIK_O, "O"}, {DIK_P, "P"}, {DIK_LBRACKET, "["},
    {DIK_RBRACKET, "]"}, {DIK_RETURN, "Enter"}, {DIK_LCONTROL, "Ctrl"},
    {DIK_A, "A"}, {DIK_S, "S"}, {DIK_D, "D"}, {DIK_F, "F"}, {DIK_G, "G"}, {DIK_H, "H"},
    {DIK_J, "J"}, {DIK_K, "K"}, {DIK_L, "L"}, {DIK_SEMICOLON, ";"}, {DIK_APOSTROPHE, "'"},
    {DIK_GRAVE, "`"}, {DIK_LSHIFT, "Shift"}, {DIK_BACKSLASH, "\\"},
    {DIK_Z, "Z"}, {DIK_X, "X"}, {DIK_C, "C"}, {DIK_V, "V"}, {DIK_B, "B"}, {DIK_N, "N"},
    {DIK_M, "M"}, {DIK_COMMA, ","}, {DIK_PERIOD, "."}, {DIK_SLASH, "/"},
    {DIK_RSHIFT, "Right Shift"}, {DIK_MULTIPLY, "Num *"}, {DIK_LMENU, "Alt"},
    {DIK_SPACE, "Space"}, {DIK_CAPITAL, "Caps Lock"},
    {DIK_F1, "F1"}, {DIK_F2, "F2"}, {DIK_F3, "F3"}, {DIK_F4, "F4"}, {DIK_F5, "F5"},
    {DIK_F6, "F6"}, {DIK_F7, "F7"}, {DIK_F8, "F8"}, {DIK_F9, "F9"}, {DIK_F10, "F10"},
    {DIK_NUMLOCK, "Num Lock"}, {DIK_SCROLL, "Scroll Lock"}, {DIK_NUMPAD7, "Num 7"},
    {DIK_NUMPAD8, "Num 8"}, {DIK_NUMPAD9, "Num 9"}, {DIK_SUBTRACT, "Num -"},
    {DIK_NUMPAD4, "Num 4"}, {DIK_NUMPAD5, "Num 5"}, {DIK_NUMPAD6, "Num 6"},
    {DIK_ADD, "Num +"}, {DIK_NUMPAD1, "Num 1"}, {DIK_NUMPAD2, "Num 2"},
    {DIK_NUMPAD3, "Num 3"}, {DIK_NUMPAD0, "Num 0"}, {DIK_DECIMAL, "Num Del"},
    {DIK_OEM_102, "\\ (102nd key)"}, {DIK_F11, "F11"}, {DIK_F12, "F12"}, {DIK_F13, "F13"},
    {DIK_F14, "F14"}, {DIK_F15, "F15"}, {DIK_KANA, "Kana"}, {DIK_ABNT_C1, "Ro"},
    {DIK_CONVERT, "Henkan"}, {DIK_NOCONVERT, "Muhenkan"}, {DIK_YEN, "Yen"},
    {DIK_NUMPADEQUALS, "Num ="}, {DIK_PREVTRACK, "Previous Track"},
    {DIK_NEXTTRACK, "Next Track"}, {DIK_NUMPADENTER, "Num Enter"},
    {DIK_RCONTROL, "Right Ctrl"}, {DIK_MUTE, "Mute"}, {DIK_CALCULATOR, "Calculator"},
    {DIK_PLAYPAUSE, "Play/Pause"}, {DIK_MEDIASTOP, "Media Stop"},
    {DIK_VOLUMEDOWN, "Volume Down"}, {DIK_VOLUMEUP, "Volume Up"}, {DIK_WEBHOME, "Home Page"},
    {DIK_NUMPADCOMMA, "Num ,"}, {DIK_DIVIDE, "Num /"}, {DIK_SYSRQ, "Print Screen"},
    {DIK_RMENU, "Right Alt"}, {DIK_PAUSE, "Pause"}, {DIK_HOME, "Home"}, {DIK_UP, "Up"},
    {DIK_PRIOR, "Page Up"}, {DIK_LEFT, "Left"}, {DIK_RIGHT, "Right"}, {DIK_END, "End"},
    {DIK_DOWN, "Down"}, {DIK_NEXT, "Page Down"}, {DIK_INSERT, "Insert"},
    {DIK_DELETE, "Delete"}, {DIK_LWIN, "Left Windows"}, {DIK_RWIN, "Right Windows"},
    {DIK_APPS, "Application"}, {DIK_POWER, "Power"}, {DIK_SLEEP, "Sleep"},
    {DIK_WAKE, "Wake"},
};

// Runs at compile time. The empty braces set every entry to null first, so a code that has no row
// in kNames ends up without a name rather than with a stray pointer.
constexpr std::array<const char *, 256> MakeNameIndex() {
  std::array<const char *, 256> a{};
  for (const KeyNamePair &p : kNames) a[p.code] = p.name;
  return a;
}
constexpr std::array<const char *, 256> kNameIndex = MakeNameIndex();

// Searches a table from the front and returns the code of the first row that matches, or 0 when
// none does. The array is taken by reference so that its length N comes from the table itself, and
// rows can be added without touching a count.
template <size_t N>
int Find(const KeyPair (&t)[N], int from) {
  for (const KeyPair &p : t)
    if (p.from == from) return p.code;
  return 0;
}

// Indexed by key code: 0x80 while the key is down, 0 while it is up. This follows presses and
// releases directly, whereas the array below holds on to a press until it has been read.
uint8_t state[256];
// Keys pressed since the last read: a tap that is over before the next read still reads as
// down once.
uint8_t latched[256];
// Set by KeysLost and cleared by the one read that reports it, so several losses between two reads
// are reported once.
bool lost = false;

// xcb and Wayland hand over the Linux input code plus 8 as the native scan code.
bool NativeIsLinuxKey() {
  // Worked out on the first call and kept from then on, so that first call has to come after the
  // application object exists and its platform is known. The prefix test also takes in longer
  // Wayland names such as wayland-egl.
  static const int yes = [] {
    QString p = QGuiApplication::platformName();
    return p == "xcb" || p.startsWith("wayland") ? 1 : 0;
  }();
  return yes != 0;
}

}  // namespace

// Returns 0 for a key in neither table. The keypad flag tells apart keys that share a Qt value:
// Qt::Key_7 gives DIK_NUMPAD7 with it and DIK_7 without.
int KeyCodeFromQtKey(int qtkey, bool keypad) {
  if (keypad) {
    // A miss here is not final. Num Lock, for one, has no row in the keypad table and is still
    // found in the main one below.
    if (int c = Find(kQtKeypad, qtkey)) return c;
  }
  // Qt numbers its letter keys by the capitals, so a small letter is moved up first: 'q' is 113,
  // less 32 is 81, which is Qt::Key_Q.
  if (qtkey >= 'a' && qtkey <= 'z') qtkey -= 'a' - 'A';
  // Shifted and plain characters lead to the same code, so a key pressed as Qt::Key_Exclam and
  // released as Qt::Key_1, because Shift went up in between, still clears DIK_1.
  return Find(kQtKeys, qtkey);
}

// Codes 1 to 83 pass straight through, so 30 stays 30; higher ones go through the table, so 103
// becomes DIK_UP. A code with no row, such as 84, gives 0, as does 0 itself.
int KeyCodeFromLinuxKey(uint32_t key) {
  if (key >= 1 && key <= 83) return static_cast<int>(key);
  // Keeps the cast to int below in range, since the parameter is a full 32-bit unsigned number.
  if (key > 0xFFFF) return 0;
  return Find(kLinuxKeys, static_cast<int>(key));
}

// The native code names the physical key whatever the layout, and it tells left from right: native
// 105 less 8 is 97, DIK_RCONTROL, while Qt::Key_Control alone can only give DIK_LCONTROL.
int KeyCodeOfEvent(const QKeyEvent &e) {
  const uint32_t native = e.nativeScanCode();
  // The subtraction is unsigned, so a native code below 8 would wrap round to a huge number. An
  // event that carries no scan code reports 0 and therefore goes on to the Qt key.
  if (NativeIsLinuxKey() && native > 8) {
    if (int c = KeyCodeFromLinuxKey(native - 8)) return c;
  }
  return KeyCodeFromQtKey(e.key(), (e.modifiers() & Qt::KeypadModifier) != 0);
}

void KeyEventToState(const QKeyEvent &e, bool down) {
  // An auto-repeat comes as a release and a press again: the key stays down throughout.
  if (e.isAutoRepeat() && !down) return;
  // A key without a code changes nothing. Repeated presses do get this far, and each one latches
  // the key again.
  if (int c = KeyCodeOfEvent(e)) SetKeyState(c, down);
}

// Codes outside 1 to 255 are ignored, which covers the 0 of a failed lookup and keeps the array
// accesses in bounds.
void SetKeyState(int code, bool down) {
  if (code <= 0 || code > 255) return;
  state[code] = down ? 0x80 : 0;
  // A release leaves the latch alone. After a press and a release between two reads, state holds 0
  // and latched 0x80, so the next read shows 0x80 and the one after it 0.
  if (down) latched[code] = 0x80;
}

// Forgets held keys as well as unread taps, so a key whose release never arrives does not stay
// down for good.
void KeysLost() {
  memset(state, 0, sizeof state);
  memset(latched, 0, sizeof latched);
  lost = true;
}

// Fills all 256 bytes of out in either case. Reading uses up the latches, so a second reader would
// miss short taps that the first has already taken.
KeyRead ReadKeys(uint8_t out[256]) {
  if (lost) {
    lost = false;
    // Only the caller's buffer is cleared. Keys pressed since KeysLost remain in state and
    // latched, and show up in the following read.
    memset(out, 0, 256);
    return KeyRead::Lost;
  }
  for (int i = 0; i < 256; i++) out[i] = state[i] | latched[i];
  memset(latched, 0, sizeof latched);
  return KeyRead::Ok;
}

// Returns null both for a code outside 0 to 255 and for one that has no name, so callers have to
// check before using the result.
const char *KeyName(int code) {
  if (code < 0 || code > 255) return nullptr;
  return kNameIndex[static_cast<size_t>(code)];
}

}  // namespace plat
