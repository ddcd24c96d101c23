// The MMC1 serial mapper core and the boards built on it: iNES mappers 1, 105, 155 and 171
// and the UNIF boards SAROM to SOROM.
#pragma once
#include "cart.h"

// Sets up an MMC1 board: prg and chr are the board's nominal ROM sizes in KiB (chr 0: 8 KiB of
// CHR RAM of the board's own), wram its work RAM in KiB (0, 8 or 16), battery nonzero when the
// work RAM is battery-backed (one 8 KiB battery area: the upper half of 16 KiB). Installs
// GenMMC1Power, GenMMC1Close and the state restore, and registers the state rows.
void GenMMC1Init(CartInfo *info, int prg, int chr, int wram, int battery);
// Power: registers at their power-on values, handlers on $6000-$FFFF, banks mapped.
void GenMMC1Power(void);
// Frees the board's work RAM and CHR RAM.
void GenMMC1Close(void);

// iNES numbers.
void Mapper1_Init(CartInfo *info);
void Mapper105_Init(CartInfo *info);
void Mapper155_Init(CartInfo *info);
void Mapper171_Init(CartInfo *info);

// UNIF names ("SAROM" ... "SOROM").
void SAROM_Init(CartInfo *info);
void SBROM_Init(CartInfo *info);
void SCROM_Init(CartInfo *info);
void SEROM_Init(CartInfo *info);
void SGROM_Init(CartInfo *info);
void SKROM_Init(CartInfo *info);
void SLROM_Init(CartInfo *info);
void SL1ROM_Init(CartInfo *info);
void SNROM_Init(CartInfo *info);
void SOROM_Init(CartInfo *info);
// Boards of the same family that no board table names.
void SL2ROM_Init(CartInfo *info);
void SFROM_Init(CartInfo *info);
void SHROM_Init(CartInfo *info);
