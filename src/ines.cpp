// The iNES loader.
//
// File: 16-byte header, a 512-byte trainer when header byte 6 bit 2 is set, PRG ROM (16 KiB
// units), CHR ROM (8 KiB units). The loader checks the file really holds what the header says
// before it allocates anything, repairs headers known to be wrong, registers the ROM with the
// cartridge layer and hands the cartridge to a board: the newer boards by mapper number (bmap),
// else the older boards' power-on (iNESPower) with their table MapInitTab.
#include "ines.h"
#include <cstdio>
#include <cstring>
#include <string>
#include "battery.h"
#include "boards/boards.h"
#include "boards/mmc1.h"
#include "boards/mmc3.h"
#include "bus.h"
#include "crc32.h"
#include "file.h"
#include "general.h"
#include "git.h"
#include "md5.h"
#include "memory.h"
#include "message.h"
#include "state.h"
#include "vsuni.h"
#include "x6502.h"

// Reads an iNES image into memory, works out its mapper, mirroring and battery setting, and drives
// the cartridge through its life. iNESLoad parses the header, loads and hashes the ROM, then lets
// CheckHInfo and the VS check adjust the shared globals before mirroring is set and a board is
// chosen. NewiNES_Init picks a newer board from bmap; when it finds none, iNESLoad falls back to
// iNESPower. From then on iNESGI handles reset, power and close through the hooks in iNESCart, and
// close frees what the load allocated.
iNES_HEADER head;
CartInfo iNESCart;
int MapperNo = 0;
uint8 iNESMirroring = 0;
uint32 ROM_size = 0, VROM_size = 0;
uint8 *ROM = nullptr, *VROM = nullptr;
// Null unless the header announced a trainer; iNESGI relies on that to decide whether to place one
// at power-on.
uint8 *trainerpoo = nullptr;
uint32 iNESGameCRC32 = 0;

// ---- Tables ----

