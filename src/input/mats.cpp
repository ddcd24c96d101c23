// Mats and plain button devices.
//
//   power pad (port)        bit 3 buttons in read order 0-7, bit 4 8-11 then 1; 1 after eight
//   family trainer (exp.)   $4016 bits 0-2 select a row of four (lowest clear bit: 0 keys 9-12,
//                           1 keys 5-8, 2 keys 1-4); $4017 bits 1-4 the row, 0 = pressed
//   quiz king (exp.)        $4017 bits 2-4: three buttons per read; $4016 bit 2 the mode
//   hypershot (exp.)        $4017 bits 1-4: the four buttons, latched by the strobe
//   mahjong (exp.)          $4016 bits 1-2 pick a group of keys; $4017 bit 1 serial, top first
//   top rider (exp.)        $4017 bit 3 serial, bit 0 first; any $4016 write reloads
//
// Host data: a 32-bit mask per device, bit 0 = button 1.
#include <cstring>
#include "input/share.h"
#include "ppu.h"

namespace {

uint32 HostMask(void *data) {
  uint32 v = 0;
  if (data) std::memcpy(&v, data, sizeof v);
  return v;
}

// ---- Power pad ----

// Read position of each host button, by side.
constexpr uint8 kPPOrder[2][12] = {
    {8, 9, 0, 1, 11, 7, 4, 2, 10, 6, 5, 3},  // side A
    {1, 0, 9, 8, 2, 4, 7, 11, 3, 5, 6, 10},  // side B
};

char side[2] = {'A', 'A'};  // per port
uint32 pprdata[2], pprsb[2];

void UpdatePP(int w, void *data, int arg) {
  const uint8 *order = kPPOrder[side[w] == 'B'];
  uint32 host = HostMask(data), r = 0;
  for (int x = 0; x < 12; x++)
    if (host & (1u << x)) r |= 1u << order[x];
  pprdata[w] = r;
}

uint8 ReadPP(int w) {
  uint32 r = pprsb[w];
  // Bit 3 carries read positions 0-7, bit 4 positions 8-11; both read 1 once past their data.
  uint8 ret = uint8((r < 8 ? (pprdata[w] >> r) & 1 : 1) << 3);
  ret |= uint8((r < 4 ? (pprdata[w] >> (r + 8)) & 1 : 1) << 4);
  if (!zorvindbg && r < 8) pprsb[w] = r + 1;
  return ret;
}

void StrobePP(int w) { pprsb[w] = 0; }

INPUTC PPC = {ReadPP, nullptr, StrobePP, UpdatePP, nullptr, nullptr};

INPUTC *InitPowerpad(int w, char s) {
  side[w] = s;
  pprdata[w] = pprsb[w] = 0;
  return &PPC;
}

// ---- Family trainer ----

char FTSide = 'A';
uint32 FTVal, FTValR;

void FT_Write(uint8 V) {
  uint32 row;
  if (!(V & 1))
    row = FTVal >> 8;
  else if (!(V & 2))
    row = FTVal >> 4;
  else if (!(V & 4))
    row = FTVal;
  else
    row = 0;  // no row selected
  uint32 a = ~row & 0xF;
  if (FTSide == 'B') a = ((a & 1) << 3) | ((a & 2) << 1) | ((a & 4) >> 1) | ((a & 8) >> 3);
  FTValR = a << 1;
}

uint8 FT_Read(int w, uint8 ret) { return w ? uint8(ret | FTValR) : ret; }
void FT_Update(void *data, int arg) { FTVal = HostMask(data); }

INPUTCFC FTC = {FT_Read, FT_Write, nullptr, FT_Update, nullptr, nullptr};

INPUTCFC *InitFamilyTrainer(char s) {
  FTSide = s;
  FTVal = FTValR = 0;
  return &FTC;
}

// ---- Quiz king ----

uint8 QZVal, QZValR, FunkyMode;

uint8 QZ_Read(int w, uint8 ret) {
  if (!w) return ret;
  ret |= uint8((QZValR & 7) << 2);
  if (!zorvindbg) QZValR = uint8((QZValR >> 3) | (FunkyMode ? 0x28 : 0x38));
  return ret;
}
void QZ_Write(uint8 V) { FunkyMode = V & 4; }
void QZ_Strobe(void) { QZValR = QZVal; }
void QZ_Update(void *data, int arg) { QZVal = uint8(HostMask(data) & 0x3F); }

INPUTCFC QZC = {QZ_Read, QZ_Write, QZ_Strobe, QZ_Update, nullptr, nullptr};

// ---- Hypershot ----

uint8 HSVal, HSValR;

uint8 HS_Read(int w, uint8 ret) { return w ? uint8(ret | HSValR) : ret; }
void HS_Strobe(void) { HSValR = uint8(HSVal << 1); }
void HS_Update(void *data, int arg) { HSVal = uint8(HostMask(data) & 0x0F); }

INPUTCFC HSC = {HS_Read, nullptr, HS_Strobe, HS_Update, nullptr, nullptr};

// ---- Mahjong controller ----

uint32 MReal, MRet;

void MJ_Write(uint8 v) {
  switch ((v >> 1) & 3) {
    case 1: MRet = (MReal >> 8) & 0x3F; break;
    case 2: MRet = MReal & 0xFF; break;
    case 3: MRet = (MReal >> 14) & 0x7F; break;
    default: MRet = 0; break;
  }
}

uint8 MJ_Read(int w, uint8 ret) {
  if (!w) return ret;
  ret |= uint8((MRet >> 6) & 2);  // bit 7 of the group first
  if (!zorvindbg) MRet <<= 1;
  return ret;
}

void MJ_Update(void *data, int arg) { MReal = HostMask(data); }

INPUTCFC MJC = {MJ_Read, MJ_Write, nullptr, MJ_Update, nullptr, nullptr};

// ---- Top rider ----

uint32 bss, bs;

uint8 TR_Read(int w, uint8 ret) {
  if (!w) return ret;
  ret = uint8((ret & ~0x18) | ((bs & 1) << 3));
  if (!zorvindbg) bs >>= 1;
  return ret;
}
void TR_Write(uint8 v) { bs = bss; }
void TR_Update(void *data, int arg) { bss = (HostMask(data) & 0xFF) * 0x010101u; }

INPUTCFC TRC = {TR_Read, TR_Write, nullptr, TR_Update, nullptr, nullptr};

}  // namespace

INPUTC *ZORV_InitPowerpadA(int w) { return InitPowerpad(w, 'A'); }
INPUTC *ZORV_InitPowerpadB(int w) { return InitPowerpad(w, 'B'); }
INPUTCFC *ZORV_InitFamilyTrainerA(void) { return InitFamilyTrainer('A'); }
INPUTCFC *ZORV_InitFamilyTrainerB(void) { return InitFamilyTrainer('B'); }

INPUTCFC *ZORV_InitQuizKing(void) {
  QZVal = QZValR = FunkyMode = 0;
  return &QZC;
}

INPUTCFC *ZORV_InitHS(void) {
  HSVal = HSValR = 0;
  return &HSC;
}

INPUTCFC *ZORV_InitMahjong(void) {
  MReal = MRet = 0;
  return &MJC;
}

INPUTCFC *ZORV_InitTopRider(void) { return &TRC; }
