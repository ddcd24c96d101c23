// The cheat list and the engine on the bus: periodic writes into visible memory, read
// substitution chained onto the handlers it replaces, rebuilding at power-on.
#include <gtest/gtest.h>
#include <string>
#include "bus.h"
#include "cheat.h"
#include "driver.h"
#include "general.h"
#include "tempdir.h"
#include "testhost.h"
#include "zorv.h"

namespace {
// Stands in for cartridge ROM: every address reads its low byte, and the reads are counted so a
// test can see the substitution call through to it.
int romreads = 0;
uint8 RomRead(uint32 A) {
  romreads++;
  return static_cast<uint8>(A);
}

uint8 wram[0x2000];

class CheatEngine : public ::testing::Test {
 protected:
  void SetUp() override {
    ZORV_FlushGameCheats(nullptr, 1);
    ZORV_InstallDefaultHandlers();
    SetReadHandler(0x8000, 0xFFFF, RomRead);
    ZORV_CheatResetRAM();
    ZORV_CheatAddRAM(2, 0x0000, RAM);
    ZORV_PowerCheats();
    romreads = 0;
    testhost::Clear();
  }
  void TearDown() override { ZORV_FlushGameCheats(nullptr, 1); }

  static int Count() {
    int n = 0;
    while (ZORVI_GetCheat(n, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr)) n++;
    return n;
  }
};
}  // namespace

TEST_F(CheatEngine, SubstitutionWithoutCompareReplacesTheRead) {
  ASSERT_EQ(ZORVI_AddCheat("lives", 0x8123, 0x99, -1, CHEAT_SUBSTITUTE), 1);
  EXPECT_EQ(ARead[0x8123](0x8123), 0x99);
  EXPECT_EQ(romreads, 0);  // without a compare value the real byte is never read
  EXPECT_EQ(ARead[0x8124](0x8124), 0x24);
  EXPECT_EQ(GetReadHandler(0x8124), RomRead);
}

TEST_F(CheatEngine, SubstitutionWithCompareOnlyWhileTheRealByteMatches) {
  ASSERT_EQ(ZORVI_AddCheat("hit", 0x8023, 0x55, 0x23, CHEAT_SUBSTITUTE), 1);
  ASSERT_EQ(ZORVI_AddCheat("miss", 0x8024, 0x55, 0x23, CHEAT_SUBSTITUTE), 1);
  EXPECT_EQ(ARead[0x8023](0x8023), 0x55);
  EXPECT_EQ(ARead[0x8024](0x8024), 0x24);
  EXPECT_EQ(romreads, 2);

  // On RAM the compare follows the byte as it changes.
  ASSERT_EQ(ZORVI_AddCheat("ram", 0x0010, 0x77, 0x05, CHEAT_SUBSTITUTE), 1);
  RAM[0x10] = 0x04;
  EXPECT_EQ(ARead[0x10](0x10), 0x04);
  RAM[0x10] = 0x05;
  EXPECT_EQ(ARead[0x10](0x10), 0x77);
}

TEST_F(CheatEngine, DisablingOrDeletingGivesThePreviousHandlerBack) {
  ASSERT_EQ(ZORVI_AddCheat("a", 0x8100, 0x11, -1, CHEAT_SUBSTITUTE), 1);
  ASSERT_EQ(ZORVI_AddCheat("b", 0x0200, 0x22, -1, CHEAT_SUBSTITUTE), 1);
  ASSERT_NE(GetReadHandler(0x8100), RomRead);
  ASSERT_NE(GetReadHandler(0x0200), ARAML);

  EXPECT_EQ(ZORVI_ToggleCheat(0), 0);
  EXPECT_EQ(GetReadHandler(0x8100), RomRead);
  EXPECT_EQ(ARead[0x8100](0x8100), 0x00);
  EXPECT_EQ(ARead[0x0200](0x0200), 0x22);  // the other hook stays

  EXPECT_EQ(ZORVI_ToggleCheat(0), 1);
  EXPECT_EQ(ARead[0x8100](0x8100), 0x11);

  ASSERT_EQ(ZORVI_DelCheat(1), 1);
  EXPECT_EQ(GetReadHandler(0x0200), ARAML);
  ZORV_FlushGameCheats(nullptr, 1);
  EXPECT_EQ(GetReadHandler(0x8100), RomRead);
}