namespace {

// One row is matched against iNESGameCRC32 by ApplyInputPreset, so the CRC has to be computed
// before the table is searched.
struct InputPreset {
  uint32 crc32;
  int input1, input2, inputfc;  // InputPortKind, InputPortKind, ExpansionKind; -1 keeps the user's
};

// Games that need particular devices, by CRC-32 of PRG then CHR.
constexpr InputPreset kInputPresets[] = {
    {0x3A1694F9, 1, 1, 3},    // gamepads and the four-player adapter
    {0xAF4010EA, 1, 4, -1},   // gamepad and power pad side B
    {0xE9A7FE9E, -1, 6, 0},   // mouse on port 2
};

// The key is the second half of the digest, as MD5Part(iNESCart.MD5 + 8) returns it. The VS check
// gets the first half, so the two kinds of key are not interchangeable.
struct BadImage {
  uint64 md5partial;  // MD5 bytes 8-15, byte 8 most significant
  const char *title;
};

// A title may appear on several rows, one for each bad image: "Dragon Ball" has three. A match
// only prints a message; the game is still loaded.
constexpr BadImage kBadROMImages[] = {
    {0xECF78D8A13A030A6ull, "Ai Sensei no Oshiete"},
    {0x10F90BA5BD55C22Eull, "Alien Syndrome"},
    {0x4712856D3E12F21Full, "Akumajou Densetsu"},
    {0x0D69AB3AD28AD1C2ull, "Banana"},
    {0x85D2C348A161CDBFull, "Bio Senshi Dan"},
    {0x18FDB7C16AA8CB5Cull, "Bucky O'Hare"},
    {0xE27C48302108D11Bull, "Chibi Maruko Chan"},
    {0x9D1F505C6BA507BFull, "Contra"},
    {0x60936436D3EA0AB6ull, "Crisis Force"},
    {0xCF31097DDBB03C5Dull, "Crystalis (Prototype)"},
    {0x92080A8CE94200EAull, "Digital Devil Story II"},
    {0x97F133D8BC1C28DBull, "Dragon Ball"},
    {0x6C2A2F95C2FE4B6Eull, "Dragon Ball"},
    {0x767AAFF62963C58Full, "Dragon Ball"},
    {0x500B267ABB323005ull, "Dragon Warrior 4"},
    {0x02BDCF375704784Bull, "Erika to Satoru no Yume Bouken"},
    {0xD4FEA9D2633B9186ull, "Famista 91"},
    {0xFDF8C812839B61F0ull, "Famista 92"},
    {0xB5BB1D0FB47D0850ull, "Famista 93"},
    {0x30471E773F7CDC89ull, "Famista 94"},
    {0x76C5C44FFB4A0BD7ull, "Fantasy Zone"},
    {0x27DA2B0C500DC346ull, "Fire Emblem"},
    {0xB470BFB90E2B1049ull, "Fire Emblem Gaiden"},
    {0x23214FE456FBA2CEull, "Ganbare Goemon 2"},
    {0xBF8B22524E8329D9ull, "Ganbare Goemon Gaiden"},
    {0xA97041C3DA0134E3ull, "Gegege no Kitarou 2"},
    {0x805DB49A86DB5449ull, "Goonies"},
    {0xC5ABDAA65AC49B6Bull, "Gradius 2"},
    {0x04AFAE4AD480C11Cull, "Gradius 2"},
    {0x9B4BAD37B5498992ull, "Gradius 2"},
    {0xB068D4AC10EF848Eull, "Highway Star"},
    {0xBF5175271E5019C3ull, "Kaiketsu Yanchamaru 3"},
    {0xFB4B508A236BBBA3ull, "Salamander"},
    {0x3716C4BEBF885344ull, "Super Mario Bros."},
    {0x1895AFC6EEF26C7Dull, "Super Mario Bros."},
    {0x103FC85D978B861Bull, "Sweet Home"},
    {0xFFFDA4407D80885Aull, "Sweet Home"},
};

// Games whose header lacks the battery bit, by MD5 bytes 8-15.
constexpr uint64 kSavie[] = {
    0x498C10DC463CFE95ull, 0x6917FFCACA2D8466ull, 0xD63DCC68C2B20ADCull, 0x012DF596E2B31174ull,
    0xF6B359A720549ECDull, 0x5A30DA1D9B4AF35Dull, 0x2EE3417BA8B69706ull, 0xEBBCE5A54CF3ECC0ull,
    0x6A858DA551BA239Eull, 0xA40666740B7D22FEull, 0x77B811B2760104B9ull, 0x11B69122EFE86E8Cull,
    0xA70B495314F4D075ull, 0xC04361E499748382ull, 0xB72EE2337CED5792ull, 0x2B7103B7A27BD72Full,
    0x854D7947A3177F57ull, 0xB0BCC02C843C1B79ull, 0x4A1F5336B86851B6ull, 0x2DCF3A98C7937C22ull,
    0x733026B6B72F2470ull, 0x98E55E09DFCC7533ull, 0x8DA46DB592A1FCF4ull, 0x91A6846D3202E3D6ull,
    0xEDBA17A2C4608D20ull, 0x94B9484862A26CBAull, 0x04A31647DE80FDABull, 0x9AA1DC16C05E7DE5ull,
    0x1B084107D0878BD0ull, 0x836C0FF4F3E06E45ull,
};

// Both fields are codes, not plain values. Mapper 0x800 | 51 is 0x833: bit 0x800 drops the CHR ROM
// and 0x833 & 0xFF gives back 51.
struct HeaderFix {
  uint32 crc32;
  int mapper;  // -1 keep; bit 0x800 drop the CHR ROM; low 8 bits the mapper number
  int mirror;  // -1 keep; 8 not four-screen; else the mirroring code
};

// Headers known to be wrong, by CRC-32 of PRG then CHR.
constexpr HeaderFix kHeaderFixes[] = {
    {0xA912B064, 0x800 | 51, 8},
    {0x243A8735, 32, 20},  // one-screen, wired
    {0xA5E6BAF9, 4, 5},    // vertical, wired
    {0xBA51AC6F, 78, 2},
    {0xCFB224E6, -1, 1},
    {0x9CBADC25, 5, 8},
};

// The init function gets iNESCart once, at load time. Several numbers may share one function, as
// 90 and 160 do, but a number listed twice would only ever reach its first row.
struct NewBoard {
  int number;
  void (*init)(CartInfo *);
};

// The newer boards, by iNES mapper number.
constexpr NewBoard bmap[] = {
    {0, NROM_Init},
    {1, Mapper1_Init},
    {2, UNROM_Init},
    {3, CNROM_Init},
    {4, Mapper4_Init},
    {5, Mapper5_Init},
    {7, ANROM_Init},
    {11, Mapper11_Init},
    {12, Mapper12_Init},
    {13, CPROM_Init},
    {15, Mapper15_Init},
    {16, Mapper16_Init},
    {19, Mapper19_Init},
    {23, Mapper23_Init},
    {36, Mapper36_Init},
    {37, Mapper37_Init},
    {38, Mapper38_Init},
    {43, Mapper43_Init},
    {44, Mapper44_Init},
    {45, Mapper45_Init},
    {47, Mapper47_Init},
    {49, Mapper49_Init},
    {52, Mapper52_Init},
    {57, Mapper57_Init},
    {58, BMCGK192_Init},
    {60, BMCD1038_Init},
    {66, MHROM_Init},
    {68, Mapper68_Init},
    {70, Mapper70_Init},
    {74, Mapper74_Init},
    {78, Mapper78_Init},
    {87, Mapper87_Init},
    {88, Mapper88_Init},
    {90, Mapper90_Init},
    {93, SUNSOFT_UNROM_Init},
    {94, Mapper94_Init},
    {95, Mapper95_Init},
    {105, Mapper105_Init},
    {107, Mapper107_Init},
    {108, Mapper108_Init},
    {112, Mapper112_Init},
    {113, Mapper113_Init},
    {114, Mapper114_Init},
    {115, Mapper115_Init},
    {116, Mapper116_Init},
    {117, Mapper117_Init},
    {118, TKSROM_Init},
    {119, Mapper119_Init},
    {121, Mapper121_Init},
    {132, UNL22211_Init},
    {133, SA72008_Init},
    {134, Mapper134_Init},
    {136, TCU02_Init},
    {137, S8259D_Init},
    {138, S8259B_Init},
    {139, S8259C_Init},
    {140, Mapper140_Init},
    {141, S8259A_Init},
    {142, UNLKS7032_Init},
    {143, TCA01_Init},
    {144, Mapper144_Init},
    {145, SA72007_Init},
    {146, SA0161M_Init},
    {147, TCU01_Init},
    {148, SA0037_Init},
    {149, SA0036_Init},
    {150, S74LS374N_Init},
    {152, Mapper152_Init},
    {153, Mapper153_Init},
    {154, Mapper154_Init},
    {155, Mapper155_Init},
    {160, Mapper90_Init},
    {163, Mapper163_Init},
    {164, Mapper164_Init},
    {165, Mapper165_Init},
    {171, Mapper171_Init},
    {172, Mapper172_Init},
    {173, Mapper173_Init},
    {180, Mapper180_Init},
    {181, Mapper181_Init},
    {182, Mapper182_Init},
    {183, Mapper183_Init},
    {184, Mapper184_Init},
    {185, Mapper185_Init},
    {186, Mapper186_Init},
    {187, Mapper187_Init},
    {188, Mapper188_Init},
    {189, Mapper189_Init},
    {191, Mapper191_Init},
    {192, Mapper192_Init},
    {194, Mapper194_Init},
    {195, Mapper195_Init},
    {196, Mapper196_Init},
    {197, Mapper197_Init},
    {198, Mapper198_Init},
    {199, Mapper199_Init},
    {200, Mapper200_Init},
    {205, Mapper205_Init},
    {206, DEIROM_Init},
    {208, Mapper208_Init},
    {209, Mapper209_Init},
    {210, Mapper210_Init},
    {211, Mapper211_Init},
    {215, Mapper215_Init},
    {216, Mapper216_Init},
    {217, Mapper217_Init},
    {218, UNLA9711_Init},
    {219, UNLA9746_Init},
    {221, UNLN625092_Init},
    {222, Mapper222_Init},
    {226, Mapper226_Init},
    {235, Mapper235_Init},
    {240, Mapper240_Init},
    {243, S74LS374NA_Init},
    {245, Mapper245_Init},
    {249, Mapper249_Init},
    {250, Mapper250_Init},
    {254, Mapper254_Init},
};

}  // namespace

