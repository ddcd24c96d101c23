// The MMC3 variants: outer banks, other register interfaces, CHR RAM and CHR latches, on iNES
// images through the real loader.
#include <gtest/gtest.h>
#include <string>
#include "boards/mmc3.h"
#include "boards/mmc3bench.h"
#include "bus.h"
#include "state.h"
#include "zorv.h"

using boardbench::Rom;
using boardbench::Step;
using mmc3bench::kClock;
using mmc3bench::kFetch;
using mmc3bench::kPower;
using mmc3bench::kRead;
using mmc3bench::kReset;
using mmc3bench::kSample;
using mmc3bench::Op;

namespace {

// An iNES image of the mapper: PRG in 16 KiB units, CHR in 8 KiB units (0: CHR RAM).
mmc3bench::Board B(int mapper, uint32 prg16, uint32 chr8, uint8 flags = 0) {
  // The null init function means that the board is chosen by the mapper number in the image, going
  // through the iNES loader. The UNIF-named rows further down do the opposite: mapper 0 and an
  // explicit init function.
  return {Rom{mapper, prg16, chr8, flags}, nullptr};
}

// These steps need no address or value. C clocks the scanline counter and S looks at the IRQ line
// without clocking it, which is how a row shows that an acknowledge lowered the line at once.
const Op C{kClock, 0}, S{kSample, 0}, RESET{kReset, 0}, POWER{kPower, 0};
// The read marker is combined with the CPU address in one number, so reads can stand between
// writes in the same list. What they return is compared as hex bytes in brackets, in the order
// they were made.
Op R(uint32 a) { return {kRead | a, 0}; }
// A PPU fetch at the given address. Boards 165 and 118 change their mapping according to what the
// PPU reads, so for them a fetch is as much an input as a register write.
Op F(uint32 a) { return {kFetch | a, 0}; }

// Most rows leave the third argument out and so expect "0101", vertical mirroring. A row that
// tests mirroring must pass "0011", "0000" or "1111" itself.
std::string V(const std::string &prg, const std::string &chr, const std::string &nt = "0101") {
  // The "C:" prefix is added here, so the chr argument is a bare list of banks.
  return "P:" + prg + " C:" + chr + " N:" + nt;
}
// The power-on CHR banks, used by rows where CHR must stay unchanged as well as by the power rows.
const std::string kChr0 = "0,1,2,3,4,5,6,7";
// Pages of CHR RAM in order, as when the whole 8 KiB is RAM and no bank write has moved anything.
const std::string kRAM = "r0,r1,r2,r3,r4,r5,r6,r7";

// Core registers: a state worth saving, and writes that change every one of them.
const std::vector<Step> kCoreSetup = {
    {0x8000, 6}, {0x8001, 3}, {0x8000, 7}, {0x8001, 4}, {0x8000, 0x82}, {0x8001, 0x10},
    {0xA000, 0}, {0xA001, 0x80}, {0xC000, 5}, {0xC001, 0}, {0xE001, 0}, {kClock, 0}, {kClock, 0}};
// The commands carry $40, so PRG mode 1 replaces the CHR mode 1 that the setup left with $82, and
// the final $42 leaves different mode bits in the command register. Mirroring goes from 0 to 1 and
// $A001 from $80 to 0. The latch becomes 9 and the clock after $C001 loads it, so the running
// count differs too. The closing $E000 turns off the IRQ that the setup had turned on.
const std::vector<Step> kCoreChange = {
    {0x8000, 0x40}, {0x8001, 9},    {0x8000, 0x41}, {0x8001, 0x40}, {0x8000, 0x47},
    {0x8001, 11},   {0x8000, 0x43}, {0x8001, 0x61}, {0x8000, 0x44}, {0x8001, 0x62},
    {0x8000, 0x45}, {0x8001, 0x63}, {0x8000, 0x46}, {0x8001, 0x64}, {0x8000, 0x42},
    {0xA000, 1},    {0xA001, 0},    {0xC000, 9},    {0xC001, 0},    {kClock, 0},
    {0xE000, 0}};

// Joins step lists in the order given. The order carries meaning: an outer-bank write put before
// the core writes takes effect through them, while one put after them acts on banks already set.
std::vector<Step> Cat(std::initializer_list<std::vector<Step>> parts) {
  std::vector<Step> all;
  // Steps are copied, so the shared setup and change lists stay unmodified for the rows that
  // follow.
  for (const auto &p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

// ---- Outer-bank variants ----

TEST(Mmc3Variants, OuterBanks) {
  // Two rows show the arithmetic. On 45 the four writes set E0 = $10, E1 = $20, E2 = $A9 and E3 =
  // $30. PRG keeps four bits and adds $20, so 62 becomes 14 + 32 = 46. CHR keeps two bits; E2's
  // high digit adds $A00 and E0 adds $10, giving $A10 = 2576, which 1024 banks cut to 528. On 44,
  // block 6 starts at 6 * 16 = 96 and spans 32 PRG banks instead of 16, so its last bank is 127.
  // Several rows write a core register after the outer one because the outer bits wait for the
  // next bank update.
  mmc3bench::RunTable({
      // 12: CHR bit 8 per pattern half, latched until the next CHR update.
      {"12 power", B(12, 16, 64), {}, V("0,0,1,30,31", kChr0)},
      {"12: the outer bits wait; an index-only command re-maps nothing",
       B(12, 16, 64),
       {{0x4100, 0x11}, {0x8000, 0x00}},
       V("0,0,1,30,31", kChr0)},
      {"12: a CHR mode flip re-maps with the outer bits",
       B(12, 16, 64),
       {{0x4100, 0x11}, {0x8000, 0x80}},
       V("0,0,1,30,31", "260,261,262,263,256,257,258,259")},
      {"12: E0 serves $0000-$0FFF only",
       B(12, 16, 64),
       {{0x5FFF, 0x01}, {0x8000, 0}, {0x8001, 8}},
       V("0,0,1,30,31", "264,265,2,3,4,5,6,7")},
      // 37
      {"37 power: 64 KiB block 0", B(37, 32, 32), {}, V("0,0,1,6,7", kChr0)},
      {"37 block 1", B(37, 32, 32), {{0x6000, 0x02}}, V("0,8,9,14,15", "64,65,66,67,68,69,70,71")},
      {"37 block 2 is 128 KiB",
       B(37, 32, 32),
       {{0x7FFF, 0x04}},
       V("0,16,17,30,31", "128,129,130,131,132,133,134,135")},
      {"37 block 3", B(37, 32, 32), {{0x6000, 0x06}}, V("0,24,25,30,31", "192,193,194,195,196,197,198,199")},
      {"37 reset clears the block", B(37, 32, 32), {{0x6000, 0x06}, RESET}, V("0,0,1,6,7", kChr0)},
      // 44
      {"44 power", B(44, 64, 128), {}, V("0,0,1,14,15", kChr0)},
      {"44 block 3 at an odd address",
       B(44, 64, 128),
       {{0xBFFF, 0x0B}},
       V("0,48,49,62,63", "384,385,386,387,388,389,390,391")},
      {"44 block 6 widens the banks",
       B(44, 64, 128),
       {{0xA001, 6}},
       V("0,96,97,126,127", "768,769,770,771,772,773,774,775")},
      {"44 even addresses stay mirroring", B(44, 64, 128), {{0xA000, 1}}, V("0,0,1,14,15", kChr0, "0011")},
      // 45
      {"45 power", B(45, 64, 128), {}, V("0,0,1,62,63", kChr0)},
      {"45: four writes fill E0-E3",
       B(45, 64, 128),
       {{0x6000, 0x10}, {0x6000, 0x20}, {0x6000, 0xA9}, {0x6000, 0x30}},
       V("0,32,33,46,47", "528,529,530,531,528,529,530,531")},
      {"45: E2 without bit 3 masks V away",
       B(45, 64, 128),
       {{0x6000, 0x10}, {0x6000, 0}, {0x6000, 0x01}, {0x6000, 0}},
       V("0,0,1,62,63", "16,16,16,16,16,16,16,16")},
      {"45: E3 bit 6 locks; later writes reach work RAM",
       B(45, 64, 128),
       {{0x6000, 0}, {0x6000, 0}, {0x6000, 0}, {0x6000, 0x40}, {0x6000, 0x55}, {0x6000, 0x77}},
       V("119,0,1,62,63", kChr0)},
      {"45: reset unlocks",
       B(45, 64, 128),
       {{0x6000, 0}, {0x6000, 0}, {0x6000, 0}, {0x6000, 0x40}, {0x6000, 0x77}, RESET, {0x6000, 0x10}},
       V("119,0,1,62,63", "16,17,18,19,20,21,22,23")},
      {"45: power unlocks and clears the RAM",
       B(45, 64, 128),
       {{0x6000, 0}, {0x6000, 0}, {0x6000, 0}, {0x6000, 0x40}, {0x6000, 0x77}, POWER, {0x6000, 0x10}},
       V("0,0,1,62,63", "16,17,18,19,20,21,22,23")},
      {"45 with loader CHR RAM maps no CHR",
       B(45, 64, 0),
       {{0x6000, 0x10}, {0x8000, 0}, {0x8001, 4}},
       V("0,0,1,62,63", kRAM)},
      // 47
      {"47 power", B(47, 16, 32), {}, V("0,0,1,14,15", kChr0)},
      {"47 second 128 KiB", B(47, 16, 32), {{0x7FFF, 0x03}}, V("0,16,17,30,31", "128,129,130,131,132,133,134,135")},
      // 49
      {"49 power: 32 KiB mode", B(49, 32, 64), {}, V("-,0,1,2,3", kChr0)},
      {"49 ignores the register while $A001 bit 7 is clear",
       B(49, 32, 64),
       {{0x6000, 0xC1}},
       V("-,0,1,2,3", kChr0)},
      {"49 MMC3 mode in block 3",
       B(49, 32, 64),
       {{0xA001, 0x80}, {0x6000, 0xC1}},
       V("-,48,49,62,63", "384,385,386,387,388,389,390,391")},
      {"49 32 KiB bank from bits 4-5",
       B(49, 32, 64),
       {{0xA001, 0x80}, {0x6000, 0x20}},
       V("-,8,9,10,11", kChr0)},
      {"49 reset clears the register",
       B(49, 32, 64),
       {{0xA001, 0x80}, {0x6000, 0xC1}, RESET},
       V("-,0,1,2,3", kChr0)},
      // 52
      {"52 power", B(52, 64, 128), {}, V("0,0,1,30,31", kChr0)},
      {"52 the first write sets the register",
       B(52, 64, 128),
       {{0x6000, 0x0E}},
       V("0,96,97,110,111", "256,257,258,259,260,261,262,263")},
      {"52 later writes are work RAM",
       B(52, 64, 128),
       {{0x6000, 0x0E}, {0x6000, 0x33}},
       V("51,96,97,110,111", "256,257,258,259,260,261,262,263")},
      {"52 bits 0+3 and 4+6 give block bit 0",
       B(52, 64, 128),
       {{0x6000, 0x59}},
       V("0,16,17,30,31", "128,129,130,131,132,133,134,135")},
      {"52 reset reopens the register",
       B(52, 64, 128),
       {{0x6000, 0x0E}, RESET, {0x6000, 0x59}},
       V("0,16,17,30,31", "128,129,130,131,132,133,134,135")},
      // 115
      {"115 power", B(115, 16, 64), {}, V("-,0,1,30,31", kChr0)},
      {"115 $6000 bit 7: 32 KiB mode", B(115, 16, 64), {{0x6000, 0x84}}, V("-,8,9,10,11", kChr0)},
      {"115 the CHR bit waits for the next CHR update",
       B(115, 16, 64),
       {{0x6001, 1}, {0x8000, 0}, {0x8001, 0x0A}},
       V("-,0,1,30,31", "266,267,2,3,4,5,6,7")},
      {"115 $5080 reads back at $5000-$5FFF",
       B(115, 16, 64),
       {{0x5080, 0x5A}, R(0x5000), R(0x5FFF)},
       V("-,0,1,30,31", kChr0),
       "[5a][5a]"},
      // 134
      {"134 power", B(134, 32, 64), {}, V("-,0,1,30,31", kChr0)},
      {"134 $6001", B(134, 32, 64), {{0x6001, 0x22}}, V("-,32,33,62,63", "256,257,258,259,260,261,262,263")},
      {"134 only $6001", B(134, 32, 64), {{0x6000, 0x22}}, V("-,0,1,30,31", kChr0)},
      {"134 reset clears E0", B(134, 32, 64), {{0x6001, 0x22}, RESET}, V("-,0,1,30,31", kChr0)},
      // 205
      {"205 power", B(205, 64, 128), {}, V("0,0,1,30,31", kChr0)},
      {"205 block 1 at $6800", B(205, 64, 128), {{0x6800, 1}}, V("0,16,17,30,31", "128,129,130,131,132,133,134,135")},
      {"205 block 2 at $7800 is 128 KiB",
       B(205, 64, 128),
       {{0x7800, 2}},
       V("0,32,33,46,47", "256,257,258,259,260,261,262,263")},
      {"205 other addresses set nothing",
       B(205, 64, 128),
       {{0x6000, 3}, {0x4800, 3}, {0x5800, 3}},
       V("0,0,1,30,31", kChr0)},
      // 245
      {"245 power: the last CHR value has bit 1 set", B(245, 64, 32), {}, V("0,64,65,126,127", kChr0)},
      {"245 a CHR value with bit 1 clear picks the first half",
       B(245, 64, 32),
       {{0x8000, 0}, {0x8001, 0}},
       V("0,0,1,62,63", kChr0)},
      {"245 CHR banks are 3 bits",
       B(245, 64, 32),
       {{0x8000, 2}, {0x8001, 0x0A}},
       V("0,64,65,126,127", "0,1,2,3,2,5,6,7")},
      // 249
      {"249 power", B(249, 32, 32), {}, V("0,0,1,62,63", kChr0)},
      {"249 scrambled address lines",
       B(249, 32, 32),
       {{0x8000, 6}, {0x8001, 5}, {0x8000, 7}, {0x8001, 0x12}, {0x5000, 2}},
       V("0,17,10,62,63", "0,1,2,3,32,33,34,35")},
      {"249 PRG values from $20 on",
       B(249, 32, 32),
       {{0x8000, 6}, {0x8001, 0x25}, {0x5000, 2}},
       V("0,33,1,62,63", "0,1,2,3,32,33,34,35")},
      {"249 only $5000", B(249, 32, 32), {{0x5001, 2}}, V("0,0,1,62,63", kChr0)},
  });
}

// ---- Other register interfaces ----

TEST(Mmc3Variants, RegisterInterfaces) {
  // A row proves a scrambled address or command by the place where the bank appears. On 114,
  // command 6 acts as R2 and command 4 as R6. On 196, $8004 and $8008 take data, yet $8001 with
  // $80 still acts as a command and flips the CHR mode. On 250 the written byte is ignored: $8006
  // is command 6, and $8405 is the data value 5. On 254, $0F ^ $F0 reads $FF; the command at $8002
  // leaves that in place, and the one at $8000 ends it, so the last read gives $0F.
  mmc3bench::RunTable({
      // 114
      {"114 command through the permutation, data at $C000",
       B(114, 16, 32),
       {{0xA000, 6}, {0xC000, 9}, {0xA000, 4}, {0xC000, 5}},
       V("-,5,1,30,31", "0,1,2,3,9,5,6,7")},
      {"114 a data write without a command, and a second one, are ignored",
       B(114, 16, 32),
       {{0xC000, 9}, {0xA000, 6}, {0xC000, 7}, {0xC000, 8}},
       V("-,0,1,30,31", "0,1,2,3,7,5,6,7")},
      {"114 mode bits pass", B(114, 16, 32), {{0xA000, 0xC6}}, V("-,30,1,0,31", "4,5,6,7,0,1,2,3")},
      {"114 $8000 mirroring", B(114, 16, 32), {{0x8000, 1}}, V("-,0,1,30,31", kChr0, "0011")},
      {"114 16 KiB mode", B(114, 16, 32), {{0x6000, 0x83}}, V("-,6,7,6,7", kChr0)},
      {"114 reset clears E0", B(114, 16, 32), {{0x6000, 0x83}, RESET}, V("-,0,1,30,31", kChr0)},
      {"114 $E003 latch and enable, $E002 off",
       B(114, 16, 32),
       {{0xE003, 2}, C, C, C, {0xE002, 0}, S, C, C, C},
       V("-,0,1,30,31", kChr0),
       "0010000"},
      // 182
      {"182 command at $A000, data at $C000",
       B(182, 16, 32),
       {{0xA000, 6}, {0xC000, 9}},
       V("-,0,1,30,31", "0,1,2,3,9,5,6,7")},
      {"182 mode bits are dropped", B(182, 16, 32), {{0xA000, 0xC6}}, V("-,0,1,30,31", kChr0)},
      {"182 $8001 mirroring, $8000 nothing",
       B(182, 16, 32),
       {{0x8001, 1}, {0x8000, 0}},
       V("-,0,1,30,31", kChr0, "0011")},
      {"182 $E003: latch, reload and enable; acknowledge",
       B(182, 16, 32),
       {{0xE003, 2}, C, C, C, {0xE003, 0}, S},
       V("-,0,1,30,31", kChr0),
       "0010"},
      {"182 $E003 of 0 enables nothing", B(182, 16, 32), {{0xE003, 0}, C, C, C}, V("-,0,1,30,31", kChr0), "000"},
      // 196
      {"196 address bits 2 and 3 act as bit 0",
       B(196, 8, 16),
       {{0x8000, 6}, {0x8004, 5}, {0x8000, 2}, {0x8008, 9}, {0x8001, 0x80}},
       V("-,5,1,14,15", "9,5,6,7,0,1,2,3")},
      {"196 interrupt registers",
       B(196, 8, 16),
       {{0xC000, 1}, {0xC004, 0}, {0xE004, 0}, {0xA000, 1}, C, C},
       V("-,0,1,14,15", kChr0, "0011"),
       "01"},
      // 215
      {"215 power: E1 = $FF", B(215, 32, 64), {}, V("-,32,33,62,63", "256,257,258,259,260,261,262,263")},
      {"215 scrambled command at $A000, data at $8001",
       B(215, 32, 64),
       {{0xA000, 6}, {0x8001, 9}},
       V("-,32,41,62,63", "256,257,258,259,260,261,262,263")},
      {"215 $C000 mirroring: vertical unless bit 0 or 7",
       B(215, 32, 64),
       {{0xC000, 0x80}},
       V("-,32,33,62,63", "256,257,258,259,260,261,262,263", "0011")},
      {"215 $C000 bit 1 only: vertical",
       B(215, 32, 64),
       {{0xC000, 0x01}, {0xC000, 0x02}},
       V("-,32,33,62,63", "256,257,258,259,260,261,262,263")},
      {"215 $5007 = 0: the plain MMC3 with its banks reset",
       B(215, 32, 64),
       {{0xA000, 6}, {0x8001, 9}, {0x5007, 0}, {0x8000, 7}, {0x8001, 3}},
       V("-,32,35,62,63", "256,257,258,259,260,261,262,263")},
      {"215 16 KiB mode", B(215, 32, 64), {{0x5000, 0x83}}, V("-,38,39,38,39", "256,257,258,259,260,261,262,263")},
      {"215 $5001 re-maps CHR only",
       B(215, 32, 64),
       {{0x5001, 0x10}},
       V("-,32,33,62,63", "128,129,130,131,132,133,134,135")},
      {"215 then $5000 re-maps PRG", B(215, 32, 64), {{0x5001, 0x10}, {0x5000, 0}}, V("-,16,17,30,31", "128,129,130,131,132,133,134,135")},
      {"215 scrambled IRQ registers",
       B(215, 32, 64),
       {{0xC001, 2}, {0xA001, 0}, {0xE001, 0}, C, C, C, {0xE000, 0}, S},
       V("-,32,33,62,63", "256,257,258,259,260,261,262,263"),
       "0010"},
      // 217
      {"217 power: E1 = $FF", B(217, 64, 128), {}, V("-,96,97,126,127", "768,769,770,771,772,773,774,775")},
      {"217 scrambled command at $8001, data at $A000",
       B(217, 64, 128),
       {{0x8001, 6}, {0xA000, 9}},
       V("-,96,97,126,127", "768,769,770,771,772,773,777,775")},
      {"217 $A001 mirroring", B(217, 64, 128), {{0xA001, 1}}, V("-,96,97,126,127", "768,769,770,771,772,773,774,775", "0011")},
      {"217 $5001 re-maps PRG only",
       B(217, 64, 128),
       {{0x5001, 0}},
       V("-,0,1,14,15", "768,769,770,771,772,773,774,775")},
      {"217 16 KiB mode", B(217, 64, 128), {{0x5000, 0x82}}, V("-,100,101,100,101", "768,769,770,771,772,773,774,775")},
      {"217 $5007 = 0: the plain MMC3",
       B(217, 64, 128),
       {{0x5007, 0}, {0x8000, 6}, {0x8001, 5}},
       V("-,101,97,126,127", "768,769,770,771,772,773,774,775")},
      {"217 $8000 sets the count, $C001 enables",
       B(217, 64, 128),
       {{0x8000, 2}, {0xC001, 0}, C, C, {0xE000, 0}, S},
       V("-,96,97,126,127", "768,769,770,771,772,773,774,775"),
       "010"},
      // 250
      {"250 the address is the register and the value",
       B(250, 16, 32),
       {{0x8006, 0xFF}, {0x8405, 0xFF}, {0xA001, 0xFF}},
       V("0,5,1,30,31", kChr0, "0011")},
      {"250 interrupt registers",
       B(250, 16, 32),
       {{0xC002, 0}, {0xC400, 0}, {0xE400, 0}, C, C, C},
       V("0,0,1,30,31", kChr0),
       "001"},
      // 254
      {"254 work RAM reads XOR-ed until the first $8000 write",
       B(254, 8, 16),
       {{0x6000, 0x0F}, {0xA001, 0xF0}, R(0x6000), {0x8002, 6}, R(0x6000), {0x8000, 0}, R(0x6000)},
       V("15,0,1,14,15", kChr0),
       "[ff][ff][0f]"},
  });
}

// ---- CHR RAM and CHR latches ----

TEST(Mmc3Variants, ChrRamAndLatches) {
  // On 165 the low half shows R0 while the latch holds $FD and R1 while it holds $FE; a fetch in
  // $1FD0-$1FDF or at $1FE0 moves it, but $0FD0 does not. A register value of 0 there means RAM.
  // On 118 the name table follows bit 7 of the bank on the page last fetched; $2400 counts as
  // $0400, page 1, which R0 covers, so the picture returns to "1111". On 119, $7F is RAM page 7:
  // bit 6 picks the RAM, and the rest is cut to its eight pages. On 198, $5F becomes $4F, bank 79,
  // and $50 becomes $40, bank 64.
  mmc3bench::RunTable({
      {"74 banks 8 and 9 are RAM",
       B(74, 16, 32),
       {{0x8000, 2}, {0x8001, 8}, {0x8000, 3}, {0x8001, 9}, {0x8000, 4}, {0x8001, 10}},
       V("0,0,1,30,31", "0,1,2,3,r0,r1,10,7")},
      {"74 R0 of 8", B(74, 16, 32), {{0x8000, 0}, {0x8001, 8}}, V("0,0,1,30,31", "r0,r1,2,3,4,5,6,7")},
      {"191 bit 7 picks the RAM",
       B(191, 16, 32),
       {{0x8000, 2}, {0x8001, 0x81}, {0x8000, 3}, {0x8001, 0x01}},
       V("0,0,1,30,31", "0,1,2,3,r1,1,6,7")},
      {"192 banks 8-11 are RAM",
       B(192, 16, 32),
       {{0x8000, 2}, {0x8001, 10}, {0x8000, 3}, {0x8001, 12}},
       V("0,0,1,30,31", "0,1,2,3,r2,12,6,7")},
      {"194 banks 0-1 are RAM", B(194, 16, 32), {}, V("0,0,1,30,31", "r0,r1,2,3,4,5,6,7")},
      {"195 banks 0-3 are RAM", B(195, 16, 32), {}, V("0,0,1,30,31", "r0,r1,r2,r3,4,5,6,7")},
      {"195 4 KiB RAM at $5000",
       B(195, 16, 32),
       {{0x5000, 0x42}, {0x5FFF, 0x24}, R(0x5000), R(0x5FFF)},
       V("0,0,1,30,31", "r0,r1,r2,r3,4,5,6,7"),
       "[42][24]"},
      {"198 PRG banks from $50 lose bits 4-5",
       B(198, 64, 32),
       {{0x8000, 6}, {0x8001, 0x4F}, {0x8000, 7}, {0x8001, 0x5F}},
       V("0,79,79,78,79", kChr0)},
      {"198 $50", B(198, 64, 32), {{0x8000, 6}, {0x8001, 0x50}, {0x5000, 7}, R(0x5000)}, V("0,64,1,78,79", kChr0), "[07]"},
      {"119 bit 6 picks the RAM",
       B(119, 16, 8),
       {{0x8000, 2}, {0x8001, 0x41}, {0x8000, 3}, {0x8001, 0x3F}, {0x8000, 4}, {0x8001, 0x7F}},
       V("-,0,1,30,31", "0,1,2,3,r1,63,r7,7")},
      {"116 $4100 bit 1 maps the whole RAM", B(116, 8, 64), {{0x4100, 2}}, V("-,0,1,14,15", kRAM)},
      {"116 and back", B(116, 8, 64), {{0x4100, 2}, {0x4100, 0}}, V("-,0,1,14,15", kChr0)},
      {"116 only $4100", B(116, 8, 64), {{0x4101, 2}}, V("-,0,1,14,15", kChr0)},
      {"197 power", B(197, 8, 64), {}, V("0,0,1,14,15", "0,1,2,3,8,9,10,11")},
      {"197 R0 is 4 KiB", B(197, 8, 64), {{0x8000, 0}, {0x8001, 0x0A}}, V("0,0,1,14,15", "20,21,22,23,8,9,10,11")},
      {"197 CHR mode 1",
       B(197, 8, 64),
       {{0x8000, 0}, {0x8001, 0x0A}, {0x8000, 0x80}},
       V("0,0,1,14,15", "8,9,10,11,20,21,22,23")},
      {"165 power: R0 of 0 is the RAM", B(165, 32, 16), {}, V("0,0,1,62,63", "r0,r1,r2,r3,4,5,6,7")},
      {"165 R0 while latched on $FD",
       B(165, 32, 16),
       {{0x8000, 0}, {0x8001, 8}},
       V("0,0,1,62,63", "8,9,10,11,4,5,6,7")},
      {"165 a fetch from $1FE0 switches both halves",
       B(165, 32, 16),
       {{0x8000, 1}, {0x8001, 0x0C}, F(0x1FE5)},
       V("0,0,1,62,63", "12,13,14,15,4,5,6,7")},
      {"165 R1 waits for the $FE latch",
       B(165, 32, 16),
       {{0x8000, 1}, {0x8001, 0x0C}},
       V("0,0,1,62,63", "r0,r1,r2,r3,4,5,6,7")},
      {"165 $0FD0 does not latch; $1FD0 does",
       B(165, 32, 16),
       {{0x8000, 0}, {0x8001, 8}, F(0x1FE0), F(0x0FD0)},
       V("0,0,1,62,63", "0,1,2,3,4,5,6,7")},
      {"165 back to $FD",
       B(165, 32, 16),
       {{0x8000, 0}, {0x8001, 8}, F(0x1FE0), F(0x1FDF)},
       V("0,0,1,62,63", "8,9,10,11,4,5,6,7")},
      {"118 power: one-screen from page 0", B(118, 16, 32), {}, V("0,0,1,30,31", kChr0, "0000")},
      {"118 bit 7 of the bank on the fetched page",
       B(118, 16, 32),
       {{0x8000, 0}, {0x8001, 0x80}},
       V("0,0,1,30,31", kChr0, "1111")},
      {"118 a fetch from another page",
       B(118, 16, 32),
       {{0x8000, 0}, {0x8001, 0x80}, F(0x0800)},
       V("0,0,1,30,31", kChr0, "0000")},
      {"118 a name-table fetch counts by its low bits",
       B(118, 16, 32),
       {{0x8000, 0}, {0x8001, 0x80}, F(0x0800), F(0x2400)},
       V("0,0,1,30,31", kChr0, "1111")},
      {"118 $A000 stores only", B(118, 16, 32), {{0xA000, 1}, {0xA000, 0}}, V("0,0,1,30,31", kChr0, "0000")},
  });
  // The UNIF-named boards of the same kinds.
  mmc3bench::RunTable({
      {"TQROM", {Rom{0, 16, 8, 0}, TQROM_Init}, {{0x8000, 2}, {0x8001, 0x41}}, V("-,0,1,30,31", "0,1,2,3,r1,5,6,7")},
      {"TLSROM", {Rom{0, 16, 32, 0}, TLSROM_Init}, {{0x8000, 1}, {0x8001, 0x80}, F(0x0C00)}, V("0,0,1,30,31", "0,1,0,1,4,5,6,7", "1111")},
      {"TKSROM", {Rom{0, 16, 32, 0}, TKSROM_Init}, {{0x8000, 0}, {0x8001, 0x80}}, V("0,0,1,30,31", kChr0, "1111")},
  });
}

// Two boards keep a small index in their saved state, and a damaged state could hold a number past
// the end of the array it points into. The test plants $FF in each, runs the restore hook, and
// checks that the index is cut to its range and that the board then works from it.
TEST(Mmc3Variants, RestoredIndexesAreMasked) {
  ASSERT_TRUE(mmc3bench::Start(B(45, 64, 128)));
  // Entry 4 is the index of the next register that a $6000 write fills; its valid range is 0 to 3,
  // for E0 to E3.
  EXPREGS[4] = 0xFF;
  // Called directly, without loading a state, so that the masking is tested on exactly the value
  // planted above.
  GameStateRestore(0);
  // $FF & 3 is 3, so the next $6000 write goes to E3.
  EXPECT_EQ(EXPREGS[4], 3);
  // Bit 6 of E3 is the lock. This write lands there only if the index really was 3, so the read
  // below also checks that the index is in use.
  boardbench::Write(0x6000, 0x40);  // E3: locks
  // Had the lock not been set, this byte would have gone to an outer-bank register and not to work
  // RAM.
  boardbench::Write(0x6000, 0x12);
  EXPECT_EQ(ARead[0x6000](0x6000), 0x12) << "the write after the lock is work RAM";
  boardbench::Close();

  ASSERT_TRUE(mmc3bench::Start(B(118, 16, 32)));
  // Looks up the saved-state entry by its tag and gives a pointer to the live variable, which lets
  // the test change a value that the board keeps to itself.
  uint8 *bus = mmc3bench::StateRow("PPUC");
  // Stops the test if the tag is not found, since the pointer is written through below.
  ASSERT_NE(bus, nullptr);
  // Command 5 selects R5, the register for the 1 KiB page at $1C00.
  boardbench::Write(0x8000, 0x05);
  boardbench::Write(0x8001, 0x80);  // R5: page 7, bit 7 set
  *bus = 0xFF;
  // The restore has to mask the page number before it looks up that page's mirroring bit.
  GameStateRestore(0);
  // $FF & 7 is 7, the highest of the eight 1 KiB pages.
  EXPECT_EQ(*bus, 7);
  // R5 = $80 shows as bank 0, because bit 7 is the mirroring bit and not part of the bank. Page 7
  // is the one page with that bit set, so "1111" proves that the restore applied the mirroring of
  // the masked page; page 0 would give "0000".
  EXPECT_EQ(mmc3bench::View(), V("0,0,1,30,31", "0,1,2,3,4,5,6,0", "1111"));
  boardbench::Close();
}

// Where a board has state that no register write can change, the row uses other steps: 165 and 118
// move their latch and last page by PPU fetches, and 52 needs a reset before its outer register
// accepts a second value. Addresses in the last list cover readable state that the bank view
// misses, such as the byte on 115 or the RAM on 195 at $5000.
TEST(Mmc3Variants, StateRoundTrips) {
  // Check the write order before editing a row. On 49 the change writes $6000 before kCoreChange,
  // because that list clears $A001 and the register would then be ignored. On 12 and 115 the outer
  // CHR bits come first, so that the core's CHR writes apply them. On 45 the fifth $6000 write
  // goes to E0 again and leaves the index at 1, so the change starts at E1. The 215 and 217
  // changes end with $5007 = 0, because after it the earlier scrambled addresses no longer mean
  // the same.
  mmc3bench::RunRoundTrips({
      {"12", B(12, 16, 64), Cat({{{0x4100, 0x11}}, kCoreSetup}), Cat({{{0x4100, 0x10}}, kCoreChange}), {}},
      {"37", B(37, 32, 32), Cat({kCoreSetup, {{0x6000, 0x04}}}), Cat({kCoreChange, {{0x6000, 0x02}}}), {}},
      {"44", B(44, 64, 128), Cat({kCoreSetup, {{0xA001, 3}}}), Cat({kCoreChange, {{0xA001, 6}}}), {}},
      {"45",
       B(45, 64, 128),
       Cat({kCoreSetup, {{0x6000, 0x10}, {0x6000, 0x20}, {0x6000, 0x09}, {0x6000, 0x30}, {0x6000, 0x01}}}),
       Cat({kCoreChange, {{0x6000, 0x02}, {0x6000, 0x03}, {0x6000, 0x0F}, {0x6000, 0x01}}}),
       {}},
      {"47", B(47, 16, 32), Cat({kCoreSetup, {{0x6000, 1}}}), Cat({kCoreChange, {{0x6000, 0}}}), {}},
      {"49",
       B(49, 32, 64),
       Cat({kCoreSetup, {{0xA001, 0x80}, {0x6000, 0xC1}}}),
       Cat({{{0xA001, 0x80}, {0x6000, 0x20}}, kCoreChange}),
       {}},
      {"52",
       B(52, 64, 128),
       Cat({kCoreSetup, {{0x6000, 0x59}}}),
       Cat({{{kReset, 0}, {0x6000, 0x0E}}, kCoreChange}),
       {}},
      {"115",
       B(115, 16, 64),
       Cat({{{0x5080, 0x5A}, {0x6000, 0x02}, {0x6001, 1}}, kCoreSetup}),
       Cat({{{0x5080, 0x11}, {0x6000, 0x84}, {0x6001, 0}}, kCoreChange}),
       {0x5000}},
      {"134", B(134, 32, 64), Cat({kCoreSetup, {{0x6001, 0x22}}}), Cat({kCoreChange, {{0x6001, 0}}}), {}},
      {"205", B(205, 64, 128), Cat({kCoreSetup, {{0x6800, 1}}}), Cat({kCoreChange, {{0x7800, 2}}}), {}},
      {"245 keeps the PRG half the last CHR value chose",
       B(245, 64, 32),
       Cat({kCoreSetup, {{0x8000, 5}, {0x8001, 0x01}, {0x8000, 2}, {0x8001, 0x0A}}}),
       kCoreChange,
       {}},
      {"249", B(249, 32, 32), Cat({kCoreSetup, {{0x5000, 2}}}), Cat({kCoreChange, {{0x5000, 0}}}), {}},
      {"114",
       B(114, 16, 32),
       {{0xA000, 6}, {0xC000, 9}, {0xA000, 4}, {0xC000, 5}, {0x8000, 1}, {0x6000, 0x02}, {0xE003, 3}, {kClock, 0}, {0xA000, 5}},
       {{0xA000, 6}, {0xC000, 10}, {0xA000, 0xC4}, {0xC000, 7}, {0x8000, 0}, {0x6000, 0x81}, {0xE003, 9}, {0xE002, 0}},
       {}},
      {"182",
       B(182, 16, 32),
       {{0xA000, 6}, {0xC000, 9}, {0x8001, 1}, {0xE003, 3}, {kClock, 0}},
       {{0xA000, 6}, {0xC000, 2}, {0xA000, 4}, {0xC000, 7}, {0x8001, 0}, {0xE003, 9}, {kClock, 0}},
       {}},
      {"196",
       B(196, 8, 16),
       {{0x8000, 6}, {0x8004, 3}, {0x8000, 0x82}, {0x8004, 0x10}, {0xA000, 0}, {0xC000, 5}, {0xC004, 0}, {0xE004, 0}, {kClock, 0}},
       {{0x8000, 0x46}, {0x8004, 9}, {0x8000, 0x00}, {0x8004, 0x20}, {0xA000, 1}, {0xC000, 9}, {0xC004, 0}, {0xE000, 0}},
       {}},
      {"215",
       B(215, 32, 64),
       {{0x5001, 0x10}, {0x5000, 0x00}, {0xA000, 6}, {0x8001, 9}, {0xC000, 1}, {0xC001, 5}, {0xA001, 0}, {0xE001, 0}, {kClock, 0}, {0xA000, 2}},
       {{0x5001, 0x0C}, {0x5000, 0x85}, {0xA000, 3}, {0x8001, 4}, {0xC000, 0}, {0xC001, 9}, {0xE000, 0}, {0x5007, 0}},
       {}},
      {"217",
       B(217, 64, 128),
       {{0x5001, 0x02}, {0x5000, 0}, {0x8001, 0x80}, {0x8001, 6}, {0xA000, 9}, {0xA001, 1}, {0x8000, 3}, {0xC001, 0}, {kClock, 0}},
       {{0x5001, 0x0B}, {0x5000, 0x83}, {0x8001, 1}, {0xA000, 4}, {0xA001, 0}, {0x8000, 7}, {0xE000, 0}, {0x5007, 0}},
       {}},
      {"250",
       B(250, 16, 32),
       {{0x8006, 0}, {0x8405, 0}, {0xA001, 0}, {0xC005, 0}, {0xC400, 0}, {0xE400, 0}, {kClock, 0}},
       {{0x8007, 0}, {0x8409, 0}, {0xA000, 0}, {0xC009, 0}, {0xC400, 0}, {0xE000, 0}},
       {}},
      {"254",
       B(254, 8, 16),
       {{0x8002, 6}, {0x8001, 3}, {0xA001, 0x5A}, {0xA000, 0}, {0xC000, 5}, {0xC001, 0}, {0xE001, 0}, {kClock, 0}},
       {{0x8000, 7}, {0x8001, 9}, {0xA001, 0x11}, {0xA000, 1}, {0xC000, 2}, {0xE000, 0}},
       {}},
      {"74", B(74, 16, 32), Cat({kCoreSetup, {{0x8000, 2}, {0x8001, 8}}}), kCoreChange, {}},
      {"191", B(191, 16, 32), Cat({kCoreSetup, {{0x8000, 2}, {0x8001, 0x81}}}), kCoreChange, {}},
      {"192", B(192, 16, 32), Cat({kCoreSetup, {{0x8000, 2}, {0x8001, 10}}}), kCoreChange, {}},
      {"194", B(194, 16, 32), kCoreSetup, kCoreChange, {}},
      {"195", B(195, 16, 32), Cat({kCoreSetup, {{0x8000, 0}, {0x8001, 2}}}), kCoreChange, {0x5000}},
      {"198", B(198, 64, 32), Cat({kCoreSetup, {{0x8000, 6}, {0x8001, 0x5F}}}), kCoreChange, {0x5000}},
      {"119", B(119, 16, 8), Cat({kCoreSetup, {{0x8000, 2}, {0x8001, 0x41}}}), kCoreChange, {}},
      {"TQROM", {Rom{0, 16, 8, 0}, TQROM_Init}, Cat({kCoreSetup, {{0x8000, 2}, {0x8001, 0x41}}}), kCoreChange, {}},
      {"116", B(116, 8, 64), Cat({kCoreSetup, {{0x4100, 2}}}), Cat({kCoreChange, {{0x4100, 0}}}), {}},
      {"197", B(197, 8, 64), kCoreSetup, kCoreChange, {}},
      {"165",
       B(165, 32, 16),
       Cat({kCoreSetup, {{0x8000, 1}, {0x8001, 0x0C}, {0x8000, 4}, {0x8001, 0x10}, {kFetch | 0x1FE0, 0}, {0x8000, 6}}}),
       Cat({kCoreChange, {{kFetch | 0x1FD0, 0}}}),
       {}},
      {"118",
       B(118, 16, 32),
       Cat({kCoreSetup, {{0x8000, 0x05}, {0x8001, 0x80}, {kFetch | 0x1C00, 0}}}),
       Cat({kCoreChange, {{kFetch | 0x0000, 0}}}),
       {}},
      {"TLSROM", {Rom{0, 16, 32, 0}, TLSROM_Init}, Cat({kCoreSetup, {{0x8000, 0x05}, {0x8001, 0x80}, {kFetch | 0x1C00, 0}}}), Cat({kCoreChange, {{kFetch | 0x0000, 0}}}), {}},
  });
}

}  // namespace
