// The Famicom Disk System: a RAM adapter with 32 KiB of program RAM, 8 KiB of pattern RAM, the
// 8 KiB BIOS, a timer interrupt, a disk drive with its transfer interrupt, and the sound unit
// (fdssound.cpp).
//
//   $4020  write  timer reload, low byte (acknowledges the timer interrupt)
//   $4021  write  timer reload, high byte (acknowledges the timer interrupt)
//   $4022  write  bit 0 repeat, bit 1 timer on; reloads the counter (acknowledges)
//   $4023  write  bit 0 enables disk transfers
//   $4024  write  data byte to the disk (write mode)
//   $4025  write  bit 1 head to the start, bit 2 read (1) or write (0), bit 3 horizontal
//                 mirroring, bit 4 CRC, bit 6 transfer on, bit 7 transfer interrupt on
//   $4030  read   bit 0 timer, bit 1 transfer interrupt pending (reading acknowledges both)
//   $4031  read   data byte from the disk; the head moves on
//   $4032  read   bit 0 no disk, bit 1 not ready, bit 2 write protected (bits 3-7 open bus)
//   $4033  read   $80 (battery good)
//   $6000-$DFFF program RAM, $E000-$FFFF BIOS
//
// Disk images: "FDS" $1A, side count, 11 ignored bytes, then the sides; or the sides alone, a
// file whose bytes 1-14 are "*NINTENDO-HVC*" (the disk information block). Sides are 65,500
// bytes. The player's changes go to a disk-save file of the same layout beside the battery
// saves; save states hold the sides as differences from the image as loaded.
#include "fds.h"
#include <cstdio>
#include <cstring>
#include "bus.h"
#include "cart.h"
#include "fdssound.h"
#include "file.h"
#include "general.h"
#include "git.h"
#include "md5.h"
#include "memory.h"
#include "message.h"
#include "ppu.h"
#include "safefile.h"
#include "savestate.h"
#include "state.h"
#include "video.h"
#include "x6502.h"

