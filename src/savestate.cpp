// Save states. A state is the rows of every module, grouped into typed chunks:
//
//   offset  size  (numbers least significant byte first)
//   0       3     "ZVS"
//   3       1     $FF; any other value is an old header whose version is this byte x 100
//   4       4     bytes of the counted chunks after the header
//   8       4     version of the writer (new header only)
//   12      4     zero
//   16            chunks: type (1), size of its entries (4), entries
//                 entry: tag (4, zero-padded), data length n (4), n bytes
//
//   chunk 1 CPU registers and RAM   2 CPU lines and counters   3 PPU   4 controllers
//         5 APU                    16 the running game's extra rows
//
// A chunk without entries is still written (type and a zero size) but not counted in the total.
// Saved entries find their rows by tag and size, so states survive rows being added or removed.
//
// A state is read whole into memory and checked before anything is applied: a damaged state,
// one cut short or one from a hostile peer changes nothing. Values that later index tables
// are brought back into range by the modules' restore calls that run after the rows are in.
#include "savestate.h"
#include <bit>
#include <cstring>
#include <string>
#include <vector>
#include "driver.h"
#include "file.h"
#include "general.h"
#include "genie.h"
#include "git.h"
#include "byteorder.h"
#include "input.h"
#include "memory.h"
#include "ppu.h"
#include "safefile.h"
#include "sound.h"
#include "state.h"
#include "video.h"
#include "x6502.h"

int (*ZORV_NetplaySendFileHook)(int cmd, FILE *fp) = nullptr;

enum { kSlots = 10, kShowFrames = 180, kHeaderSize = 16, kChunkHead = 5, kEntryHead = 8 };
enum : uint32 { kMaxStateBytes = 16u << 20 };  // far beyond any machine's rows, disks included
enum : int { kOldIRQVersion = 9500 };          // older states kept stale interrupt lines
enum : int { kNetSendState = 0x80 };           // play-protocol command carrying a state file

static int CurrentState = 0;
static int SaveStateStatus[kSlots];
static int StateShow = 0;

struct Chunk {
  uint8 type;
  SFORMAT *list;
};
static const Chunk kChunks[] = {
    {1, SFCPU}, {2, SFCPUC}, {3, ZORVPPU_STATEINFO}, {4, ZORVCTRL_STATEINFO}, {5, ZORVSND_STATEINFO},
};
enum : uint8 { kExtraChunk = 16 };

static SFORMAT *ChunkList(uint8 type) {
  if (type == kExtraChunk) return SFMDATA;
  for (const Chunk &c : kChunks)
    if (c.type == type) return c.list;
  return nullptr;
}

static uint32 RowSize(const SFORMAT *row) { return row->s & ~SFMULTI; }
static bool IsNested(const SFORMAT *row) { return row->s == SFNESTED; }

// Tags are compared and written as four bytes, shorter ones padded with zero bytes.
static void TagBytes(const char *desc, uint8 out[4]) {
  std::memset(out, 0, 4);
  if (desc) std::memcpy(out, desc, strnlen(desc, 4));
}

// Multi-byte numbers are stored least significant byte first whatever the host.
static void CopyRowData(uint8 *dst, const uint8 *src, uint32 n, bool multi) {
  if (multi && std::endian::native == std::endian::big) {
    for (uint32 i = 0; i < n; i++) dst[i] = src[n - 1 - i];
  } else {
    std::memcpy(dst, src, n);
  }
}

// ---- Writing ----

static void Put32(std::vector<uint8> &b, uint32 v) {
  uint8 le[4];
  ZORV_en32lsb(le, v);
  b.insert(b.end(), le, le + 4);
}

static void PutEntries(std::vector<uint8> &b, const SFORMAT *list) {
  for (; list->v; list++) {
    if (IsNested(list)) {
      PutEntries(b, static_cast<const SFORMAT *>(list->v));
      continue;
    }
    const uint32 n = RowSize(list);
    uint8 tag[4];
    TagBytes(list->desc, tag);
    b.insert(b.end(), tag, tag + 4);
    Put32(b, n);
    const size_t at = b.size();
    b.resize(at + n);
    CopyRowData(&b[at], static_cast<const uint8 *>(list->v), n, (list->s & SFMULTI) != 0);
  }
}

// Returns what the chunk adds to the header's total: nothing for a chunk without entries.
static uint32 PutChunk(std::vector<uint8> &b, uint8 type, const SFORMAT *list) {
  const size_t at = b.size();
  b.push_back(type);
  Put32(b, 0);
  PutEntries(b, list);
  const uint32 size = static_cast<uint32>(b.size() - at - kChunkHead);
  ZORV_en32lsb(&b[at + 1], size);
  return size ? size + kChunkHead : 0;
}

