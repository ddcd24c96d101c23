// Helpers for the boards built on the MMC3 core: scripted writes and scanline clocks with the
// IRQ line recorded, and a save-state round trip over the game's extra state rows.
#pragma once
#include <functional>
#include <string>
#include <vector>
#include "boards/boardbench.h"
#include "types.h"

namespace mmc3bench {

// A script step: a bus write; (addr kClock) one scanline clock, after which the IRQ line is
// recorded as '1' or '0'; (kSample) the IRQ line recorded without a clock; (kReset, kPower) the
// console's reset or power-on; (kRead | A) a read of A recorded as "[xx]"; (kFetch | A) the PPU
// fetching from address A (the board's PPU hook); (kCycles | n) n CPU cycles given one at a time
// to the board's cycle hook, after which the IRQ line is recorded; (kInstr) one instruction of
// `value` cycles given to the cycle hook at once, then the IRQ line recorded; (kLine2) the second
// per-line hook, then the IRQ line recorded; (kLine | n) scanline = n.
constexpr uint32 kClock = 0x10000;
constexpr uint32 kSample = 0x10001;
constexpr uint32 kReset = 0x10002;
constexpr uint32 kPower = 0x10003;
constexpr uint32 kRead = 0x20000;
constexpr uint32 kFetch = 0x40000;
constexpr uint32 kCycles = 0x80000;
constexpr uint32 kInstr = 0x10004;
constexpr uint32 kLine2 = 0x10005;
constexpr uint32 kLine = 0x100000;
struct Op {
  uint32 addr;
  uint8 value;
};
// Runs the ops with `scanline` set to `line`; returns what the clocks, samples and reads recorded.
std::string Run(const std::vector<Op> &ops, int line = 100);
bool IrqLine();

// A board under test: an iNES image, or an init started with boardbench::StartBoard.
struct Board {
  boardbench::Rom rom;
  void (*init)(CartInfo *) = nullptr;  // set: a UNIF-named board started with StartBoard
};
bool Start(const Board &b);
// Loads a UNIF file made of these chunks; reset and power in Run then act on the loaded game.
bool StartUNIF(const std::vector<boardbench::UnifChunk> &chunks);
// The chunk makers, for the tables of boards reached by a UNIF name.
using boardbench::UnifByte;
using boardbench::UnifCHR;
using boardbench::UnifChunk;
using boardbench::UnifPRG;
using boardbench::UnifText;

// Like boardbench::View, with bank numbers taken from where the page tables point, so banks
// past 255 show their whole number: "P:<byte at $6000>,<banks at $8000-$E000>
// C:<8 pattern pages> N:<4 slots>". A bank of another chip than 0 shows as "<chip>:<bank>",
// a page of RAM as "r<page>" (the older boards' CHR RAM too, and "x<page>" for their extra
// RAM), an unmapped window as "-".
std::string View();

struct Row {
  const char *what;
  Board board;
  std::vector<Op> ops;
  std::string expect;       // View() after the ops
  std::string trace = "";   // what Run recorded
};
// Per row: start, run the ops, compare View(), close.
void RunTable(const std::vector<Row> &rows);

// The bytes of every extra state row (nested lists included) and the interrupt lines, as a save
// state holds them.
struct Snapshot {
  std::vector<std::vector<uint8>> rows;
  uint32 irqlow = 0;
};
Snapshot Save();
// Writes the bytes back and calls GameStateRestore, as loading a state does.
void Restore(const Snapshot &s);
// The row registered with this (four-character) tag, or null.
uint8 *StateRow(const char *tag);
// Every row's tag, in order; a nested list's rows in its place.
std::vector<std::string> Tags();

// What the game sees: banks (View), the given CPU reads (peeked), the contents of work RAM, of
// every RAM chip and of the older boards' saved RAM areas, and the IRQ line over 40 clocks and
// over 10,000 CPU cycles (lowered after each rise).
std::string Probe(const std::vector<uint32> &reads = {});
// Fills work RAM, every CHR RAM chip, every PRG RAM chip and the older boards' saved RAM areas
// with a pattern from seed.
void Scribble(uint8 seed);

struct RoundTrip {
  const char *what;
  Board board;
  std::vector<boardbench::Step> setup;   // the state that is saved (kClock steps clock)
  std::vector<boardbench::Step> change;  // writes that change every register afterwards
  std::vector<uint32> reads = {};        // protection or register read-backs to compare
  // Writes made before every look, whose effect depends on registers the game cannot see
  // otherwise (a command index, a mode, the other half of a register).
  std::vector<boardbench::Step> after = {};
};
// Per row: start, set up, save; change everything (registers and memory); restore; everything the
// game sees (after the `after` writes) is as it was when saved. Also checks that the tags are
// unique.
void RunRoundTrips(const std::vector<RoundTrip> &rows);

// ---- Shorthands for the tables ----

// An iNES image of the mapper: PRG in 16 KiB units, CHR in 8 KiB units (0: CHR RAM).
Board B(int mapper, uint32 prg16, uint32 chr8, uint8 flags = 0);
// A UNIF-named board started with StartBoard.
Board U(void (*init)(CartInfo *), uint32 prg16, uint32 chr8);
inline constexpr Op C{kClock, 0}, S{kSample, 0}, RESET{kReset, 0}, POWER{kPower, 0};
inline Op R(uint32 a) { return {kRead | a, 0}; }
inline Op F(uint32 a) { return {kFetch | a, 0}; }
inline Op Cy(uint32 n) { return {kCycles | n, 0}; }
inline Op CY(uint8 cycles) { return {kInstr, cycles}; }
inline Op L(int line) { return {kLine | uint32(line), 0}; }
inline constexpr Op C2{kLine2, 0};
// The eight pattern pages of 8 KiB bank b, or of two 4 KiB banks, as View() names them; `pre`
// goes before each page number ("r" for RAM, "16:" for chip 16).
std::string Chr8(uint32 b, const std::string &pre = "");
std::string Chr4(uint32 lo, uint32 hi, const std::string &pre = "");
// The View() text; mirroring vertical unless given.
std::string V(const std::string &prg, const std::string &chr, const std::string &nt = "0101");
inline const std::string kChr0 = "0,1,2,3,4,5,6,7";
inline const std::string kRAM = "r0,r1,r2,r3,r4,r5,r6,r7";

// Core registers: a state worth saving, and writes that change every one of them.
extern const std::vector<boardbench::Step> kCoreSetup;
extern const std::vector<boardbench::Step> kCoreChange;
std::vector<boardbench::Step> Cat(std::initializer_list<std::vector<boardbench::Step>> parts);

}  // namespace mmc3bench
