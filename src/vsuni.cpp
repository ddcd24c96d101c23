#include "vsuni.h"

uint8 vsdip = 0;
uint8 coinon = 0;

void ZORV_VSUniPower(void) {}

// A dropped coin reads as present for six frames.
void ZORV_VSUniCoin(void) { coinon = 6; }

void ZORV_VSUniToggleDIP(int w) { vsdip ^= 1 << (w & 7); }

uint8 vsdipview = 0;
void ZORVI_VSUniToggleDIPView(void) { vsdipview ^= 1; }

// No arcade titles are known yet: every file stays a console cartridge.
void ZORV_VSUniCheck(uint64, int *, uint8 *) {}
SFORMAT ZORV_VSUNI_STATEINFO[] = {{nullptr, 0, nullptr}};

// Nothing turns the switch panel on yet, so there is nothing to draw.
void ZORV_VSUniDraw(uint8 *XBuf) {}
