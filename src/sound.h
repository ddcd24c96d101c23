// The sound unit: the console's five channels, the frame sequencer and the DMC's fetches and
// interrupts; rendering of the channels (and of expansion sound chips) into the frame's output
// samples at low quality (16 sub-samples per output sample) or high quality (one value per
// CPU cycle, then a FIR decimator).
#pragma once
#include "state.h"
#include "types.h"

// The hooks of an expansion sound chip (cartridge board or NSF player); any may be null.
struct EXPSOUND {
  void (*Fill)(int Count);                  // low quality, frame end: render into Wave up to now,
                                            // then restart the chip's positions at Count (0-15)
  void (*NeoFill)(int32 *WaveBuf, int Count); // high quality: add Count output-rate samples
  void (*HiFill)(void);                     // high quality, frame end: add into WaveHi up to now
  void (*HiSync)(int32 ts);                 // high quality: restart positions at ts entries
  void (*RChange)(void);                    // rate, quality or video system changed
  void (*Kill)(void);                       // a new game is being loaded
};

extern EXPSOUND GameExpSound;

// Sample buffers. Low quality: sixteenth-sample position p adds into Wave[p >> 4].
// High quality: one entry per CPU cycle from the buffer start; until the frame end each entry
// packs bits 24-31 pulse 1 + pulse 2, bits 16-23 3 x triangle + 2 x noise + DMC, and bits 0-15
// the expansion chips' linear output (which must stay within those 16 bits).
inline constexpr uint32 SOUND_WAVE_SIZE = 2560;
inline constexpr uint32 SOUND_WAVEHI_SIZE = 40000;
extern int32 Wave[SOUND_WAVE_SIZE];
extern int32 WaveHi[SOUND_WAVEHI_SIZE];
extern int32 WaveFinal[SOUND_WAVE_SIZE];

// Time base. A chip's "now" is soundtsoffs + timestamp CPU cycles from the buffer start.
extern uint32 soundtsoffs;  // CPU cycles at the buffer start that belong to the previous frame
extern uint32 soundtsinc;   // CPU cycles per sixteenth of an output sample, 16.16
extern int32 nesincsize;    // low-quality phase step per sixteenth sample; 1 CPU cycle = 131072

// "Now" as a render position, clamped to the buffers so no renderer can write past them:
// WaveHi index (high quality) and sixteenth-sample position in Wave (low quality).
uint32 ZORVSND_HiNow(void);
uint32 ZORVSND_LoNow(void);

// The console's lifecycle and the CPU's hook: `cycles` of the instruction just started (DMA and
// interrupt entry since the last one included), after the cycles owed for the ones before it.
void ZORVSND_Power(void);
void ZORVSND_Reset(void);
void ZORV_SoundCPUHook(int cycles);

// Between its events (a frame sequencer step, the end of a DMC byte, a pending DMC fetch) the unit
// only counts cycles down and moves the DMC level, so the processor owes it each instruction's
// cycles and calls the hook only once they reach `due`; the hook sets `due` again. `owed` stays
// below `due`, so settling it never starts an event.
struct SoundDebt {
  int32 owed;
  int32 due;
};
extern SoundDebt sounddebt;
// Per instruction, after its cycles are counted.
inline void ZORV_SoundCycles(int cycles) {
  if (ZORV_UNLIKELY(sounddebt.owed + cycles >= sounddebt.due))
    ZORV_SoundCPUHook(cycles);
  else
    sounddebt.owed += cycles;
}
// Brings the unit up to the processor: before anything reads or changes its state (register
// accesses, lifecycle, settings, state saving) and at the frame end.
inline void ZORV_SoundSettle(void) {
  if (sounddebt.owed) ZORV_SoundCPUHook(0);
}
void SetNESSoundMap(void);
void Write_IRQFM(uint32 A, uint8 V);  // $4017; boards of the MMC3 family call it too

// Save state: chunk 5 of the state file; LoadState re-derives and masks after reading.
extern SFORMAT ZORVSND_STATEINFO[];
void ZORVSND_SaveState(void);
void ZORVSND_LoadState(int version);

// Frame end: finishes the frame's samples into WaveFinal and returns their count.
int FlushEmulateSound(void);
// Rebuilds rates, tables, filters and renderers from FSettings and the video system.
void SetSoundVariables(void);
// The last frame's samples.
int GetSoundBuffer(int32 **W);

void ZORVI_Sound(int Rate);             // output rate in Hz, 0 = sound off
void ZORVI_SetSoundQuality(int quality); // 0 low, 1 high, 2 highest
void ZORVI_SetLowPass(int q);
void ZORVI_SetSoundVolume(uint32 volume); // percent
