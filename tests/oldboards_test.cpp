// The older boards' framework on a game whose mapper number has no board of either kind (100):
// iNESPower's banks, work RAM and state rows, the recording bank and mirroring calls, and the
// generic restore after the state rows were copied out and back.
#include <gtest/gtest.h>
#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <vector>
#include "boards/boardbench.h"
#include "bus.h"
#include "cart.h"
#include "ines.h"
#include "oldboards.h"
#include "ppu.h"
#include "savestate.h"
#include "state.h"
#include "testhost.h"
#include "zorv.h"

using boardbench::Rom;

namespace {

constexpr int kNoBoard = 100;

// The bytes of every saved row, nested lists included, as the state writer sees them.
struct Snapshot {
  struct Saved {
    void *v;
    std::vector<uint8> bytes;
  };
  std::vector<Saved> rows;

  void Take(const SFORMAT *list) {
    for (const SFORMAT *r = list; r->v; r++) {
      if (r->s == SFNESTED) {
        Take(static_cast<const SFORMAT *>(r->v));
        continue;
      }
      const uint8 *p = static_cast<const uint8 *>(r->v);
      rows.push_back({r->v, std::vector<uint8>(p, p + (r->s & ~SFMULTI))});
    }
  }
  void Put() const {
    for (const Saved &s : rows) std::memcpy(s.v, s.bytes.data(), s.bytes.size());
  }
};

std::vector<std::string> Tags() {
  std::vector<std::string> t;
  for (int x = 0; x < SFEXINDEX; x++) t.emplace_back(SFMDATA[x].desc ? SFMDATA[x].desc : "");
  return t;
}

std::vector<int> PBL() { return {iNESPRGBankList, iNESPRGBankList + 4}; }
std::vector<int> CBL() { return {iNESCHRBankList, iNESCHRBankList + 8}; }

class OldBoards : public ::testing::Test {
 protected:
  void SetUp() override { testhost::Clear(); }
  void TearDown() override { boardbench::Close(); }
  // 128 KiB PRG (16 banks of 8 KiB), 32 KiB CHR (32 of 1 KiB) unless chr8 says otherwise.
  void Load(uint32 chr8 = 4, uint8 flags6 = 0) {
    ASSERT_TRUE(boardbench::Load(Rom{kNoBoard, 8, chr8, flags6}));
  }
};

TEST_F(OldBoards, PowerOn) {
  Load();
  EXPECT_EQ(iNESCart.Power, iNESPower);
  EXPECT_EQ(GameStateRestore, iNESStateRestore);
  ASSERT_EQ(testhost::errors.size(), 1u);
  EXPECT_EQ(testhost::errors[0], "iNES mapper #100 is not supported at all.");
  EXPECT_EQ(boardbench::View(), "P:0,0,1,14,15 C:0,1,2,3,4,5,6,7 N:0011");
  EXPECT_EQ(PBL(), (std::vector<int>{0, 1, 0xFE, 0xFF}));
  EXPECT_EQ(CBL(), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7}));
  // Work RAM through the bus.
  boardbench::Write(0x6000, 0x12);
  boardbench::Write(0x7FFF, 0x34);
  EXPECT_EQ(BoardWRAM[0], 0x12);
  EXPECT_EQ(BoardWRAM[0x1FFF], 0x34);
  EXPECT_EQ(ARead[0x7FFF](0x7FFF), 0x34);
  // Power-on clears the whole block.
  MapperBytes[3] = 9;
  PowerNES();
  EXPECT_EQ(BoardWRAM[0], 0);
  EXPECT_EQ(MapperBytes[3], 0);
  EXPECT_EQ(testhost::errors.size(), 2u) << "the error again at every power-on";
}

TEST_F(OldBoards, BatteryRAMSurvivesPowerOn) {
  Load(4, 2);
  boardbench::Write(0x6005, 0x77);
  MapperBytes[0] = 1;
  PowerNES();
  EXPECT_EQ(BoardWRAM[5], 0x77);
  EXPECT_EQ(MapperBytes[0], 0);
  EXPECT_EQ(iNESCart.SaveGame[0], BoardWRAM);
  EXPECT_EQ(iNESCart.SaveGameLen[0], 8192u);
}

TEST_F(OldBoards, StateRows) {
  Load(0, 8);  // CHR RAM, four-screen
  EXPECT_EQ(Tags(), (std::vector<std::string>{"WRAM", "CHRR", "EXNR", "MPBY", "MIRR", "IRQC",
                                              "IQL1", "IRQA", "PBL", "CBL0", "CBL1", "CBL2",
                                              "CBL3", "CBL4", "CBL5", "CBL6", "CBL7"}));
  EXPECT_EQ(SFMDATA[1].v, BoardCHRRAM);
  EXPECT_EQ(SFMDATA[5].s, 4u | SFMULTI);
  EXPECT_EQ(SFMDATA[9].s, 2u | SFMULTI);
  EXPECT_EQ(SFMDATA[16].v, &iNESCHRBankList[7]);
  boardbench::Close();

  // Whatever the board number and cartridge, no tag is registered twice.
  for (int mapper : {kNoBoard, 6, 69, 96}) {
    for (uint32 chr8 : {0u, 4u}) {
      for (uint8 flags6 : {uint8(0), uint8(8)}) {
        SCOPED_TRACE(testing::Message() << mapper << " chr " << chr8 << " flags " << int(flags6));
        ASSERT_TRUE(boardbench::Load(Rom{mapper, 8, chr8, flags6}));
        std::set<std::string> seen;
        for (const std::string &t : Tags()) EXPECT_TRUE(seen.insert(t).second) << t;
        boardbench::Close();
      }
    }
  }
}