// ---- Loading ----

// 64 bits of the digest, the first byte most significant.
static uint64 MD5Part(const uint8 *md5) {
  // Shifting before each OR leaves the first byte on top: bytes 12 34 ... give 0x1234..., the same
  // order as the constants in the tables, whatever the host's byte order.
  uint64 v = 0;
  for (int x = 0; x < 8; x++) v = (v << 8) | md5[x];
  return v;
}

// Ripper tools wrote their names into the unused header bytes, where they read as mapper bits.
static void CleanHeader(uint8 *h) {
  // Clears bytes 7 to 15. Left alone, the "D" in byte 7 is 0x44, whose high nibble would add 64 to
  // the mapper number and turn mapper 1 into 65.
  if (!std::memcmp(h + 7, "DiskDude", 8) || !std::memcmp(h + 7, "demiforce", 9))
    std::memset(h + 7, 0, 9);
  // Without "Dis" in front, byte 7 may hold a real mapper nibble, so only bytes 10 to 15 are
  // cleared.
  if (!std::memcmp(h + 10, "Ni03", 4)) {
    if (!std::memcmp(h + 7, "Dis", 3))
      std::memset(h + 7, 0, 9);
    else
      std::memset(h + 10, 0, 6);
  }
}

// Zero has to stay zero, because a VROM_size of 0 is what makes NewiNES_Init create CHR RAM.
static uint32 RoundBanks(uint32 n) { return n ? uppow2(n) : 0; }

