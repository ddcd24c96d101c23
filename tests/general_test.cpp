/*
 * Checks how file names are built from global state. GetFileBase splits a game path into
 * directory, base and extension, and ZORV_MakeFName joins those parts with the base directory, the
 * directory overrides, the snapshot setting and the game's digest. Since that state outlives a
 * test, the fixture resets it first, and each test then changes only what it studies. A separate
 * table checks rounding up to a power of two.
 */
#include <gtest/gtest.h>
#include <filesystem>
#include <string>
#include "driver.h"
#include "general.h"
#include "git.h"
#include "memory.h"
#include "tempdir.h"

namespace {
// Copies the returned text before releasing it with ZORV_free, since the caller owns it. A null
// result becomes "<null>", so a refused name can be compared like any other.
std::string Name(int type, int id1 = 0, const char *cd1 = nullptr) {
  char *n = ZORV_MakeFName(type, id1, cd1);
  if (!n) return "<null>";
  std::string s = n;
  ZORV_free(n);
  return s;
}

// The text form of the digest 00 01 02 ... 0f, low nibble first.
const char kDigest[] = "00102030405060708090a0b0c0d0e0f0";

// Every test here starts with no game loaded, no overrides, SnapName 0 and "/roms/game.nes" as the
// split path. Kinds that need the digest get a name only after the test points ZORVGameInfo at
// game.
class FileNames : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(base.path().empty());
    // Bytes 0 to 15 give the digest spelled out in kDigest; byte 0x01, for example, appears there
    // as "10".
    for (int i = 0; i < 16; i++) game.MD5[i] = static_cast<uint8>(i);
    saved = ZORVGameInfo;
    ZORVGameInfo = nullptr;
    ClearOverrides();
    FSettings.SnapName = 0;
    ZORVI_SetBaseDirectory(base.path().c_str());
    GetFileBase("/roms/game.nes");
  }
  void TearDown() override {
    ClearOverrides();
    // ZORVGameInfo may point at the fixture's own game, which is destroyed after this, so the old
    // pointer has to come back.
    ZORVGameInfo = saved;
  }
  static void ClearOverrides() {
    for (int i = 0; i < ZORVIOD__COUNT; i++) ZORVI_SetDirOverride(i, nullptr);
  }
  std::string B(const std::string &rest) const { return base.path() + rest; }

  testhost::TempDir base;
  ZORVGI game{};
  ZORVGI *saved = nullptr;
};
}  // namespace

// The cut falls at the last slash of either kind, and the extension starts at the last dot after
// it, so the dot in "my.roms" doesn't count. A leading dot belongs to the base, as in ".hidden".
// Without a slash the directory is ".", while "/game." leaves it empty because its slash comes
// first.
TEST(FileNamesSplit, GetFileBaseCases) {
  const struct {
    const char *path, *dir, *base, *ext;
  } cases[] = {
      {"C:\\roms\\game.nes", "C:\\roms", "game", ".nes"},
      {"game", ".", "game", ""},
      {"C:\\my.roms\\game", "C:\\my.roms", "game", ""},
      {"C:\\roms/dir\\x.y.nes", "C:\\roms/dir", "x.y", ".nes"},
      {"/roms/dir/x.y.nes", "/roms/dir", "x.y", ".nes"},
      {"/home/u/.hidden", "/home/u", ".hidden", ""},
      {".nes", ".", ".nes", ""},
      {"/game.", "", "game", "."},
      {"dir/", "dir", "", ""},
      {"", ".", "", ""},
  };
  for (const auto &c : cases) {
    GetFileBase(c.path);
    EXPECT_EQ(FileBaseDirectory, c.dir) << c.path;
    EXPECT_EQ(FileBase, c.base) << c.path;
    EXPECT_EQ(FileExt, c.ext) << c.path;
  }
}

