// Game Genie: its own 4 KiB program and pattern data in front of the cartridge, then up to three
// CPU addresses whose reads are replaced.
//
//   "gg.rom"   raw: 4096 bytes of program, 256 of pattern data (4352 in all)
//              iNES: 16-byte header, the first 4 KiB of PRG, then the start of CHR at 16 KiB past
//              the header
//   GENIEROM   0-4095 program (seen at $8000-$FFFF, repeated every 4 KiB),
//              4096-5119 the 256 pattern bytes four times (one 1 KiB pattern page)
//
//   Registers written by the code screen:
//   $8000            0: leave the screen; else control value, stored inverted (0x71 stores 0)
//                    control bit 4+i: code i enabled; bit 1+i: code i replaces without compare
//   $8001/$8005/$8009  code 0/1/2 address high byte (ORed with $80)
//   $8002/$8006/$800A  address low byte
//   $8003/$8007/$800B  compare byte
//   $8004/$8008/$800C  replacement byte
#include "genie.h"
#include <cstdio>
#include "bus.h"
#include "cart.h"
#include "driver.h"
#include "file.h"
#include "general.h"
#include "memory.h"
#include "message.h"


static constexpr uint32 kProgramSize = 4096;
static constexpr uint32 kPatternSize = 256;
static constexpr uint32 kRomSize = kProgramSize + 4 * kPatternSize;
static constexpr long kRawFileSize = kProgramSize + kPatternSize;
static constexpr long kInesHeader = 16;
static constexpr long kInesCHRStart = kInesHeader + 0x4000;  // CHR follows 16 KiB of PRG

static uint8 *GENIEROM = nullptr;
static int modcon;
static uint32 genieaddr[3];
static uint8 geniech[3];
static uint8 genieval[3];
static readfunc genieprev[3];
static uint8 *VPageG[8];

static uint8 GenieRead(uint32 A) { return GENIEROM[A & 0xFFF]; }

// Substitute read of code i: with compare (control bit 1+i clear) only a matching byte is replaced.
template <int i>
static uint8 GenieFix(uint32 A) {
  uint8 r = genieprev[i](A);
  if (((modcon >> (1 + i)) & 1) || r == geniech[i]) return genieval[i];
  return r;
}
static const readfunc GenieFixes[3] = {GenieFix<0>, GenieFix<1>, GenieFix<2>};

static void FixGenieMap(void) {
  geniestage = 2;
  for (int x = 0; x < 8; x++) VPage[x] = VPageG[x];
  VPageR = VPage;
  FlushGenieRW();
  for (int i = 0; i < 3; i++) {
    if (!((modcon >> (4 + i)) & 1)) continue;
    // A second code on the same address chains onto the first one's substitute.
    genieprev[i] = GetReadHandler(genieaddr[i]);
    SetReadHandler(genieaddr[i], genieaddr[i], GenieFixes[i]);
  }
}

static void GenieWrite(uint32 A, uint8 V) {
  if (A > 0x800C) return;
  if (A == 0x8000) {
    if (V == 0)
      FixGenieMap();
    else
      modcon = (V == 0x71) ? 0 : (V ^ 0xFF);
    return;
  }
  const int i = (A - 0x8001) >> 2;
  switch ((A - 0x8001) & 3) {
    case 0: genieaddr[i] = (genieaddr[i] & 0x00FF) | ((V | 0x80) << 8); break;
    case 1: genieaddr[i] = (genieaddr[i] & 0xFF00) | V; break;
    case 2: geniech[i] = V; break;
    case 3: genieval[i] = V; break;
  }
}

// The file's size, or -1 when it cannot be found; the position goes back to the start.
static long FileSize(FILE *fp) {
  if (std::fseek(fp, 0, SEEK_END) != 0) return -1;
  long size = std::ftell(fp);
  if (std::fseek(fp, 0, SEEK_SET) != 0) return -1;
  return size;
}

// Fills GENIEROM from the open file; false on a short or unreadable file.
static bool ReadGenieROM(FILE *fp) {
  const long size = FileSize(fp);
  if (size < kInesHeader) return false;
  if (std::fread(GENIEROM, 1, kInesHeader, fp) != static_cast<size_t>(kInesHeader)) return false;
  if (GENIEROM[0] == 'N') {
    if (size < kInesCHRStart + static_cast<long>(kPatternSize)) return false;
    if (std::fread(GENIEROM, 1, kProgramSize, fp) != kProgramSize) return false;
    if (std::fseek(fp, kInesCHRStart, SEEK_SET) != 0) return false;
  } else {
    if (size < kRawFileSize) return false;
    const size_t rest = kProgramSize - kInesHeader;
    if (std::fread(GENIEROM + kInesHeader, 1, rest, fp) != rest) return false;
  }
  return std::fread(GENIEROM + kProgramSize, 1, kPatternSize, fp) == kPatternSize;
}

void OpenGenie(void) {
  if (GENIEROM) {
    geniestage = 1;
    return;
  }
  GENIEROM = static_cast<uint8 *>(ZORV_malloc(kRomSize));
  if (!GENIEROM) return;
  char *name = ZORV_MakeFName(FNK_GGROM, 0, nullptr);
  FILE *fp = name ? ZORV_OpenSideFile(name) : nullptr;
  ZORV_free(name);
  if (!fp) {
    ZORV_PrintError("Error opening Game Genie ROM image!");
    ZORV_free(GENIEROM);
    GENIEROM = nullptr;
    return;
  }
  const bool ok = ReadGenieROM(fp);
  std::fclose(fp);
  if (!ok) {
    ZORV_PrintError("Error reading from Game Genie ROM image!");
    ZORV_free(GENIEROM);
    GENIEROM = nullptr;
    return;
  }
  for (uint32 x = 1; x < 4; x++)
    for (uint32 b = 0; b < kPatternSize; b++)
      GENIEROM[kProgramSize + x * kPatternSize + b] = GENIEROM[kProgramSize + b];
  geniestage = 1;
}

void GeniePower(void) {
  if (!geniestage) return;
  // A power-on while the code screen runs: end the old wrap so its tables are not lost and the
  // handlers below land on the bus, not in the shadow.
  FlushGenieRW();
  VPageR = VPage;
  geniestage = 1;
  for (int i = 0; i < 3; i++) {
    genieaddr[i] = 0xFFFF;
    geniech[i] = 0xFF;
    genieval[i] = 0xFF;
    genieprev[i] = nullptr;
  }
  modcon = 0;
  SetReadHandler(0x8000, 0xFFFF, GenieRead);
  SetWriteHandler(0x8000, 0xFFFF, GenieWrite);
  // Every 1 KiB pattern page shows the four copies of the pattern data.
  for (uint32 x = 0; x < 8; x++) VPage[x] = BiasPage(GENIEROM + kProgramSize, x * 0x400);
  if (AllocGenieRW())
    VPageR = VPageG;
  else
    geniestage = 2;
}

void CloseGenie(void) {
  geniestage = 0;
  FlushGenieRW();
  VPageR = VPage;
}

void ZORV_KillGenie(void) {
  if (GENIEROM) {
    ZORV_free(GENIEROM);
    GENIEROM = nullptr;
  }
}