// The CHR RAM made for a cartridge without CHR ROM comes from the other allocator.
static bool vromIsRAM = false;

// Picks the deallocator that matches how VROM was allocated. UNIFchrrama is cleared first when it
// points at the same block, and the flag is reset so that the next game's CHR ROM does not go to
// the wrong allocator.
static void FreeCHR(void) {
  if (UNIFchrrama == VROM) UNIFchrrama = nullptr;
  if (vromIsRAM)
    ZORV_gfree(VROM);
  else if (VROM)
    ZORV_free(VROM);
  VROM = nullptr;
  vromIsRAM = false;
}

// Serves both failed loads and GI_CLOSE. The pointers are nulled, so a second call frees nothing
// twice. ROM comes from ZORV_malloc but the trainer from ZORV_gmalloc, hence the two free
// functions.
static void FreeROM(void) {
  FreeCHR();
  if (ROM) ZORV_free(ROM);
  if (trainerpoo) ZORV_gfree(trainerpoo);
  ROM = trainerpoo = nullptr;
}

// Hands the file back untouched to the next loader.
static int Reject(ZORVFILE *fp) {
  ZORV_rewind(fp);
  return 0;
}

static void Damaged(const char *name) {
  ZORV_PrintError("The iNES file \"%s\" is damaged: it ends before the ROM data its header gives.",
                  name);
}

// The element size is 1, so the result is a byte count and a partial read counts as failure.
static bool ReadAll(void *p, uint32 n, ZORVFILE *fp) { return ZORV_fread(p, 1, n, fp) == n; }

// Called before CheckHInfo, so it shows what the header says and not the corrected values. The PRG
// count is the rounded one: a file with 3 banks prints 4.
static void PrintInformation(void) {
  static const char *const kMirrorNames[] = {"Horizontal", "Vertical", "None(Four-screen)"};
  const char *mirror = kMirrorNames[iNESMirroring == 2 ? 2 : (iNESMirroring & 1)];
  char md5[33];
  // Each call writes two digits and a terminator that the next call overwrites; the last
  // terminator lands in md5[32], which is why the buffer has 33 bytes.
  for (int x = 0; x < 16; x++) std::snprintf(md5 + 2 * x, 3, "%02x", iNESCart.MD5[x]);
  ZORV_printf(" PRG ROM:  %3d x 16KiB\n CHR ROM:  %3d x  8KiB\n ROM CRC32:  0x%08lx\n",
              static_cast<int>(ROM_size), head.VROM_size,
              static_cast<unsigned long>(iNESGameCRC32));
  ZORV_printf(" ROM MD5:  0x%s\n", md5);
  ZORV_printf(" Mapper:  %d\n Mirroring: %s\n", MapperNo, mirror);
  if (head.ROM_type & 2) ZORV_printf(" Battery-backed.\n");
  if (head.ROM_type & 4) ZORV_printf(" Trained.\n");
}

static void ApplyInputPreset(void) {
  if (!ZORVGameInfo) return;
  for (const InputPreset &p : kInputPresets) {
    if (p.crc32 != iNESGameCRC32) continue;
    // Values are copied as they stand, -1 included, which is the code for "not set" in
    // ZORVGameInfo.
    ZORVGameInfo->input[0] = p.input1;
    ZORVGameInfo->input[1] = p.input2;
    ZORVGameInfo->inputfc = p.inputfc;
    break;
  }
}

