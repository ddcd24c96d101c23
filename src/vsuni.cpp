#include "vsuni.h"

void ZORV_VSUniPower(void) {}
void ZORV_VSUniDraw(uint8 *XBuf) {}
