// The NSF player.
//
// Header (128 bytes, little-endian):
//   0 "NESM" $1A   6 songs   7 starting song (from 1)   8 load address (at least $6000)
//   10 init address   12 play address   14/46/78 name, artist, copyright (32 bytes each)
//   112 initial 4 KiB banks of $8000-$FFFF (any nonzero: bank switching)
//   122 video system (0 NTSC, 1 PAL)   123 expansion chips: bit 0 VRC6, 1 VRC7, 2 disk
//   system, 3 MMC5, 4 Namco 106, 5 Sunsoft 5B (only the lowest set bit is used)
//
// The driver at $3800: power enters at $3820, which asks for songs to start at the next frame
// and waits; the frame's NMI enters $3800, which calls init when a song start is pending, then
// play, then asks for play every frame and waits for the next NMI.
#include "nsf.h"
#include <cmath>
#include <cstdio>
#include <cstring>
#include "boards/vrc7.h"
#include "bus.h"
#include "cart.h"
#include "driver.h"
#include "fdssound.h"
#include "general.h"
#include "git.h"
#include "input.h"
#include "mappers/mmc5snd.h"
#include "mappers/n106snd.h"
#include "mappers/s5bsnd.h"
#include "mappers/vrc6snd.h"
#include "memory.h"
#include "message.h"
#include "ppu.h"
#include "sound.h"
#include "state.h"
#include "timing.h"
#include "video.h"
#include "x6502.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr uint32 kHeaderSize = 128;
constexpr uint32 kPage = 4096;
// Bank numbers are bytes: more than 256 pages of data can never be reached.
constexpr uint32 kMaxPages = 256;

enum : uint8 {
  kChipVRC6 = 0x01, kChipVRC7 = 0x02, kChipFDS = 0x04, kChipMMC5 = 0x08, kChipN106 = 0x10,
  kChip5B = 0x20,
};

struct NSF_HEADER {
  uint8 ID[5];
  uint8 Version;
  uint8 TotalSongs;
  uint8 StartingSong;
  uint8 LoadAddressLow, LoadAddressHigh;
  uint8 InitAddressLow, InitAddressHigh;
  uint8 PlayAddressLow, PlayAddressHigh;
  uint8 SongName[32];
  uint8 Artist[32];
  uint8 Copyright[32];
  uint8 NTSCspeed[2];
  uint8 BankSwitch[8];
  uint8 PALspeed[2];
  uint8 VideoSystem;
  uint8 SoundChip;
  uint8 Expansion[4];
};
static_assert(sizeof(NSF_HEADER) == kHeaderSize);

// The expansion chips, by header bit: the name the log gives and the chip's setup for the
// player. A chip whose unit this build lacks plays without it.
struct Chip {
  uint8 bit;
  const char *name;
  void (*init)(void);
};
constexpr Chip kChips[] = {
    {kChipVRC6, "Konami VRCVI", NSFVRC6_Init}, {kChipVRC7, "Konami VRCVII", NSFVRC7_Init},
    {kChipFDS, "Nintendo FDS", FDSSoundReset}, {kChipMMC5, "Nintendo MMC5", NSFMMC5_Init},
    {kChipN106, "Namco 106", NSFN106_Init},    {kChip5B, "Sunsoft FME-07", NSFAY_Init},
};

// The driver; the operands of the two JSRs are the file's init and play addresses.
constexpr uint8 kDriver[0x36] = {
    0x8D, 0xF4, 0x3F,  // $3800 STA $3FF4: stop the per-frame calls
    0xA2, 0xFF, 0x9A,  // $3803 LDX #$FF; TXS
    0xAD, 0xF0, 0x3F,  // $3806 LDA $3FF0: song start pending?
    0xF0, 0x09,        // $3809 BEQ $3814
    0xAD, 0xF1, 0x3F,  // $380B LDA $3FF1: song number - 1, sound hardware restarted
    0xAE, 0xF3, 0x3F,  // $380E LDX $3FF3: 0 NTSC, 1 PAL
    0x20, 0x00, 0x00,  // $3811 JSR init
    0xA9, 0x00, 0xAA, 0xA8,  // $3814 LDA #0; TAX; TAY
    0x20, 0x00, 0x00,  // $3818 JSR play
    0x8D, 0xF5, 0x3F,  // $381B STA $3FF5: call play every frame
    0x90, 0xFE,        // $381E BCC $381E
    0x8D, 0xF3, 0x3F,  // $3820 STA $3FF3: start songs at the next frame
    0x18, 0x90, 0xFE,  // $3823 CLC; BCC $3824
};
constexpr uint32 kInitOperand = 0x12, kPlayOperand = 0x19;