TEST_F(FileNames, EveryKindWithDefaultsAndOverrides) {
  ZORVGameInfo = &game;
  // Indexed by the ZORVIOD_ values, so the order matters. Movies are expected under the state
  // entry, "/o/state", not "/o/movies".
  std::string ov[ZORVIOD__COUNT] = {"/o/state", "/o/snaps", "/o/nv", "/o/cheats", "/o/misc",
                                    "/o/movies"};
  struct Case {
    int type, id1;
    const char *cd1;
    std::string plain, overridden;
  };
  const std::string d = kDigest;
  // Rows with the same text in both columns are kinds that no override moves: the two system ROMs,
  // the patch and the temporary file.
  const Case cases[] = {
      {FNK_STATE, 3, nullptr, B("/zvs/game.zv3"), "/o/state/game.zv3"},
      {FNK_SNAP, 7, "png", B("/snaps/7.png"), "/o/snaps/7.png"},
      {FNK_SAV, 0, "sav", B("/sav/game." + d + ".sav"), "/o/nv/game." + d + ".sav"},
      {FNK_CHEAT, 0, nullptr, B("/cheats/game.cht"), "/o/cheats/game.cht"},
      {FNK_FDSROM, 0, nullptr, B("/disksys.rom"), B("/disksys.rom")},
      {FNK_PALETTE, 0, nullptr, B("/gameinfo/game.pal"), "/o/misc/game.pal"},
      {FNK_GGROM, 0, nullptr, B("/gg.rom"), B("/gg.rom")},
      {FNK_IPS, 0, nullptr, "/roms/game.nes.ips", "/roms/game.nes.ips"},
      {FNK_FDS, 0, nullptr, B("/sav/game." + d + ".fds"), "/o/nv/game." + d + ".fds"},
      {FNK_MOVIE, 2, nullptr, B("/zvs/game." + d + ".2.zvm"), "/o/state/game." + d + ".2.zvm"},
      {FNK_NPTEMP, 0, nullptr, B("/m590plqd94fo.tmp"), B("/m590plqd94fo.tmp")},
  };
  for (const Case &c : cases) EXPECT_EQ(Name(c.type, c.id1, c.cd1), c.plain) << c.type;
  // All overrides are set together, each to a different folder, so a kind that consults the wrong
  // entry shows up.
  for (int i = 0; i < ZORVIOD__COUNT; i++) ZORVI_SetDirOverride(i, ov[i].data());
  for (const Case &c : cases) EXPECT_EQ(Name(c.type, c.id1, c.cd1), c.overridden) << c.type;
  // Clearing an override brings the default back.
  ZORVI_SetDirOverride(ZORVIOD_STATE, nullptr);
  EXPECT_EQ(Name(FNK_STATE, 3), B("/zvs/game.zv3"));
  // Unknown override entries are ignored.
  ZORVI_SetDirOverride(6, ov[0].data());
  ZORVI_SetDirOverride(-1, ov[0].data());
  EXPECT_EQ(Name(FNK_STATE, 3), B("/zvs/game.zv3"));
}

TEST_F(FileNames, NoNameForUnknownKinds) {
  // With a game loaded, a missing digest can't be the cause of the null.
  ZORVGameInfo = &game;
  for (int type : {int(FNK_NONE), 12, 99, -1}) EXPECT_EQ(Name(type), "<null>") << type;
}

TEST_F(FileNames, OverrideTextIsCopied) {
  std::string pics = "/pics";
  ZORVI_SetDirOverride(ZORVIOD_SNAPS, pics.data());
  // Changes the string whose buffer was passed in, so a kept pointer would no longer yield
  // "/pics".
  pics = "/elsewhere";
  EXPECT_EQ(Name(FNK_SNAP, 1, "png"), "/pics/1.png");
}

// A nonzero SnapName puts the base name before the number, "game-7.png" instead of "7.png". The
// joining slash is "/" even after a backslash path.
TEST_F(FileNames, SnapshotNamesFollowSnapName) {
  GetFileBase("game");
  std::string pics = "D:\\pics";
  ZORVI_SetDirOverride(ZORVIOD_SNAPS, pics.data());
  FSettings.SnapName = 1;
  EXPECT_EQ(Name(FNK_SNAP, 7, "png"), "D:\\pics/game-7.png");
  FSettings.SnapName = 0;
  EXPECT_EQ(Name(FNK_SNAP, 7, "png"), "D:\\pics/7.png");
  ZORVI_SetDirOverride(ZORVIOD_SNAPS, nullptr);
  FSettings.SnapName = 1;
  EXPECT_EQ(Name(FNK_SNAP, 0, "png"), B("/snaps/game-0.png"));
}

