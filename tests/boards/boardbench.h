// Board test bench: synthetic iNES (and UNIF) images whose every 8 KiB PRG bank and every 1 KiB CHR bank is
// filled with its own bank number, loaded through the real loader (ZORVI_LoadGame), bus writes,
// and a one-line view of what the CPU and the PPU see.
//
// View() text:  "P:<$6000>,<$8000>,<$A000>,<$C000>,<$E000> C:<8 pattern pages> N:<4 slots>"
//   P  the byte read through the bus at each 8 KiB window start: the PRG bank number; "-" when
//      the read floats (open bus)
//   C  the byte at the start of each 1 KiB pattern page: the CHR bank number; "rN" where the page
//      is writable CHR RAM, N its 1 KiB page within that RAM
//   N  per name-table slot: 0 or 1 the console's name-table pages, 2 or 3 the four-screen area's
//      (the iNES or the UNIF loader's), "?" board memory
#pragma once
#include <string>
#include <vector>
#include "cart.h"
#include "types.h"

namespace boardbench {

struct Rom {
  int mapper = 0;
  uint32 prg16 = 2;  // header PRG count in 16 KiB units (0 means 256)
  uint32 chr8 = 1;   // header CHR count in 8 KiB units; 0: the board gets CHR RAM
  uint8 flags6 = 0;  // low nibble of header byte 6: 1 vertical, 2 battery, 4 trainer, 8 four-screen
};

// The bytes of an iNES file for `rom` (a trainer, when flagged, holds 0x00-0xFF twice).
std::vector<uint8> MakeImage(const Rom &rom);
// A fresh file of the bench's temporary folder holding `bytes`; returns its path.
std::string WriteFile(const std::string &name, const std::vector<uint8> &bytes);
// The bench's temporary folder (created on first use), ending in "/".
std::string TempFolder();

// A UNIF chunk: a four-character id, its data, and the length written in its header (normally
// the data's size; tests of damaged files give another).
struct UnifChunk {
  std::string id;
  std::vector<uint8> data;
  int64 len = -1;  // -1: data.size()
};

// The bytes of a UNIF file: the 32-byte header (revision 7) and the chunks in order.
std::vector<uint8> MakeUNIF(const std::vector<UnifChunk> &chunks);
// Chunks: text with its 0 byte (MAPR, NAME); one byte (MIRR, BATR, TVCI, CTRL); ROM chips of
// `bytes` bytes whose every 8 KiB (PRG) or 1 KiB (CHR) holds its own number, counted from `first`.
UnifChunk UnifText(const std::string &id, const std::string &text);
UnifChunk UnifByte(const std::string &id, uint8 v);
UnifChunk UnifPRG(const std::string &id, uint32 bytes, uint8 first = 0);
UnifChunk UnifCHR(const std::string &id, uint32 bytes, uint8 first = 0);
// Writes the UNIF file and loads it as LoadFile does.
bool LoadUNIF(const std::vector<UnifChunk> &chunks, const std::string &name = "bench.unf");

// Initialises the core and loads the image through ZORVI_LoadGame (which powers it on);
// false when the core refused the file.
bool Load(const Rom &rom);
bool LoadFile(const std::string &path);
// For boards reached only by a UNIF name: registers the chips as a loader does (mirroring
// horizontal and changeable, 8 KiB CHR RAM when chr8 is 0), runs the init and powers the board.
void StartBoard(void (*init)(CartInfo *), uint32 prg16, uint32 chr8);
// Closes the game (or the board of StartBoard) and shuts the core down.
void Close();

// A CPU write through the bus handler tables.
void Write(uint32 A, uint8 V);
std::string View();

struct Step {
  uint32 addr;
  uint8 value;
};

// Steps beyond bus writes, for boards with counters and read-back registers. Each appends to the
// row's trace, which RunTable compares as View() + " T:" + trace when a row has one:
//   {kCycles, n}  n CPU cycles through the board's cycle hook, one at a time; then the IRQ line
//   {kLines, n}   n lines through the board's line hooks (the MMC5's line counter at lines
//                 0-239 and 240, then GameHBIRQHook), from line 0 of each row; then the IRQ line
//   {kRead | A}   a read of A (with its side effects), as "[xx]"
//   {kIrq}        the IRQ line, as "1" or "0"
inline constexpr uint32 kCycles = 0x10000;
inline constexpr uint32 kLines = 0x10001;
inline constexpr uint32 kIrq = 0x10002;
inline constexpr uint32 kRead = 0x20000;
// Runs one step; returns what it appends to the trace.
std::string Do(const Step &s);

struct Row {
  const char *what;
  Rom rom;
  std::vector<Step> writes;
  std::string expect;  // View() after the writes
};

// For each row: load, write, compare View() with `expect` (a gtest failure names the row), close.
void RunTable(const std::vector<Row> &rows);
// The same for boards started with StartBoard.
void RunBoardTable(void (*init)(CartInfo *), const std::vector<Row> &rows);

}  // namespace boardbench