// Needs the MD5 and CRC already computed, and must run before CHR is mapped and a board is chosen,
// since it may free VROM and change MapperNo or iNESMirroring. The bits of tofix select the
// message parts: 1 mapper, 2 mirroring, 4 battery, 8 CHR ROM dropped.
void CheckHInfo(void) {
  const uint64 partial = MD5Part(iNESCart.MD5 + 8);
  int tofix = 0;

  for (const BadImage &b : kBadROMImages) {
    if (b.md5partial != partial) continue;
    ZORV_PrintError(
        "The copy game you have loaded, \"%s\", is bad, and will not work properly on Zorvane.",
        b.title);
    break;
  }

  for (const HeaderFix &f : kHeaderFixes) {
    if (f.crc32 != iNESGameCRC32) continue;
    // This test has to come first: -1 has every bit set, so it would otherwise pass the 0x800 test
    // and drop the CHR ROM.
    if (f.mapper >= 0) {
      if ((f.mapper & 0x800) && VROM_size) {
        FreeCHR();
        // With the count at zero, iNESLoad skips the CHR ROM mapping and a newer board is given
        // CHR RAM instead.
        VROM_size = 0;
        tofix |= 8;
      }
      if (MapperNo != (f.mapper & 0xFF)) {
        MapperNo = f.mapper & 0xFF;
        tofix |= 1;
      }
    }
    if (f.mirror >= 0) {
      // Code 8 only takes four-screen away, falling back to horizontal; a header that already says
      // horizontal or vertical is kept.
      if (f.mirror == 8) {
        if (iNESMirroring == 2) {
          iNESMirroring = 0;
          tofix |= 2;
        }
      } else if (iNESMirroring != f.mirror) {
        // One-screen codes cannot be said in a header: changed silently.
        int plain = f.mirror & ~4;
        // Masking bit 2 removes the "wired" flag before comparing. Code 5 gives 1, reported only
        // if the header did not say vertical; code 20 gives 16, which is above 2 and so is not
        // reported.
        if (plain <= 2 && plain != iNESMirroring) tofix |= 2;
        iNESMirroring = static_cast<uint8>(f.mirror);
      }
    }
    break;
  }

  for (uint64 s : kSavie) {
    if (s == partial && !(head.ROM_type & 2)) {
      // Set in head itself, because iNESLoad reads this bit again afterwards to set
      // iNESCart.battery and to attach the save memory.
      head.ROM_type |= 2;
      tofix |= 4;
      break;
    }
  }

  // These boards never have four-screen; 99 always has.
  if ((MapperNo == 118 || MapperNo == 24 || MapperNo == 26) && iNESMirroring == 2) {
    iNESMirroring = 0;
    tofix |= 2;
  }
  if (MapperNo == 99) iNESMirroring = 2;

  if (!tofix) return;
  // Indexed by the low two bits, so the wired flag drops out: code 5 & 3 is 1, "Vertical".
  static const char *const kFixMirror[] = {"Horizontal", "Vertical", "Four-screen", "Four-screen"};
  std::string line =
      "The iNES header contains incorrect information.  For now, the information will be "
      "corrected in RAM.  ";
  char buf[128];
  if (tofix & 1) {
    std::snprintf(buf, sizeof buf, "The mapper number should be set to %d.  ", MapperNo);
    line += buf;
  }
  if (tofix & 2) {
    std::snprintf(buf, sizeof buf, "Mirroring should be set to \"%s\".  ",
                  kFixMirror[iNESMirroring & 3]);
    line += buf;
  }
  if (tofix & 4) line += "The battery-backed bit should be set.  ";
  if (tofix & 8) line += "This game should not have any CHR ROM.  ";
  line += "\n";
  ZORV_printf("%s", line.c_str());
}

