#include "vsuni.h"

void ZORV_VSUniPower(void) {}
// No arcade titles are known yet: every file stays a console cartridge.
void ZORV_VSUniCheck(uint64, int *, uint8 *) {}
SFORMAT ZORV_VSUNI_STATEINFO[] = {{nullptr, 0, nullptr}};