namespace {

constexpr uint32 kSideSize = 65500;
constexpr int kMaxSides = 8;
constexpr uint32 kLastHead = 64999;  // reads stop advancing here
constexpr uint32 kBiosSize = 8192;
constexpr uint8 kNoDisk = 255;
constexpr int kDiffVersion = 9810;  // from this version on, states hold the sides as differences

uint8 *diskdata[kMaxSides];   // the sides in use
uint8 *diskdatao[kMaxSides];  // the sides as loaded: the reference of saved differences
int TotalSides;
uint8 InDisk = kNoDisk;
uint8 SelectDisk;
uint8 DiskWritten;
uint8 FDSRegs[6];
int32 IRQLatch, IRQCount;
uint8 IRQa;
uint32 DiskPtr;
int32 DiskSeekIRQ;
uint8 writeskip;
uint8 z;  // the last byte read from the disk
uint8 FDSBIOS[kBiosSize];

uint8 *const FDSRAM = GameMemBlock;           // 32 KiB at $6000
uint8 *const CHRRAM = GameMemBlock + 0x8000;  // 8 KiB of pattern RAM

bool SideIn(void) { return InDisk != kNoDisk; }

void FreeSides(uint8 *sides[kMaxSides]) {
  for (int i = 0; i < kMaxSides; i++) {
    ZORV_free(sides[i]);
    sides[i] = nullptr;
  }
}

void FreeDisks(void) {
  FreeSides(diskdata);
  FreeSides(diskdatao);
  TotalSides = 0;
  InDisk = kNoDisk;
}

// Reads a disk image from the start of fp into sides; false (nothing kept) when it is none or
// memory runs out. A side the file ends in is filled up with zeros.
bool SubLoad(ZORVFILE *fp, uint8 *sides[kMaxSides], int *count) {
  uint8 header[16];
  if (ZORV_fseek(fp, 0, SEEK_SET) || ZORV_fread(header, 1, 16, fp) != 16) return false;
  int n;
  if (std::memcmp(header, "FDS\x1a", 4) == 0) {
    n = header[4];
  } else if (std::memcmp(header + 1, "*NINTENDO-HVC*", 14) == 0) {
    long size = ZORV_fgetsize(fp);
    if (size < long(kSideSize)) size = kSideSize;
    n = static_cast<int>(size / kSideSize < kMaxSides ? size / kSideSize : kMaxSides);
    if (ZORV_fseek(fp, 0, SEEK_SET)) return false;
  } else {
    return false;
  }
  if (n < 1) n = 1;
  if (n > kMaxSides) n = kMaxSides;
  for (int i = 0; i < n; i++) {
    sides[i] = static_cast<uint8 *>(ZORV_malloc(kSideSize));
    if (!sides[i]) {
      FreeSides(sides);
      return false;
    }
    const uint64 got = ZORV_fread(sides[i], 1, kSideSize, fp);
    std::memset(sides[i] + got, 0, kSideSize - got);
  }
  *count = n;
  return true;
}

// ---- Drive registers ----

void FDSFix(int cycles) {
  if ((IRQa & 2) && IRQCount) {
    IRQCount -= cycles;
    if (IRQCount <= 0) {
      X6502_IRQBegin(ZORV_IQEXT);
      if (IRQa & 1) {
        IRQCount = IRQLatch;
      } else {
        IRQa &= ~2;
        IRQCount = 0;
      }
    }
  }
  if (DiskSeekIRQ > 0) {
    DiskSeekIRQ -= cycles;
    if (DiskSeekIRQ <= 0 && (FDSRegs[5] & 0x80)) X6502_IRQBegin(ZORV_IQEXT2);
  }
}

void FDSWrite(uint32 A, uint8 V) {
  switch (A) {
    case 0x4020:
      X6502_IRQEnd(ZORV_IQEXT);
      IRQLatch = (IRQLatch & 0xFF00) | V;
      break;
    case 0x4021:
      X6502_IRQEnd(ZORV_IQEXT);
      IRQLatch = (IRQLatch & 0x00FF) | (V << 8);
      break;
    case 0x4022:
      X6502_IRQEnd(ZORV_IQEXT);
      IRQCount = IRQLatch;
      IRQa = V & 3;
      break;
    case 0x4024:
      if (SideIn() && !(FDSRegs[5] & 0x04) && (FDSRegs[3] & 0x01) && DiskPtr < kSideSize) {
        if (writeskip) {
          writeskip--;
        } else if (DiskPtr >= 2) {
          DiskWritten = 1;
          diskdata[InDisk][DiskPtr - 2] = V;
        }
      }
      break;
    case 0x4025:
      X6502_IRQEnd(ZORV_IQEXT2);
      if (SideIn()) {
        if (!(V & 0x40) && (FDSRegs[5] & 0x40) && !(V & 0x10)) {
          // Back over the two CRC bytes; never before the start of the side.
          DiskPtr = DiskPtr >= 2 ? DiskPtr - 2 : 0;
          DiskSeekIRQ = 200;
        }
        if (!(V & 0x04)) writeskip = 2;
        if (V & 0x02) {
          DiskPtr = 0;
          DiskSeekIRQ = 200;
        }
        if (V & 0x40) DiskSeekIRQ = 200;
      }
      setmirror((V & 0x08) ? MI_H : MI_V);
      break;
  }
  FDSRegs[A & 7] = V;
}

uint8 FDSRead4030(uint32) {
  uint8 ret = 0;
  if (X.IRQlow & ZORV_IQEXT) ret |= 1;
  if (X.IRQlow & ZORV_IQEXT2) ret |= 2;
  if (!zorvindbg) {
    X6502_IRQEnd(ZORV_IQEXT);
    X6502_IRQEnd(ZORV_IQEXT2);
  }
  return ret;
}

uint8 FDSRead4031(uint32) {
  if (!SideIn()) return z;
  z = diskdata[InDisk][DiskPtr];
  if (!zorvindbg) {
    if (DiskPtr < kLastHead) DiskPtr++;
    DiskSeekIRQ = 150;
    X6502_IRQEnd(ZORV_IQEXT2);
  }
  return z;
}

uint8 FDSRead4032(uint32) {
  uint8 ret = X.DB & ~7;
  if (!SideIn())
    ret |= 7;
  else if ((FDSRegs[5] & 3) != 1)
    ret |= 2;
  return ret;
}

uint8 FDSRead4033(uint32) { return 0x80; }

uint8 FDSRAMRead(uint32 A) { return FDSRAM[A - 0x6000]; }
void FDSRAMWrite(uint32 A, uint8 V) { FDSRAM[A - 0x6000] = V; }
uint8 FDSBIOSRead(uint32 A) { return FDSBIOS[A - 0xE000]; }

// ---- Save states ----

// Sides are saved as their differences from the image, mostly zeros.
void XorSides(void) {
  for (int i = 0; i < TotalSides; i++)
    for (uint32 b = 0; b < kSideSize; b++) diskdata[i][b] ^= diskdatao[i][b];
}

void PreSave(void) { XorSides(); }
void PostSave(void) { XorSides(); }

void FDSStateRestore(int version) {
  setmirror((FDSRegs[5] & 0x08) ? MI_H : MI_V);
  // Only sides the state carried hold differences; older states hold them whole.
  if (version >= kDiffVersion)
    for (int i = 0; i < TotalSides; i++)
      if (ZORVSS_RowRestored(diskdata[i]))
        for (uint32 b = 0; b < kSideSize; b++) diskdata[i][b] ^= diskdatao[i][b];
  if (InDisk != kNoDisk && InDisk >= TotalSides) InDisk = kNoDisk;
  if (SelectDisk >= TotalSides) SelectDisk = 0;
  if (DiskPtr > kLastHead) DiskPtr = kLastHead;
  // The timer is 16 bits wide and never stands below 0 between instructions.
  IRQLatch &= 0xFFFF;
  IRQCount &= 0xFFFF;
  IRQa &= 3;
  if (DiskSeekIRQ > 200) DiskSeekIRQ = 200;
  if (writeskip > 2) writeskip = 2;
  FDSSoundStateRestore();
}

void AddStateRows(void) {
  FDSSoundStateAdd();
  for (int i = 0; i < TotalSides; i++) {
    const char tag[5] = {'D', 'D', 'T', static_cast<char>('0' + i), '\0'};
    AddExState(diskdata[i], kSideSize, 0, tag);
  }
  AddExState(FDSRAM, 32768, 0, "FDSR");
  AddExState(FDSRegs, sizeof FDSRegs, 0, "FREG");
  AddExState(CHRRAM, 8192, 0, "CHRR");
  AddExState(&IRQCount, 4, 1, "IRQC");
  AddExState(&IRQLatch, 4, 1, "IQL1");
  AddExState(&IRQa, 1, 0, "IRQA");
  AddExState(&writeskip, 1, 0, "WSKI");
  AddExState(&DiskPtr, 4, 1, "DPTR");
  AddExState(&DiskSeekIRQ, 4, 1, "DSIR");
  AddExState(&SelectDisk, 1, 0, "SELD");
  AddExState(&InDisk, 1, 0, "INDI");
  AddExState(&DiskWritten, 1, 0, "DSKW");
}

// ---- Game events ----

void FDSPower(void) {
  std::memset(FDSRegs, 0, sizeof FDSRegs);
  DiskSeekIRQ = 0;
  DiskPtr = 0;
  writeskip = 0;
  setmirror(MI_V);
  SetWriteHandler(0x4020, 0x4025, FDSWrite);
  SetReadHandler(0x4030, 0x4030, FDSRead4030);
  SetReadHandler(0x4031, 0x4031, FDSRead4031);
  SetReadHandler(0x4032, 0x4032, FDSRead4032);
  SetReadHandler(0x4033, 0x4033, FDSRead4033);
  SetReadHandler(0x6000, 0xDFFF, FDSRAMRead);
  SetWriteHandler(0x6000, 0xDFFF, FDSRAMWrite);
  SetReadHandler(0xE000, 0xFFFF, FDSBIOSRead);
  MapIRQHook = FDSFix;
  GameStateRestore = FDSStateRestore;
  IRQa = 0;
  IRQLatch = IRQCount = 0;
  FDSSoundReset();
  InDisk = 0;  // the first side goes in at power-on
  SelectDisk = 0;
}

bool WriteSides(FILE *fp, void *) {
  for (int i = 0; i < TotalSides; i++)
    if (std::fwrite(diskdata[i], 1, kSideSize, fp) != kSideSize) return false;
  return true;
}

// The changed disk goes to a temporary file first, so a failed write keeps the old disk-save.
void SaveDisk(void) {
  char *fn = ZORV_MakeFName(FNK_FDS, 0, nullptr);
  if (!fn || !ZORV_ReplaceFile(fn, WriteSides, nullptr)) ZORV_PrintError("Error saving FDS image!");
  ZORV_free(fn);
}

void FDSGI(int h) {
  switch (h) {
    case GI_POWER: FDSPower(); break;
    case GI_CLOSE:
      if (DiskWritten) SaveDisk();
      FreeDisks();
      DiskWritten = 0;
      break;
  }
}

// "Disk %d Side %s <what>" for the selected side.
void SideMessage(const char *what) {
  ZORV_DispMessage("Disk %d Side %s %s", SelectDisk >> 1, (SelectDisk & 1) ? "B" : "A", what);
}

// Reads the BIOS file; false, with the message, when it is missing, no regular file, or short.
bool LoadBIOS(void) {
  char *fn = ZORV_MakeFName(FNK_FDSROM, 0, nullptr);
  FILE *fp = fn ? ZORV_OpenSideFile(fn) : nullptr;  // only a regular file
  ZORV_free(fn);
  if (!fp) {
    ZORV_PrintError("FDS BIOS ROM image missing!");
    return false;
  }
  const bool ok = std::fread(FDSBIOS, 1, kBiosSize, fp) == kBiosSize;
  std::fclose(fp);
  if (!ok) ZORV_PrintError("Error reading FDS BIOS ROM image.");
  return ok;
}

// Replaces the sides with those of the disk-save file when there is one; false when it cannot
// be read or does not fit the image (the load then fails and the file is kept as it is).
bool LoadDiskSave(void) {
  char *fn = ZORV_MakeFName(FNK_FDS, 0, nullptr);
  ZORVFILE *fp = fn ? ZORV_fopen(fn, nullptr, "rb", nullptr) : nullptr;
  ZORV_free(fn);
  if (!fp) return true;
  uint8 *sides[kMaxSides] = {};
  int n = 0;
  const bool ok = SubLoad(fp, sides, &n) && n == TotalSides;
  ZORV_fclose(fp);
  if (!ok) {
    FreeSides(sides);
    ZORV_PrintError("Error reading auxillary FDS file.");
    return false;
  }
  FreeSides(diskdata);
  std::memcpy(diskdata, sides, sizeof diskdata);
  DiskWritten = 1;
  return true;
}

}  // namespace

