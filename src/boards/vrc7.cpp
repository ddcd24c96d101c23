// Konami VRC7 (mapper 85): three 8 KiB PRG banks, eight 1 KiB CHR banks (CHR RAM when the
// cartridge has no CHR ROM), mirroring, the VRC scanline counter and the six-channel FM
// synthesiser behind an index port and a data port.
//
// Address line 3 acts as line 4 (A' = A | ((A & 8) << 1)); registers by A' & $F010:
//   $8000  PRG bank at $8000          $8010  PRG bank at $A000
//   $9000  PRG bank at $C000          $9010  synthesiser register index (also $9031, $9038 ...)
//   $9030  synthesiser data (that address exactly)
//   $A000/$A010 ... $D000/$D010  CHR banks 0-7, two per $1000 group
//   $E000  mirroring: 0 vertical, 1 horizontal, 2 one-screen page 0, 3 one-screen page 1
//   $E010  IRQ latch                  $F000  IRQ control: bit 0 enable after acknowledge,
//   $F010  IRQ acknowledge                   bit 1 enable (reloads the counter)
// $E000-$FFFF keeps the last PRG bank. The board is an older one: its registers live in the
// framework's shared bytes (MapperBytes [0] control bit 0, [8]-[10] PRG, [11] mirroring,
// [16]-[23] CHR) and its IRQ in iNESIRQa/iNESIRQLatch/iNESIRQCount.
#include "boards/vrc7.h"
#include <algorithm>
#include <cstring>
#include "boards/oldinits.h"
#include "boards/oldregs.h"
#include "bus.h"
#include "cart.h"
#include "git.h"
#include "ines.h"
#include "mappers/opll/opll.h"
#include "message.h"
#include "oldboards.h"
#include "sound.h"
#include "state.h"
#include "x6502.h"

