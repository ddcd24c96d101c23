// VS UniSystem arcade games.
#pragma once
#include "state.h"
#include "types.h"

extern uint8 vsdip;   // the eight DIP switches, bit n = switch n
extern uint8 coinon;  // frames left of the coin signal; the input update counts it down

void ZORV_VSUniPower(void);
void ZORV_VSUniCoin(void);
void ZORV_VSUniToggleDIP(int w);
// The host shows or hides the DIP-switch panel; vsdipview is 1 while it is shown.
extern uint8 vsdipview;
void ZORVI_VSUniToggleDIPView(void);
// The iNES loader's title check: md5partial is MD5 bytes 0-7 of the ROM data, byte 0 most
// significant. A known title makes the game a VS game and may replace mapper and mirroring.
void ZORV_VSUniCheck(uint64 md5partial, int *MapperNo, uint8 *Mirroring);
// The VS rows of the save state, registered by the loaders for a VS game.
extern SFORMAT ZORV_VSUNI_STATEINFO[];
// The DIP-switch panel while it is on; called by the frame end (ZORV_PutImage).
void ZORV_VSUniDraw(uint8 *XBuf);
