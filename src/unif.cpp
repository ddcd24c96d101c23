// The UNIF loader.
//
// File (numbers little-endian):
//   0   4   "UNIF"
//   4   4   revision (not interpreted)
//   8   24  unused
//   32  ... chunks to the end of the file: 4-character id, 4-byte length, the data
//
// Chunks read here:
//   CTRL 1 byte    bit 0 gamepads on both ports (else none), bit 1 zapper on port 2
//   TVCI 1 byte    0 NTSC, 1 PAL, 2 either
//   BATR           battery-backed memory
//   MIRR 1 byte    0 horizontal, 1 vertical, 2/3 one-screen, 4 four-screen, 5 the board's choice
//   PRGn, CHRn     ROM chip n (a hexadecimal digit), rounded up to a power of two
//   NAME           the title, up to a 0 byte
//   MAPR           the board name; one leading "NES-", "UNL-", "HVC-", "BTL-" or "BMC-" is
//                  dropped for the lookup in the board table
//   DINF 204 bytes dumper (100), day, month, year (2), dumping program (100)
// Any other chunk is skipped. Every chunk must lie inside the file; its handler reads no more
// than the chunk holds and the next chunk starts where the length says.
#include "unif.h"
#include <cstdio>
#include <cstring>
#include "battery.h"
#include "boards/boards.h"
#include "boards/mmc1.h"
#include "boards/mmc3.h"
#include "file.h"
#include "general.h"
#include "git.h"
#include "md5.h"
#include "memory.h"
#include "message.h"
#include "state.h"
#include "timing.h"

CartInfo UNIFCart;
uint8 exntar[2048];