static void BuildState(std::vector<uint8> &b) {
  b.assign(kHeaderSize, 0);
  std::memcpy(&b[0], "ZVS", 3);
  b[3] = 0xFF;
  ZORV_en32lsb(&b[8], ZORVSS_VERSION);
  ZORVPPU_SaveState();
  ZORVSND_SaveState();
  uint32 total = 0;
  for (const Chunk &c : kChunks) total += PutChunk(b, c.type, c.list);
  // The game's rows may be changed for writing (the disk system keeps differences); they are
  // changed back however the writing ends, running out of memory included.
  struct Around {
    void (*post)(void);
    ~Around() {
      if (post) post();
    }
  } around{SPreSave ? SPostSave : nullptr};
  if (SPreSave) SPreSave();
  total += PutChunk(b, kExtraChunk, SFMDATA);
  ZORV_en32lsb(&b[4], total);
}

int ZORVSS_SaveFP(FILE *st) {
  if (!st) return 0;
  std::vector<uint8> b;
  BuildState(b);
  if (std::fwrite(b.data(), 1, b.size(), st) != b.size()) return 0;
  return std::fflush(st) == 0;
}

// ---- Reading ----

// The row an entry belongs to: the first plain row with the tag decides (the entry is dropped
// when its size differs); a nested list on the way takes the entry only when it holds a row of
// that tag and size, otherwise the search goes on after it.
static const SFORMAT *FindRow(const SFORMAT *list, const uint8 tag[4], uint32 len) {
  for (; list->v; list++) {
    if (IsNested(list)) {
      if (const SFORMAT *r = FindRow(static_cast<const SFORMAT *>(list->v), tag, len)) return r;
      continue;
    }
    uint8 t[4];
    TagBytes(list->desc, t);
    if (std::memcmp(t, tag, 4) == 0) return RowSize(list) == len ? list : nullptr;
  }
  return nullptr;
}

struct Entry {
  const SFORMAT *row;
  size_t at;  // its data in the staging buffer
};

struct Staged {
  std::vector<uint8> data;    // the chunks as read
  std::vector<Entry> entries; // rows to fill, in file order
  int version = 0;
};

// Appends n bytes of st to b; false when the file ends first or the state grows too large.
static bool ReadBytes(FILE *st, std::vector<uint8> &b, uint32 n) {
  if (n > kMaxStateBytes || b.size() + n > kMaxStateBytes) return false;
  // In pieces, so a size from a damaged file costs no more memory than the file has bytes.
  while (n) {
    const uint32 piece = n < 65536 ? n : 65536;
    const size_t at = b.size();
    b.resize(at + piece);
    if (std::fread(&b[at], 1, piece, st) != piece) return false;
    n -= piece;
  }
  return true;
}

// Splits the chunk at b[start, start + size) into entries; false when an entry is cut short.
static bool ParseChunk(Staged &s, size_t start, uint32 size, const SFORMAT *list) {
  size_t pos = start;
  const size_t end = start + size;
  while (pos < end) {
    if (end - pos < kEntryHead) return false;
    const uint8 *tag = &s.data[pos];
    const uint32 len = ZORV_de32lsb(&s.data[pos + 4]);
    pos += kEntryHead;
    if (len > end - pos) return false;
    if (const SFORMAT *row = FindRow(list, tag, len)) s.entries.push_back({row, pos});
    pos += len;
  }
  return true;
}

// Writers leave chunks without entries out of the total; take them too, so whatever follows
// the state in the file (a movie's events) starts after all the state's bytes.
static void SkipUncountedChunks(FILE *st) {
  for (;;) {
    long pos = std::ftell(st);
    if (pos < 0) return;
    uint8 h[kChunkHead];
    const bool empty = std::fread(h, 1, kChunkHead, st) == kChunkHead &&
                       (ChunkList(h[0]) != nullptr) && ZORV_de32lsb(&h[1]) == 0;
    if (!empty) {
      std::fseek(st, pos, SEEK_SET);
      return;
    }
  }
}

static bool ReadState(FILE *st, Staged &s) {
  uint8 h[kHeaderSize];
  if (std::fread(h, 1, kHeaderSize, st) != kHeaderSize) return false;
  if (std::memcmp(h, "ZVS", 3) != 0) return false;
  s.version = h[3] == 0xFF ? static_cast<int>(ZORV_de32lsb(&h[8])) : h[3] * 100;
  int64 total = ZORV_de32lsb(&h[4]);
  while (total > 0) {
    uint8 ch[kChunkHead];
    if (std::fread(ch, 1, kChunkHead, st) != kChunkHead) return false;
    const uint32 size = ZORV_de32lsb(&ch[1]);
    total -= int64(size) + kChunkHead;
    const size_t start = s.data.size();
    if (!ReadBytes(st, s.data, size)) return false;
    // Chunks of types this program does not know are read past and left alone.
    const SFORMAT *list = ChunkList(ch[0]);
    if (list && !ParseChunk(s, start, size, list)) return false;
  }
  SkipUncountedChunks(st);
  return true;
}

static const Staged *applying = nullptr;  // the state being applied, for ZORVSS_RowRestored

int ZORVSS_RowRestored(const void *v) {
  if (!applying) return 0;
  for (const Entry &e : applying->entries)
    if (e.row->v == v) return 1;
  return 0;
}