// Each call maps through the bank-switching layer and records the banks it mapped.
TEST_F(OldBoards, RecordingBankCalls) {
  struct Case {
    const char *what;
    std::function<void()> call;
    const char *view;
    std::vector<int> pbl, cbl;
  };
  const std::vector<int> pbl0 = {0, 1, 0xFE, 0xFF}, cbl0 = {0, 1, 2, 3, 4, 5, 6, 7};
  const std::vector<Case> cases = {
      {"ROM_BANK8 $A000", [] { ROM_BANK8(0xA000, 5); }, "P:0,0,5,14,15", {0, 5, 0xFE, 0xFF},
       cbl0},
      {"ROM_BANK8 unmasked", [] { ROM_BANK8(0x8000, 0x23); }, "P:0,3,1,14,15",
       {0x23, 1, 0xFE, 0xFF}, cbl0},
      {"ROM_BANK8 below $8000 not recorded", [] { ROM_BANK8(0x6000, 3); }, "P:0,0,1,14,15", pbl0,
       cbl0},
      {"ROM_BANK16 $C000", [] { ROM_BANK16(0xC000, 2); }, "P:0,0,1,4,5", {0, 1, 4, 5}, cbl0},
      {"ROM_BANK16 $E000", [] { ROM_BANK16(0xE000, 3); }, "P:0,0,1,14,6", {0, 1, 0xFE, 6},
       cbl0},
      {"ROM_BANK32", [] { ROM_BANK32(1); }, "P:0,4,5,6,7", {4, 5, 6, 7}, cbl0},
      {"VROM_BANK1", [] { VROM_BANK1(0x0400, 9); }, "C:0,9,2,3,4,5,6,7", pbl0,
       {0, 9, 2, 3, 4, 5, 6, 7}},
      {"VROM_BANK2", [] { VROM_BANK2(0x0800, 3); }, "C:0,1,6,7,4,5,6,7", pbl0,
       {0, 1, 6, 7, 4, 5, 6, 7}},
      {"VROM_BANK4", [] { VROM_BANK4(0x1000, 5); }, "C:0,1,2,3,20,21,22,23", pbl0,
       {0, 1, 2, 3, 20, 21, 22, 23}},
      {"VROM_BANK8", [] { VROM_BANK8(2); }, "C:16,17,18,19,20,21,22,23", pbl0,
       {16, 17, 18, 19, 20, 21, 22, 23}},
      {"VROM_BANK1 outside pattern space", [] { VROM_BANK1(0x2000, 9); }, "C:0,1,2,3,4,5,6,7",
       pbl0, cbl0},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.what);
    Load();
    k.call();
    EXPECT_NE(boardbench::View().find(k.view), std::string::npos) << boardbench::View();
    EXPECT_EQ(PBL(), k.pbl);
    EXPECT_EQ(CBL(), k.cbl);
    boardbench::Close();
  }
}

TEST_F(OldBoards, VRAMBank1) {
  Load(0);
  BoardCHRRAM[5 * 1024] = 0xA5;
  VRAM_BANK1(0x0C00, 13);
  EXPECT_NE(boardbench::View().find("C:r0,r1,r2,r5,r4,r5,r6,r7"), std::string::npos)
      << boardbench::View();
  EXPECT_EQ(iNESCHRBankList[3], 5);
  EXPECT_EQ(VPage[3][0x0C00], 0xA5);
  EXPECT_TRUE(PPUCHRRAM & 8);
  const std::vector<int> before = CBL();
  const std::string view = boardbench::View();
  VRAM_BANK1(0x2400, 1);  // not pattern space: nothing changes
  EXPECT_EQ(CBL(), before);
  EXPECT_EQ(boardbench::View(), view);
}

TEST_F(OldBoards, MirroringCalls) {
  struct Case {
    const char *what;
    std::function<void()> call;
    const char *slots;
    int code;
  };
  const std::vector<Case> cases = {
      {"MIRROR_SET 0", [] { MIRROR_SET(0); }, "0101", 1},
      {"MIRROR_SET 1", [] { MIRROR_SET(0); MIRROR_SET(1); }, "0011", 0},
      {"MIRROR_SET2 1", [] { MIRROR_SET2(1); }, "0101", 1},
      {"MIRROR_SET2 0", [] { MIRROR_SET2(1); MIRROR_SET2(0); }, "0011", 0},
      {"onemir 0", [] { onemir(0); }, "0000", 16},
      {"onemir 5", [] { onemir(5); }, "1111", 17},
  };
  for (int four = 0; four < 2; four++) {
    for (const Case &k : cases) {
      SCOPED_TRACE(testing::Message() << k.what << (four ? " on four-screen" : ""));
      Load(4, four ? 8 : 0);
      k.call();
      const std::string v = boardbench::View();
      EXPECT_EQ(v.substr(v.size() - 4), four ? "0123" : k.slots);
      EXPECT_EQ(iNESMirroring, four ? 2 : k.code);
      boardbench::Close();
    }
  }
}

