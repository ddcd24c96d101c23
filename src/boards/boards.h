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

// Address-latch boards (addrlatch.cpp).
void UNLCC21_Init(CartInfo *info);
void BMCD1038_Init(CartInfo *info);
void BMCGK192_Init(CartInfo *info);
void Mapper200_Init(CartInfo *info);
void BMC190in1_Init(CartInfo *info);

// Multicarts and simple latch boards (latchcarts.cpp); 166 and 167 are in oldinits.h.
void Novel_Init(CartInfo *info);
void Supervision16_Init(CartInfo *info);
void UNL8157_Init(CartInfo *info);
void Mapper181_Init(CartInfo *info);
void Mapper185_Init(CartInfo *info);
void Mapper188_Init(CartInfo *info);
void MALEE_Init(CartInfo *info);
void UNLEDU2000_Init(CartInfo *info);

// Boards with 8 KiB PRG banks and small CHR registers (prg8k.cpp).
void Mapper112_Init(CartInfo *info);
void Mapper117_Init(CartInfo *info);
void Mapper183_Init(CartInfo *info);
void UNLTF1201_Init(CartInfo *info);
void UNLAX5705_Init(CartInfo *info);
void UNLCN22M_Init(CartInfo *info);

// Boards with registers below $6000 (lowregs.cpp).
void Mapper163_Init(CartInfo *info);
void Mapper164_Init(CartInfo *info);
void Mapper186_Init(CartInfo *info);
void Mapper216_Init(CartInfo *info);
void DreamTech01_Init(CartInfo *info);
void UNL22211_Init(CartInfo *info);
void Mapper172_Init(CartInfo *info);
void Mapper173_Init(CartInfo *info);

// Boards with ROM below $8000 and cycle timers (cycletimers.cpp).
void Mapper43_Init(CartInfo *info);
void Mapper108_Init(CartInfo *info);
void UNLKS7032_Init(CartInfo *info);
void UNLSMB2J_Init(CartInfo *info);
void UNL3DBlock_Init(CartInfo *info);

// Sachen boards (sachen.cpp).
void S74LS374N_Init(CartInfo *info);
void S74LS374NA_Init(CartInfo *info);
void S8259A_Init(CartInfo *info);
void S8259B_Init(CartInfo *info);
void S8259C_Init(CartInfo *info);
void S8259D_Init(CartInfo *info);
void SA0161M_Init(CartInfo *info);
void SA72007_Init(CartInfo *info);
void SA72008_Init(CartInfo *info);
void SA009_Init(CartInfo *info);
void SA0036_Init(CartInfo *info);
void SA0037_Init(CartInfo *info);
void TCU01_Init(CartInfo *info);
void TCU02_Init(CartInfo *info);
void TCA01_Init(CartInfo *info);

// The DEIROM core and its variants (deirom.cpp).
void DEIROM_Init(CartInfo *info);
void Mapper88_Init(CartInfo *info);
void Mapper154_Init(CartInfo *info);
void Mapper95_Init(CartInfo *info);

// The TEK90 family (tek90.cpp).
void Mapper90_Init(CartInfo *info);
void Mapper209_Init(CartInfo *info);
void Mapper211_Init(CartInfo *info);

// Multicart and menu boards (multicarts.cpp).
void Mapper57_Init(CartInfo *info);
void BMC42in1r_Init(CartInfo *info);
void Mapper226_Init(CartInfo *info);
void BMC64in1nr_Init(CartInfo *info);
void BMC70in1_Init(CartInfo *info);
void BMC70in1B_Init(CartInfo *info);
void BMC13in1JY110_Init(CartInfo *info);
void Mapper235_Init(CartInfo *info);
void BMCGhostbusters63in1_Init(CartInfo *info);
void UNLN625092_Init(CartInfo *info);
void BMCT262_Init(CartInfo *info);
void BMCGS2004_Init(CartInfo *info);
void Mapper222_Init(CartInfo *info);
void Mapper15_Init(CartInfo *info);

// Board 68 with ROM name tables and a sub-cartridge (ntbrom.cpp).
void Mapper68_Init(CartInfo *info);

// Konami Q-tai (qtai.cpp).
void Mapper190_Init(CartInfo *info);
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
