// PLACEHOLDER: replaced by the palette module.
#include "palette.h"
int pale;
void ZORV_ResetPalette(void) {}
void ZORV_LoadGamePalette(void) {}
void SetNESDeemph(uint8, int) {}
