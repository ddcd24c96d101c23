// Battery saves: the file's layout, what is read back, and that a failed write keeps the old save.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>
#include "battery.h"
#include "boards/boardbench.h"
#include "bus.h"
#include "driver.h"
#include "general.h"
#include "git.h"
#include "ines.h"
#include "memory.h"
#include "testhost.h"

namespace {

std::vector<uint8> ReadFileBytes(const std::string &path) {
  std::vector<uint8> b;
  FILE *fp = std::fopen(path.c_str(), "rb");
  if (!fp) return b;
  int c;
  while ((c = std::fgetc(fp)) != EOF) b.push_back(static_cast<uint8>(c));
  std::fclose(fp);
  return b;
}

bool Exists(const std::string &path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

// A save folder of its own per test, a game named "game" in it, and a game record whose digest
// names new save files.
class Battery : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = boardbench::TempFolder() + ::testing::UnitTest::GetInstance()->current_test_info()->name();
    mkdir(dir.c_str(), 0755);
    ZORVI_SetDirOverride(ZORVIOD_NV, const_cast<char *>(dir.c_str()));
    GetFileBase((dir + "/game.nes").c_str());
    std::memset(&gi, 0, sizeof gi);
    ZORVGameInfo = &gi;
    std::memset(&info, 0, sizeof info);
    testhost::Clear();
  }
  void TearDown() override {
    ZORVGameInfo = nullptr;
    ZORVI_SetDirOverride(ZORVIOD_NV, nullptr);
  }
  std::string SaveName() {
    char *fn = ZORV_MakeFName(FNK_SAV, 0, "sav");
    std::string s = fn ? fn : "";
    ZORV_free(fn);
    return s;
  }
  std::string dir;
  ZORVGI gi;
  CartInfo info;
};

TEST_F(Battery, AreasInOrderAndBack) {
  uint8 a[100], b[50];
  std::memset(a, 'A', sizeof a);
  std::memset(b, 'B', sizeof b);
  info.battery = 1;
  info.SaveGame[0] = a;
  info.SaveGameLen[0] = sizeof a;
  info.SaveGame[2] = b;  // a gap at 1 is skipped
  info.SaveGameLen[2] = sizeof b;
  ZORV_SaveGameSave(&info);
  EXPECT_TRUE(testhost::errors.empty());
  std::vector<uint8> file = ReadFileBytes(SaveName());
  ASSERT_EQ(file.size(), 150u);
  EXPECT_EQ(file[99], 'A');
  EXPECT_EQ(file[100], 'B');
  EXPECT_FALSE(Exists(SaveName() + ".tmp"));

  std::memset(a, 0, sizeof a);
  std::memset(b, 0, sizeof b);
  ZORV_LoadGameSave(&info);
  EXPECT_EQ(a[0], 'A');
  EXPECT_EQ(b[49], 'B');

  // A short file fills the areas only as far as it reaches.
  FILE *fp = std::fopen(SaveName().c_str(), "wb");
  std::fwrite("xyz", 1, 3, fp);
  std::fclose(fp);
  ZORV_LoadGameSave(&info);
  EXPECT_EQ(a[0], 'x');
  EXPECT_EQ(a[2], 'z');
  EXPECT_EQ(a[3], 'A');
  EXPECT_EQ(b[0], 'B');
}

TEST_F(Battery, NoBatteryOrNoAreaMeansNoFile) {
  uint8 a[16] = {1};
  info.SaveGame[0] = a;
  info.SaveGameLen[0] = sizeof a;
  ZORV_SaveGameSave(&info);  // battery bit clear
  EXPECT_FALSE(Exists(SaveName()));
  info.battery = 1;
  info.SaveGame[0] = nullptr;
  ZORV_SaveGameSave(&info);  // battery, but no area
  EXPECT_FALSE(Exists(SaveName()));
  ZORV_LoadGameSave(&info);  // nothing to read into, nothing read
  EXPECT_TRUE(testhost::errors.empty());
}

TEST_F(Battery, FailedWriteKeepsTheOldSave) {
  uint8 a[64];
  std::memset(a, 'N', sizeof a);
  info.battery = 1;
  info.SaveGame[0] = a;
  info.SaveGameLen[0] = sizeof a;
  const std::string fn = SaveName();
  FILE *fp = std::fopen(fn.c_str(), "wb");
  std::fwrite("OLD SAVE", 1, 8, fp);
  std::fclose(fp);
  // The temporary file cannot be made: a folder holds its name.
  mkdir((fn + ".tmp").c_str(), 0755);
  ZORV_SaveGameSave(&info);
  ASSERT_EQ(testhost::errors.size(), 1u);
  EXPECT_EQ(testhost::errors[0], "WRAM file \"" + fn + "\" cannot be written to.\n");
  std::vector<uint8> file = ReadFileBytes(fn);
  EXPECT_EQ(std::string(file.begin(), file.end()), "OLD SAVE");
  rmdir((fn + ".tmp").c_str());

  // A write-protected save is left alone (only meaningful where permissions bind).
  if (geteuid() != 0) {
    chmod(fn.c_str(), 0444);
    testhost::Clear();
    ZORV_SaveGameSave(&info);
    EXPECT_EQ(testhost::errors.size(), 1u);
    file = ReadFileBytes(fn);
    EXPECT_EQ(std::string(file.begin(), file.end()), "OLD SAVE");
    chmod(fn.c_str(), 0644);
  }
}

// An older board with a battery: its 8 KiB at $6000 is the save, kept across a close and reload,
// and a failing write at close leaves the old save and still closes the game.
TEST_F(Battery, OlderBoardWorkRamRoundTrip) {
  ZORVGameInfo = nullptr;
  const std::string path = boardbench::WriteFile("batt.nes", boardbench::MakeImage({9, 2, 1, 2}));
  ASSERT_TRUE(boardbench::LoadFile(path));
  EXPECT_EQ(iNESCart.SaveGame[0], BoardWRAM);
  EXPECT_EQ(ARead[0x6000](0x6000), 0) << "work RAM starts zeroed";
  BWrite[0x6000](0x6000, 0x12);
  BWrite[0x7FFF](0x7FFF, 0x34);
  const std::string fn = SaveName();
  boardbench::Close();
  std::vector<uint8> file = ReadFileBytes(fn);
  ASSERT_EQ(file.size(), 8192u);
  EXPECT_EQ(file[0], 0x12);
  EXPECT_EQ(file[0x1FFF], 0x34);

  ASSERT_TRUE(boardbench::LoadFile(path));
  EXPECT_EQ(ARead[0x6000](0x6000), 0x12) << "loaded before power-on, kept by it";
  EXPECT_EQ(ARead[0x7FFF](0x7FFF), 0x34);
  BWrite[0x6000](0x6000, 0x56);
  mkdir((fn + ".tmp").c_str(), 0755);
  testhost::Clear();
  boardbench::Close();
  EXPECT_EQ(ZORVGameInfo, nullptr);
  ASSERT_EQ(testhost::errors.size(), 1u);
  EXPECT_EQ(testhost::errors[0], "WRAM file \"" + fn + "\" cannot be written to.\n");
  EXPECT_EQ(ReadFileBytes(fn)[0], 0x12);
  rmdir((fn + ".tmp").c_str());
}

}  // namespace