// The patch name keeps the game's extension and directory, whereas the state name uses neither.
TEST_F(FileNames, IpsNameSitsBesideTheGame) {
  GetFileBase("game");
  EXPECT_EQ(Name(FNK_IPS), "./game.ips");
  GetFileBase("C:\\roms\\game.nes");
  EXPECT_EQ(Name(FNK_IPS), "C:\\roms/game.nes.ips");
  EXPECT_EQ(Name(FNK_STATE, 3), B("/zvs/game.zv3"));
}

// Battery saves and movies keep an existing plain-named file; otherwise they carry the digest,
// which needs a loaded game.
TEST_F(FileNames, PlainFormWinsWhenItsFileExists) {
  std::filesystem::create_directories(base / "sav");
  std::filesystem::create_directories(base / "zvs");
  // Neither a plain file nor a digest is available yet, so these kinds have no name.
  EXPECT_EQ(Name(FNK_SAV, 0, "sav"), "<null>");
  EXPECT_EQ(Name(FNK_MOVIE, 1), "<null>");
  EXPECT_EQ(Name(FNK_FDS), "<null>");
  EXPECT_EQ(Name(FNK_STATE, 1), B("/zvs/game.zv1"));  // states never need the digest

  testhost::WriteFile(B("/sav/game.sav"), "battery");
  testhost::WriteFile(B("/zvs/game.1.zvm"), "movie");
  EXPECT_EQ(Name(FNK_SAV, 0, "sav"), B("/sav/game.sav"));
  EXPECT_EQ(Name(FNK_MOVIE, 1), B("/zvs/game.1.zvm"));

  // Loading a game doesn't displace the plain files. The match is on the exact name: "game.1.zvm"
  // serves movie 1 only, so movie 2 gets the digest form.
  ZORVGameInfo = &game;
  const std::string d = kDigest;
  EXPECT_EQ(Name(FNK_SAV, 0, "sav"), B("/sav/game.sav"));
  EXPECT_EQ(Name(FNK_MOVIE, 1), B("/zvs/game.1.zvm"));
  EXPECT_EQ(Name(FNK_MOVIE, 2), B("/zvs/game." + d + ".2.zvm"));
  EXPECT_EQ(Name(FNK_SAV, 0, "fds"), B("/sav/game." + d + ".fds"));
  EXPECT_EQ(Name(FNK_FDS), B("/sav/game." + d + ".fds"));
}

// The names are only text, so nothing is created on disk. The patch name comes to 3001 + 1 + 2500
// + 8 = 5510 characters, and any truncation would break the comparison.
TEST_F(FileNames, LongPathsAreKeptWhole) {
  const std::string longdir = "/" + std::string(3000, 'd');
  const std::string longname = std::string(2500, 'n');
  GetFileBase((longdir + "/" + longname + ".nes").c_str());
  EXPECT_EQ(FileBaseDirectory, longdir);
  EXPECT_EQ(FileBase, longname);
  EXPECT_EQ(FileExt, ".nes");
  EXPECT_EQ(Name(FNK_IPS), longdir + "/" + longname + ".nes.ips");

  ZORVI_SetBaseDirectory(longdir.c_str());
  EXPECT_EQ(BaseDirectory, longdir);
  EXPECT_EQ(Name(FNK_STATE, 9), longdir + "/zvs/" + longname + ".zv9");
  std::string ov = longdir + "/cheats";
  ZORVI_SetDirOverride(ZORVIOD_CHEATS, ov.data());
  EXPECT_EQ(Name(FNK_CHEAT), ov + "/" + longname + ".cht");
}

TEST_F(FileNames, OutOfMemoryGivesNoName) {
  ZORV_FailAllocations(1);
  // Called directly to see the real null pointer. A state name needs no digest, so only the failed
  // allocation can explain it.
  EXPECT_EQ(ZORV_MakeFName(FNK_STATE, 0, nullptr), nullptr);
}

// Powers of two stay as they are and other values go up to the next one, 65 to 128. Zero stays
// zero, and above 0x80000000 the next power doesn't fit in 32 bits, so the result is 0.
TEST(FileNamesUppow2, Table) {
  const struct {
    uint32 n, want;
  } cases[] = {{0, 0},           {1, 1},           {2, 2},           {3, 4},
               {5, 8},           {64, 64},         {65, 128},        {0x7FFFFFFFu, 0x80000000u},
               {0x80000000u, 0x80000000u},         {0x80000001u, 0}, {0xFFFFFFFFu, 0}};
  for (const auto &c : cases) EXPECT_EQ(uppow2(c.n), c.want) << c.n;
}