int iNESLoad(const char *name, ZORVFILE *fp) {
  uint8 raw[16];
  const uint64 got = ZORV_fread(raw, 1, sizeof raw, fp);
  // The length is tested first so that memcmp never looks at bytes that were not read. A file
  // without the signature is turned down silently, since another loader may know it; after this
  // point a short file gets a message.
  if (got < 4 || std::memcmp(raw, "NES\x1a", 4)) return Reject(fp);
  if (got < sizeof raw) {
    ZORV_PrintError("The iNES file \"%s\" is damaged: its header is cut short.", name);
    return Reject(fp);
  }

  // Drops the previous game's hooks and save pointers. iNESGI calls a hook whenever it is not
  // null, so a stale one would run.
  std::memset(&iNESCart, 0, sizeof iNESCart);
  CleanHeader(raw);
  std::memcpy(&head, raw, sizeof head);

  const uint32 prgbanks = head.ROM_size ? head.ROM_size : 256;
  const uint32 chrbanks = head.VROM_size;
  const uint32 trainer = (head.ROM_type & 4) ? 512 : 0;
  ROM_size = RoundBanks(prgbanks);
  VROM_size = RoundBanks(chrbanks);
  // Byte 6 supplies the low nibble and byte 7 the high one: 0x41 and 0x10 give 4 | 0x10, mapper
  // 20.
  MapperNo = (head.ROM_type >> 4) | (head.ROM_type2 & 0xF0);
  iNESMirroring = (head.ROM_type & 8) ? 2 : (head.ROM_type & 1);

  // The header is only a claim: the file must hold all of it before anything is allocated.
  const uint64 need = trainer + uint64(prgbanks) * 0x4000 + uint64(chrbanks) * 0x2000;
  // The need is counted from the unrounded banks: 3 PRG and 1 CHR without a trainer need 49152 +
  // 8192 = 57344 bytes. A negative size or position skips the test and leaves a short file to
  // ReadAll. total < pos is checked before subtracting, as the negative difference would turn into
  // a huge unsigned number.
  const long total = ZORV_fgetsize(fp), pos = ZORV_ftell(fp);
  if (total >= 0 && pos >= 0 && (total < pos || uint64(total - pos) < need)) {
    Damaged(name);
    return Reject(fp);
  }

  ROM = static_cast<uint8 *>(ZORV_malloc(ROM_size * 0x4000));
  if (!ROM) return Reject(fp);
  // Banks added by rounding keep this fill: with 3 banks in the file, the fourth stays 0xFF.
  std::memset(ROM, 0xFF, ROM_size * 0x4000);
  if (VROM_size) {
    VROM = static_cast<uint8 *>(ZORV_malloc(VROM_size * 0x2000));
    if (!VROM) {
      FreeROM();
      return Reject(fp);
    }
    std::memset(VROM, 0xFF, VROM_size * 0x2000);
  }
  if (trainer) trainerpoo = static_cast<uint8 *>(ZORV_gmalloc(512));

  // The order of the reads is the order in the file: trainer, PRG, CHR. Only the banks present in
  // the file are read, not the rounded count.
  if ((trainer && !ReadAll(trainerpoo, 512, fp)) || !ReadAll(ROM, prgbanks * 0x4000, fp) ||
      (chrbanks && !ReadAll(VROM, chrbanks * 0x2000, fp))) {
    FreeROM();
    Damaged(name);
    return Reject(fp);
  }

  ResetCartMapping();
  ResetExState(nullptr, nullptr);
  SetupCartPRGMapping(0, ROM, ROM_size * 0x4000, 0);

  md5_context md5;
  md5_starts(&md5);
  md5_update(&md5, ROM, ROM_size * 0x4000);
  // Both hashes cover the rounded buffers, 0xFF padding included, but not the trainer. The CRC of
  // CHR continues from that of PRG. Changing the padding or the rounding would change the keys,
  // and the tables above would stop matching.
  iNESGameCRC32 = CalcCRC32(0, ROM, ROM_size * 0x4000);
  if (VROM_size) {
    md5_update(&md5, VROM, VROM_size * 0x2000);
    iNESGameCRC32 = CalcCRC32(iNESGameCRC32, VROM, VROM_size * 0x2000);
  }
  md5_finish(&md5, iNESCart.MD5);
  if (ZORVGameInfo) std::memcpy(ZORVGameInfo->MD5, iNESCart.MD5, sizeof iNESCart.MD5);
  iNESCart.CRC32 = iNESGameCRC32;

  PrintInformation();
  ApplyInputPreset();
  CheckHInfo();
  // Receives pointers to the mapper and mirroring, so it has to come before both are used below.
  ZORV_VSUniCheck(MD5Part(iNESCart.MD5), &MapperNo, &iNESMirroring);

  // Held back until here because CheckHInfo may have freed the CHR ROM.
  if (VROM_size) SetupCartCHRMapping(0, VROM, VROM_size * 0x2000, 0);

  if (iNESMirroring == 2) {
    std::memset(BoardExtraNTRAM, 0, 2048);
    SetupCartMirroring(4, 1, BoardExtraNTRAM);
  } else if (iNESMirroring >= 16) {
    // Codes from 16 up become types 2 and 3 by bit 0: 16 and 20 give 2, 17 gives 3.
    SetupCartMirroring((iNESMirroring & 1) + 2, 1, nullptr);
  } else {
    // Bit 2 becomes the second argument: code 5 gives type 1 with 1, plain vertical gives type 1
    // with 0.
    SetupCartMirroring(iNESMirroring & 1, (iNESMirroring & 4) >> 2, nullptr);
  }

  iNESCart.battery = (head.ROM_type & 2) ? 1 : 0;
  iNESCart.mirror = iNESMirroring;

  if (!NewiNES_Init(MapperNo)) {
    iNESCart.Power = iNESPower;
    // The older boards' work RAM; the save file, when there is one, fills it next.
    std::memset(BoardWRAM, 0, 8192);
    if (head.ROM_type & 2) {
      iNESCart.SaveGame[0] = BoardWRAM;
      iNESCart.SaveGameLen[0] = 8192;
    }
  }

  // Comes after the board's init or the fallback above, either of which may have filled in the
  // SaveGame entries.
  ZORV_LoadGameSave(&iNESCart);
  GameInterface = iNESGI;
  ZORV_printf("\n");
  return 1;
}