TEST_F(CheatEngine, FirstCheatAtAnAddressDecidesUntilDisabled) {
  ASSERT_EQ(ZORVI_AddCheat("first", 0x9000, 0x01, -1, CHEAT_SUBSTITUTE), 1);
  ASSERT_EQ(ZORVI_AddCheat("second", 0x9000, 0x02, -1, CHEAT_SUBSTITUTE), 1);
  EXPECT_EQ(ARead[0x9000](0x9000), 0x01);
  ASSERT_EQ(ZORVI_ToggleCheat(0), 0);
  EXPECT_EQ(ARead[0x9000](0x9000), 0x02);
  ASSERT_EQ(ZORVI_ToggleCheat(1), 0);
  EXPECT_EQ(ARead[0x9000](0x9000), 0x00);
  EXPECT_EQ(GetReadHandler(0x9000), RomRead);
}

TEST_F(CheatEngine, AtMost256AddressesAreHooked) {
  for (int i = 0; i < 300; i++)
    ASSERT_EQ(ZORVI_AddCheat("x", 0x8000 + i, 0xEE, -1, CHEAT_SUBSTITUTE), 1);
  EXPECT_EQ(ARead[0x8000](0x8000), 0xEE);
  EXPECT_EQ(ARead[0x80FF](0x80FF), 0xEE);
  EXPECT_EQ(GetReadHandler(0x8100), RomRead);
  // Freeing a row lets the next cheat in the list take it.
  ASSERT_EQ(ZORVI_ToggleCheat(0), 0);
  EXPECT_EQ(ARead[0x8100](0x8100), 0xEE);
  EXPECT_EQ(ARead[0x8000](0x8000), 0x00);
}

TEST_F(CheatEngine, PeriodicCheatsWriteOnlyVisibleMemory) {
  ASSERT_EQ(ZORVI_AddCheat("ram", 0x0123, 0x42, -1, CHEAT_PERIODIC), 1);
  ASSERT_EQ(ZORVI_AddCheat("mirror", 0x0923, 0x43, -1, CHEAT_PERIODIC), 1);  // not registered
  ASSERT_EQ(ZORVI_AddCheat("wram", 0x6001, 0x44, -1, CHEAT_PERIODIC), 1);
  ASSERT_EQ(ZORVI_AddCheat("off", 0x0124, 0x45, -1, CHEAT_PERIODIC), 1);
  ASSERT_EQ(ZORVI_ToggleCheat(3), 0);
  RAM[0x123] = RAM[0x124] = 0;
  wram[1] = 0;
  ZORV_ApplyPeriodicCheats();
  EXPECT_EQ(RAM[0x123], 0x42);  // the mirror at $0923 is not visible memory
  EXPECT_EQ(RAM[0x124], 0);
  EXPECT_EQ(wram[1], 0);  // work RAM not registered yet

  ZORV_CheatAddRAM(8, 0x6000, wram);
  ZORV_ApplyPeriodicCheats();
  EXPECT_EQ(wram[1], 0x44);
  // A periodic cheat does not touch the bus: the handlers stay as they were.
  EXPECT_EQ(GetReadHandler(0x0123), ARAML);
}

TEST_F(CheatEngine, AreasThatDoNotFitThePageTableAreRefused) {
  static uint8 area[0x2000];
  struct Row {
    int s;
    uint32 A;
  };
  const Row refused[] = {{2, 0xFC00}, {65, 0x0000}, {1, 0x10000},
                         {1, 0x6001}, {0, 0x6000},  {-1, 0x6000}};
  for (const Row &r : refused) {
    SCOPED_TRACE(r.A);
    ZORV_CheatResetRAM();
    ZORV_CheatAddRAM(r.s, r.A, area);
    for (const CheatPage &p : CheatRPtrs) EXPECT_EQ(p.base, nullptr);
  }
  ZORV_CheatResetRAM();
  ZORV_CheatAddRAM(1, 0xFC00, area);
  EXPECT_EQ(CheatMem(0xFFFF), &area[0x3FF]);
  ZORV_CheatAddRAM(2, 0x5800, area);
  EXPECT_EQ(CheatMem(0x5800), &area[0]);
  EXPECT_EQ(CheatMem(0x5FFF), &area[0x7FF]);
  EXPECT_EQ(CheatMem(0x6000), nullptr);
}

