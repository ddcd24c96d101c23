#include "vsuni.h"

void ZORV_VSUniPower(void) {}
