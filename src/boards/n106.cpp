// Namco 106 (iNES mapper 19) and its sibling without name-table control, register reads or
// IRQ counter (mapper 210), with the wavetable sound (mappers/n106snd.h).
//
//   $4800        sound data port
//   $5000/$5800  IRQ counter low / high (bits 0-6; bit 7 counting); both read back (19)
//   $8000-$B800  1 KiB CHR banks 0-7 (in $800 steps); on 19 values $E0-$FF stay out unless
//                the $E800 bit of that half allows them
//   $C000-$D800  name-table slots 0-3 (19): $E0-$FF console page V & 1, else a CHR ROM page
//   $E000        PRG bank at $8000 (bits 0-5)
//   $E800        bits 6/7 allow $E0-$FF as CHR banks 0-3/4-7; bits 0-5 PRG bank at $A000
//   $F000        PRG bank at $C000; $E000-$FFFF always holds the last 8 KiB bank (63)
//   $F800        sound address port
//   $6000-$7FFF  8 KiB work RAM
#include <cstring>
#include "boards/boards.h"
#include "bus.h"
#include "cart.h"
#include "cheat.h"
#include "mappers/n106snd.h"
#include "ppu.h"
#include "state.h"
#include "x6502.h"
#include "zorv.h"

static uint8 PRG[3], CHR[8], NTAPage[4];
static uint8 gorfus, gorko;
static int is210;
static uint16 IRQCount;
static uint8 IRQa;
static uint8 WRAM[8192];
static int battery;

static SFORMAT N106_StateRegs[] = {
    {PRG, 3, "PRG"}, {CHR, 8, "CHR"}, {NTAPage, 4, "NTA"}, {nullptr, 0, nullptr}};

static void FixNTAR(int n) {
  const uint8 V = NTAPage[n];
  if (V >= 0xE0)
    setntamem(NTARAM + ((V & 1) << 10), 1, static_cast<uint32>(n));
  else if (CHRptr[0])
    setntamem(CHRptr[0] + ((V & CHRmask1[0]) << 10), 0, static_cast<uint32>(n));
}

static void DoCHRRAMROM(int x, uint8 V) {
  CHR[x] = V;
  if (!is210 && !((gorfus >> ((x >> 2) + 6)) & 1) && V > 0xDF) return;
  setchr1(static_cast<uint32>(x) << 10, V);
}

static void FixCRR(void) {
  for (int x = 0; x < 8; x++) DoCHRRAMROM(x, CHR[x]);
}

static void SyncPRG(void) {
  setprg8(0x8000, PRG[0]);
  setprg8(0xA000, PRG[1]);
  setprg8(0xC000, PRG[2]);
  setprg8(0xE000, 0x3F);
}

static void Mapper19C0D8_write(uint32 A, uint8 V) {
  const int n = static_cast<int>((A - 0xC000) >> 11);
  NTAPage[n] = V;
  FixNTAR(n);
}

static void Mapper19_write(uint32 A, uint8 V) {
  A &= 0xF800;
  if (A >= 0x8000 && A <= 0xB800) {
    DoCHRRAMROM(static_cast<int>((A - 0x8000) >> 11), V);
    return;
  }
  switch (A) {
    case 0x4800: N106Sound_DataWrite(V); break;
    case 0x5000:
      IRQCount = static_cast<uint16>((IRQCount & 0xFF00) | V);
      X6502_IRQEnd(ZORV_IQEXT);
      break;
    case 0x5800:
      IRQCount = static_cast<uint16>((IRQCount & 0x00FF) | ((V & 0x7F) << 8));
      IRQa = V & 0x80;
      X6502_IRQEnd(ZORV_IQEXT);
      break;
    case 0xE000:
      PRG[0] = V & 0x3F;
      gorko = V & 0xC0;
      SyncPRG();
      break;
    case 0xE800:
      gorfus = V & 0xC0;
      FixCRR();
      PRG[1] = V & 0x3F;
      SyncPRG();
      break;
    case 0xF000:
      PRG[2] = V & 0x3F;
      SyncPRG();
      break;
    case 0xF800: N106Sound_AddrWrite(V); break;
  }
}

