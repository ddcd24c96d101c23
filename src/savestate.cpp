// Save states: no writer yet, so no slot holds a file.
#include "savestate.h"

void ZORVSS_CheckStates(void) {}
void ZORV_DrawSaveStates(uint8 *XBuf) {}
