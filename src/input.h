// Controller ports ($4016/$4017), the devices on them, and the console commands the host queues
// (reset, power, arcade coin and DIP switches, disk insert/eject/select).
#pragma once
#include "types.h"
#include "state.h"

// Console command codes (SimpleCommand); other codes do nothing.
enum : int {
  ZORVNPCMD_RESET = 0x01,
  ZORVNPCMD_POWER = 0x02,
  ZORVNPCMD_VSUNICOIN = 0x07,
  ZORVNPCMD_VSUNIDIP0 = 0x08,  // 0x08-0x0F: toggle DIP switch 0-7
  ZORVNPCMD_FDSINSERT = 0x18,
  ZORVNPCMD_FDSEJECT = 0x19,
  ZORVNPCMD_FDSSELECT = 0x1A,
};

// Installs the port handlers and rebuilds every device; called at power-on.
void InitializeInput(void);
// Each device reads its host data; called once before every frame.
void ZORV_UpdateInput(void);
// Devices that draw (gun sights, cursors) draw into buf; called once the picture is finished.
void ZORV_DrawInput(uint8 *buf);
// The host's one entry for console commands: sent to the server during network play, dropped
// while a movie plays back, performed at once otherwise.
void ZORV_QSimpleCommand(int cmd);
// Performs a command (from the queue, movie playback or the play server).
void ZORV_DoSimpleCommand(int cmd);


// Host choice of devices. Port kinds: 0 none, 1 gamepad, 2 zapper, 3/4 power pad A/B,
// 5 paddle, 6 mouse. Expansion kinds: 0 none, 1 paddle, 2 space shadow gun, 3 four-player
// adapter, 4 Family BASIC keyboard, 5 Subor keyboard, 6 hypershot, 7 mahjong, 8 quiz king,
// 9/10 family trainer A/B, 11 oeka kids tablet, 12 barcode reader, 13 top rider. Other kinds
// leave the device as it is. The host owns ptr; a gamepad port's data is a uint32 whose byte n
// holds pad n + 1.
void ZORVI_SetInput(int port, int type, void *ptr, int attrib);
void ZORVI_SetInputFC(int type, void *ptr, int attrib);
void ZORVI_DisableFourScore(int s);  // nonzero: plain pads, no four-player adapter on the ports
uint8 ZORV_GetJoyJoy(void);          // any button held on any of the four pads

// Host wrappers, each queuing one command.
void ZORVI_ResetNES(void);
void ZORVI_PowerNES(void);
void ZORVI_VSUniCoin(void);
void ZORVI_VSUniToggleDIP(int w);
int ZORVI_FDSInsert(void);
int ZORVI_FDSEject(void);
void ZORVI_FDSSelect(void);

// Saved rows of the ports and pads (chunk 4), and the clean-up after they were read back.
extern SFORMAT ZORVCTRL_STATEINFO[];
void ZORVCTRL_LoadState(void);

// Where network play, movies and the arcade cabinet meet the pads. Each is set by its module and
// null while that module is absent; an unset hook costs one test.
extern void (*ZORV_NetplayPadsHook)(uint8 *joy);          // exchange the four pad bytes
extern int (*ZORV_NetplayCommandHook)(int cmd, uint32 len);  // send a command to the server
extern void (*ZORV_MoviePadsHook)(uint8 *joy);            // record, or replace with the movie's
extern int (*ZORV_MoviePlayingHook)(void);                // 1 while a movie plays back
extern void (*ZORV_VSUniSwapHook)(uint8 *pad1, uint8 *pad2);  // cabinets wired the other way
// The VS cabinet's lines read on the ports: its eight DIP switches (bit n = switch n) and the
// frames left of the coin signal (the input update counts them down). The cabinet module sets
// them up for a VS game and saves them.
extern uint8 vsdip;
extern uint8 coinon;
// Commands on those lines; they do nothing for a game without the cabinet.
void ZORV_VSUniCoin(void);
void ZORV_VSUniToggleDIP(int w);
// Nonzero while network play runs (set by the network play module).
extern int ZORVnetplay;
// The console's reset and power that the commands perform; bound by the lifecycle module.
extern void (*ZORV_ResetCommandHook)(void);
extern void (*ZORV_PowerCommandHook)(void);
// The disk drive's commands ($18 insert/eject, $19 eject, $1A select); bound by the lifecycle
// module, they do nothing for a game without a disk.
extern void (*ZORV_DiskCommandHook)(int cmd);
