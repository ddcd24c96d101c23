// Which emulated device sits in each controller port and the expansion port, the host keys and
// joystick controls bound to every button of those devices, and the per-frame poll that turns
// the host's keyboard, joystick and mouse state into the data each device reads.
#pragma once
#include <bit>
#include <cstddef>

#include "config.h"
#include "git.h"
#include "types.h"

// The instance identifier of a joystick, as stored with a binding.
struct JoyInstance {
  uint32 Data1;
  uint16 Data2, Data3;
  uint8 Data4[8];
};

// One bindable control: pressed when any of its NumC alternatives is. Stored raw in the
// configuration file, 84 bytes least significant byte first.
struct ButtConfig {
  uint8 ButtType[4];   // BUTTC_KEYBOARD or BUTTC_JOYSTICK
  uint8 DeviceNum[4];  // joystick number in the current list, 255 when absent
  uint16 ButtonNum[4]; // key code 0-255, or a joystick control code (JOYC_*)
  uint32 NumC;         // alternatives in use, 0-4
  JoyInstance DeviceInstance[4];
};
static_assert(sizeof(ButtConfig) == 84 && offsetof(ButtConfig, ButtonNum) == 8 &&
                  offsetof(ButtConfig, NumC) == 16 && offsetof(ButtConfig, DeviceInstance) == 20,
              "ButtConfig is stored raw in the configuration file");
static_assert(std::endian::native == std::endian::little,
              "ButtConfig records are stored least significant byte first");

enum { BUTTC_KEYBOARD = 0, BUTTC_JOYSTICK = 1, MAXBUTTCONFIG = 4 };
// Joystick control codes: an axis direction, a hat direction (hat in bits 4-5, 0 up, 1 right,
// 2 down, 3 left) or a button number 0-127.
enum : uint16 { JOYC_AXIS = 0x8000, JOYC_AXISNEG = 0x4000, JOYC_HAT = 0x2000 };

// Key codes (the PC keyboard's set-1 scan codes, extended keys with bit 7) this module and the
// hot keys name.
namespace dik {
enum : uint8 {
  ESCAPE = 0x01, K1 = 0x02, K2, K3, K4, K5, K6, K7, K8, K9, K0 = 0x0B, MINUS = 0x0C,
  EQUALS = 0x0D, BACK = 0x0E, TAB = 0x0F, Q = 0x10, W, E, R, T, Y, U, I, O, P = 0x19,
  LBRACKET = 0x1A, RBRACKET = 0x1B, RETURN = 0x1C, LCONTROL = 0x1D, A = 0x1E, S, D, F, G, H,
  J, K, L = 0x26, SEMICOLON = 0x27, APOSTROPHE = 0x28, GRAVE = 0x29, LSHIFT = 0x2A,
  BACKSLASH = 0x2B, Z = 0x2C, X, C, V, B, N, M = 0x32, COMMA = 0x33, PERIOD = 0x34,
  SLASH = 0x35, RSHIFT = 0x36, MULTIPLY = 0x37, LMENU = 0x38, SPACE = 0x39, CAPITAL = 0x3A,
  F1 = 0x3B, F2, F3, F4, F5, F6, F7, F8, F9, F10 = 0x44, NUMLOCK = 0x45, SCROLL = 0x46,
  NUMPAD7 = 0x47, NUMPAD8 = 0x48, NUMPAD9 = 0x49, SUBTRACT = 0x4A, NUMPAD4 = 0x4B,
  NUMPAD5 = 0x4C, NUMPAD6 = 0x4D, ADD = 0x4E, NUMPAD1 = 0x4F, NUMPAD2 = 0x50, NUMPAD3 = 0x51,
  NUMPAD0 = 0x52, DECIMAL = 0x53, F11 = 0x57, F12 = 0x58, RCONTROL = 0x9D, DIVIDE = 0xB5,
  RMENU = 0xB8, PAUSE = 0xC5, HOME = 0xC7, UP = 0xC8, PRIOR = 0xC9, LEFT = 0xCB, RIGHT = 0xCD,
  END = 0xCF, DOWN = 0xD0, NEXT = 0xD1, INSERT = 0xD2, DELETE = 0xD3,
};
}

