// Which emulated device sits in each controller port and the expansion port, the host keys and
// joystick controls bound to every button of those devices, and the per-frame poll that turns
// the host's keyboard, joystick and mouse state into the data each device reads.
#pragma once
#include <bit>
#include <cstddef>

#include "config.h"
#include "frontstate.h"
#include "git.h"
#include "joystick.h"
#include "types.h"

// The stored record of one binding: its fields at fixed places, least significant byte first.
static_assert(offsetof(ButtConfig, DeviceNum) == 4 && offsetof(ButtConfig, ButtonNum) == 8 &&
                  offsetof(ButtConfig, NumC) == 16 && offsetof(ButtConfig, DeviceInstance) == 20,
              "ButtConfig is stored raw in the configuration file");
static_assert(std::endian::native == std::endian::little,
              "ButtConfig records are stored least significant byte first");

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

extern int UsrInputType[3];  // the user's devices: port 1, port 2, expansion port
extern int InputType[3];     // the devices in use (the loaded game's wishes applied)
extern int cidisabled;       // keyboard capture for the Famicom keyboards
extern int gametype;         // the loaded game's GameType, 0 without a game
extern int cspec;            // its SpecialCartKind
extern int screenmode;       // 1 while the display is full screen
extern int mousex, mousey, mouseb;  // the pointer over the window's client area, its buttons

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
// The per-frame poll in two steps (the hot keys act between them): the host's key state and
// joysticks read afresh, then every device's data from its bindings.
void ReadHostInput(void);
void UpdateDevices(void);
// The pointer in picture coordinates and the buttons (1 left, 2 right), as the devices read it.
void GetMouseData(uint32 md[3]);
// 1 when any alternative of the binding is pressed: a key down, or a joystick control.
int DTestButton(ButtConfig *bc);
// True when key k is bound to a button of a pad in use: it is the pad's, not a hot key's.
bool PadKey(int k);
// 1 while the emulated Famicom keyboard has the keys (keyboard capture on with a Family BASIC
// or Subor keyboard plugged in): the hot keys are off meanwhile.
int KeyboardCaptured(void);
// Fast-forward (NoWaiting bit 0) follows the key left of 1: on while it is down, off once it
// is up or the emulated keyboard has taken the keys.
void FastForwardKey(void);
// Builds JSreturn from the gamepad bindings: turbo on alternate frames, opposite directions
// cancel.
void UpdateGamepad(void);

// Device names of a command line.
void Input1(const char *s);
void Input2(const char *s);
void FCExp(const char *s);
