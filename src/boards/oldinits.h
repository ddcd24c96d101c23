// Inits of the older boards, one per iNES mapper number, reached through MapInitTab. Each runs
// from iNESPower after the framework's default banks and state rows are in place, so it is also
// the board's power-on.
#pragma once

// Konami VRC2/VRC4 (vrc2_4.cpp) and VRC1/VRC3 (konami.cpp).
void Mapper21_init(void);
void Mapper22_init(void);
void Mapper25_init(void);
void Mapper27_init(void);
void Mapper73_init(void);
void Mapper75_init(void);
void Mapper151_init(void);
// Bandai Datach (bandai.cpp).
void Mapper157_init(void);
// Irem (irem.cpp).
void Mapper32_init(void);
void Mapper65_init(void);
void Mapper77_init(void);
void Mapper97_init(void);
// Taito (taito.cpp).
void Mapper33_init(void);
void Mapper48_init(void);
void Mapper80_init(void);
void Mapper82_init(void);
void Mapper207_init(void);
// Jaleco (jaleco.cpp).
void Mapper18_init(void);
void Mapper72_init(void);
void Mapper86_init(void);
void Mapper92_init(void);
// Sunsoft (sunsoft.cpp).
void Mapper67_init(void);
void Mapper89_init(void);
// Copiers and disk conversions (copiers.cpp).
void Mapper6_init(void);
void Mapper8_init(void);
void Mapper17_init(void);
void Mapper40_init(void);
void Mapper42_init(void);
void Mapper50_init(void);
// MMC2 and MMC4 (mmc2_4.cpp).
void Mapper9_init(void);
void Mapper10_init(void);
// Multicarts (multicart_old.cpp).
void Mapper41_init(void);
void Mapper46_init(void);
void Mapper51_init(void);
void Mapper59_init(void);
void Mapper61_init(void);
void Mapper62_init(void);
void Mapper201_init(void);
void Mapper202_init(void);
void Mapper203_init(void);
void Mapper204_init(void);
void Mapper212_init(void);
void Mapper213_init(void);
void Mapper214_init(void);
void Mapper225_init(void);
void Mapper227_init(void);
void Mapper228_init(void);
void Mapper229_init(void);
void Mapper230_init(void);
void Mapper231_init(void);
void Mapper232_init(void);
void Mapper234_init(void);
void Mapper242_init(void);
void Mapper255_init(void);
// The rest (misc_old.cpp).
void Mapper34_init(void);
void Mapper71_init(void);
void Mapper76_init(void);
void Mapper79_init(void);
void Mapper83_init(void);
void Mapper91_init(void);
void Mapper96_init(void);
void Mapper99_init(void);
void Mapper156_init(void);
void Mapper193_init(void);
void Mapper241_init(void);
void Mapper244_init(void);
void Mapper246_init(void);
// RAMBO1 (rambo1.cpp).
void Mapper64_init(void);
// Multicarts 166 and 167 (latchcarts.cpp).
void Mapper166_init(void);
void Mapper167_init(void);
// Konami VRC7 (vrc7.cpp).
void Mapper85_init(void);
// Konami VRC6 (vrc6.cpp) and Sunsoft FME-7 with the 5B (fme7.cpp).
void Mapper24_init(void);
void Mapper26_init(void);
void Mapper69_init(void);