// Returns 1 when a newer board took the cartridge and 0 when the number is not in bmap, which
// tells iNESLoad to use the older boards.
int NewiNES_Init(int number) {
  if (ZORVGameInfo && ZORVGameInfo->type == GIT_VSUNI)
    AddExState(ZORV_VSUNI_STATEINFO, SFNESTED, 0, nullptr);
  for (const NewBoard &b : bmap) {
    if (b.number != number) continue;
    UNIFchrrama = nullptr;
    if (!VROM_size) {
      // Mapper 13 gets 16 KiB of CHR RAM, the others 8 KiB.
      const uint32 size = number == 13 ? 16384 : 8192;
      VROM = static_cast<uint8 *>(ZORV_gmalloc(size));
      // Tells FreeCHR that this block came from ZORV_gmalloc.
      vromIsRAM = true;
      std::memset(VROM, 0, size);
      UNIFchrrama = VROM;
      SetupCartCHRMapping(0, VROM, size, 1);
      AddExState(VROM, size, 0, "CHRR");
    }
    if (head.ROM_type & 8) AddExState(BoardExtraNTRAM, 2048, 0, "EXNR");
    // Runs last, so the board finds its CHR memory already allocated and mapped.
    b.init(&iNESCart);
    return 1;
  }
  return 0;
}

// A trainer that the board's memory at $7000 cannot hold is served by this handler instead.
static uint8 TrainerRead(uint32 A) { return trainerpoo[A & 0x1FF]; }

void iNESGI(int h) {
  switch (h) {
    case GI_RESETM2:
      if (MapperReset) MapperReset();
      if (iNESCart.Reset) iNESCart.Reset();
      break;
    case GI_POWER:
      if (iNESCart.Power) iNESCart.Power();
      // The trainer goes in after Power, through the normal CPU handlers, so it reaches whatever
      // the board has mapped at $7000.
      if (trainerpoo) {
        for (uint32 x = 0; x < 512; x++) {
          X6502_DMW(0x7000 + x, trainerpoo[x]);
          // Reading back shows whether the write held. The first byte that differs hands the whole
          // range to TrainerRead, where $7003 & 0x1FF picks byte 3.
          if (X6502_DMR(0x7000 + x) != trainerpoo[x]) {
            SetReadHandler(0x7000, 0x71FF, TrainerRead);
            break;
          }
        }
      }
      break;
    case GI_CLOSE:
      // Written first, while the memory that SaveGame points to is still there; Close may release
      // it.
      ZORV_SaveGameSave(&iNESCart);
      if (iNESCart.Close) iNESCart.Close();
      FreeROM();
      if (MapClose) MapClose();
      // An older board's hooks end with its game: a newer board loaded next never sees them.
      MapperReset = nullptr;
      MapStateRestore = nullptr;
      MapClose = nullptr;
      // Nothing may keep pointing into the freed ROM.
      ResetCartMapping();
      break;
  }
}
