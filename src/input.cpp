// PLACEHOLDER: replaced by the input ports.
#include "input.h"
void InitializeInput(void) {}
void ZORV_UpdateInput(void) {}
void ZORV_QSimpleCommand(int) {}
void ZORV_DoSimpleCommand(int) {}
void (*InputScanlineHook)(uint8 *, uint8 *, uint32, int);
void ZORVI_SetInput(int, int, void *, int) {}
void ZORVI_SetInputFC(int, void *, int) {}
void ZORV_DrawInput(uint8 *) {}