// Port kinds and expansion kinds, as the core numbers them.
enum { PORT_KINDS = 7, EXP_KINDS = 14 };
enum {
  SI_NONE = 0, SI_GAMEPAD = 1, SI_ZAPPER = 2, SI_POWERPADA = 3, SI_POWERPADB = 4,
  SI_ARKANOID = 5, SI_MOUSE = 6,
};
enum {
  SIFC_NONE = 0, SIFC_ARKANOID = 1, SIFC_SHADOW = 2, SIFC_4PLAYER = 3, SIFC_FKB = 4,
  SIFC_SUBORKB = 5, SIFC_HYPERSHOT = 6, SIFC_MAHJONG = 7, SIFC_QUIZKING = 8,
  SIFC_FTRAINERA = 9, SIFC_FTRAINERB = 10, SIFC_OEKAKIDS = 11, SIFC_BWORLD = 12,
  SIFC_TOPRIDER = 13,
};
enum { SPECIALCART_BARCODE = 1 };
// eoptions bit: plain pads on the ports, no four-player adapter.
enum : uint32 { EO_NOFOURSCORE = 0x8000 };

extern int UsrInputType[3];  // the user's devices: port 1, port 2, expansion port
extern int InputType[3];     // the devices in use (the loaded game's wishes applied)
extern int cidisabled;       // keyboard capture for the Famicom keyboards
extern int gametype;         // the loaded game's GameType, 0 without a game
extern int cspec;            // its SpecialCartKind
extern int screenmode;       // 1 while the display is full screen

// Bindings. Gamepad buttons: A, B, Select, Start, Up, Down, Left, Right, Turbo A, Turbo B.
extern ButtConfig GamePadConfig[4][10];
extern ButtConfig powerpadsc[2][12];
extern ButtConfig FTrainerButtons[12];
extern ButtConfig QuizKingButtons[6];
extern ButtConfig HyperShotButtons[4];
extern ButtConfig MahjongButtons[21];
extern ButtConfig fkbmap[72];
extern ButtConfig suborkbmap[96];
extern ButtConfig TopRiderButtons[8];

// The data the emulated devices read.
extern uint32 JSreturn;        // pad n in bits 8n..8n+7: A B Select Start Up Down Left Right
extern uint32 powerpadbuf[2];  // bit j: button j+1
extern uint32 MouseData[3];    // x, y, buttons (1 left, 2 right)
extern uint8 fkbkeys[72];
extern uint8 suborkbkeys[96];
extern uint32 HyperShotData, MahjongData, QuizKingData, FTrainerData, TopRiderData;
extern uint8 BWorldData[15];   // byte 0: 1 when a barcode waits; then up to 13 digits and a 0

// The configuration rows of the device choice and of every stored binding table.
extern CFGSTRUCT InputConfig[];

// The keyboard and joystick layer this module reads; tests put fakes here.
struct InputHost {
  void (*updatekeys)(void);            // refresh the 256-entry key state
  uint8 *(*keyboard)(void);            // the key state by key code, nonzero = down
  void (*updatejoysticks)(void);       // forget this frame's joystick polls
  int (*testjoy)(ButtConfig *bc);      // 1 when a joystick alternative is pressed
  void (*clearbc)(ButtConfig *bc);     // re-bind joystick alternatives by instance identifier
  const char *(*keyname)(int code);    // the system's name of a key, null when it has none
};
extern InputHost inputhost;

// Bindings and device choice to their defaults (the bindings a start without a file has).
void InputDefaults(void);
// Drops every stored binding that is not well formed: more than four alternatives, a kind
// other than keyboard or joystick, a key code above 255, an axis other than 0-2, stray bits in a
// hat or axis code, a button above 127. A dropped control is unbound.
void CheckInputConfig(void);
// 1 when bc is well formed (what CheckInputConfig keeps).
int ButtConfigValid(const ButtConfig *bc);

int InitDInput(void);
void InitInputStuff(void);
void DestroyInput(void);
void ParseGIInput(ZORVGI *gi);
void InputUserActiveFix(void);
void InitOtherInput(void);
void InputScreenChanged(int fs);
void ZORVD_UpdateInput(void);
// Builds JSreturn from the gamepad bindings: turbo on alternate frames, opposite directions
// cancel.
void UpdateGamepad(void);
// A text describing the binding ("KB: name (1C), JS 0 axis x+"); the caller frees it.
char *MakeButtString(ButtConfig *bc);

// Device names of a command line.
void Input1(const char *s);
void Input2(const char *s);
void FCExp(const char *s);