NSF_HEADER NSFHeader;
uint8 NSFROM[0x36];
uint8 *NSFDATA;
uint32 NSFSize;
uint32 NSFMaxBank;
uint8 BSon;
uint16 LoadAddr, InitAddr, PlayAddr;
uint8 *ExWRAM;
uint32 ExWRAMSize;
int CurrentSong;
uint8 SongReload;
uint8 NSFNMIFlags;
uint8 doreset;
int vismode = 1;
int special;
double theta;
uint8 last;

bool FDSChip() { return (NSFHeader.SoundChip & kChipFDS) != 0; }

void FreeNSF(void) {
  if (NSFDATA) ZORV_free(NSFDATA);
  if (ExWRAM) ZORV_gfree(ExWRAM);
  NSFDATA = nullptr;
  ExWRAM = nullptr;
}

// Page $x000 (x 6-15) gets 4 KiB bank `bank` of the data: copied into the work RAM with the
// disk-system chip (its program memory is all RAM), mapped otherwise.
void SetPage(uint32 page, uint32 bank) {
  bank &= NSFMaxBank;
  if (FDSChip()) {
    if (page >= 6) std::memcpy(ExWRAM + (page - 6) * kPage, NSFDATA + bank * kPage, kPage);
  } else if (page >= 6) {
    setprg4(page * kPage, bank);
  }
}

void SetInitialBanks(void) {
  if (BSon) {
    for (uint32 n = 0; n < 8; n++) SetPage(8 + n, NSFHeader.BankSwitch[n]);
    if (FDSChip()) {
      SetPage(6, NSFHeader.BankSwitch[6]);
      SetPage(7, NSFHeader.BankSwitch[7]);
    }
  } else {
    for (uint32 p = LoadAddr & 0xF000; p <= 0xF000; p += kPage)
      SetPage(p >> 12, (p - (LoadAddr & 0x7000)) >> 12);
  }
}

uint8 NSFROMRead(uint32 A) { return NSFROM[(A - 0x3800) & 0x3F]; }

uint8 NSFVectorRead(uint32 A) {
  if (doreset || (NSFNMIFlags & 2) || ((NSFNMIFlags & 1) && SongReload)) {
    if (A == 0xFFFA) return 0x00;
    if (A == 0xFFFB) return 0x38;
    if (A == 0xFFFC) return 0x20;
    if (!zorvindbg) doreset = 0;
    return 0x38;  // $FFFD
  }
  return CartBR(A);
}

// A song starts on silent, freshly set sound hardware and cleared RAM.
void RestartSoundState(void) {
  std::memset(RAM, 0, sizeof RAM);
  BWrite[0x4015](0x4015, 0);
  for (uint32 a = 0x4000; a < 0x4014; a++) BWrite[a](a, 0);
  BWrite[0x4015](0x4015, 0x0F);
  if (FDSChip()) {
    BWrite[0x4017](0x4017, 0xC0);
    BWrite[0x4089](0x4089, 0x80);
    BWrite[0x408A](0x408A, 0xE8);
  } else {
    std::memset(ExWRAM, 0, ExWRAMSize);
    BWrite[0x4017](0x4017, 0xC0);
    BWrite[0x4017](0x4017, 0xC0);
    BWrite[0x4017](0x4017, 0x40);
  }
  if (BSon) SetInitialBanks();
}

uint8 NSF_read(uint32 A) {
  switch (A) {
    case 0x3FF0: {
      const uint8 v = SongReload;
      if (!zorvindbg) SongReload = 0;
      return v;
    }
    case 0x3FF1:
      if (!zorvindbg) RestartSoundState();
      return static_cast<uint8>(CurrentSong - 1);
    case 0x3FF3: return PAL ? 1 : 0;
  }
  return 0;
}

