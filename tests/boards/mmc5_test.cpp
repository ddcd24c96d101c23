// MMC5 (mapper 5 and the UNIF E*ROM boards): PRG modes with work RAM anywhere, the two CHR
// sets, name tables with ExRAM and fill, the line counter, the multiplier and the saved state.
#include <gtest/gtest.h>
#include <cstring>
#include <string>
#include "boards/boardbench.h"
#include "boards/boards.h"
#include "boards/mmc3bench.h"
#include "sound.h"
#include "bus.h"
#include "ines.h"
#include "zorv.h"
#include "cart.h"
#include "mappers/mmc5snd.h"
#include "ppu.h"
#include "ppu_rom_test.h"

using boardbench::kIrq;
using boardbench::kLines;
using boardbench::kRead;
using boardbench::Rom;

namespace {

// View() shows register values after they wrap to these sizes, so the expectations below are
// remainders: a PRG register holding $FF shows as 31 (255 mod 32) and a CHR register holding $FF
// as 127 (255 mod 128). Changing a size changes nearly every expected string here.
constexpr Rom k5{5, 16, 16, 0};  // 32 PRG banks of 8 KiB, 128 CHR banks of 1 KiB
const std::string kChrFF = "127,127,127,127,127,127,127,127";
// Both writes are needed before work RAM takes data. Rows that store to $6000 or to a RAM slot put
// this pair first; the row that leaves it out expects $6000 to stay 0.
constexpr boardbench::Step kUnlock[] = {{0x5102, 2}, {0x5103, 1}};

// The default of four question marks is the name table text expected when a test leaves $5105
// alone. ExRAM and fill slots both print as "?", so telling them apart takes a look at vnapage.
std::string V(const std::string &prg, const std::string &chr, const std::string &nt = "????") {
  return mmc3bench::V(prg, chr, nt);
}

// Joins the lists in the order given, which matters because the steps run in sequence: the unlock
// pair has to come before the RAM writes that depend on it.
std::vector<boardbench::Step> Cat(std::initializer_list<std::vector<boardbench::Step>> parts) {
  std::vector<boardbench::Step> v;
  for (const auto &p : parts) v.insert(v.end(), p.begin(), p.end());
  return v;
}
const std::vector<boardbench::Step> kUnlocked(std::begin(kUnlock), std::end(kUnlock));

// View() prints the byte found in each window, so RAM shows what was stored there: $43 written at
// $C000 reads as 67 at $6000, $8000 and $C000, as all three map RAM page 0. Larger banks drop low
// register bits: in mode 1 $5117 = $85 gives bank 5, rounded down to the pair 4,5. Bit 7 chooses
// ROM over RAM in $5114-$5116, while $5117 maps ROM either way, as $0B giving bank 11 shows.
TEST(Mmc5, PrgModesAndWorkRAM) {
  const std::string c = kChrFF;
  boardbench::RunTable({
      {"power-on: mode 3, all banks $FF", k5, {}, V("0,31,31,31,31", c)},
      {"mode 0: 32 KiB from $5115", k5, {{0x5100, 0}, {0x5115, 0x84}}, V("0,4,5,6,7", c)},
      {"mode 1: 16 KiB from $5115 and $5117", k5, {{0x5100, 1}, {0x5115, 0x86}, {0x5117, 0x85}},
       V("0,6,7,4,5", c)},
      {"mode 2: 16 + 8 + 8", k5, {{0x5100, 2}, {0x5115, 0x84}, {0x5116, 0x89}, {0x5117, 0x0B}},
       V("0,4,5,9,11", c)},
      {"mode 3: four 8 KiB", k5, {{0x5114, 0x81}, {0x5115, 0x82}, {0x5116, 0x83}, {0x5117, 0x04}},
       V("0,1,2,3,4", c)},
      {"work RAM writes need $5102 = 2 and $5103 = 1", k5, {{0x6000, 0x42}}, V("0,31,31,31,31", c)},
      {"work RAM at $6000 and in a PRG slot", k5,
       Cat({kUnlocked, {{0x6000, 0x42}, {0x5114, 0x00}, {0x5116, 0x00}, {0xC000, 0x43}}}),
       V("67,67,31,67,31", c)},
      {"a ROM slot takes no writes", k5, Cat({kUnlocked, {{0x5114, 0x85}, {0x8000, 0x42}}}),
       V("0,5,31,31,31", c)},
      {"RAM page 4 of an 8 KiB board: open bus", k5, {{0x5114, 0x04}, {0x5113, 0x05}},
       V("-,-,31,31,31", c)},
  });
  // Board sizes: EWROM has four 8 KiB pages at 0-3, ETROM two at 0 and 4, ELROM none.
  struct Sized {
    // Each board is told apart by marking its RAM pages with different bytes. EWROM keeps $33 in
    // page 3 and $30 in page 0, so $6000 ends at 48 and $8000 at 51. On ETROM $34 goes in through
    // page 4; page 3 then shows 0 and page 7 shows 52, so pages 0-3 reach one chip and 4-7 the
    // other.
    void (*init)(CartInfo *);
    std::vector<boardbench::Step> writes;
    std::string expect;
  } sized[] = {
      {EWROM_Init, Cat({kUnlocked, {{0x5113, 3}, {0x6000, 0x33}, {0x5113, 0}, {0x6000, 0x30}, {0x5114, 3}}}),
       V("48,51,31,31,31", c)},
      {ETROM_Init, Cat({kUnlocked, {{0x5113, 4}, {0x6000, 0x34}, {0x5113, 3}, {0x5114, 7}}}),
       V("0,52,31,31,31", c)},
      {ELROM_Init, Cat({kUnlocked, {{0x6000, 0x42}}}), V("-,31,31,31,31", c)},
  };
  // These boards are started from their init functions, which the iNES rows above cannot name, so
  // the loop does by hand what a table row does. EXPECT rather than ASSERT lets Close run after a
  // mismatch, before the next board starts.
  for (const Sized &s : sized) {
    boardbench::StartBoard(s.init, 16, 16);
    for (const auto &w : s.writes) boardbench::Write(w.addr, w.value);
    EXPECT_EQ(boardbench::View(), s.expect);
    boardbench::Close();
  }
}

// The sprite (A) and background (B) tables, page by page.
std::string Sets() {
  // The page pointers are offset so that a PPU address indexes them directly; page i therefore has
  // to be read at i * 1024, not at 0. The byte there is the first of its 1 KiB bank and holds the
  // bank's number.
  std::string s = "A:";
  for (int i = 0; i < 8; i++) s += std::to_string(MMC5SPRVPage[i][i * 1024]) + (i < 7 ? "," : "");
  s += " B:";
  for (int i = 0; i < 8; i++) s += std::to_string(MMC5BGVPage[i][i * 1024]) + (i < 7 ? "," : "");
  return s;
}

// Both sets are loaded in each CHR mode, and View() has to show the one written last. Bigger banks
// use only the last register of each group and multiply it: in mode 2 $5121 = 11 gives 22,23, and
// in mode 1 $5123 = 13 gives 52 to 55. In mode 0 $5127 = 17 gives 136, which wraps at 128 to 8.
// The background set has four registers, so in modes 1 to 3 its upper half repeats the lower.
TEST(Mmc5, ChrSets) {
  const std::vector<boardbench::Step> a = {{0x5120, 10}, {0x5121, 11}, {0x5122, 12}, {0x5123, 13},
                                           {0x5124, 14}, {0x5125, 15}, {0x5126, 16}, {0x5127, 17}};
  const std::vector<boardbench::Step> b = {{0x5128, 20}, {0x5129, 21}, {0x512A, 22}, {0x512B, 23}};
  struct Case {
    uint8 mode;
    bool blast;
    std::string chr, sets;
  } cases[] = {
      {3, false, "10,11,12,13,14,15,16,17", "A:10,11,12,13,14,15,16,17 B:20,21,22,23,20,21,22,23"},
      {3, true, "20,21,22,23,20,21,22,23", "A:10,11,12,13,14,15,16,17 B:20,21,22,23,20,21,22,23"},
      {2, false, "22,23,26,27,30,31,34,35", "A:22,23,26,27,30,31,34,35 B:42,43,46,47,42,43,46,47"},
      {1, true, "92,93,94,95,92,93,94,95", "A:52,53,54,55,68,69,70,71 B:92,93,94,95,92,93,94,95"},
      {0, false, "8,9,10,11,12,13,14,15", "A:8,9,10,11,12,13,14,15 B:56,57,58,59,60,61,62,63"},
  };
  for (const Case &k : cases) {
    ASSERT_TRUE(boardbench::Load(k5));
    boardbench::Write(0x5101, k.mode);
    // With blast set the first loop writes the sprite set and the second the background set;
    // otherwise the order is reversed. Sets() is expected to be independent of that order, while
    // View() follows it.
    for (const auto &w : k.blast ? a : b) boardbench::Write(w.addr, w.value);
    for (const auto &w : k.blast ? b : a) boardbench::Write(w.addr, w.value);
    EXPECT_EQ(boardbench::View(), V("0,31,31,31,31", k.chr)) << int(k.mode);
    EXPECT_EQ(Sets(), k.sets) << int(k.mode);
    boardbench::Close();
  }
}

TEST(Mmc5, NameTablesExRAMAndFill) {
  ASSERT_TRUE(boardbench::Load(k5));
  // $E4 is 11 10 01 00 in binary, two bits per slot from the lowest up, so slots 0 to 3 get
  // sources 0, 1, 2 and 3.
  boardbench::Write(0x5105, 0xE4);  // slots: page 0, page 1, ExRAM, fill
  EXPECT_EQ(boardbench::View().substr(boardbench::View().size() - 4), "01??");
  EXPECT_EQ(vnapage[2], MMC5HackExNTARAMPtr);
  EXPECT_EQ(PPUNTARAM, 0x07) << "the fill slot takes no writes";
  boardbench::Write(0x5106, 0x33);
  // The two attribute bits are copied into all four quadrants: 6 & 3 = 2, and 10 10 10 10 is $AA.
  // That byte fills offsets 960 to 1023, while the tile from $5106 fills the 960 bytes before.
  boardbench::Write(0x5107, 0x06);  // V & 3
  EXPECT_EQ(vnapage[3][0], 0x33);
  EXPECT_EQ(vnapage[3][959], 0x33);
  EXPECT_EQ(vnapage[3][960], 0xAA);
  EXPECT_EQ(vnapage[3][1023], 0xAA);
  boardbench::Write(0x5C00, 0x12);
  EXPECT_EQ(boardbench::Do({kRead | 0x5C00, 0}), "[12]");
  EXPECT_EQ(vnapage[2][0], 0x12);
  boardbench::Write(0x5104, 3);
  boardbench::Write(0x5C00, 0x34);
  EXPECT_EQ(boardbench::Do({kRead | 0x5C00, 0}), "[12]") << "mode 3: ExRAM read-only";
  EXPECT_EQ(MMC5HackCHRMode, 3);
  boardbench::Close();
}

// A kLines step runs its lines and then records the IRQ line once. With $5203 = 5 the first five
// lines record 0 and the sixth 1. Reading $5204 returns $80 and acknowledges, so the next sample
// is 0 and the second read is $00. With the IRQ disabled the pending bit still appears, but the
// line stays low. The product 200 * 100 is $4E20, read low byte first.
TEST(Mmc5, LineCounterAndMultiplier) {
  const std::string v = V("0,31,31,31,31", kChrFF);
  boardbench::RunTable({
      {"fires at the line it names", k5,
       {{0x5203, 5}, {0x5204, 0x80}, {kLines, 5}, {kLines, 1}, {kRead | 0x5204, 0}, {kIrq, 0}, {kRead | 0x5204, 0}},
       v + " T:01[80]0[00]"},
      {"disabled: pending bit only", k5, {{0x5203, 2}, {kLines, 3}, {kRead | 0x5204, 0}}, v + " T:0[80]"},
      {"line 240 ends the frame", k5,
       {{0x5203, 200}, {kLines, 240}, {kRead | 0x5204, 0}, {kLines, 1}, {kRead | 0x5204, 0}},
       v + " T:0[00]0[40]"},
      {"multiplier", k5, {{0x5205, 200}, {0x5206, 100}, {kRead | 0x5205, 0}, {kRead | 0x5206, 0}},
       v + " T:[20][4e]"},
  });
}

TEST(Mmc5, StateRoundTrip) {
  const std::vector<boardbench::Step> setup = Cat({kUnlocked,
      {{0x5100, 2}, {0x5101, 1}, {0x5115, 0x86}, {0x5116, 0x01}, {0x5117, 0x8B}, {0x5113, 0},
       {0x5120, 1}, {0x5123, 9}, {0x5127, 19}, {0x512B, 40}, {0x5104, 1}, {0x5105, 0x1B},
       {0x5106, 0x21}, {0x5107, 2}, {0x5203, 77}, {0x5204, 0x80}, {0x5200, 0x85}, {0x5201, 0x40},
       {0x5202, 3}, {0x5C10, 0x99}, {0x5000, 0x8F}, {0x5002, 0x33}, {0x5003, 0x05}, {0x5011, 0x40},
       {0x5015, 0x03}}});
  const std::vector<boardbench::Step> change = {
      {0x5100, 3}, {0x5101, 3}, {0x5115, 0x81}, {0x5116, 0x82}, {0x5117, 0x83}, {0x5120, 2},
      {0x5123, 3}, {0x5127, 4}, {0x512B, 5}, {0x5104, 0}, {0x5105, 0x00}, {0x5106, 0x01},
      {0x5107, 1}, {0x5203, 1}, {0x5204, 0}, {0x5200, 0}, {0x5201, 0}, {0x5202, 0},
      {0x5C10, 0x11}, {0x5000, 0x01}, {0x5002, 0x02}, {0x5011, 0}, {0x5015, 0}, {0x5102, 0}};
  mmc3bench::RunRoundTrips({{"mapper 5", {k5}, setup, change, {0x5C10}},
                            {"EWROM", mmc3bench::U(EWROM_Init, 16, 16), setup, change, {0x5C10}}});
  // A second pass by hand checks state that the round-trip helper does not compare: the two CHR
  // sets, the sound registers and the split settings.
  ASSERT_TRUE(boardbench::Load(k5));
  for (const auto &s : setup) boardbench::Write(s.addr, s.value);
  const mmc3bench::Snapshot saved = mmc3bench::Save();
  const std::string sets = Sets();
  for (const auto &s : change) boardbench::Write(s.addr, s.value);
  // With the hooks cleared, a non-null pointer after Restore can only come from the restore
  // itself. Without this the hooks set by the sound writes in setup would still be there and the
  // checks would prove nothing.
  GameExpSound.Fill = nullptr;  // as in a session that has not played sound yet
  GameExpSound.HiFill = nullptr;
  mmc3bench::Restore(saved);
  EXPECT_NE(GameExpSound.Fill, nullptr) << "a state with sound joins the mix";
  EXPECT_NE(GameExpSound.HiFill, nullptr);
  EXPECT_EQ(Sets(), sets);
  EXPECT_EQ(MMC5Sound.env[0], 0x8F);
  // The period joins two registers: $05 from $5003 as the high bits and $33 from $5002 as the low
  // byte. The split scroll below is stored in tiles, $40 >> 3 = 8.
  EXPECT_EQ(MMC5Sound.wl[0], 0x533);
  EXPECT_EQ(MMC5Sound.raw, 0x40);
  EXPECT_EQ(MMC5Sound.running, 1);
  EXPECT_EQ(MMC5HackSPMode, 0x85);
  EXPECT_EQ(MMC5HackSPScroll, 8);
  EXPECT_EQ(MMC5HackCHRMode, 1);
  boardbench::Close();
}

}  // namespace

