// VS UniSystem arcade games: the title table the iNES loader consults, the cabinet's PPU
// variants, coin and DIP switches, and the switch panel drawn over the picture.
#pragma once
#include "input.h"  // the cabinet's switches, coin line and their commands
#include "state.h"
#include "types.h"

// One known arcade title.
struct VSUNIENTRY {
  const char *name;
  uint64 md5partial;  // MD5 bytes 0-7 of the ROM data, byte 0 most significant
  int mapper;         // board number used instead of the header's
  int mirroring;      // 0 horizontal, 1 vertical, 2 four-screen
  int ppu;            // PPU kind 1-9
  int ioption;        // 1 light gun on port 1; 2 pads 1 and 2 exchanged; 16 preset DIP switches
  int predip;         // the preset switches
};


// The row of a digest, or null; and the number of rows.
const VSUNIENTRY *ZORV_VSUniFind(uint64 md5partial);
int ZORV_VSUniCount(void);

// The iNES loader's title check. A known title makes the game a VS game, replaces mapper and
// mirroring, chooses palette, devices and preset switches; anything else changes nothing.
void ZORV_VSUniCheck(uint64 md5partial, int *MapperNo, uint8 *Mirroring);
// At power-on of a VS game, after the PPU's handlers are in: the PPU variant's wrapping.
void ZORV_VSUniPower(void);

// Host side: the switch panel (vsdipview 1 while shown) and the switches.
extern uint8 vsdipview;
void ZORVI_VSUniToggleDIPView(void);
void ZORVI_VSUniSetDIP(int w, int state);  // queues a toggle when switch w differs from state
uint8 ZORVI_VSUniGetDIPs(void);

// The VS rows of the save state, registered by the loaders for a VS game.
extern SFORMAT ZORV_VSUNI_STATEINFO[];
// The DIP-switch panel while it is on; called by the frame end (ZORV_PutImage).
void ZORV_VSUniDraw(uint8 *XBuf);