namespace {

// Game record port kinds set by the CTRL chunk.
enum { kPortNone = 0, kPortGamepad = 1, kPortZapper = 2 };

enum : int {
  kFourScreen = 1,  // the board has four-screen mirroring whatever the file says
  kCHRRAM16 = 2,    // 16 KiB of CHR RAM instead of 8 KiB
};

struct BoardRow {
  const char *name;
  void (*init)(CartInfo *);
  int flags;
};

// The boards by UNIF name. A row whose init is still null has no board yet and is reported as
// not supported.
constexpr BoardRow bmap[] = {
    {"TC-U01-1.5M", TCU01_Init, 0},
    {"Sachen-8259A", S8259A_Init, 0},
    {"Sachen-8259B", S8259B_Init, 0},
    {"Sachen-8259C", S8259C_Init, 0},
    {"Sachen-8259D", S8259D_Init, 0},
    {"Sachen-74LS374N", S74LS374N_Init, 0},
    {"Sachen-74LS374NA", S74LS374NA_Init, 0},
    {"SA-002", TCU02_Init, 0},
    {"SA-016-1M", SA0161M_Init, 0},
    {"SA-72007", SA72007_Init, 0},
    {"SA-72008", SA72008_Init, 0},
    {"SA-009", SA009_Init, 0},
    {"SA-0036", SA0036_Init, 0},
    {"SA-0037", SA0037_Init, 0},
    {"SA-NROM", TCA01_Init, 0},
    {"ANROM", ANROM_Init, 0},
    {"HKROM", HKROM_Init, 0},
    {"EWROM", EWROM_Init, 0},
    {"EKROM", EKROM_Init, 0},
    {"ELROM", ELROM_Init, 0},
    {"ETROM", ETROM_Init, 0},
    {"SAROM", SAROM_Init, 0},
    {"SBROM", SBROM_Init, 0},
    {"SCROM", SCROM_Init, 0},
    {"SEROM", SEROM_Init, 0},
    {"SGROM", SGROM_Init, 0},
    {"SKROM", SKROM_Init, 0},
    {"SLROM", SLROM_Init, 0},
    {"SL1ROM", SL1ROM_Init, 0},
    {"SNROM", SNROM_Init, 0},
    {"SOROM", SOROM_Init, 0},
    {"TGROM", TGROM_Init, 0},
    {"TR1ROM", TFROM_Init, kFourScreen},
    {"TEROM", TEROM_Init, 0},
    {"TFROM", TFROM_Init, 0},
    {"TLROM", TLROM_Init, 0},
    {"TKROM", TKROM_Init, 0},
    {"TSROM", TSROM_Init, 0},
    {"TLSROM", TLSROM_Init, 0},
    {"TKSROM", TKSROM_Init, 0},
    {"TQROM", TQROM_Init, 0},
    {"TVROM", TLROM_Init, kFourScreen},
    {"NTBROM", Mapper68_Init, 0},
    {"CPROM", CPROM_Init, kCHRRAM16},
    {"CNROM", CNROM_Init, 0},
    {"NROM", NROM_Init, 0},
    {"NROM-128", NROM_Init, 0},
    {"NROM-256", NROM_Init, 0},
    {"RROM", NROM_Init, 0},
    {"RROM-128", NROM_Init, 0},
    {"MHROM", MHROM_Init, 0},
    {"UNROM", UNROM_Init, 0},
    {"SUNSOFT_UNROM", SUNSOFT_UNROM_Init, 0},
    {"MARIO1-MALEE2", MALEE_Init, 0},
    {"3D-BLOCK", UNL3DBlock_Init, 0},
    {"SMB2J", UNLSMB2J_Init, 0},
    {"AX5705", UNLAX5705_Init, 0},
    {"CC-21", UNLCC21_Init, 0},
    {"H2288", UNLH2288_Init, 0},
    {"KOF97", UNLKOF97_Init, 0},
    {"SL1632", UNLSL1632_Init, 0},
    {"SHERO", UNLSHeroes_Init, 0},
    {"8237", UNL8237_Init, 0},
    {"8157", UNL8157_Init, 0},
    {"T-262", BMCT262_Init, 0},
    {"FK23C", BMCFK23C_Init, 0},
    {"A65AS", BMCA65AS_Init, 0},
    {"C-N22M", UNLCN22M_Init, 0},
    {"EDU2000", UNLEDU2000_Init, 0},
    {"603-5052", UNL6035052_Init, 0},
    {"N625092", UNLN625092_Init, 0},
    {"Supervision16in1", Supervision16_Init, 0},
    {"NovelDiamond9999999in1", Novel_Init, 0},
    {"Super24in1SC03", Super24_Init, 0},
    {"42in1ResetSwitch", BMC42in1r_Init, 0},
    {"64in1NoRepeat", BMC64in1nr_Init, 0},
    {"13in1JY110", BMC13in1JY110_Init, 0},
    {"70in1", BMC70in1_Init, 0},
    {"70in1B", BMC70in1B_Init, 0},
    {"D1038", BMCD1038_Init, 0},
    {"GK-192", BMCGK192_Init, 0},
    {"SuperHIK8in1", Mapper45_Init, 0},
    {"22211", UNL22211_Init, 0},
    {"TF1201", UNLTF1201_Init, 0},
    {"GS-2004", BMCGS2004_Init, 0},
    {"KS7032", UNLKS7032_Init, 0},
    {"T-230", UNLT230_Init, 0},
    {"190in1", BMC190in1_Init, 0},
    {"Ghostbusters63in1", BMCGhostbusters63in1_Init, 0},
    {"DREAMTECH01", DreamTech01_Init, 0},
    {"KONAMI-QTAI", Mapper190_Init, 0},
    {"TEK90", Mapper90_Init, 0},
};

// ---- Loader state ----

// Chip buffers: PRG chips 0-15 at 0-15, CHR chips 0-15 at 16-31; sizes as allocated (rounded).
uint8 *malloced[32];
uint32 mallocedsizes[32];
char *boardname;          // the MAPR text
const char *sboardname;   // the name looked up: boardname without its maker prefix
uint32 mirrortodo;        // the MIRR value, 0 without one
uint8 *chrram;            // CHR RAM this loader made (also UNIFchrrama), or null
uint32 chrramsize;
const char *filename;     // the file being loaded, for messages

struct Chunk {
  char id[4];
  uint32 len;
};

// The chunk id for a message: bytes that are not printable become '?'.
const char *ChunkName(const Chunk &c) {
  static char text[5];
  for (int x = 0; x < 4; x++) {
    const unsigned char b = static_cast<unsigned char>(c.id[x]);
    text[x] = (b >= 0x20 && b < 0x7F) ? static_cast<char>(b) : '?';
  }
  text[4] = 0;
  return text;
}

void Damaged(const char *what) {
  ZORV_PrintError("The UNIF file \"%s\" is damaged: %s.", filename, what);
}

void ChunkTooShort(const Chunk &c) {
  char what[64];
  std::snprintf(what, sizeof what, "its chunk \"%s\" is too short for what it holds",
                ChunkName(c));
  Damaged(what);
}

bool ReadAll(void *p, uint32 n, ZORVFILE *fp) { return ZORV_fread(p, 1, n, fp) == n; }

// The first byte of a chunk that must hold at least one.
bool ReadByte(ZORVFILE *fp, const Chunk &c, uint8 *v) {
  if (c.len < 1) {
    ChunkTooShort(c);
    return false;
  }
  const int t = ZORV_fgetc(fp);
  if (t < 0) return false;
  *v = static_cast<uint8>(t);
  return true;
}

void FreeUNIF(void) {
  if (chrram) {
    if (UNIFchrrama == chrram) UNIFchrrama = nullptr;
    ZORV_free(chrram);
    chrram = nullptr;
  }
  chrramsize = 0;
  if (boardname) ZORV_free(boardname);
  boardname = nullptr;
  sboardname = nullptr;
  for (int x = 0; x < 32; x++) {
    if (malloced[x]) ZORV_free(malloced[x]);
    malloced[x] = nullptr;
    mallocedsizes[x] = 0;
  }
}

// ---- Chunk handlers ----

int CTRL(ZORVFILE *fp, const Chunk &c) {
  uint8 v;
  if (!ReadByte(fp, c, &v)) return 0;
  if (ZORVGameInfo) {
    ZORVGameInfo->input[0] = ZORVGameInfo->input[1] = (v & 1) ? kPortGamepad : kPortNone;
    if (v & 2) ZORVGameInfo->input[1] = kPortZapper;
  }
  return 1;
}

int TVCI(ZORVFILE *fp, const Chunk &c) {
  static const char *const kStandards[3] = {"NTSC", "PAL", "NTSC and PAL"};
  uint8 v;
  if (!ReadByte(fp, c, &v)) return 0;
  if (v <= 2) {
    if (ZORVGameInfo) ZORVGameInfo->vidsys = v;
    ZORV_printf(" TV Standard Compatibility: %s\n", kStandards[v]);
  }
  return 1;
}

// The byte's value means nothing; an empty chunk says the same.
int EnableBattery(ZORVFILE *fp, const Chunk &c) {
  ZORV_printf(" Battery-backed.\n");
  if (c.len >= 1 && ZORV_fgetc(fp) < 0) return 0;
  UNIFCart.battery = 1;
  return 1;
}

int DoMirroring(ZORVFILE *fp, const Chunk &c) {
  static const char *const kMirroring[6] = {"Horizontal", "Vertical", "$2000", "$2400",
                                            "\"Four-screen\"", "Controlled by Mapper Hardware"};
  uint8 v;
  if (!ReadByte(fp, c, &v)) return 0;
  mirrortodo = v;
  if (v < 6) ZORV_printf(" Name/Attribute Table Mirroring: %s\n", kMirroring[v]);
  return 1;
}

// A ROM chunk: chip number from the id's fourth character, buffer rounded up to a power of two
// (at least `minsize`), the part past the data 0xFF.
int LoadChip(ZORVFILE *fp, const Chunk &c, bool chr) {
  const char d = c.id[3];
  int chip;
  if (d >= '0' && d <= '9') {
    chip = d - '0';
  } else if (d >= 'A' && d <= 'F') {
    chip = d - 'A' + 10;
  } else {
    ZORV_PrintError("The UNIF file \"%s\" has a chunk \"%s\" whose chip number is not a "
                    "hexadecimal digit.",
                    filename, ChunkName(c));
    return 0;
  }
  ZORV_printf(chr ? " CHR ROM %d size: %u" : " PRG ROM %d size: %u", chip, c.len);

  const uint32 minsize = chr ? 8192 : 2048;
  uint32 size = c.len <= minsize ? minsize : uppow2(c.len);
  if (!size) {
    ZORV_printf("\n");
    ZORV_PrintError("The UNIF file \"%s\" has a chip of %u bytes: more than Zorvane can hold.",
                    filename, c.len);
    return 0;
  }
  uint8 *buf = static_cast<uint8 *>(ZORV_malloc(size));
  if (!buf) {
    ZORV_printf("\n");
    return 0;
  }
  std::memset(buf + c.len, 0xFF, size - c.len);
  if (!ReadAll(buf, c.len, fp)) {
    ZORV_free(buf);
    ZORV_printf("Read Error!\n");
    return 0;
  }
  ZORV_printf("\n");

  const int slot = chip + (chr ? 16 : 0);
  if (malloced[slot]) ZORV_free(malloced[slot]);
  malloced[slot] = buf;
  mallocedsizes[slot] = size;
  if (chr)
    SetupCartCHRMapping(chip, buf, size, 0);
  else
    SetupCartPRGMapping(chip, buf, size, 0);
  return 1;
}

int LoadPRG(ZORVFILE *fp, const Chunk &c) { return LoadChip(fp, c, false); }
int LoadCHR(ZORVFILE *fp, const Chunk &c) { return LoadChip(fp, c, true); }

int NAME(ZORVFILE *fp, const Chunk &c) {
  char text[100];
  uint32 n = 0;
  for (uint32 x = 0; x < c.len; x++) {
    const int t = ZORV_fgetc(fp);
    if (t < 0 || t == 0) break;
    if (n < sizeof text - 1) text[n++] = static_cast<char>(t);
  }
  text[n] = 0;
  ZORV_printf(" Name: ");
  ZORV_printf("%s\n", text);
  if (ZORVGameInfo && !ZORVGameInfo->name) {
    uint8 *copy = static_cast<uint8 *>(ZORV_malloc(n + 1));
    if (copy) {
      std::memcpy(copy, text, n + 1);
      ZORVGameInfo->name = copy;
    }
  }
  return 1;
}

int SetBoardName(ZORVFILE *fp, const Chunk &c) {
  if (c.len >= 0x80000000u) {
    ZORV_PrintError("The UNIF file \"%s\" has a board name of %u bytes: more than Zorvane can "
                    "hold.",
                    filename, c.len);
    return 0;
  }
  char *text = static_cast<char *>(ZORV_malloc(c.len + 1));
  if (!text) return 0;
  if (!ReadAll(text, c.len, fp)) {
    ZORV_free(text);
    return 0;
  }
  text[c.len] = 0;
  if (boardname) ZORV_free(boardname);
  boardname = text;
  ZORV_printf(" Board name: %s\n", boardname);
  sboardname = boardname;
  static const char *const kPrefixes[] = {"NES-", "UNL-", "HVC-", "BTL-", "BMC-"};
  for (const char *p : kPrefixes) {
    if (!std::strncmp(boardname, p, 4)) {
      sboardname = boardname + 4;
      break;
    }
  }
  return 1;
}

int DINF(ZORVFILE *fp, const Chunk &c) {
  static const char *const kMonths[12] = {"January", "February", "March",     "April",
                                          "May",     "June",     "July",      "August",
                                          "September", "October", "November", "December"};
  if (c.len < 204) {
    ChunkTooShort(c);
    return 0;
  }
  uint8 raw[204];
  if (!ReadAll(raw, sizeof raw, fp)) return 0;
  char name[100], method[100];
  std::memcpy(name, raw, 100);
  std::memcpy(method, raw + 104, 100);
  name[99] = method[99] = 0;
  const int day = raw[100], month = raw[101];
  const int year = raw[102] | (raw[103] << 8);
  ZORV_printf(" Dumped by: %s\n", name);
  ZORV_printf(" Dumped with: %s\n", method);
  ZORV_printf(" Dumped on: %s %d, %d\n", kMonths[((month - 1) % 12 + 12) % 12], day, year);
  return 1;
}

struct ChunkHandler {
  const char *name;  // a chunk whose id begins with this
  int (*handler)(ZORVFILE *fp, const Chunk &c);
};

constexpr ChunkHandler bfunc[] = {
    {"CTRL", CTRL},          {"TVCI", TVCI}, {"BATR", EnableBattery},
    {"MIRR", DoMirroring},   {"PRG", LoadPRG}, {"CHR", LoadCHR},
    {"NAME", NAME},          {"MAPR", SetBoardName}, {"DINF", DINF},
};

// Reads the chunks from the current position to the end of the file.
bool LoadChunks(ZORVFILE *fp, long total) {
  for (;;) {
    const long start = ZORV_ftell(fp);
    Chunk c;
    const uint64 got = ZORV_fread(c.id, 1, 4, fp);
    if (got == 0) return true;
    if (got < 4 || !ZORV_read32le(&c.len, fp)) {
      Damaged("it ends inside a chunk header");
      return false;
    }
    const long data = start + 8;
    if (start < 0 || total < data || uint64(c.len) > uint64(total - data)) {
      char what[80];
      std::snprintf(what, sizeof what, "its chunk \"%s\" runs past the end of the file",
                    ChunkName(c));
      Damaged(what);
      return false;
    }
    for (const ChunkHandler &h : bfunc) {
      if (std::strncmp(c.id, h.name, std::strlen(h.name))) continue;
      if (!h.handler(fp, c)) return false;
      break;
    }
    // On to the next chunk, wherever the handler stopped.
    const long end = data + static_cast<long>(c.len);
    const long pos = ZORV_ftell(fp);
    if (pos < data || pos > end || (pos < end && ZORV_fseek(fp, end - pos, SEEK_CUR))) {
      Damaged("a chunk cannot be read");
      return false;
    }
  }
}

const BoardRow *FindBoard(const char *name) {
  for (const BoardRow &b : bmap)
    if (!std::strcmp(b.name, name)) return &b;
  return nullptr;
}

bool InitializeBoard(void) {
  if (!sboardname) {
    ZORV_PrintError("The UNIF file \"%s\" names no board: it has no MAPR chunk.", filename);
    return false;
  }
  const BoardRow *b = FindBoard(sboardname);
  if (!b || !b->init) {
    ZORV_PrintError("Board type not supported.");
    return false;
  }
  if (!malloced[16]) {
    chrramsize = (b->flags & kCHRRAM16) ? 16384 : 8192;
    chrram = static_cast<uint8 *>(ZORV_malloc(chrramsize));
    if (!chrram) return false;
    std::memset(chrram, 0, chrramsize);
    SetupCartCHRMapping(0, chrram, chrramsize, 1);
    UNIFchrrama = chrram;
    AddExState(chrram, chrramsize, 0, "CHRR");
  }
  if (b->flags & kFourScreen) mirrortodo = 4;
  if (mirrortodo < 4) {
    SetupCartMirroring(static_cast<int>(mirrortodo), 1, nullptr);
  } else if (mirrortodo == 4) {
    std::memset(exntar, 0, sizeof exntar);
    SetupCartMirroring(4, 1, exntar);
    AddExState(exntar, sizeof exntar, 0, "EXNR");
  } else {
    SetupCartMirroring(0, 0, nullptr);
  }
  b->init(&UNIFCart);
  return true;
}

void PrintDigest(void) {
  md5_context md5;
  md5_starts(&md5);
  for (int x = 0; x < 32; x++)
    if (malloced[x]) md5_update(&md5, malloced[x], mallocedsizes[x]);
  md5_finish(&md5, UNIFCart.MD5);
  if (ZORVGameInfo) std::memcpy(ZORVGameInfo->MD5, UNIFCart.MD5, sizeof UNIFCart.MD5);
  char text[33];
  for (int x = 0; x < 16; x++) std::snprintf(text + 2 * x, 3, "%02x", UNIFCart.MD5[x]);
  ZORV_printf(" ROM MD5:  0x%s\n", text);
}

// Nothing of a failed file stays mapped, registered or allocated.
int Fail(void) {
  FreeUNIF();
  ResetCartMapping();
  ResetExState(nullptr, nullptr);
  return 0;
}

}  // namespace