namespace {

// The frame buffer holds 256 bytes a row. There is no range check, so callers keep x within 0-255
// and y within 0-239.
uint8 Px(int x, int y) { return XBuf[y * 256 + x]; }

// Extended attributes, then the split, worked out from the fixture's tables: colour 1 or 2
// ($11/$12, $15/$16, $19/$1A, $21/$22 in palettes 0-3), no emphasis (bit 7 set).
TEST(Mmc5Frame, ExtendedAttributesThenSplit) {
  ASSERT_TRUE(pprom::Load(ZORV_FIXTURE_DIR "/mmc5_frame.nes"));
  pprom::Frames(6);
  struct Key {
    int x, y;
    uint8 colour;
  } ext[] = {{4, 4, 0x11}, {12, 4, 0x15}, {20, 70, 0x1A}, {28, 130, 0x21}, {28, 200, 0x22},
             {36, 63, 0x11}, {36, 64, 0x12}, {255, 239, 0x22}, {0, 127, 0x12}, {0, 128, 0x11}};
  for (const Key &k : ext) EXPECT_EQ(Px(k.x, k.y), k.colour | 0x80) << k.x << "," << k.y;
  // The digest covers the whole picture, while the points above say where a difference lies. It is
  // kept so that the later check can show the picture really changed.
  const std::string first = pprom::FrameDigest();
  EXPECT_EQ(first, "60cabc297955884c0c3bce8056e29ae0");
  pprom::Frames(10);
  for (int y : {0, 100, 239}) {
    // The split covers the left 80 pixels, ten tiles, so columns 79 and 80 are the edge between
    // the two colours.
    for (int x = 0; x < 80; x++) ASSERT_EQ(Px(x, y), 0x22 | 0x80) << x << "," << y << " in the split";
    for (int x = 80; x < 256; x++) ASSERT_EQ(Px(x, y), 0x11 | 0x80) << x << "," << y << " beside it";
  }
  EXPECT_NE(pprom::FrameDigest(), first);
  EXPECT_EQ(pprom::FrameDigest(), "6ed38bcae7c7a1807a5145750a149ffb");
  ZORVI_CloseGame();
}

}  // namespace