static uint8 Namco_Read5000(uint32) { return static_cast<uint8>(IRQCount); }
static uint8 Namco_Read5800(uint32) { return static_cast<uint8>(IRQCount >> 8); }

static void NamcoIRQHook(int cycles) {
  if (!IRQa) return;
  IRQCount = static_cast<uint16>(IRQCount + cycles);
  if (IRQCount > 0x7FFE) {
    X6502_IRQBegin(ZORV_IQEXT);
    IRQa = 0;
    IRQCount = 0x7FFF;
  }
}

static void N106_Power(void) {
  SetReadHandler(0x8000, 0xFFFF, CartBR);
  SetWriteHandler(0x8000, 0xFFFF, Mapper19_write);
  SetWriteHandler(0x4020, 0x5FFF, Mapper19_write);
  if (!is210) {
    SetWriteHandler(0xC000, 0xDFFF, Mapper19C0D8_write);
    SetReadHandler(0x4800, 0x4FFF, Namco_Read4800);
    SetReadHandler(0x5000, 0x57FF, Namco_Read5000);
    SetReadHandler(0x5800, 0x5FFF, Namco_Read5800);
    for (int n = 0; n < 4; n++) {
      NTAPage[n] = 0xFF;
      FixNTAR(n);
    }
  }
  SetReadHandler(0x6000, 0x7FFF, CartBR);
  SetWriteHandler(0x6000, 0x7FFF, CartBW);
  setprg8r(0x10, 0x6000, 0);
  ZORV_CheatAddRAM(8, 0x6000, WRAM);
  gorfus = 0xFF;
  SyncPRG();
  FixCRR();
  if (!battery) {
    std::memset(WRAM, 0, sizeof WRAM);
    N106Sound_ClearRAM();
  }
  N106Sound_Rebuild();
}

// Restored registers come from a file: the PRG banks keep to their six bits.
static void Mapper19_StateRestore(int) {
  for (uint8 &p : PRG) p &= 0x3F;
  gorfus &= 0xC0;
  IRQCount &= 0x7FFF;
  IRQa &= 0x80;
  SyncPRG();
  for (int n = 0; n < 4; n++) FixNTAR(n);
  FixCRR();
  N106Sound_Restore();
}

static void Mapper210_StateRestore(int) {
  for (uint8 &p : PRG) p &= 0x3F;
  SyncPRG();
  FixCRR();
}

// A new game starts from cleared registers; power-on keeps them.
static void N106Common(CartInfo *info) {
  std::memset(PRG, 0, sizeof PRG);
  std::memset(CHR, 0, sizeof CHR);
  std::memset(NTAPage, 0, sizeof NTAPage);
  IRQCount = 0;
  IRQa = 0;
  info->Power = N106_Power;
  SetupCartPRGMapping(0x10, WRAM, sizeof WRAM, 1);
  AddExState(WRAM, sizeof WRAM, 0, "WRAM");
}

void Mapper19_Init(CartInfo *info) {
  is210 = 0;
  battery = info->battery;
  N106Common(info);
  MapIRQHook = NamcoIRQHook;
  GameStateRestore = Mapper19_StateRestore;
  N106Sound_Init();
  N106Sound_AddState();
  AddExState(N106_StateRegs, SFNESTED, 0, nullptr);
  AddExState(&gorfus, 1, 0, "GORF");
  AddExState(&IRQCount, 2, 1, "IRQC");
  AddExState(&IRQa, 1, 0, "IRQA");
  if (battery) {
    info->SaveGame[0] = WRAM;
    info->SaveGameLen[0] = sizeof WRAM;
    info->SaveGame[1] = N106Sound_RAM();
    info->SaveGameLen[1] = 128;
  }
}

void Mapper210_Init(CartInfo *info) {
  is210 = 1;
  battery = 0;
  N106Common(info);
  GameStateRestore = Mapper210_StateRestore;
  N106Sound_Init();
  AddExState(N106_StateRegs, SFNESTED, 0, nullptr);
}