namespace {

constexpr uint32 kVRC7Clock = 3579545;

uint8 indox;    // synthesiser register index
int32 dwave;    // low-quality render position in whole output samples
OPLL *VRC7Sound;

// The synthesiser's register values, kept with the board so a loaded state plays the notes and
// instruments it was saved with: $00-$07, then $10-$15, $20-$25, $30-$35.
uint8 sndUser[8], sndLow[6], sndHigh[6], sndVol[6];

void SyncMirror() {
  static constexpr int kMirror[4] = {MI_V, MI_H, MI_0, MI_1};
  if (iNESMirroring == 2) return;  // a four-screen cartridge keeps its own name tables
  setmirror(kMirror[MapperBytes[11] & 3]);
}

void SyncBanks() {
  for (int n = 0; n < 8; n++) VROM_BANK1(static_cast<uint32>(n) * 0x400, MapperBytes[16 + n]);
  ROM_BANK8(0x8000, MapperBytes[8]);
  ROM_BANK8(0xA000, MapperBytes[9]);
  ROM_BANK8(0xC000, MapperBytes[10]);
  SyncMirror();
}

// Low quality, frame end: the frame's samples all at once, from the frame's start.
void UpdateOPL(int Count) {
  (void)Count;
  const int32 e = static_cast<int32>(ZORVSND_LoNow() >> 4);
  if (VRC7Sound && e != dwave) moocow(VRC7Sound, Wave + dwave, e - dwave, 1);
  dwave = 0;
}

// High quality, after decimation: one synthesiser sample per output sample.
void UpdateOPLNEO(int32 *WaveBuf, int Count) {
  if (VRC7Sound) moocow(VRC7Sound, WaveBuf, Count, 4);
}

void M85SC(void) {
  if (VRC7Sound && FSettings.SndRate) OPLL_set_rate(VRC7Sound, FSettings.SndRate);
}

void M85SKill(void) {
  OPLL_delete(VRC7Sound);
  VRC7Sound = nullptr;
}

void RecordSoundReg(uint8 reg, uint8 v) {
  if (reg < 8) sndUser[reg] = v;
  else if (reg >= 0x10 && reg <= 0x15) sndLow[reg - 0x10] = v;
  else if (reg >= 0x20 && reg <= 0x25) sndHigh[reg - 0x20] = v;
  else if (reg >= 0x30 && reg <= 0x35) sndVol[reg - 0x30] = v;
}

// The data port. The synthesiser takes every write, also while sound is off, so a game whose
// sound is switched on later plays what it last wrote; rendering starts once sound is on.
void DataWrite(uint8 v) {
  RecordSoundReg(indox & 0x3F, v);
  OPLL_writeReg(VRC7Sound, indox, v);
  if (FSettings.SndRate) {
    GameExpSound.Fill = UpdateOPL;
    GameExpSound.NeoFill = UpdateOPLNEO;
  }
}

// A fresh synthesiser with the recorded registers written back (instruments first, then
// frequencies and volumes, the key bits last).
void ReplaySoundRegs() {
  if (!VRC7Sound) return;
  OPLL_reset(VRC7Sound);
  for (uint32 r = 0; r < 8; r++) OPLL_writeReg(VRC7Sound, r, sndUser[r]);
  for (uint32 c = 0; c < 6; c++) {
    OPLL_writeReg(VRC7Sound, 0x30 + c, sndVol[c]);
    OPLL_writeReg(VRC7Sound, 0x10 + c, sndLow[c]);
  }
  for (uint32 c = 0; c < 6; c++) OPLL_writeReg(VRC7Sound, 0x20 + c, sndHigh[c]);
}

void Mapper85_write(uint32 A, uint8 V) {
  A |= (A & 8) << 1;
  if (A >= 0xA000 && A < 0xE000) {
    const uint32 c = A & 0xF010;
    const uint32 n = ((c >> 4) & 1) + ((c - 0xA000) >> 11);
    MapperBytes[16 + n] = V;
    VROM_BANK1(n * 0x400, V);
    return;
  }
  if (A == 0x9030) {
    DataWrite(V);
    return;
  }
  switch (A & 0xF010) {
    case 0x8000: MapperBytes[8] = V; ROM_BANK8(0x8000, V); break;
    case 0x8010: MapperBytes[9] = V; ROM_BANK8(0xA000, V); break;
    case 0x9000: MapperBytes[10] = V; ROM_BANK8(0xC000, V); break;
    case 0x9010: indox = V; break;
    case 0xE000: MapperBytes[11] = V; SyncMirror(); break;
    case 0xE010:
      iNESIRQLatch = V;
      X6502_IRQEnd(ZORV_IQEXT);
      break;
    case 0xF000:
      MapperBytes[0] = V & 1;
      iNESIRQa = V & 2;
      if (V & 2) iNESIRQCount = iNESIRQLatch;
      KonamiPrescaler = 0;
      X6502_IRQEnd(ZORV_IQEXT);
      break;
    case 0xF010:
      iNESIRQa = MapperBytes[0] ? 1 : 0;
      X6502_IRQEnd(ZORV_IQEXT);
      break;
  }
}

void Mapper85_StateRestore(int version) {
  if (version <= 7199) {
    // Older states kept only the framework's lists.
    for (int n = 0; n < 8; n++) MapperBytes[16 + n] = static_cast<uint8>(iNESCHRBankList[n]);
    for (int n = 0; n < 3; n++) MapperBytes[8 + n] = iNESPRGBankList[n];
    MapperBytes[11] = iNESMirroring < 16 ? iNESMirroring : static_cast<uint8>(iNESMirroring - 14);
  }
  KonamiPrescaler = std::clamp<int32>(KonamiPrescaler, 0, 340);
  iNESIRQCount &= 0xFF;
  iNESIRQLatch &= 0xFF;
  SyncBanks();
  ReplaySoundRegs();
}

void Mapper85_Reset(void) { ReplaySoundRegs(); }

// The synthesiser for this game, made again at every power-on; with sound off it is made for
// 44,100 Hz and retuned when sound comes on.
void MakeSynth(void) {
  M85SKill();
  VRC7Sound = OPLL_new(kVRC7Clock, FSettings.SndRate ? FSettings.SndRate : 44100);
  if (!VRC7Sound) ZORV_PrintError("Unable to allocate the VRC7 sound chip; the game plays without it.");
  GameExpSound.RChange = M85SC;
  GameExpSound.Kill = M85SKill;
  dwave = 0;
  indox = 0;
  std::memset(sndUser, 0, sizeof sndUser);
  std::memset(sndLow, 0, sizeof sndLow);
  std::memset(sndHigh, 0, sizeof sndHigh);
  std::memset(sndVol, 0, sizeof sndVol);
}

void AddSoundState(void) {
  AddExState(sndUser, 8, 0, "V7UI");
  AddExState(sndLow, 6, 0, "V7FL");
  AddExState(sndHigh, 6, 0, "V7FH");
  AddExState(sndVol, 6, 0, "V7IV");
}

}  // namespace

void Mapper85_init(void) {
  MapIRQHook = KonamiIRQHook;
  SetWriteHandler(0x8000, 0xFFFF, Mapper85_write);
  MapStateRestore = Mapper85_StateRestore;
  MapperReset = Mapper85_Reset;
  KonamiPrescaler = 0;
  // The registers start as the power-on banks and the header's mirroring show them, so a state
  // saved before the game wrote them all restores the same picture.
  MapperBytes[8] = 0;
  MapperBytes[9] = 1;
  MapperBytes[10] = 0xFE;
  MapperBytes[11] = iNESMirroring == MI_V ? 0 : 1;
  for (int n = 0; n < 8; n++) MapperBytes[16 + n] = static_cast<uint8>(n);
  if (!VROM_size) {
    SetupCartCHRMapping(0, BoardCHRRAM, 8192, 1);
    setchr8(0);
  }
  MakeSynth();
  AddSoundState();
  AddExState(&indox, 1, 0, "V7IX");
  AddExState(&KonamiPrescaler, 4, 1, "V7AC");
}

void NSFVRC7_Init(void) {
  SetWriteHandler(0x9010, 0x901F, Mapper85_write);
  SetWriteHandler(0x9030, 0x903F, Mapper85_write);
  MakeSynth();
  AddSoundState();
}

const OPLL *VRC7_Sound(void) { return VRC7Sound; }