int UNIFLoad(const char *name, ZORVFILE *fp) {
  char magic[4];
  if (ZORV_fseek(fp, 0, SEEK_SET) || ZORV_fread(magic, 1, 4, fp) != 4 ||
      std::memcmp(magic, "UNIF", 4)) {
    ZORV_rewind(fp);
    return 0;
  }

  filename = name;
  ResetCartMapping();
  ResetExState(nullptr, nullptr);
  for (int x = 0; x < 32; x++) {
    malloced[x] = nullptr;
    mallocedsizes[x] = 0;
  }
  boardname = nullptr;
  sboardname = nullptr;
  mirrortodo = 0;
  chrram = nullptr;
  chrramsize = 0;
  std::memset(&UNIFCart, 0, sizeof UNIFCart);
  UNIFchrrama = nullptr;

  const long total = ZORV_fgetsize(fp);
  uint32 revision;
  if (total < 32 || !ZORV_read32le(&revision, fp) || ZORV_fseek(fp, 24, SEEK_CUR)) {
    Damaged("its header is cut short");
    return Fail();
  }
  if (!LoadChunks(fp, total)) return Fail();

  PrintDigest();
  if (!InitializeBoard()) return Fail();

  ZORV_LoadGameSave(&UNIFCart);
  GameInterface = UNIFGI;
  return 1;
}

void UNIFGI(int h) {
  switch (h) {
    case GI_RESETM2:
      if (UNIFCart.Reset) UNIFCart.Reset();
      break;
    case GI_POWER:
      if (UNIFCart.Power) UNIFCart.Power();
      if (chrram) std::memset(chrram, 0, chrramsize);
      break;
    case GI_CLOSE:
      ZORV_SaveGameSave(&UNIFCart);
      if (UNIFCart.Close) UNIFCart.Close();
      FreeUNIF();
      // Nothing may keep pointing into the freed chips.
      ResetCartMapping();
      break;
  }
}