TEST_F(CheatEngine, CheatsSurvivePowerOn) {
  ASSERT_EQ(ZORVI_AddCheat("sub", 0x8200, 0x33, -1, CHEAT_SUBSTITUTE), 1);
  ASSERT_EQ(ZORVI_AddCheat("ram", 0x0300, 0x09, -1, CHEAT_PERIODIC), 1);
  // What power-on does: forget the pages, register console RAM, rebuild the bus, hook again.
  ZORV_CheatResetRAM();
  ZORV_CheatAddRAM(2, 0x0000, RAM);
  ZORV_InstallDefaultHandlers();
  SetReadHandler(0x8000, 0xFFFF, RomRead);
  ZORV_PowerCheats();
  EXPECT_EQ(ARead[0x8200](0x8200), 0x33);
  ZORV_ApplyPeriodicCheats();
  EXPECT_EQ(RAM[0x300], 0x09);
  // The hook remembers the handler installed after the power-on.
  ASSERT_EQ(ZORVI_ToggleCheat(0), 0);
  EXPECT_EQ(GetReadHandler(0x8200), RomRead);
}

TEST_F(CheatEngine, ListCallsEditTheListInOrder) {
  ASSERT_EQ(ZORVI_AddCheat("one", 0x0001, 1, -1, CHEAT_PERIODIC), 1);
  ASSERT_EQ(ZORVI_AddCheat("two", 0x0002, 2, 7, CHEAT_SUBSTITUTE), 1);
  ASSERT_EQ(ZORVI_AddCheat("three", 0x0003, 3, -1, CHEAT_PERIODIC), 1);
  ASSERT_EQ(ZORVI_DelCheat(0), 1);
  EXPECT_EQ(ZORVI_DelCheat(2), 0);
  EXPECT_EQ(ZORVI_ToggleCheat(2), -1);
  ASSERT_EQ(ZORVI_AddCheat("four", 0x0004, 4, -1, CHEAT_PERIODIC), 1);  // after a deletion

  std::string seen;
  ZORVI_ListCheats(
      [](char *name, uint32 a, uint8 v, int compare, int s, int type, void *data) {
        *static_cast<std::string *>(data) +=
            std::string(name) + "," + std::to_string(a) + "," + std::to_string(v) + "," +
            std::to_string(compare) + "," + std::to_string(s) + "," + std::to_string(type) + ";";
        return 1;
      },
      &seen);
  EXPECT_EQ(seen, "two,2,2,7,1,1;three,3,3,-1,1,0;four,4,4,-1,1,0;");

  // Set changes what it is given; negative address, value and status keep theirs.
  ASSERT_EQ(ZORVI_SetCheat(1, nullptr, -1, -1, 9, -1, CHEAT_SUBSTITUTE), 1);
  char *name;
  uint32 a;
  uint8 v;
  int c, s, t;
  ASSERT_EQ(ZORVI_GetCheat(1, &name, &a, &v, &c, &s, &t), 1);
  EXPECT_STREQ(name, "three");
  EXPECT_EQ(a, 3u);
  EXPECT_EQ(v, 3);
  EXPECT_EQ(c, 9);
  EXPECT_EQ(s, 1);
  EXPECT_EQ(t, CHEAT_SUBSTITUTE);
  ASSERT_EQ(ZORVI_SetCheat(1, "renamed", 0x0300, 0, -1, 0, CHEAT_PERIODIC), 1);
  ASSERT_EQ(ZORVI_GetCheat(1, &name, &a, &v, &c, &s, &t), 1);
  EXPECT_STREQ(name, "renamed");
  EXPECT_EQ(a, 0x300u);
  EXPECT_EQ(v, 0);
  EXPECT_EQ(c, -1);
  EXPECT_EQ(s, 0);
  EXPECT_EQ(ZORVI_SetCheat(5, "x", 1, 1, -1, 1, 0), 0);
  EXPECT_EQ(Count(), 3);
}

