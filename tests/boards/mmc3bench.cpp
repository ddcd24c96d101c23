/*
 * Drives cartridge boards through scripted writes, reads, clocks and resets, and turns what
 * results into text that tests compare. Start or StartUNIF brings a board up, Run plays the script
 * and returns a trace of IRQ levels and read bytes, and View names the banks mapped afterwards.
 * RunRoundTrips goes further: it saves state, disturbs the board, restores it and expects Probe to
 * give the same text. All of it works on the emulator's global tables and hooks, so one board is
 * up at a time and is closed before the next starts.
 */
#include "boards/mmc3bench.h"
#include <gtest/gtest.h>
#include <cstdio>
#include <cstring>
#include <set>
#include "boards/mmc3.h"
#include "bus.h"
#include "cart.h"
#include "crc32.h"
#include "oldboards.h"
#include "ppu.h"
#include "savestate.h"
#include "state.h"
#include "x6502.h"
#include "zorv.h"

namespace mmc3bench {

// The record of a board started by StartBoard (null for a loaded image): its reset and power
// stand in for the console's.
static CartInfo *started;
// Must be set before StartBoard runs, because the trampoline takes no argument that could carry
// the board's own init.
static void (*startinit)(CartInfo *);
static void StartTrampoline(CartInfo *info) {
  started = info;
  startinit(info);
}

bool IrqLine() { return (X.IRQlow & ZORV_IQEXT) != 0; }

// Appends '0' or '1' for an IRQ sample and two hex digits in brackets for a read; writes, resets,
// line changes and fetches add nothing. The scanline is borrowed for the run and put back at the
// end.
std::string Run(const std::vector<Op> &ops, int line) {
  std::string s;
  const int saved = scanline;
  scanline = line;
  for (const Op &o : ops) {
    // Whole-value codes are compared before the flag bits further down, so such a code is never
    // taken for a flagged address. What matches neither is a plain write.
    if (o.addr == kClock) {
      if (GameHBIRQHook) GameHBIRQHook();
      s += IrqLine() ? '1' : '0';
    } else if (o.addr == kSample) {
      s += IrqLine() ? '1' : '0';
    } else if (o.addr == kReset) {
      if (!started)
        ResetNES();
      else if (started->Reset)
        started->Reset();
    } else if (o.addr == kPower) {
      if (!started) {
        PowerNES();
      } else if (started->Power) {
        // Default handlers go in first so that the board's Power can lay its own over them, and
        // none from before the power cycle linger.
        ZORV_InstallDefaultHandlers();
        started->Power();
      }
    } else if (o.addr & kRead) {
      // A real read through the handler, so its side effects on the board count, unlike Peek.
      const uint32 a = o.addr & 0xFFFF;
      char b[8];
      std::snprintf(b, sizeof b, "[%02x]", ARead[a](a));
      s += b;
    } else if (o.addr == kInstr) {
      // Hands the whole cycle count over in one call, where kCycles gives the same hook single
      // cycles.
      if (MapIRQHook) MapIRQHook(o.value);
      s += IrqLine() ? '1' : '0';
    } else if (o.addr == kLine2) {
      if (GameHBIRQHook2) GameHBIRQHook2();
      s += IrqLine() ? '1' : '0';
    } else if (o.addr & kLine) {
      scanline = int(o.addr & 0xFFFF);
    } else if (o.addr & kCycles) {
      // The hook is tested again on each pass because a call may clear it. Only the final IRQ
      // level is traced, however many cycles ran.
      for (uint32 n = o.addr & 0xFFFF; n && MapIRQHook; n--) MapIRQHook(1);
      s += IrqLine() ? '1' : '0';
    } else if (o.addr & kFetch) {
      if (PPU_hook) PPU_hook(o.addr & 0xFFFF);
    } else {
      boardbench::Write(o.addr, o.value);
    }
  }
  scanline = saved;
  return s;
}

bool Start(const Board &b) {
  if (b.init) {
    // As a loader does before the board registers its rows.
    ResetExState(nullptr, nullptr);
    startinit = b.init;
    boardbench::StartBoard(StartTrampoline, b.rom.prg16, b.rom.chr8);
    return true;
  }
  // Clearing this sends later kReset and kPower steps to the console instead of a previous board's
  // record.
  started = nullptr;
  return boardbench::Load(b.rom);
}

bool StartUNIF(const std::vector<boardbench::UnifChunk> &chunks) {
  started = nullptr;
  return boardbench::LoadUNIF(chunks);
}

// The chip among ptr/size holding p, and p's offset in it; -1 when none does.
static int ChipOf(const uint8 *p, uint8 *const *ptr, const uint32 *size, uint32 *offset) {
  for (int c = 0; c < 32; c++) {
    if (ptr[c] && p >= ptr[c] && p < ptr[c] + size[c]) {
      *offset = uint32(p - ptr[c]);
      return c;
    }
  }
  return -1;
}

// ROM on chip 0 is a bare number, so bank 5 is "5", and on chip 2 it is "2:5". RAM is "r5"
// whatever its chip.
static std::string BankName(int chip, uint32 bank, bool ram) {
  std::string s = ram ? "r" : chip ? std::to_string(chip) + ":" : "";
  s += std::to_string(bank);
  return s;
}

static uint8 Peek(uint32 A);

std::string View() {
  std::string s = "P:";
  // Peek puts 0xEE on the data bus first, so getting 0xEE back is taken as nothing answering at
  // $6000 and shown as "-".
  const uint8 w = Peek(0x6000);
  s += w == 0xEE ? "-" : std::to_string(w);
  for (uint32 A = 0x8000; A <= 0xE000; A += 0x2000) {
    s += ",";
    // Page has one entry per 2K, each biased by its CPU address, so the full A is added: $A000
    // uses entry 20. The offset in the chip then gives the 8K bank.
    const uint8 *p = Page[A >> 11];
    uint32 off = 0;
    const int c = p ? ChipOf(p + A, PRGptr, PRGsize, &off) : -1;
    s += c < 0 ? "-" : BankName(c, off / 8192, PRGram[c]);
  }
  s += " C:";
  for (int i = 0; i < 8; i++) {
    if (i) s += ",";
    uint32 off = 0;
    const uint8 *p = VPage[i] + i * 1024;
    const int c = ChipOf(p, CHRptr, CHRsize, &off);
    if (c >= 0)
      s += BankName(c, off / 1024, CHRram[c]);
    else if (p >= BoardCHRRAM && p < BoardCHRRAM + 8192)
      s += "r" + std::to_string((p - BoardCHRRAM) / 1024);
    else if (p >= BoardExRAM && p < BoardExRAM + 32768)
      s += "x" + std::to_string((p - BoardExRAM) / 1024);
    else
      s += "?";
  }
  s += " N:";
  for (int i = 0; i < 4; i++) {
    const uint8 *p = vnapage[i];
    s += p == NTARAM ? "0" : p == NTARAM + 0x400 ? "1" : "?";
  }
  return s;
}

void RunTable(const std::vector<Row> &rows) {
  for (const Row &r : rows) {
    if (!Start(r.board)) {
      ADD_FAILURE() << r.what << ": the board did not start";
      boardbench::Close();
      continue;
    }
    EXPECT_EQ(Run(r.ops), r.trace) << r.what;
    EXPECT_EQ(View(), r.expect) << r.what;
    boardbench::Close();
  }
}

// ---- State rows ----

template <typename F>
static void EachRow(const SFORMAT *list, F &&f) {
  for (; list->v; list++) {
    if (list->s == SFNESTED)
      EachRow(static_cast<const SFORMAT *>(list->v), f);
    else
      f(*list);
  }
}

Snapshot Save() {
  Snapshot s;
  EachRow(SFMDATA, [&](const SFORMAT &r) {
    const uint8 *p = static_cast<const uint8 *>(r.v);
    // The size field also carries the SFMULTI flag, which must be masked off to leave the byte
    // count.
    s.rows.emplace_back(p, p + (r.s & ~SFMULTI));
  });
  s.irqlow = X.IRQlow;
  return s;
}

void Restore(const Snapshot &s) {
  size_t i = 0;
  EachRow(SFMDATA, [&](const SFORMAT &r) {
    // Rows are matched by position, not tag, so the list must keep the order it had in Save.
    if (i < s.rows.size()) std::memcpy(r.v, s.rows[i].data(), s.rows[i].size());
    i++;
  });
  X.IRQlow = s.irqlow;
  // Runs once the bytes are back, so the board can rebuild what it derives from them.
  if (GameStateRestore) GameStateRestore(0);
}

uint8 *StateRow(const char *tag) {
  uint8 *found = nullptr;
  EachRow(SFMDATA, [&](const SFORMAT &r) {
    // Compares four characters at most, and the first matching row wins.
    if (!found && r.desc && !std::strncmp(r.desc, tag, 4)) found = static_cast<uint8 *>(r.v);
  });
  return found;
}

std::vector<std::string> Tags() {
  std::vector<std::string> t;
  // A row without a description becomes an empty tag, so two of them fail the uniqueness check in
  // RunRoundTrips.
  EachRow(SFMDATA, [&](const SFORMAT &r) { t.emplace_back(r.desc ? r.desc : ""); });
  return t;
}

// ---- What the game sees ----

static uint8 Peek(uint32 A) {
  const int was = zorvindbg;
  zorvindbg = 1;
  const uint8 saved = X.DB;
  X.DB = 0xEE;
  uint8 v = ARead[A](A);
  X.DB = saved;
  zorvindbg = was;
  return v;
}

// The older boards' RAM areas, probed and scribbled when the game's state holds them.
struct OldArea {
  const char *tag;
  uint8 *p;
  uint32 size;
};
static const OldArea kOldAreas[] = {
    {"CHRR", BoardCHRRAM, 8192}, {"MEXR", BoardExRAM, 32768}, {"WRAM", BoardWRAM, 8192}};

static std::string Hex(uint32 v) {
  char b[12];
  std::snprintf(b, sizeof b, "%08x", v);
  return b;
}

std::string Probe(const std::vector<uint32> &reads) {
  std::string s = View();
  s += " R:";
  // Hex gives eight digits and the last two are the byte: 0x3f becomes "0000003f", then "3f".
  for (uint32 a : reads) s += Hex(Peek(a)).substr(6) + ",";
  uint8 ram[0x2000];
  for (uint32 a = 0; a < 0x2000; a++) ram[a] = Peek(0x6000 + a);
  s += " W:" + Hex(CalcCRC32(0, ram, sizeof ram));
  for (int c = 0; c < 32; c++) {
    if (CHRptr[c] && CHRram[c]) s += " c" + std::to_string(c) + ":" + Hex(CalcCRC32(0, CHRptr[c], CHRsize[c]));
    if (PRGptr[c] && PRGram[c]) s += " p" + std::to_string(c) + ":" + Hex(CalcCRC32(0, PRGptr[c], PRGsize[c]));
  }
  for (const OldArea &a : kOldAreas)
    if (StateRow(a.tag) == a.p) s += std::string(" ") + a.tag + ":" + Hex(CalcCRC32(0, a.p, a.size));
  s += " I:";
  s += IrqLine() ? '1' : '0';
  const int saved = scanline;
  scanline = 100;
  for (int n = 0; n < 40 && GameHBIRQHook; n++) {
    GameHBIRQHook();
    s += IrqLine() ? '1' : '0';
    // Dropping the line after each sample makes the next '1' a fresh assertion.
    X6502_IRQEnd(ZORV_IQEXT);
  }
  scanline = saved;
  s += " T:";
  // Up to 200 samples, 50 cycles apart, cover 10,000 cycles.
  for (int n = 0; n < 200 && MapIRQHook; n++) {
    for (int c = 0; c < 50; c++) MapIRQHook(1);
    s += IrqLine() ? '1' : '0';
    X6502_IRQEnd(ZORV_IQEXT);
  }
  return s;
}

// Fills writable memory with a pattern that depends on the seed, cut to a byte: seed 0x31 starts
// an old RAM area at 343, stored as 0x57. Adding the chip number keeps equal-sized chips
// different.
void Scribble(uint8 seed) {
  for (const OldArea &a : kOldAreas)
    if (StateRow(a.tag) == a.p)
      for (uint32 x = 0; x < a.size; x++) a.p[x] = uint8(seed * 7 + x * 3);
  if (WRAM)
    for (int a = 0; a < wrams; a++) WRAM[a] = uint8(seed + a * 7);
  for (int c = 0; c < 32; c++) {
    if (CHRptr[c] && CHRram[c])
      for (uint32 a = 0; a < CHRsize[c]; a++) CHRptr[c][a] = uint8(seed * 3 + a * 13 + c);
    if (PRGptr[c] && PRGram[c])
      for (uint32 a = 0; a < PRGsize[c]; a++) PRGptr[c][a] = uint8(seed * 5 + a * 11 + c);
  }
}

static void Steps(const std::vector<boardbench::Step> &steps) {
  std::vector<Op> ops;
  for (const boardbench::Step &w : steps) ops.push_back({w.addr, w.value});
  Run(ops);
}

void RunRoundTrips(const std::vector<RoundTrip> &rows) {
  for (const RoundTrip &r : rows) {
    SCOPED_TRACE(r.what);
    if (!Start(r.board)) {
      ADD_FAILURE() << "the board did not start";
      boardbench::Close();
      continue;
    }
    const std::vector<std::string> tags = Tags();
    std::set<std::string> unique(tags.begin(), tags.end());
    EXPECT_EQ(unique.size(), tags.size()) << "state tags are not unique";
    Steps(r.setup);
    Scribble(0x31);
    const Snapshot saved = Save();
    Steps(r.after);
    const std::string before = Probe(r.reads);
    // The steps and the probe have moved the board on, so it goes back to the saved point before
    // the file is written.
    Restore(saved);
    FILE *file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(ZORVSS_SaveFP(file), 1);
    Steps(r.change);
    Scribble(0x77);
    Steps(r.after);
    const std::string changed = Probe(r.reads);
    // Guards the test itself: if the changes were invisible, the later matches would prove
    // nothing.
    EXPECT_NE(changed, before) << "the changes changed nothing the game sees";
    Restore(saved);
    Steps(r.after);
    EXPECT_EQ(Probe(r.reads), before) << "from the rows' bytes";
    // The same through a state file, whose reader finds rows by their tags.
    Steps(r.change);
    // Overwrites RAM again, so a match must come from the file's contents.
    Scribble(0x55);
    std::rewind(file);
    EXPECT_EQ(ZORVSS_LoadFP(file), 1);
    Steps(r.after);
    EXPECT_EQ(Probe(r.reads), before) << "from a state file";
    std::fclose(file);
    boardbench::Close();
  }
}

// ---- Shorthands ----

Board B(int mapper, uint32 prg16, uint32 chr8, uint8 flags) {
  return {boardbench::Rom{mapper, prg16, chr8, flags}, nullptr};
}

Board U(void (*init)(CartInfo *), uint32 prg16, uint32 chr8) {
  // Mapper 0 only fills the field; with an init set, Start uses just the two sizes.
  return {boardbench::Rom{0, prg16, chr8, 0}, init};
}

std::string V(const std::string &prg, const std::string &chr, const std::string &nt) {
  return "P:" + prg + " C:" + chr + " N:" + nt;
}

// On a plain MMC3 the two closing clocks first reload the counter with 5, then count it to 4, so
// the save catches it midway.
const std::vector<boardbench::Step> kCoreSetup = {
    {0x8000, 6}, {0x8001, 3}, {0x8000, 7}, {0x8001, 4}, {0x8000, 0x82}, {0x8001, 0x10},
    {0xA000, 0}, {0xA001, 0x80}, {0xC000, 5}, {0xC001, 0}, {0xE001, 0}, {kClock, 0}, {kClock, 0}};
// Differs from the setup in banks, bank modes, mirroring, RAM enable and IRQ latch, and ends with
// the IRQ disabled.
const std::vector<boardbench::Step> kCoreChange = {
    {0x8000, 0x40}, {0x8001, 9},    {0x8000, 0x41}, {0x8001, 0x40}, {0x8000, 0x47},
    {0x8001, 11},   {0x8000, 0x43}, {0x8001, 0x61}, {0x8000, 0x44}, {0x8001, 0x62},
    {0x8000, 0x45}, {0x8001, 0x63}, {0x8000, 0x46}, {0x8001, 0x64}, {0x8000, 0x42},
    {0xA000, 1},    {0xA001, 0},    {0xC000, 9},    {0xC001, 0},    {kClock, 0},
    {0xE000, 0}};

// Eight consecutive 1K banks: b = 2 gives 16 to 23, each prefixed with pre.
std::string Chr8(uint32 b, const std::string &pre) {
  std::string s;
  for (uint32 i = 0; i < 8; i++) s += (i ? "," : "") + pre + std::to_string(b * 8 + i);
  return s;
}

// Two 4K halves in 1K banks: lo 1 and hi 5 give 4,5,6,7,20,21,22,23.
std::string Chr4(uint32 lo, uint32 hi, const std::string &pre) {
  std::string s;
  for (uint32 i = 0; i < 8; i++)
    s += (i ? "," : "") + pre + std::to_string((i < 4 ? lo : hi) * 4 + (i & 3));
  return s;
}

std::vector<boardbench::Step> Cat(std::initializer_list<std::vector<boardbench::Step>> parts) {
  std::vector<boardbench::Step> all;
  for (const auto &p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

}  // namespace mmc3bench
