// Board 68 (NTBROM) and the Konami Q-tai board.
#include <gtest/gtest.h>

#include "boards/boards.h"
#include "boards/mmc3bench.h"
#include "bus.h"
#include "cart.h"
#include "ppu.h"
#include "unif.h"
#include "x6502.h"
#include "zorv.h"

using namespace mmc3bench;

namespace {

// Maps banks on the two boards and compares them with a text view, where "1:4" is bank 4 of the
// second PRG chip, "r0" a CHR RAM bank and "?" a name table outside console RAM. Single-chip
// images come from B(); tests that need a second PRG chip build a UNIF image from chunks. For
// board 68 the reads matter as well as the writes: the second chip stays mapped for a limited
// number of reads, and that count is part of the saved state.
const std::string kIdent = "0,1,2,3,4,5,6,7";

TEST(Board68, Banks) {
  // CHR registers count 2 KiB, so 31 gives 1 KiB banks 62 and 63. $F000 counts 16 KiB, so both $0B
  // and $03 give 8 KiB banks 6 and 7 when there is one chip.
  RunTable({
      {"power", B(68, 8, 8), {}, V("0,0,1,14,15", "0,1,0,1,0,1,0,1")},
      {"CHR and PRG", B(68, 8, 8), {{0x8000, 1}, {0x9000, 2}, {0xA000, 3}, {0xB000, 31}, {0xF000, 0x0B}},
       V("0,6,7,14,15", "2,3,4,5,6,7,62,63")},
      {"bit 3 has no effect without a second chip", B(68, 8, 8), {{0xF000, 0x03}}, V("0,6,7,14,15", "0,1,0,1,0,1,0,1")},
      {"RAM name tables", B(68, 8, 8), {{0xE000, 0x03}}, V("0,0,1,14,15", "0,1,0,1,0,1,0,1", "1111")},
      {"CHR ROM name tables", B(68, 8, 32), {{0xC000, 3}, {0xE000, 0x11}}, V("0,0,1,14,15", "0,1,0,1,0,1,0,1", "????")},
      {"CHR RAM: never ROM name tables", B(68, 8, 0), {{0xE000, 0x11}}, V("0,0,1,14,15", "r0,r1,r0,r1,r0,r1,r0,r1", "0011")},
  });
}

// Name-table banks come from the upper 128 KiB of CHR ROM: bit 7 is forced on, so 3 becomes $83,
// an offset of $20C00.
TEST(Board68, NameTablesFromChrRom) {
  ASSERT_TRUE(Start(B(68, 8, 32)));
  boardbench::Write(0xC000, 3);
  boardbench::Write(0xD000, 0x05);
  boardbench::Write(0xE000, 0x10);
  EXPECT_EQ(vnapage[0], CHRptr[0] + 0x83 * 0x400);
  EXPECT_EQ(vnapage[2], CHRptr[0] + 0x83 * 0x400);
  EXPECT_EQ(vnapage[1], CHRptr[0] + 0x85 * 0x400);
  // The low four bits of PPUNTARAM mark which pages accept writes.
  EXPECT_EQ(PPUNTARAM & 0x0F, 0) << "read-only";
  // Mode 3 shows the $D000 bank on all four pages; mode 0 above alternated the two registers.
  boardbench::Write(0xE000, 0x13);
  for (int i = 0; i < 4; i++) EXPECT_EQ(vnapage[i], CHRptr[0] + 0x85 * 0x400);
  boardbench::Close();
}

TEST(Board68, SubCartridgeTimesOut) {
  ASSERT_TRUE(StartUNIF({UnifText("MAPR", "NTBROM"), UnifPRG("PRG0", 0x20000), UnifPRG("PRG1", 0x10000, 0x80),
                         UnifCHR("CHR0", 0x20000)}));
  // Bit 3 clear selects the second chip, and 16 KiB bank 2 is its 8 KiB banks 4 and 5.
  boardbench::Write(0xF000, 2);
  EXPECT_EQ(View(), V("0,1:4,1:5,14,15", "0,1,0,1,0,1,0,1", "0011"));
  // The handlers are called directly, so exactly 1783 reads are counted. One more or one fewer
  // would move the fallback checked below.
  for (int n = 0; n < 1783; n++) ARead[0x8000 + (n & 0x3FFF)](0x8000 + (n & 0x3FFF));
  EXPECT_EQ(View().substr(0, 15), "P:0,1:4,1:5,14,");
  // A read in the upper half of the window counts too, and the same bank numbers then come from
  // the main chip.
  ARead[0xB000](0xB000);
  EXPECT_EQ(View(), V("0,4,5,14,15", "0,1,0,1,0,1,0,1", "0011")) << "the 1784th read falls back";
  const Snapshot timedout = Save();
  boardbench::Write(0x6000, 0);
  EXPECT_EQ(View(), V("0,1:4,1:5,14,15", "0,1,0,1,0,1,0,1", "0011")) << "re-armed";
  // The board was re-armed just before, so the fallback seen here can only come from the restored
  // count.
  Restore(timedout);
  EXPECT_EQ(View(), V("0,4,5,14,15", "0,1,0,1,0,1,0,1", "0011")) << "a state saved after the time-out";
  boardbench::Write(0xF000, 0x0A);
  EXPECT_EQ(View(), V("0,4,5,14,15", "0,1,0,1,0,1,0,1", "0011")) << "bit 3 set: the main ROM";
  boardbench::Close();
}

// $6000 only re-arms, and only with 0; the RAM byte there keeps its value.
TEST(Board68, WriteTo6000) {
  ASSERT_TRUE(Start(B(68, 8, 8)));
  boardbench::Write(0x6001, 0x66);
  boardbench::Write(0x6000, 0x55);
  boardbench::Write(0x6000, 0x00);
  EXPECT_EQ(ARead[0x6000](0x6000), 0);
  EXPECT_EQ(ARead[0x6001](0x6001), 0x66);
  // StateRow gives a pointer to the live field, so the test can plant a count without making the
  // reads. It has to be nonzero, or a write that clears it would go unnoticed.
  uint8 *count = StateRow("COUN");
  count[0] = 0x10;
  boardbench::Write(0x6000, 0x01);
  EXPECT_EQ(count[0], 0x10) << "a nonzero value does nothing";
  boardbench::Write(0x6000, 0x00);
  EXPECT_EQ(count[0], 0);
  boardbench::Close();
}

TEST(QTai, Banks) {
  // Builds a new set of chunks for each load.
  auto chips = [] {
    return std::vector<boardbench::UnifChunk>{UnifText("MAPR", "KONAMI-QTAI"), UnifPRG("PRG0", 0x40000),
                                              UnifPRG("PRG1", 0x40000, 0x80), UnifCHR("CHR0", 0x40000)};
  };
  struct Case {
    const char *what;
    std::vector<boardbench::Step> writes;
    std::string expect;
  };
  // Bit 6 of a PRG register selects chip 1. $7F asks for bank 63, which wraps to 31 of 32. In
  // $8500 bit 6 selects CHR ROM for $1000: 4 KiB bank 5 is 1 KiB banks 20 to 23. CHR RAM has two 4
  // KiB banks, so 4 and 5 reduce to 0 and 1.
  const Case cases[] = {
      {"power: CHR RAM, the last bank of chip 1 at $E000", {}, V("0,0,0,0,1:31", "r0,r1,r2,r3,r4,r5,r6,r7", "0011")},
      {"$45 to $8500: CHR ROM bank 5 at $1000", {{0x8500, 0x45}}, V("0,0,0,0,1:31", "r0,r1,r2,r3,20,21,22,23", "0011")},
      {"$04 to $8500: CHR RAM banks 4 and 5, reduced", {{0x8500, 0x04}}, V("0,0,0,0,1:31", "r0,r1,r2,r3,r4,r5,r6,r7", "0011")},
      {"$05: the halves swapped", {{0x8500, 0x05}}, V("0,0,0,0,1:31", "r4,r5,r6,r7,r0,r1,r2,r3", "0011")},
      {"$41 to $8200: bank 1 of chip 1", {{0x8200, 0x41}, {0x8300, 5}, {0x8400, 0x7F}}, V("0,1:1,5,1:31,1:31", "r0,r1,r2,r3,r4,r5,r6,r7", "0011")},
  };
  for (const Case &c : cases) {
    ASSERT_TRUE(StartUNIF(chips())) << c.what;
    for (const auto &w : c.writes) boardbench::Write(w.addr, w.value);
    EXPECT_EQ(View(), c.expect) << c.what;
    boardbench::Close();
  }
  ASSERT_TRUE(StartUNIF({UnifText("MAPR", "KONAMI-QTAI"), UnifPRG("PRG0", 0x40000), UnifCHR("CHR0", 0x40000)}));
  // An unmapped read returns the last value on the data bus, so a known one is planted first.
  X.DB = 0xEE;
  EXPECT_EQ(ARead[0xE000](0xE000), 0xEE) << "without chip 1, $E000 floats";
  boardbench::Close();
}

TEST(QTai, RegistersAndRam) {
  ASSERT_TRUE(StartUNIF({UnifText("MAPR", "KONAMI-QTAI"), UnifPRG("PRG0", 0x40000), UnifPRG("PRG1", 0x40000, 0x80),
                         UnifCHR("CHR0", 0x40000), UnifByte("BATR", 1), UnifByte("MIRR", 5)}));
  // $9C12 acts as $8C00. The two registers read back at $DC00 and $DD00.
  EXPECT_EQ(mmc3bench::Run({{0x9C12, 0x37}, R(0xDC00), {0x8D00, 0x42}, R(0xDD00), {0x8A00, 1}}), "[37][42]");
  EXPECT_EQ(View().substr(View().size() - 4), "0101") << "vertical";
  boardbench::Write(0x6000, 0x11);
  boardbench::Write(0x6FFF, 0x22);
  boardbench::Write(0x7000, 0x33);
  EXPECT_EQ(mmc3bench::Run({R(0x6000), R(0x6FFF), R(0x7000)}), "[11][22][33]");
  // Just the 4 KiB at $6000 is battery-backed; the byte at $7000 lies outside that area.
  EXPECT_EQ(UNIFCart.SaveGame[0], StateRow("SWRA")) << "the battery RAM is saved in states too";
  EXPECT_EQ(UNIFCart.SaveGameLen[0], 4096u);
  boardbench::Close();
}

TEST(Board68QTai, StateRoundTrip) {
  RunRoundTrips({
      {"68", B(68, 8, 32), {{0x8000, 1}, {0xC000, 3}, {0xE000, 0x11}, {0xF000, 2}}, {{0x8000, 5}, {0xE000, 0x02}, {0xF000, 1}}},
  });
  // The second PRG chip needs a UNIF image, so this round trip is written out by hand.
  ASSERT_TRUE(StartUNIF({UnifText("MAPR", "KONAMI-QTAI"), UnifPRG("PRG0", 0x40000), UnifPRG("PRG1", 0x40000, 0x80),
                         UnifCHR("CHR0", 0x40000)}));
  mmc3bench::Run({{0x8500, 0x45}, {0x8200, 0x41}, {0x8A00, 1}, {0x6000, 9}, {0x7000, 8}});
  const Snapshot s = Save();
  const std::string before = Probe({0x6000, 0x7000, 0xDC00});
  mmc3bench::Run({{0x8500, 0x02}, {0x8200, 0x03}, {0x8A00, 0}, {0x6000, 1}, {0x7000, 2}});
  // Without this check a restore that did nothing could pass, because the two probes might be
  // equal from the start.
  EXPECT_NE(Probe({0x6000, 0x7000, 0xDC00}), before);
  Restore(s);
  EXPECT_EQ(Probe({0x6000, 0x7000, 0xDC00}), before);
  boardbench::Close();
}

}  // namespace
