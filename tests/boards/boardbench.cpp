/*
 * Builds images whose banks carry their own numbers, runs a board on them and turns what it maps
 * into one line of text. Load passes an image through a file to the real loader, while StartBoard
 * registers chips in memory and calls a board's init directly. Both table runners then hand each
 * row to RunRow, which plays the steps through Do, compares View and closes. The core and the
 * bench keep their state in globals, so one board has to be closed before the next is started.
 */
#include "boards/boardbench.h"
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <cstring>
#include "bus.h"
#include "driver.h"
#include "ines.h"
#include "ppu.h"
#include "unif.h"
#include "x6502.h"
#include "zorv.h"

namespace boardbench {

namespace {
// What a floating read returns during View(): no bench image has this many banks.
constexpr uint8 kOpenBus = 0xEE;

// StartBoard's chips and cartridge record.
std::vector<uint8> benchPRG, benchCHR;
// Kept at file scope because Close still calls the board's Close hook through it after StartBoard
// has returned.
CartInfo benchCart;
// True from StartBoard until Close, which then also has to undo the registration made by hand.
bool boardStarted = false;
}  // namespace

// Fill values are single bytes, so bank numbers wrap: in a 4 MiB image 8 KiB bank 256 holds 0
// again.
std::vector<uint8> MakeImage(const Rom &rom) {
  const uint32 prgbanks = rom.prg16 ? rom.prg16 : 256;
  std::vector<uint8> f(16, 0);
  std::memcpy(f.data(), "NES\x1a", 4);
  f[4] = static_cast<uint8>(rom.prg16);
  f[5] = static_cast<uint8>(rom.chr8);
  // The mapper number is split over two header bytes: 157 (0x9D) puts 0xD in the high nibble here
  // and 0x90 in byte 7.
  f[6] = static_cast<uint8>(((rom.mapper & 0x0F) << 4) | (rom.flags6 & 0x0F));
  f[7] = static_cast<uint8>(rom.mapper & 0xF0);
  // The 512 trainer bytes must come between the header and the PRG data, or every bank would be
  // shifted.
  if (rom.flags6 & 4)
    for (int x = 0; x < 512; x++) f.push_back(static_cast<uint8>(x));
  for (uint32 b = 0; b < prgbanks * 2; b++) f.insert(f.end(), 0x2000, static_cast<uint8>(b));
  for (uint32 b = 0; b < rom.chr8 * 8; b++) f.insert(f.end(), 0x400, static_cast<uint8>(b));
  return f;
}

std::vector<uint8> MakeUNIF(const std::vector<UnifChunk> &chunks) {
  std::vector<uint8> f(32, 0);
  std::memcpy(f.data(), "UNIF", 4);
  f[4] = 7;
  for (const UnifChunk &c : chunks) {
    // A short id is padded with zero bytes and a long one cut, so the chunk header keeps its fixed
    // size.
    for (size_t x = 0; x < 4; x++) f.push_back(x < c.id.size() ? uint8(c.id[x]) : 0);
    // A given length changes only the header; the data is still written whole, which is how a
    // damaged file is made.
    const uint32 len = static_cast<uint32>(c.len < 0 ? int64(c.data.size()) : c.len);
    // Low byte first: 0x8000 becomes 00 80 00 00.
    for (int x = 0; x < 4; x++) f.push_back(static_cast<uint8>(len >> (8 * x)));
    f.insert(f.end(), c.data.begin(), c.data.end());
  }
  return f;
}

UnifChunk UnifText(const std::string &id, const std::string &text) {
  UnifChunk c{id, std::vector<uint8>(text.begin(), text.end())};
  c.data.push_back(0);
  return c;
}

UnifChunk UnifByte(const std::string &id, uint8 v) { return UnifChunk{id, {v}}; }

// With unit 0x2000 and first 4, bytes 0 to 0x1FFF hold 4 and byte 0x2000 starts the 5s.
static UnifChunk Numbered(const std::string &id, uint32 bytes, uint8 first, uint32 unit) {
  UnifChunk c{id, std::vector<uint8>(bytes)};
  for (uint32 x = 0; x < bytes; x++) c.data[x] = static_cast<uint8>(first + x / unit);
  return c;
}

UnifChunk UnifPRG(const std::string &id, uint32 bytes, uint8 first) {
  return Numbered(id, bytes, first, 0x2000);
}

UnifChunk UnifCHR(const std::string &id, uint32 bytes, uint8 first) {
  return Numbered(id, bytes, first, 0x400);
}

bool LoadUNIF(const std::vector<UnifChunk> &chunks, const std::string &name) {
  return LoadFile(WriteFile(name, MakeUNIF(chunks)));
}

// A folder of this run's own, made fresh (a process number is reused soon on a busy machine,
// and a folder named after one could hold an earlier run's saves) and removed at exit.
std::string TempFolder() {
  static std::string dir;
  if (dir.empty()) {
    std::string tmpl = ::testing::TempDir() + "zorv_bench_XXXXXX";
    // mkdtemp replaces the X characters in place, so tmpl holds the real name afterwards.
    if (mkdtemp(tmpl.data())) {
      dir = tmpl + "/";
      std::atexit([] {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
      });
    } else {
      // In this fallback the shared folder is not registered for removal, since remove_all would
      // take other programs' files with it.
      ADD_FAILURE() << "no temporary folder for the board bench";
      dir = ::testing::TempDir();
    }
  }
  return dir;
}

std::string WriteFile(const std::string &name, const std::vector<uint8> &bytes) {
  std::string path = TempFolder() + name;
  FILE *fp = std::fopen(path.c_str(), "wb");
  // Recorded without stopping: the path is returned anyway and the caller goes on with it.
  EXPECT_NE(fp, nullptr) << path;
  if (!fp) return path;
  if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), fp);
  std::fclose(fp);
  return path;
}

