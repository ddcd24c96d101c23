// PLACEHOLDER: replaced by the input ports.
#include "input.h"
void InitializeInput(void) {}
void ZORV_UpdateInput(void) {}
void ZORV_QSimpleCommand(int) {}
void ZORV_DoSimpleCommand(int) {}