TEST_F(CheatEngine, OutOfRangeFieldsAreRefusedAndChangeNothing) {
  EXPECT_EQ(ZORVI_AddCheat("v", 0x10, 256, -1, CHEAT_PERIODIC), 0);
  EXPECT_EQ(ZORVI_AddCheat("v", 0x10, -1, -1, CHEAT_PERIODIC), 0);
  EXPECT_EQ(ZORVI_AddCheat("c", 0x10, 1, 256, CHEAT_PERIODIC), 0);
  EXPECT_EQ(ZORVI_AddCheat("c", 0x10, 1, -2, CHEAT_PERIODIC), 0);
  EXPECT_EQ(ZORVI_AddCheat("a", 0x10000, 1, -1, CHEAT_PERIODIC), 0);
  EXPECT_EQ(ZORVI_AddCheat("t", 0x10, 1, -1, 2), 0);
  EXPECT_EQ(Count(), 0);

  ASSERT_EQ(ZORVI_AddCheat("ok", 0x10, 1, 2, CHEAT_SUBSTITUTE), 1);
  EXPECT_EQ(ZORVI_SetCheat(0, "bad", 0x10, 300, 2, 1, CHEAT_SUBSTITUTE), 0);
  EXPECT_EQ(ZORVI_SetCheat(0, "bad", 0x10, 1, 300, 1, CHEAT_SUBSTITUTE), 0);
  EXPECT_EQ(ZORVI_SetCheat(0, "bad", 0x10000, 1, 2, 1, CHEAT_SUBSTITUTE), 0);
  EXPECT_EQ(ZORVI_SetCheat(0, "bad", 0x10, 1, 2, 1, 3), 0);
  char *name;
  uint32 a;
  uint8 v;
  int c, t;
  ASSERT_EQ(ZORVI_GetCheat(0, &name, &a, &v, &c, nullptr, &t), 1);
  EXPECT_STREQ(name, "ok");
  EXPECT_EQ(v, 1);
  EXPECT_EQ(c, 2);
  EXPECT_EQ(t, CHEAT_SUBSTITUTE);
}

namespace {
// A running game: the fixture copies the bytes at $8000-$8002 and $0300 into RAM every frame.
class CheatGame : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(ZORVI_Initialize(), 1);
    ZORVI_CloseGame();
    ASSERT_FALSE(dir.path().empty());
    ZORVI_SetDirOverride(ZORVIOD_CHEATS, const_cast<char *>(dir.path().c_str()));
    testhost::Clear();
  }
  void TearDown() override {
    ZORVI_CloseGame();
    ZORVI_SetDirOverride(ZORVIOD_CHEATS, nullptr);
    ZORVI_Kill();
  }
  static void Frames(int n) {
    for (int i = 0; i < n; i++) ZORVI_Emulate(nullptr, nullptr, nullptr, 0);
  }
  testhost::TempDir dir;
};
}  // namespace

TEST_F(CheatGame, CheatsFromTheGamesFileActOnTheRunningGame) {
  const std::string file = dir / "cheat_copy.cht";
  testhost::WriteFile(file,
                      "S8000:55:plain\n"
                      "SC8001:66:d8:compare hit\n"
                      "SC8002:77:00:compare miss\n"
                      "0300:42:periodic\n"
                      "8003:99:periodic on ROM\n");
  ASSERT_NE(ZORVI_LoadGame(ZORV_FIXTURE_DIR "/cheat_copy.nes"), nullptr);
  Frames(3);
  EXPECT_EQ(RAM[0x200], 0x55);
  EXPECT_EQ(RAM[0x201], 0x66);
  EXPECT_EQ(RAM[0x202], 0xA2);
  EXPECT_EQ(RAM[0x301], 0x42);
  EXPECT_EQ(ARead[0x8003](0x8003), 0xFF);  // the ROM itself is untouched

  // Power-on rebuilds the bus and clears RAM; the cheats hook the new handlers again.
  PowerNES();
  EXPECT_EQ(RAM[0x200], 0x00);
  Frames(3);
  EXPECT_EQ(RAM[0x200], 0x55);
  EXPECT_EQ(RAM[0x301], 0x42);

  ASSERT_EQ(ZORVI_ToggleCheat(0), 0);
  Frames(1);
  EXPECT_EQ(RAM[0x200], 0x78);

  // Closing writes the changed list back.
  ZORVI_CloseGame();
  EXPECT_EQ(testhost::ReadFile(file),
            "S:8000:55:plain\n"
            "SC8001:66:d8:compare hit\n"
            "SC8002:77:00:compare miss\n"
            "0300:42:periodic\n"
            "8003:99:periodic on ROM\n");
  EXPECT_TRUE(testhost::errors.empty());
}
