// The sound unit: channels, frame sequencer, rendering and expansion-sound hooks.
#pragma once
#include "types.h"

struct EXPSOUND {
  void (*Fill)(int Count);
  void (*NeoFill)(int32 *WaveBuf, int Count);
  void (*HiFill)(void);
  void (*HiSync)(int32 ts);
  void (*RChange)(void);
  void (*Kill)(void);
};

extern EXPSOUND GameExpSound;

void ZORVSND_Power(void);
void ZORVSND_Reset(void);
void ZORV_SoundCPUHook(int cycles);
int FlushEmulateSound(void);
void SetSoundVariables(void);
int GetSoundBuffer(int32 **W);

void ZORVI_Sound(int Rate);
void ZORVI_SetSoundQuality(int quality);
void ZORVI_SetLowPass(int q);
void ZORVI_SetSoundVolume(uint32 volume);