void NSF_write(uint32 A, uint8 V) {
  switch (A) {
    case 0x3FF3: NSFNMIFlags |= 1; return;
    case 0x3FF4: NSFNMIFlags &= static_cast<uint8>(~2); return;
    case 0x3FF5: NSFNMIFlags |= 2; return;
  }
  if (A >= 0x5FF6 && A <= 0x5FFF && BSon) {
    if (A < 0x5FF8 && !FDSChip()) return;
    SetPage(A & 0xF, V);
  }
}

void DoNSFFrame(void) {
  if ((NSFNMIFlags & 2) || ((NSFNMIFlags & 1) && SongReload)) TriggerNMI();
}

// The sample of column i, scaled for the picture (whose size does not follow the volume).
int32 Scaled(const int32 *w, int n, int i, int k) {
  if (!FSettings.SoundVolume || n <= 0) return 0;
  const int64 m = 0x1E0000 / ((static_cast<int64>(FSettings.SoundVolume) << k) / 50);
  return static_cast<int32>((m * w[(static_cast<int64>(i) * n) >> 8]) >> 14);
}

void Plot(uint8 *buf, int x, int y, uint8 c) {
  if (x >= 0 && x < 256 && y >= 0 && y < 240) buf[y * 256 + x] = c;
}

void DrawCentred(uint8 *buf, int row, const char *text) {
  ZORV_DrawText(buf, 128 - 4 * static_cast<int>(std::strlen(text)), row, text, 6);
}

void ChangeSong(int song) {
  CurrentSong = song;
  SongReload = 0xFF;
}

void DrawNSF(uint8 *buf) {
  if (!vismode) return;
  std::memset(buf, 0, 256 * 240);
  int32 *w = nullptr;
  const int n = GetSoundBuffer(&w);
  if (w && n > 0) {
    if (special == 0) {
      for (int i = 0; i < 256; i++) Plot(buf, i, Scaled(w, n, i, 14) + 142, 3);
    } else if (special == 1) {
      for (int i = 0; i < 256; i++) {
        const double a = 2 * kPi * i / 256, s = Scaled(w, n, i, 13);
        const int x = static_cast<int>(std::trunc(std::cos(a) * s + 128)) & 255;
        int y = static_cast<int>(std::trunc(std::sin(a) * s + 120)) % 240;
        if (y < 0) y += 240;  // the remainder of a negative row wraps into the frame
        Plot(buf, x, y, 3);
      }
    } else {
      // Picture 0's line turned about the centre by theta.
      for (int i = 0; i < 256; i++) {
        const double x0 = i - 128, y0 = Scaled(w, n, i, 14);
        const double r = std::sqrt(x0 * x0 + y0 * y0), a = std::atan2(y0, x0) + theta;
        Plot(buf, static_cast<int>(std::trunc(128 + r * std::cos(a))),
             static_cast<int>(std::trunc(120 + r * std::sin(a))), 3);
      }
      theta += kPi / 256;
    }
  }
  DrawCentred(buf, 10, reinterpret_cast<const char *>(NSFHeader.SongName));
  DrawCentred(buf, 26, reinterpret_cast<const char *>(NSFHeader.Artist));
  DrawCentred(buf, 42, reinterpret_cast<const char *>(NSFHeader.Copyright));
  ZORV_DrawText(buf, 108, 70, "Song:", 6);
  char song[16];
  std::snprintf(song, sizeof song, "<%d/%d>", CurrentSong, NSFHeader.TotalSongs);
  DrawCentred(buf, 82, song);

  // Pad buttons newly pressed; the first in this order acts.
  const uint8 pad = ZORV_GetJoyJoy(), fresh = pad & static_cast<uint8>(~last);
  const int total = NSFHeader.TotalSongs;
  if (fresh & 0x80) {  // Right
    if (CurrentSong < total) ChangeSong(CurrentSong + 1);
  } else if (fresh & 0x40) {  // Left
    if (CurrentSong > 1) ChangeSong(CurrentSong - 1);
  } else if (fresh & 0x10) {  // Up
    ChangeSong(CurrentSong + 10 > total ? total : CurrentSong + 10);
  } else if (fresh & 0x20) {  // Down
    ChangeSong(CurrentSong - 10 < 1 ? 1 : CurrentSong - 10);
  } else if (fresh & 0x08) {  // Start
    ChangeSong(CurrentSong);
  } else if (fresh & 0x01) {  // A
    special = (special + 1) % 3;
  }
  last = pad;
}

