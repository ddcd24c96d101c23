// VS UniSystem arcade games.
#pragma once
void ZORV_VSUniPower(void);