// A state taken after some bank calls comes back exactly after the banks were changed again.
TEST_F(OldBoards, GenericRestoreAfterStateRoundTrip) {
  Load();
  ROM_BANK16(0x8000, 3);
  ROM_BANK16(0xC000, 5);
  VROM_BANK2(0x0000, 5);
  VROM_BANK1(0x1C00, 30);
  MapperBytes[0] = 0x42;
  iNESIRQCount = 1234;
  BoardWRAM[5] = 7;
  const std::string saved = boardbench::View();
  EXPECT_EQ(saved, "P:0,6,7,10,11 C:10,11,2,3,4,5,6,30 N:0011");
  Snapshot snap;
  snap.Take(SFMDATA);

  ROM_BANK32(0);
  VROM_BANK8(3);
  MapperBytes[0] = 0;
  iNESIRQCount = 0;
  BoardWRAM[5] = 0;
  ASSERT_NE(boardbench::View(), saved);

  snap.Put();
  ASSERT_NE(GameStateRestore, nullptr);
  GameStateRestore(0);
  EXPECT_EQ(boardbench::View(), saved);
  EXPECT_EQ(MapperBytes[0], 0x42);
  EXPECT_EQ(iNESIRQCount, 1234);
  EXPECT_EQ(BoardWRAM[5], 7);
}

// The same through a real state file.
TEST_F(OldBoards, GenericRestoreThroughStateFile) {
  Load();
  ROM_BANK16(0x8000, 6);
  VROM_BANK4(0x1000, 7);
  MIRROR_SET(0);
  const std::string saved = boardbench::View();
  FILE *st = std::tmpfile();
  ASSERT_NE(st, nullptr);
  ASSERT_EQ(ZORVSS_SaveFP(st), 1);
  ROM_BANK32(3);
  VROM_BANK8(0);
  std::rewind(st);
  ASSERT_EQ(ZORVSS_LoadFP(st), 1);
  std::fclose(st);
  // Mirroring comes back as a value only; the banks are mapped again.
  EXPECT_EQ(iNESMirroring, 1);
  EXPECT_EQ(boardbench::View().substr(0, saved.size() - 4), saved.substr(0, saved.size() - 4));
}

// Bank numbers from a state file beyond the chips are reduced to the chips' banks first.
TEST_F(OldBoards, RestoreMasksBankLists) {
  Load();
  Snapshot snap;
  snap.Take(SFMDATA);
  for (Snapshot::Saved &s : snap.rows) {
    if (s.v == iNESPRGBankList) s.bytes = {0xFF, 0x80, 0x13, 0x0E};
    for (int x = 0; x < 8; x++)
      if (s.v == &iNESCHRBankList[x]) s.bytes = {uint8(0xFF - x), 0xFF};  // least significant byte first
  }
  snap.Put();
  GameStateRestore(0);
  EXPECT_EQ(PBL(), (std::vector<int>{15, 0, 3, 14}));
  EXPECT_EQ(CBL(), (std::vector<int>{31, 30, 29, 28, 27, 26, 25, 24}));
  EXPECT_EQ(boardbench::View(), "P:0,15,0,3,14 C:31,30,29,28,27,26,25,24 N:0011");
}

// After a restore the saved mirroring is applied again, and pages the board gave CHR RAM beside
// its CHR ROM show that RAM again.
TEST_F(OldBoards, RestoreReappliesMirroringAndCHRRAMPages) {
  struct Case {
    const char *what;
    std::function<void()> call;
    const char *slots;
  };
  const std::vector<Case> cases = {
      {"vertical", [] { MIRROR_SET(0); }, "0101"},
      {"horizontal", [] { MIRROR_SET(1); }, "0011"},
      {"one-screen 0", [] { onemir(0); }, "0000"},
      {"one-screen 1", [] { onemir(1); }, "1111"},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.what);
    Load();
    k.call();
    VRAM_BANK1(0x0C00, 5);
    BoardCHRRAM[5 * 1024] = 0x5A;
    const std::string saved = boardbench::View();
    Snapshot snap;
    snap.Take(SFMDATA);
    onemir(k.slots[0] == '0' && k.slots[1] == '0' ? 1 : 0);
    VROM_BANK8(2);
    ASSERT_NE(boardbench::View(), saved);
    snap.Put();
    GameStateRestore(0);
    EXPECT_EQ(boardbench::View(), saved);
    EXPECT_EQ(boardbench::View().substr(boardbench::View().size() - 4), k.slots);
    EXPECT_EQ(VPage[3][0x0C00], 0x5A);
    boardbench::Close();
  }
}

}  // namespace