namespace {

// With the header's battery bit the work RAM (8 KiB on mapper 5) is the battery area.
TEST(Mmc5, BatteryAreas) {
  struct Case {
    uint8 flags6;
    uint32 len;
  } cases[] = {{0, 0}, {2, 8192}};
  for (const Case &c : cases) {
    ASSERT_TRUE(boardbench::Load({5, 16, 16, c.flags6}));
    EXPECT_EQ(iNESCart.SaveGameLen[0], c.len);
    EXPECT_EQ(iNESCart.SaveGame[0] != nullptr, c.len != 0);
    boardbench::Close();
  }
}

}  // namespace

namespace {

// The NSF player's MMC5 without the board: ExRAM as plain RAM, the multiplier, the sound.
TEST(Mmc5, NsfEntry) {
  // A plain mapper 0 game is loaded so that the MMC5 handlers come from NSFMMC5_Init alone, and
  // the sound hooks are zeroed so that the first HiFill check starts from null. 15 * 17 = 255
  // gives $FF in the low byte and 0 in the high one.
  ASSERT_TRUE(boardbench::Load({0, 2, 1, 0}));
  std::memset(&GameExpSound, 0, sizeof GameExpSound);
  NSFMMC5_Init();
  boardbench::Write(0x5C00, 0x12);
  boardbench::Write(0x5FEF, 0x34);
  boardbench::Write(0x5205, 15);
  boardbench::Write(0x5206, 17);
  EXPECT_EQ(boardbench::Do({kRead | 0x5C00, 0}) + boardbench::Do({kRead | 0x5FEF, 0}) +
                boardbench::Do({kRead | 0x5205, 0}) + boardbench::Do({kRead | 0x5206, 0}),
            "[12][34][ff][00]");
  EXPECT_EQ(GameExpSound.HiFill, nullptr);
  boardbench::Write(0x5015, 1);
  EXPECT_NE(GameExpSound.HiFill, nullptr) << "the first sound write joins the mix";
  NSFMMC5_Init();  // again: the ExRAM is reused, not made twice
  // The $12 stored earlier is gone, so a second init clears the ExRAM as well as keeping it.
  EXPECT_EQ(boardbench::Do({kRead | 0x5C00, 0}), "[00]");
  NSFMMC5_Close();
  boardbench::Close();
}

}  // namespace
