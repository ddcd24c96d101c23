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
// recorded as '1' or '0'; (addr kSample) the IRQ line recorded without a clock.
constexpr uint32 kClock = 0x10000;
constexpr uint32 kSample = 0x10001;
struct Op {
  uint32 addr;
  uint8 value;
};
// Runs the ops with `scanline` set to `line`; the IRQ line recorded at each clock and sample.
std::string Run(const std::vector<Op> &ops, int line = 100);
bool IrqLine();

// A board under test: an iNES image, or an init started with boardbench::StartBoard.
struct Board {
  boardbench::Rom rom;
  void (*init)(CartInfo *) = nullptr;  // set: a UNIF-named board started with StartBoard
};
bool Start(const Board &b);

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
uint8 *Row(const char *tag);
// Every row's tag, in order; a nested list's rows in its place.
std::vector<std::string> Tags();

// What the game sees: banks (View), the given CPU reads (peeked), the contents of work RAM and
// of every RAM chip, and the IRQ line over 40 clocks (lowered after each rise).
std::string Probe(const std::vector<uint32> &reads = {});
// Fills work RAM, every CHR RAM chip and every PRG RAM chip with a pattern from seed.
void Scribble(uint8 seed);

struct RoundTrip {
  const char *what;
  Board board;
  std::vector<boardbench::Step> setup;   // the state that is saved (kClock steps clock)
  std::vector<boardbench::Step> change;  // writes that change every register afterwards
  std::vector<uint32> reads;             // protection or register read-backs to compare
};
// Per row: start, set up, save; change everything (registers and memory); restore; everything the
// game sees is as it was when saved. Also checks that the tags are unique.
void RunRoundTrips(const std::vector<RoundTrip> &rows);

}  // namespace mmc3bench
