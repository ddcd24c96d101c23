// PLACEHOLDER: replaced by the cartridge layer.
#include "cart.h"
uint8 *Page[32], PRGIsRAM[32], *VPage[8], **VPageR = VPage, *MMC5SPRVPage[8], *MMC5BGVPage[8], *UNIFchrrama;
int mirrorhard;
uint8 *PRGptr[32]; uint32 PRGsize[32], PRGmask2[32], PRGmask4[32], PRGmask8[32], PRGmask16[32], PRGmask32[32]; int PRGram[32];
uint8 *CHRptr[32]; uint32 CHRsize[32], CHRmask1[32], CHRmask2[32], CHRmask4[32], CHRmask8[32]; int CHRram[32];
