// Board inits that the loaders reach by iNES mapper number (the iNES loader's bmap) or by UNIF
// board name. Each takes the loader's cartridge record and sets its callbacks.
#pragma once
#include "cart.h"

// Discrete data-latch boards and NROM (datalatch.cpp).
void NROM_Init(CartInfo *info);
void UNROM_Init(CartInfo *info);
void CNROM_Init(CartInfo *info);
void ANROM_Init(CartInfo *info);
void Mapper11_Init(CartInfo *info);
void CPROM_Init(CartInfo *info);
void Mapper36_Init(CartInfo *info);
void Mapper38_Init(CartInfo *info);
void MHROM_Init(CartInfo *info);
void Mapper70_Init(CartInfo *info);
void Mapper78_Init(CartInfo *info);
void Mapper87_Init(CartInfo *info);
void SUNSOFT_UNROM_Init(CartInfo *info);
void Mapper94_Init(CartInfo *info);
void Mapper107_Init(CartInfo *info);
void Mapper113_Init(CartInfo *info);
void Mapper140_Init(CartInfo *info);
void Mapper144_Init(CartInfo *info);
void Mapper152_Init(CartInfo *info);
void Mapper180_Init(CartInfo *info);
void Mapper184_Init(CartInfo *info);
void Mapper240_Init(CartInfo *info);
void BMCA65AS_Init(CartInfo *info);

// Konami VRC2/VRC4 newer boards (vrc2_4.cpp).
void Mapper23_Init(CartInfo *info);
void UNLT230_Init(CartInfo *info);

// Bandai FCG boards (bandai.cpp).
void Mapper16_Init(CartInfo *info);
void Mapper153_Init(CartInfo *info);

// Boards with their own sound: MMC5 (mmc5.cpp) and Namco 106 (n106.cpp).
void Mapper5_Init(CartInfo *info);
void ETROM_Init(CartInfo *info);
void ELROM_Init(CartInfo *info);
void EWROM_Init(CartInfo *info);
void EKROM_Init(CartInfo *info);
void Mapper19_Init(CartInfo *info);
void Mapper210_Init(CartInfo *info);
