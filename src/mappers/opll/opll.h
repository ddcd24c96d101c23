// The FM synthesiser of the VRC7 board: six two-operator channels (a modulator and a carrier
// slot each), fifteen built-in instruments and one user instrument, no rhythm section. It runs
// at the output rate: every rate-dependent step is scaled from the chip's own rate (clock / 72)
// to the output rate, so each `calc` yields one output sample.
//
// Registers (`OPLL_writeReg`, index & $3F):
//   $00-$07  user instrument (instrument 0), byte by byte
//   $10-$15  channel 0-5: frequency number, low 8 bits
//   $20-$25  channel 0-5: bit 0 frequency number bit 8, bits 1-3 block, bit 4 key on,
//            bit 5 sustain
//   $30-$35  channel 0-5: bits 4-7 instrument, bits 0-3 volume (attenuation, 3 dB steps)
//   others   ignored
#pragma once
#include "types.h"

// Decoded instrument parameters of one slot.
struct OPLL_PATCH {
  uint32 TL;  // total level, 0-63 in 0.75 dB steps (the modulator's; the carrier uses volume)
  uint32 FB;  // feedback 0-7
  uint32 EG;  // 1: sustained envelope
  uint32 ML;  // multiplier index 0-15
  uint32 AR, DR, SL, RR;  // attack, decay, sustain level, release: 0-15
  uint32 KR;  // key-scale rate 0/1
  uint32 KL;  // key-scale level 0-3
  uint32 AM;  // tremolo 0/1
  uint32 PM;  // vibrato 0/1
  uint32 WF;  // 0 full sine, 1 half sine
};

struct OPLL_SLOT {
  OPLL_PATCH patch;
  int32 type;            // 0 modulator, 1 carrier
  int32 feedback;
  int32 output[2];       // current and previous output
  const uint32 *sintbl;  // wave table in use
  uint32 phase;          // 18 bits
  uint32 dphase;
  uint32 pgout;          // 9-bit wave index
  int32 fnum;            // 9 bits
  int32 block;           // 3 bits
  int32 volume;          // carrier: channel volume x 4, in total-level units
  int32 sustine;
  uint32 tll;            // attenuation from the total level and key scaling
  uint32 rks;            // rate key scale
  int32 eg_mode;
  uint32 eg_phase;
  uint32 eg_dphase;
  uint32 egout;
};

// Envelope modes.
enum : int32 { OPLL_SETTLE, OPLL_ATTACK, OPLL_DECAY, OPLL_SUSHOLD, OPLL_SUSTAIN, OPLL_RELEASE,
               OPLL_FINISH };

struct OPLL {
  uint32 adr;
  int32 out;
  uint32 realstep, oplltime, opllstep;  // the interpolating quality mode, never enabled: 0
  int32 prev, next;
  uint8 LowFreq[6], HiFreq[6], InstVol[6];  // last values of $10-$15, $20-$25, $30-$35
  uint8 CustInst[8];                        // the user instrument, $00-$07
  int32 slot_on_flag[12];
  uint32 pm_phase;
  int32 lfo_pm;
  int32 am_phase;
  int32 lfo_am;
  uint32 quality;
  int32 patch_number[6];
  int32 key_status[6];
  OPLL_SLOT slot[12];  // slot 2c: channel c's modulator, 2c + 1 its carrier
  uint32 mask;
};

// A new instance for a chip clock and an output rate (null, with nothing allocated, when memory
// runs out); every register written with 0.
OPLL *OPLL_new(uint32 clk, uint32 rate);
void OPLL_reset(OPLL *opll);
void OPLL_delete(OPLL *opll);
// Rebuilds the rate-dependent tables; a rate of 0 keeps the old ones.
void OPLL_set_rate(OPLL *opll, uint32 rate);
void OPLL_writeReg(OPLL *opll, uint32 reg, uint32 value);
// Adds count samples into buf: buf[i] += (sample + $8000) << shift.
void moocow(OPLL *opll, int32 *buf, int count, int shift);

// The decoded parameters of instrument n (0 the instance's user instrument, 1-15 built in) for
// the modulator (carrier 0) or the carrier (carrier 1).
OPLL_PATCH OPLL_decodeInstrument(const OPLL *opll, int n, int carrier);

// The shared tables, for checks of their arithmetic.
struct OPLL_Tables {
  const int32 *pmtable;          // [256]
  const int32 *amtable;          // [256]
  const int32 *db2lin;           // [1024]
  const uint32 *ar_adjust;       // [128]
  const uint32 *tll;             // [16][8][64][4]
  const uint32 *rks;             // [2][8][2]
  const uint32 *fullsin;         // [512]
  const uint32 *halfsin;         // [512]
  const uint32 *dphase;          // [512][8][16]
  const uint32 *dphaseAR;        // [16][16]
  const uint32 *dphaseDR;        // [16][16]
  const uint32 *sl;              // [16]
  uint32 pm_dphase, am_dphase;
};
OPLL_Tables OPLL_tables(void);