// Initialises every time because Close shuts the core down. A refused file leaves the core
// initialised, so callers use Close in that case too.
bool LoadFile(const std::string &path) {
  EXPECT_EQ(ZORVI_Initialize(), 1);
  return ZORVI_LoadGame(path.c_str()) != nullptr;
}

// The name depends on the mapper number alone, so a second image for the same mapper replaces the
// first.
bool Load(const Rom &rom) {
  return LoadFile(WriteFile("bench_" + std::to_string(rom.mapper) + ".nes", MakeImage(rom)));
}

void StartBoard(void (*init)(CartInfo *), uint32 prg16, uint32 chr8) {
  EXPECT_EQ(ZORVI_Initialize(), 1);
  ResetExState(nullptr, nullptr);  // rows of an earlier board never reach this one
  benchPRG.clear();
  for (uint32 b = 0; b < prg16 * 2; b++) benchPRG.insert(benchPRG.end(), 0x2000, uint8(b));
  benchCHR.clear();
  for (uint32 b = 0; b < chr8 * 8; b++) benchCHR.insert(benchCHR.end(), 0x400, uint8(b));
  ResetCartMapping();
  SetupCartPRGMapping(0, benchPRG.data(), static_cast<uint32>(benchPRG.size()), 0);
  if (chr8) {
    SetupCartCHRMapping(0, benchCHR.data(), static_cast<uint32>(benchCHR.size()), 0);
    UNIFchrrama = nullptr;
  } else {
    // Without CHR ROM the buffer becomes 8 KiB of zeroed RAM, and the final 1 in the mapping call
    // marks it writable.
    benchCHR.assign(0x2000, 0);
    SetupCartCHRMapping(0, benchCHR.data(), 0x2000, 1);
    UNIFchrrama = benchCHR.data();
  }
  SetupCartMirroring(MI_H, 0, nullptr);
  // Cleared before init, so a hook the board does not set stays null and is skipped here and in
  // Close.
  std::memset(&benchCart, 0, sizeof benchCart);
  init(&benchCart);
  // Installed before Power, so that handlers the board sets at power-on are not overwritten.
  ZORV_InstallDefaultHandlers();
  if (benchCart.Power) benchCart.Power();
  boardStarted = true;
}

void Close() {
  if (boardStarted) {
    // The board's own Close runs first, while its chips are still mapped.
    if (benchCart.Close) benchCart.Close();
    ResetCartMapping();
    UNIFchrrama = nullptr;
    GameStateRestore = nullptr;
    boardStarted = false;
  }
  ZORVI_CloseGame();
  ZORVI_Kill();
}

void Write(uint32 A, uint8 V) { BWrite[A](A, V); }