void NSF_init(void) {
  doreset = 1;
  ResetCartMapping();
  if (FDSChip()) {
    // Five 8 KiB chips: the bank layer masks bank numbers by a chip's size, which for one
    // 40 KiB chip would fold banks 1-3 onto bank 0.
    for (uint32 b = 0; b < 5; b++) {
      SetupCartPRGMapping(static_cast<int>(b), ExWRAM + b * 0x2000, 0x2000, 1);
      setprg8r(static_cast<int>(b), 0x6000 + b * 0x2000, 0);
    }
    std::memset(ExWRAM, 0, ExWRAMSize);
    SetWriteHandler(0x6000, 0xDFFF, CartBW);
    SetReadHandler(0x6000, 0xFFFF, CartBR);
  } else {
    std::memset(ExWRAM, 0, ExWRAMSize);
    SetupCartPRGMapping(0, NSFDATA, (NSFMaxBank + 1) * kPage, 0);
    SetupCartPRGMapping(1, ExWRAM, ExWRAMSize, 1);
    setprg8r(1, 0x6000, 0);
    SetReadHandler(0x6000, 0xFFFF, CartBR);
    SetWriteHandler(0x6000, 0x7FFF, CartBW);
  }
  SetInitialBanks();

  SetReadHandler(0x2000, 0x37FF, ANull);
  SetWriteHandler(0x2000, 0x37FF, BNull);
  SetReadHandler(0x3836, 0x3FEF, ANull);
  SetWriteHandler(0x3836, 0x3FEF, BNull);
  SetReadHandler(0x3800, 0x3835, NSFROMRead);
  SetReadHandler(0x3FF0, 0x3FFF, NSF_read);
  SetWriteHandler(0x3FF0, 0x3FFF, NSF_write);
  SetWriteHandler(0x5FF6, 0x5FFF, NSF_write);
  SetReadHandler(0xFFFA, 0xFFFD, NSFVectorRead);

  // The chip is made again at every power and reset; it frees the last one itself.
  for (const Chip &c : kChips)
    if ((NSFHeader.SoundChip & c.bit) && c.init) c.init();

  PPU_NSFFrameHook = DoNSFFrame;
  NSFDrawHook = DrawNSF;
  CurrentSong = NSFHeader.StartingSong;
  SongReload = 0xFF;
  NSFNMIFlags = 0;
  last = 0;
}

void NSFGI(int h) {
  switch (h) {
    case GI_RESETM2:
    case GI_POWER: NSF_init(); break;
    case GI_CLOSE:
      PPU_NSFFrameHook = nullptr;
      NSFDrawHook = nullptr;
      FreeNSF();
      break;
  }
}

const char *Text(const uint8 *t) { return reinterpret_cast<const char *>(t); }

}  // namespace

