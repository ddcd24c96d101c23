// Game Genie: not present yet, so it never wraps the bus.
#include "genie.h"

int geniestage = 0;

void OpenGenie(void) {}
void CloseGenie(void) { geniestage = 0; }
void ZORV_KillGenie(void) {}
void GeniePower(void) {}