// The 1 KiB page of writable CHR RAM that pattern page i shows, or -1.
static long RAMPage(int i) {
  if (!(PPUCHRRAM & (1 << i))) return -1;
  // VPage[i] is indexed with the whole PPU address, so page i begins at i * 1024.
  const uint8 *p = &VPage[i][i * 1024];
  for (int c = 0; c < 32; c++) {
    if (!CHRptr[c] || !CHRram[c]) continue;
    if (p >= CHRptr[c] && p < CHRptr[c] + CHRsize[c]) return (p - CHRptr[c]) / 1024;
  }
  if (p >= BoardCHRRAM && p < BoardCHRRAM + 8192) return (p - BoardCHRRAM) / 1024;
  return -1;
}

// Only exact page starts match; a pointer into the middle of a page gives "?".
static const char *SlotName(const uint8 *p) {
  if (p == NTARAM) return "0";
  if (p == NTARAM + 0x400) return "1";
  if (p == BoardExtraNTRAM) return "2";
  if (p == BoardExtraNTRAM + 0x400) return "3";
  if (p == exntar) return "2";
  if (p == exntar + 0x400) return "3";
  return "?";
}

std::string View() {
  std::string s = "P:";
  // A floating read returns the last bus value, so a marker is planted there before each read and
  // the real value put back afterwards.
  const uint8 saved = X.DB;
  for (uint32 A = 0x6000; A <= 0xE000; A += 0x2000) {
    X.DB = kOpenBus;
    uint8 v = ARead[A](A);
    if (A != 0x6000) s += ",";
    s += v == kOpenBus ? "-" : std::to_string(v);
  }
  X.DB = saved;
  s += " C:";
  for (int i = 0; i < 8; i++) {
    if (i) s += ",";
    long r = RAMPage(i);
    if (r >= 0) s += 'r';
    s += std::to_string(r >= 0 ? r : VPage[i][i * 1024]);
  }
  s += " N:";
  for (int i = 0; i < 4; i++) s += SlotName(vnapage[i]);
  return s;
}

static int benchline;  // the next line the line steps run

std::string Do(const Step &s) {
  char b[8];
  // Tested first because a read carries its address in the low 16 bits: a read of $6000 is
  // 0x26000, which matches no case below.
  if (s.addr & kRead) {
    const uint32 A = s.addr & 0xFFFF;
    std::snprintf(b, sizeof b, "[%02x]", ARead[A](A));
    return b;
  }
  switch (s.addr) {
    case kCycles:
      // The count is a uint8, so one step runs at most 255 cycles.
      for (int n = 0; n < s.value; n++)
        if (MapIRQHook) MapIRQHook(1);
      break;
    case kLines:
      for (int n = 0; n < s.value; n++) {
        if (MMC5Hack && MMC5_hb) MMC5_hb(benchline);
        if (GameHBIRQHook) GameHBIRQHook();
        // Lines run from 0 to 240 and then wrap, 241 to a frame.
        benchline = benchline >= 240 ? 0 : benchline + 1;
      }
      break;
    case kIrq:
      break;
    default:
      Write(s.addr, s.value);
      return "";
  }
  // Only the ZORV_IQEXT bit is looked at, so interrupts from other sources do not show in the
  // trace.
  return (X.IRQlow & ZORV_IQEXT) ? "1" : "0";
}

static void RunRow(const Row &r) {
  std::string trace;
  benchline = 0;
  for (const Step &w : r.writes) trace += Do(w);
  // Rows without trace output expect the bare view. A mismatch does not return early, so Close is
  // still reached.
  EXPECT_EQ(View() + (trace.empty() ? "" : " T:" + trace), r.expect) << r.what;
  Close();
}

void RunTable(const std::vector<Row> &rows) {
  for (const Row &r : rows) {
    if (!Load(r.rom)) {
      ADD_FAILURE() << r.what << ": the image was not loaded";
      Close();
      continue;
    }
    RunRow(r);
  }
}

// Only the two chip sizes of r.rom are used; its mapper and flags6 have no effect here.
void RunBoardTable(void (*init)(CartInfo *), const std::vector<Row> &rows) {
  for (const Row &r : rows) {
    StartBoard(init, r.rom.prg16, r.rom.chr8);
    RunRow(r);
  }
}

}  // namespace boardbench
