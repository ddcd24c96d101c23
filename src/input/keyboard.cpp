// The Famicom keyboards on the expansion port: Family BASIC (72 keys, 9 rows) and Subor (96 key
// positions, 13 rows). Both are scanned as a matrix.
//
//   $4016 write  bit 2 enables the matrix, bit 1 selects the half of the row; bit 1 falling
//                while enabled moves to the next row; a strobe (bit 0 falling) goes to row 0
//   $4017 read   bits 1-4: four keys of the selected half, 0 = pressed
//
// The host sends one byte per key each frame (nonzero = pressed), in the order of its key list;
// the matrices give the 1-based key number at each position, 0 for none.
#include <cstring>
#include "input/share.h"

namespace {

struct Keyboard {
  const uint8 (*matrix)[2][4];
  int rows;
  int keys;
  uint8 bufit[1 + 96];  // entry 0 stays 0: the "no key" of the matrix
  uint8 ksmode;         // the last write >> 1: bit 0 is the half
  uint8 ksindex;        // the row
};

constexpr uint8 kFKBMatrix[9][2][4] = {
    {{8, 36, 35, 49}, {50, 63, 21, 22}},  {{7, 34, 48, 47}, {62, 61, 19, 20}},
    {{6, 32, 46, 45}, {60, 59, 33, 18}},  {{5, 31, 30, 44}, {58, 57, 17, 16}},
    {{4, 29, 42, 43}, {56, 55, 15, 14}},  {{3, 28, 27, 40}, {41, 54, 13, 12}},
    {{2, 25, 39, 38}, {53, 52, 26, 11}},  {{1, 23, 24, 37}, {51, 64, 9, 10}},
    {{66, 69, 71, 70}, {72, 65, 68, 67}},
};

// Key 90 stands at two positions and key 96 at none; row 9 is empty.
constexpr uint8 kSuborMatrix[13][2][4] = {
    {{19, 62, 61, 75}, {3, 39, 20, 76}}, {{17, 60, 59, 51}, {2, 38, 18, 74}},
    {{29, 28, 52, 93}, {9, 31, 50, 30}}, {{24, 44, 66, 80}, {6, 45, 25, 81}},
    {{48, 49, 84, 91}, {8, 47, 83, 92}}, {{37, 57, 73, 36}, {1, 58, 16, 88}},
    {{22, 42, 65, 79}, {5, 43, 23, 64}}, {{26, 67, 68, 82}, {7, 46, 27, 72}},
    {{41, 63, 78, 90}, {4, 40, 21, 77}}, {{0, 0, 0, 0}, {0, 0, 0, 0}},
    {{89, 69, 53, 12}, {13, 85, 86, 54}}, {{35, 56, 34, 55}, {11, 70, 33, 32}},
    {{15, 71, 14, 90}, {10, 87, 95, 94}},
};

Keyboard FKB = {kFKBMatrix, 9, 72, {}, 0, 0};
Keyboard SKB = {kSuborMatrix, 13, 96, {}, 0, 0};

void KBWrite(Keyboard &k, uint8 v) {
  if ((v & 4) && (k.ksmode & 1) && !(v & 2)) k.ksindex = uint8((k.ksindex + 1) % k.rows);
  k.ksmode = v >> 1;
}

uint8 KBRead(const Keyboard &k, int w, uint8 ret) {
  if (!w) return ret;
  ret &= ~0x1E;
  const uint8 *half = k.matrix[k.ksindex % k.rows][k.ksmode & 1];
  for (int b = 0; b < 4; b++)
    if (k.bufit[half[b]]) ret |= uint8(1 << (b + 1));
  return ret ^ 0x1E;
}

void KBUpdate(Keyboard &k, void *data) {
  if (data)
    std::memcpy(k.bufit + 1, data, size_t(k.keys));
  else
    std::memset(k.bufit + 1, 0, size_t(k.keys));
}

void KBClear(Keyboard &k) {
  std::memset(k.bufit, 0, sizeof k.bufit);
  k.ksmode = k.ksindex = 0;
}

uint8 FKB_Read(int w, uint8 ret) { return KBRead(FKB, w, ret); }
void FKB_Write(uint8 v) { KBWrite(FKB, v); }
void FKB_Strobe(void) { FKB.ksmode = FKB.ksindex = 0; }
void FKB_Update(void *data, int arg) { KBUpdate(FKB, data); }

uint8 SuborKB_Read(int w, uint8 ret) { return KBRead(SKB, w, ret); }
void SuborKB_Write(uint8 v) { KBWrite(SKB, v); }
void SuborKB_Strobe(void) { SKB.ksmode = SKB.ksindex = 0; }
void SuborKB_Update(void *data, int arg) { KBUpdate(SKB, data); }

INPUTCFC FKBC = {FKB_Read, FKB_Write, FKB_Strobe, FKB_Update, nullptr, nullptr};
INPUTCFC SUBORKBC = {SuborKB_Read, SuborKB_Write, SuborKB_Strobe, SuborKB_Update, nullptr, nullptr};

}  // namespace

INPUTCFC *ZORV_InitFKB(void) {
  KBClear(FKB);
  return &FKBC;
}

INPUTCFC *ZORV_InitSuborKB(void) {
  KBClear(SKB);
  return &SUBORKBC;
}
