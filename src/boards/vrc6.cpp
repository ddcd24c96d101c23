// Konami VRC6 (mappers 24 and 26; mapper 26 swaps address lines A0 and A1), an older board.
//
//   $8000          16 KiB PRG bank at $8000
//   $9000-$9002    pulse 1 sound registers      (sound: mappers/vrc6snd.h)
//   $A000-$A002    pulse 2 sound registers
//   $B000-$B002    sawtooth sound registers (these exact addresses only)
//   $B003          mirroring by V & $0F: 0 vertical, 4 horizontal, 8 page 0, 12 page 1
//   $C000          8 KiB PRG bank at $C000 ($E000 keeps the last bank)
//   $D000-$D003    1 KiB CHR banks 0-3
//   $E000-$E003    1 KiB CHR banks 4-7
//   $F000          IRQ latch
//   $F001          IRQ control: bit 1 counting (reloads), bit 0 counting after acknowledge
//   $F002          IRQ acknowledge
// Addresses decode by A & $F003. MapperBytes[0] keeps $F001 bit 0.
#include "boards/oldinits.h"
#include "boards/oldregs.h"
#include "bus.h"
#include "mappers/vrc6snd.h"
#include "oldboards.h"
#include "x6502.h"

static int swaparoo;  // mapper 26

static void Mapper24_write(uint32 A, uint8 V) {
  if (swaparoo) A = (A & 0xFFFC) | ((A >> 1) & 1) | ((A << 1) & 2);
  if (A >= 0x9000 && A <= 0xB002) {
    if ((A & 3) != 3) VRC6Sound_Write(static_cast<int>(((A & 0xF003) >> 12) - 9), A & 3, V);
    return;
  }
  switch (A & 0xF003) {
    case 0x8000: ROM_BANK16(0x8000, V); break;
    case 0xB003:
      switch (V & 0x0F) {
        case 0: MIRROR_SET2(1); break;
        case 4: MIRROR_SET2(0); break;
        case 8: onemir(0); break;
        case 0xC: onemir(1); break;
      }
      break;
    case 0xC000: ROM_BANK8(0xC000, V); break;
    case 0xD000: case 0xD001: case 0xD002: case 0xD003:
      VROM_BANK1((A & 3) << 10, V);
      break;
    case 0xE000: case 0xE001: case 0xE002: case 0xE003:
      VROM_BANK1(((A & 3) + 4) << 10, V);
      break;
    case 0xF000: iNESIRQLatch = V; break;
    case 0xF001:
      iNESIRQa = V & 2;
      MapperBytes[0] = V & 1;
      if (V & 2) {
        iNESIRQCount = iNESIRQLatch;
        KonamiPrescaler = 0;
      }
      X6502_IRQEnd(ZORV_IQEXT);
      break;
    case 0xF002:
      iNESIRQa = MapperBytes[0];
      X6502_IRQEnd(ZORV_IQEXT);
      break;
  }
}

// Restored registers come from a file: the latch and counter keep to their 8 bits.
static void VRC6_StateRestore(int) {
  iNESIRQLatch &= 0xFF;
  iNESIRQCount &= 0xFF;
}

static void VRC6Init(int swap) {
  swaparoo = swap;
  KonamiPrescaler = 0;
  SetWriteHandler(0x8000, 0xFFFF, Mapper24_write);
  MapIRQHook = KonamiIRQHook;
  MapStateRestore = VRC6_StateRestore;
  VRC6Sound_Init();
  VRC6Sound_AddState();
}

void Mapper24_init(void) { VRC6Init(0); }
void Mapper26_init(void) { VRC6Init(1); }