int NSFLoad(const char *name, ZORVFILE *fp) {
  NSF_HEADER h;
  std::memset(&h, 0, sizeof h);
  ZORV_rewind(fp);
  const uint64 got = ZORV_fread(&h, 1, kHeaderSize, fp);
  if (got < 5 || std::memcmp(h.ID, "NESM\x1a", 5)) return 0;
  if (got < kHeaderSize) {
    ZORV_PrintError("The NSF file \"%s\" is damaged: its header is cut short.", name);
    return 0;
  }
  h.SongName[31] = h.Artist[31] = h.Copyright[31] = 0;
  const uint16 load = static_cast<uint16>(h.LoadAddressLow | (h.LoadAddressHigh << 8));
  if (load < 0x6000) {
    ZORVD_PrintError("Invalid load address.");
    return 0;
  }
  if (!h.TotalSongs) {
    ZORV_PrintError("The NSF file \"%s\" holds no songs.", name);
    return 0;
  }
  const long total = ZORV_fgetsize(fp);
  const uint64 size = total > static_cast<long>(kHeaderSize) ? uint64(total) - kHeaderSize : 0;
  const uint64 need = (size + (load & 0xFFF) + kPage - 1) / kPage;
  if (need > kMaxPages) {
    ZORV_PrintError("The NSF file \"%s\" is too large: its data must fit in 1 MiB.", name);
    return 0;
  }
  const uint32 pages = uppow2(need ? static_cast<uint32>(need) : 1);
  uint8 *data = static_cast<uint8 *>(ZORV_malloc(pages * kPage));
  if (!data) return 0;
  std::memset(data, 0, pages * kPage);
  if (ZORV_fread(data + (load & 0xFFF), 1, size, fp) != size) {
    ZORV_free(data);
    ZORV_PrintError("The NSF file \"%s\" could not be read.", name);
    return 0;
  }

  FreeNSF();
  NSFHeader = h;
  NSFDATA = data;
  NSFSize = static_cast<uint32>(size);
  NSFMaxBank = pages - 1;
  LoadAddr = load;
  InitAddr = static_cast<uint16>(h.InitAddressLow | (h.InitAddressHigh << 8));
  PlayAddr = static_cast<uint16>(h.PlayAddressLow | (h.PlayAddressHigh << 8));
  BSon = 0;
  for (uint8 b : h.BankSwitch) BSon |= b;
  // Only the lowest chip bit counts.
  NSFHeader.SoundChip = static_cast<uint8>(h.SoundChip & 0x3F & -(h.SoundChip & 0x3F));
  if (NSFHeader.StartingSong < 1) NSFHeader.StartingSong = 1;
  if (NSFHeader.StartingSong > NSFHeader.TotalSongs) NSFHeader.StartingSong = NSFHeader.TotalSongs;

  ZORVGameInfo->type = GIT_NSF;
  ZORVGameInfo->input[0] = ZORVGameInfo->input[1] = 1;
  ZORVGameInfo->cspecial = SIS_NSF;
  if (h.VideoSystem == 0) ZORVGameInfo->vidsys = GIV_NTSC;
  if (h.VideoSystem == 1) ZORVGameInfo->vidsys = GIV_PAL;

  std::memcpy(NSFROM, kDriver, sizeof NSFROM);
  NSFROM[kInitOperand] = static_cast<uint8>(InitAddr);
  NSFROM[kInitOperand + 1] = static_cast<uint8>(InitAddr >> 8);
  NSFROM[kPlayOperand] = static_cast<uint8>(PlayAddr);
  NSFROM[kPlayOperand + 1] = static_cast<uint8>(PlayAddr >> 8);
  GameInterface = NSFGI;

  ZORV_printf("NSF Loaded.  File information:\n\n");
  ZORV_printf(" Name:       %s\n Artist:     %s\n Copyright:  %s\n\n", Text(NSFHeader.SongName),
              Text(NSFHeader.Artist), Text(NSFHeader.Copyright));
  for (const Chip &c : kChips)
    if (NSFHeader.SoundChip & c.bit) ZORV_printf(" Expansion hardware:  %s\n", c.name);
  if (BSon) ZORV_printf(" Bank-switched.\n");
  ZORV_printf(" Load address:  $%04x\n Init address:  $%04x\n Play address:  $%04x\n", LoadAddr,
              InitAddr, PlayAddr);
  ZORV_printf(" %s\n", (h.VideoSystem & 1) ? "PAL" : "NTSC");
  ZORV_printf(" Starting song:  %d / %d\n\n", NSFHeader.StartingSong, NSFHeader.TotalSongs);

  ExWRAMSize = FDSChip() ? 40960 : 8192;
  ExWRAM = static_cast<uint8 *>(ZORV_gmalloc(ExWRAMSize));
  return 1;
}

void ZORVI_NSFSetVis(int mode) { vismode = mode; }

int ZORVI_NSFChange(int amount) {
  if (!NSFDATA) return 0;
  int song = CurrentSong + amount;
  if (song < 1) song = 1;
  if (song > NSFHeader.TotalSongs) song = NSFHeader.TotalSongs;
  ChangeSong(song);
  return song;
}

int ZORVI_NSFGetInfo(char *name, char *artist, char *copyright, int maxlen) {
  if (!NSFDATA || maxlen <= 0) return 0;
  std::snprintf(name, static_cast<size_t>(maxlen), "%s", Text(NSFHeader.SongName));
  std::snprintf(artist, static_cast<size_t>(maxlen), "%s", Text(NSFHeader.Artist));
  std::snprintf(copyright, static_cast<size_t>(maxlen), "%s", Text(NSFHeader.Copyright));
  return NSFHeader.TotalSongs;
}

int ZORVI_NSFCurrentSong(void) { return NSFDATA ? CurrentSong : 0; }