static void ApplyState(const Staged &s) {
  for (const Entry &e : s.entries)
    CopyRowData(static_cast<uint8 *>(e.row->v), &s.data[e.at], RowSize(e.row),
                (e.row->s & SFMULTI) != 0);
  if (s.version < kOldIRQVersion) X.IRQlow = 0;
  X6502_StateRestored();
  ZORVCTRL_LoadState();
  applying = &s;
  if (GameStateRestore) GameStateRestore(s.version);
  applying = nullptr;
  ZORVPPU_LoadState(s.version);
  ZORVSND_LoadState(s.version);
}

int ZORVSS_LoadFP(FILE *st) {
  if (!st) return 0;
  Staged s;
  if (!ReadState(st, s)) return 0;
  ApplyState(s);
  return 1;
}

// ---- Files and slots ----

// The state goes to "<name>.tmp" first and replaces the old file only once it is complete.
static bool WriteState(FILE *fp, void *) { return ZORVSS_SaveFP(fp) != 0; }
static bool WriteStateFile(const char *fn) { return ZORV_ReplaceFile(fn, WriteState, nullptr); }

// The selected slot's file name when the host named none; freed by the caller (null is fine).
static char *SlotFileName(const char *fname) {
  return fname ? nullptr : ZORV_MakeFName(FNK_STATE, CurrentState, nullptr);
}

int ZORVSS_Save(const char *fname) {
  if (!ZORVGameInfo) return 0;
  if (geniestage == 1) {
    ZORV_DispMessage("Cannot save ZVS in GG screen.");
    return 0;
  }
  char *slotfn = SlotFileName(fname);
  const char *fn = fname ? fname : slotfn;
  const bool ok = fn && WriteStateFile(fn);
  ZORV_free(slotfn);
  if (!ok) {
    ZORV_DispMessage("State %d save error.", CurrentState);
    return 0;
  }
  // A file the host named is no slot.
  if (!fname) SaveStateStatus[CurrentState] = 1;
  ZORV_DispMessage("State %d saved.", CurrentState);
  return 1;
}

int ZORVSS_Load(const char *fname) {
  if (!ZORVGameInfo) return 0;
  if (geniestage == 1) {
    ZORV_DispMessage("Cannot load ZVS in GG screen.");
    return 0;
  }
  char *slotfn = SlotFileName(fname);
  const char *fn = fname ? fname : slotfn;
  FILE *fp = fn ? ZORV_OpenSideFile(fn) : nullptr;
  ZORV_free(slotfn);
  if (!fp) {
    ZORV_DispMessage("State %d load error.", CurrentState);
    if (!fname) SaveStateStatus[CurrentState] = 0;
    return 0;
  }
  const int ok = ZORVSS_LoadFP(fp);
  std::fclose(fp);
  if (!fname) SaveStateStatus[CurrentState] = 1;
  if (ok)
    ZORV_DispMessage("State %d loaded.", CurrentState);
  else
    ZORV_DispMessage("Error(s) reading state %d!", CurrentState);
  return ok;
}

void ZORVSS_CheckSlotFiles(int kind, int status[10]) {
  for (int i = 0; i < kSlots; i++) {
    status[i] = 0;
    char *fn = ZORV_MakeFName(kind, i, nullptr);
    if (!fn) continue;
    status[i] = ZORV_FileKind(fn) == ZORVFK_REGULAR;
    ZORV_free(fn);
  }
}

void ZORVSS_CheckStates(void) {
  ZORVSS_CheckSlotFiles(FNK_STATE, SaveStateStatus);
  CurrentState = 0;
  StateShow = 0;
}

void (*ZORVSS_StateSlotChosenHook)(void) = nullptr;
void (*ZORVSS_StateLoadHook)(void) = nullptr;

void ZORVI_SelectState(int w) {
  if (w == -1) {
    StateShow = 0;
    return;
  }
  if (w < 0 || w >= kSlots) return;
  if (ZORVSS_StateSlotChosenHook) ZORVSS_StateSlotChosenHook();
  CurrentState = w;
  StateShow = kShowFrames;
  ZORV_DispMessage("-select state-");
}

void ZORVI_SaveState(const char *fname) {
  StateShow = 0;
  ZORVSS_Save(fname);
}

// Every player continues from the state just loaded.
static void SendStateToPeers(void) {
  FILE *fp = std::tmpfile();
  if (!fp) return;
  if (ZORVSS_SaveFP(fp) && std::fflush(fp) == 0) ZORV_NetplaySendFileHook(kNetSendState, fp);
  std::fclose(fp);
}

void ZORVI_LoadState(const char *fname) {
  StateShow = 0;
  // A movie goes on from the state it began with; a loaded state would break it.
  if (ZORVSS_StateLoadHook) ZORVSS_StateLoadHook();
  if (ZORVSS_Load(fname) && ZORVnetplay && ZORV_NetplaySendFileHook) SendStateToPeers();
}

void ZORV_DrawSaveStates(uint8 *XBuf) {
  if (!StateShow) return;
  ZORV_DrawNumberRow(XBuf, SaveStateStatus, CurrentState);
  StateShow--;
}
