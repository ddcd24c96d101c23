// PLACEHOLDER: replaced by the sound unit.
#include "sound.h"
EXPSOUND GameExpSound;
void ZORVSND_Power(void) {}
void ZORVSND_Reset(void) {}
void ZORV_SoundCPUHook(int) {}
int FlushEmulateSound(void) { return 0; }
void SetSoundVariables(void) {}
int GetSoundBuffer(int32 **W) { *W = nullptr; return 0; }
void ZORVI_Sound(int) {}
void ZORVI_SetSoundQuality(int) {}
void ZORVI_SetLowPass(int) {}
void ZORVI_SetSoundVolume(uint32) {}