int FDSLoad(const char *, ZORVFILE *fp) {
  FreeDisks();
  DiskWritten = 0;
  if (!SubLoad(fp, diskdata, &TotalSides)) {
    ZORV_rewind(fp);
    return 0;
  }
  md5_context md5;
  md5_starts(&md5);
  for (int i = 0; i < TotalSides; i++) md5_update(&md5, diskdata[i], kSideSize);
  md5_finish(&md5, ZORVGameInfo->MD5);

  if (!LoadBIOS()) {
    FreeDisks();
    return 0;
  }
  for (int i = 0; i < TotalSides; i++) {
    diskdatao[i] = static_cast<uint8 *>(ZORV_malloc(kSideSize));
    if (!diskdatao[i]) {
      FreeDisks();
      return 0;
    }
    std::memcpy(diskdatao[i], diskdata[i], kSideSize);
  }
  // The game keeps the image's digest, so its disk-save file keeps one name.
  if (!LoadDiskSave()) {
    FreeDisks();
    DiskWritten = 0;
    return 0;
  }

  GameInterface = FDSGI;
  ZORVGameInfo->type = GIT_FDS;
  SelectDisk = 0;
  InDisk = kNoDisk;

  ResetExState(PreSave, PostSave);
  AddStateRows();

  ResetCartMapping();
  SetupCartCHRMapping(0, CHRRAM, 8192, 1);
  SetupCartMirroring(0, 0, nullptr);
  setchr8(0);
  std::memset(CHRRAM, 0, 8192);
  std::memset(FDSRAM, 0, 32768);

  ZORV_printf(" Sides: %d\n\n", TotalSides);
  return 1;
}

void ZORV_FDSInsert(int) {
  if (!ZORVGameInfo || ZORVGameInfo->type != GIT_FDS) return;
  if (SideIn()) {
    InDisk = kNoDisk;
    SideMessage("Ejected");
  } else {
    InDisk = SelectDisk;
    SideMessage("Inserted");
  }
}

void ZORV_FDSEject(void) {
  if (!ZORVGameInfo || ZORVGameInfo->type != GIT_FDS) return;
  InDisk = kNoDisk;
}

void ZORV_FDSSelect(void) {
  if (!ZORVGameInfo || ZORVGameInfo->type != GIT_FDS) return;
  if (SideIn()) {
    ZORV_DispMessage("Eject disk before selecting.");
    return;
  }
  SelectDisk = static_cast<uint8>((SelectDisk + 1) % TotalSides);
  SideMessage("Selected");
}
