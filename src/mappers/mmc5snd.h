// The MMC5's sound: two pulse channels (duty, volume, 11-bit period; no envelope, sweep or
// length counter) and a raw 8-bit level. The MMC5 board and the NSF player drive it.
//
//   $5000/$5004   bits 6-7 duty, 0-3 volume
//   $5002/$5006   period bits 0-7
//   $5003/$5007   period bits 8-10; starts the pulse
//   $5010         bit 6 silences the raw level
//   $5011         raw level
//   $5015         bit 0/1 pulse 1/2 on (clearing one stops it until $5003/$5007 again)
#pragma once
#include "state.h"
#include "types.h"

struct MMC5APU {
  uint16 wl[2];
  uint8 env[2];
  uint8 enable;
  uint8 running;
  uint8 raw;
  uint8 rawcontrol;
};
extern MMC5APU MMC5Sound;

// Sound registers $5000-$5015; the first write joins the chip to the frame mix.
void Mapper5_SW(uint32 A, uint8 V);
// Rate change: picks the renderers, restarts the render state, sets HiSync.
void Mapper5_ESI(void);
// Clears the registers and the render state, then as Mapper5_ESI.
void MMC5Sound_Init(void);
// The sound rows (SDW0 ... SDRC), for the board's list; null-terminated.
extern SFORMAT MMC5Sound_StateRegs[];
// After a state load: keeps the restored registers inside their bits.
void MMC5Sound_Restore(void);
// The NSF player's MMC5 (board code, boards/mmc5.cpp): the sound registers, 1 KiB of ExRAM as
// plain RAM at $5C00-$5FEF and the multiplier at $5205/$5206; Close lets go of the ExRAM.
void NSFMMC5_Init(void);
void NSFMMC5_Close(void);
