// The cheat file: the line forms it reads and writes, hostile lines, the game's file on disk.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cstdio>
#include <ostream>
#include <string>
#include <vector>
#include "bus.h"
#include "cheat.h"
#include "driver.h"
#include "general.h"
#include "tempdir.h"
#include "testhost.h"

namespace {
// One listed cheat, in the order ZORVI_ListCheats reports it, so the brace lists in the tests
// depend on this field order. The values are int so that compare can hold -1 for no compare, apart
// from the real compare byte 0xFF. The defaulted equality checks all six fields.
struct Cheat {
  std::string name;
  uint32 addr;
  int val, compare, status, type;
  bool operator==(const Cheat &) const = default;
};

std::vector<Cheat> List() {
  std::vector<Cheat> out;
  // A lambda without captures converts to the plain function pointer the API takes, so the vector
  // travels through the void pointer. Returning 1 keeps the listing going.
  ZORVI_ListCheats(
      [](char *name, uint32 a, uint8 v, int compare, int s, int type, void *d) {
        static_cast<std::vector<Cheat> *>(d)->push_back({name, a, v, compare, s, type});
        return 1;
      },
      &out);
  return out;
}

// GoogleTest finds this through argument-dependent lookup, so it has to stay in the namespace of
// Cheat. Numbers come out in decimal: address 0x300 prints as 768.
void PrintTo(const Cheat &c, std::ostream *os) {
  *os << "{\"" << c.name << "\", " << c.addr << ", " << c.val << ", " << c.compare << ", "
      << c.status << ", " << c.type << "}";
}

// Feeds text to the reader through a temporary stream.
void LoadText(const std::string &text) {
  FILE *fp = std::tmpfile();
  ASSERT_NE(fp, nullptr);
  // Writing by size, not up to a terminator, lets a zero byte inside a line reach the reader.
  std::fwrite(text.data(), 1, text.size(), fp);
  std::rewind(fp);
  ZORV_LoadGameCheats(fp);
  std::fclose(fp);
}

// What the writer gives for the current list (which it empties).
std::string SaveText() {
  FILE *fp = std::tmpfile();
  if (!fp) return "<no tmpfile>";
  ZORV_FlushGameCheats(fp, 0);
  std::string text;
  std::rewind(fp);
  for (int ch; (ch = std::getc(fp)) != EOF;) text += static_cast<char>(ch);
  std::fclose(fp);
  return text;
}

class CheatFile : public ::testing::Test {
 protected:
  void SetUp() override {
    // The 1 discards the list without saving, so cheats and hooks left by an earlier test cannot
    // leak in.
    ZORV_FlushGameCheats(nullptr, 1);
    ZORV_InstallDefaultHandlers();
    testhost::Clear();
  }
  void TearDown() override {
    ZORV_FlushGameCheats(nullptr, 1);
    // TearDown runs before the fixture's members are destroyed, so in the derived fixture the
    // override is replaced while the path string it was set from still exists.
    ZORVI_SetDirOverride(ZORVIOD_CHEATS, nullptr);
  }
};
}  // namespace

TEST_F(CheatFile, LinesRead) {
  struct Case {
    const char *what;
    std::string line;
    std::vector<Cheat> want;  // empty: the line is skipped
  };
  // The prefix 0300:05: takes 8 characters, so 2039 letters bring the line to 2047, and the text
  // after them in the over-long case is what must be dropped.
  const std::string longname(2047 - 8, 'A');
  // The name is taken from a fixed column, not from after the last colon: four address digits, two
  // value digits and their colons put it at offset 8. So 0300::05:Name yields :Name, while 300:5:X
  // has only 7 characters and yields an empty name.
  const Case cases[] = {
      {"enabled periodic", "0300:05:Lives\n", {{"Lives", 0x300, 5, -1, 1, 0}}},
      {"disabled substitution with compare",
       "SC:0300:05:03:Lives\n",
       {{"Lives", 0x300, 5, 3, 0, 1}}},
      {"substitution", "Sc000:ab:Sub\n", {{"Sub", 0xC000, 0xAB, -1, 1, 1}}},
      {"compare", "C0300:05:ff:Cmp\n", {{"Cmp", 0x300, 5, 0xFF, 1, 0}}},
      {"disabled", ":0300:05:Off\n", {{"Off", 0x300, 5, -1, 0, 0}}},
      {"upper-case digits", "FFFF:FF:x\n", {{"x", 0xFFFF, 0xFF, -1, 1, 0}}},
      {"short fields, name column past the end", "300:5:X\n", {{"", 0x300, 5, -1, 1, 0}}},
      {"several colons, name from its column", "0300::05:Name\n", {{":Name", 0x300, 5, -1, 1, 0}}},
      {"blanks before numbers", "0300: 5:X\n", {{"X", 0x300, 5, -1, 1, 0}}},
      {"CRLF", "0300:05:Lives\r\n", {{"Lives", 0x300, 5, -1, 1, 0}}},
      {"CRLF with compare", "C0300:05:03:Cmp\r\n", {{"Cmp", 0x300, 5, 3, 1, 0}}},
      {"no line end", "0300:05:Last", {{"Last", 0x300, 5, -1, 1, 0}}},
      {"tab", "0300:05:Tab\there\n", {{"Tab here", 0x300, 5, -1, 1, 0}}},
      {"bytes above 127", "0300:05:a\x80\xff\xc3\xa9z\n", {{"a    z", 0x300, 5, -1, 1, 0}}},
      {"zero byte", std::string("0300:05:a\0b\n", 12), {{"a b", 0x300, 5, -1, 1, 0}}},
      {"CR inside ends the name", "0300:05:ab\rcd\n", {{"ab", 0x300, 5, -1, 1, 0}}},
      // The rest of an over-long line is dropped, even where it looks like a cheat.
      {"over-long line",
       "0300:05:" + longname + "0500:07:Fake\n0400:06:Next\n",
       {{longname, 0x300, 5, -1, 1, 0}, {"Next", 0x400, 6, -1, 1, 0}}},
      {"empty", "\n", {}},
      {"prefix only", "SC:\n", {}},
      {"bad address", "zz00:05:X\n", {}},
      {"five address digits", "03000:05:X\n", {}},
      {"sign", "-1:05:X\n", {}},
      {"0x", "0x30:05:X\n", {}},
      {"blank after a number", "0300 :05:X\n", {}},
      {"no value", "0300:\n", {}},
      {"no colon", "0300\n", {}},
      {"bad value", "0300:g5:X\n", {}},
      {"compare missing", "C0300:05:Name\n", {}},
      {"compare without its colon", "C0300:05\n", {}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    ZORV_FlushGameCheats(nullptr, 1);
    LoadText(c.line);
    EXPECT_EQ(List(), c.want);
  }
  EXPECT_TRUE(testhost::errors.empty());
}

TEST_F(CheatFile, LinesWritten) {
  ASSERT_EQ(ZORVI_AddCheat("Lives", 0x300, 5, -1, CHEAT_PERIODIC), 1);
  ASSERT_EQ(ZORVI_AddCheat("Lives", 0x300, 5, 3, CHEAT_SUBSTITUTE), 1);
  // The return value is the new status: index 1 is now off, which the writer marks with the colon
  // after SC.
  ASSERT_EQ(ZORVI_ToggleCheat(1), 0);
  ASSERT_EQ(ZORVI_AddCheat("Sub", 0xC000, 0xAB, -1, CHEAT_SUBSTITUTE), 1);
  ASSERT_EQ(ZORVI_AddCheat("Cmp", 0x0001, 0, 0, CHEAT_PERIODIC), 1);
  ASSERT_EQ(ZORVI_AddCheat(":0500:07:", 0x0002, 0xFF, -1, CHEAT_PERIODIC), 1);
  // Each control character becomes one blank, since a raw line end in a name would split the cheat
  // over two lines. The carriage return and tab in a row therefore give two blanks.
  ASSERT_EQ(ZORVI_AddCheat("two\nlines\r\tand tab", 0x0003, 1, -1, CHEAT_PERIODIC), 1);
  ASSERT_EQ(ZORVI_AddCheat("", 0xFFFF, 1, -1, CHEAT_PERIODIC), 1);
  EXPECT_EQ(SaveText(),
            "0300:05:Lives\n"
            "SC:0300:05:03:Lives\n"
            "Sc000:ab:Sub\n"
            "C0001:00:00:Cmp\n"
            "0002:ff::0500:07:\n"
            "0003:01:two lines  and tab\n"
            "ffff:01:\n");
  EXPECT_TRUE(List().empty());
}

TEST_F(CheatFile, RoundTripKeepsTheList) {
  const std::vector<Cheat> want = {
      {"Lives", 0x300, 5, -1, 1, 0},
      {"Lives", 0x300, 5, 3, 0, 1},
      {"Sub", 0xC000, 0xAB, -1, 1, 1},
      {"Cmp", 0x0001, 0, 0, 0, 0},
      {":0500:07: colon", 2, 0xFF, -1, 1, 0},
      {"", 0xFFFF, 1, 0xFF, 1, 1},
      {"odd ~!@#$%^&*()[]{}\"'\\", 0x6000, 0x80, -1, 0, 1},
  };
  for (const Cheat &c : want) {
    ASSERT_EQ(ZORVI_AddCheat(c.name.c_str(), c.addr, c.val, c.compare, c.type), 1);
    // New cheats start enabled, so one wanted off is toggled at the last index, where it was just
    // added.
    if (!c.status) ZORVI_ToggleCheat(static_cast<uint32>(List().size() - 1));
  }
  ASSERT_EQ(List(), want);
  std::string text = SaveText();
  LoadText(text);
  EXPECT_EQ(List(), want);
  // Saving to a given stream writes the list even though loading left it unchanged.
  EXPECT_EQ(SaveText(), text);
}

TEST_F(CheatFile, LoadedSubstitutionCheatsAreHookedAndTheListIsUnchanged) {
  // The colon after S marks the second cheat as off, so only address 0x8000 may get a read hook.
  LoadText("S8000:12:on\nS:8001:34:off\n");
  EXPECT_NE(GetReadHandler(0x8000), ANull);
  EXPECT_EQ(GetReadHandler(0x8001), ANull);
  EXPECT_EQ(ARead[0x8000](0x8000), 0x12);
  EXPECT_EQ(savecheats, 0);
  ZORV_FlushGameCheats(nullptr, 0);  // unchanged: nothing written, hooks removed
  EXPECT_EQ(GetReadHandler(0x8000), ANull);
  EXPECT_TRUE(testhost::errors.empty());
}

namespace {
class CheatGameFile : public CheatFile {
 protected:
  void SetUp() override {
    CheatFile::SetUp();
    ASSERT_FALSE(dir.path().empty());
    ZORVI_SetDirOverride(ZORVIOD_CHEATS, const_cast<char *>(dir.path().c_str()));
    // The base name without folder and extension, plus the override folder, gives the path in
    // file: Some Game.cht inside dir.
    GetFileBase("/games/Some Game.nes");
    file = dir / "Some Game.cht";
  }
  static bool Exists(const std::string &name) {
    struct stat st;
    return stat(name.c_str(), &st) == 0;
  }
  testhost::TempDir dir;
  std::string file;
};
}  // namespace

TEST_F(CheatGameFile, ChangedListIsWrittenAtCloseAndReadAtOpen) {
  ZORV_LoadGameCheats(nullptr);  // no file yet: an empty list, no error
  EXPECT_TRUE(List().empty());
  ASSERT_EQ(ZORVI_AddCheat("Lives", 0x300, 5, -1, CHEAT_PERIODIC), 1);
  ZORV_FlushGameCheats(nullptr, 0);
  EXPECT_EQ(testhost::ReadFile(file), "0300:05:Lives\n");
  EXPECT_FALSE(Exists(file + ".tmp"));

  ZORV_LoadGameCheats(nullptr);
  EXPECT_EQ(List(), (std::vector<Cheat>{{"Lives", 0x300, 5, -1, 1, 0}}));
  // Unchanged, or changed but flushed without saving: the file stays as it is.
  ZORV_FlushGameCheats(nullptr, 0);
  ZORV_LoadGameCheats(nullptr);
  // The pending change is thrown away by the flush with 1, so address 0x301 must not reach the
  // file.
  ASSERT_EQ(ZORVI_AddCheat("More", 0x301, 6, -1, CHEAT_PERIODIC), 1);
  ZORV_FlushGameCheats(nullptr, 1);
  EXPECT_EQ(testhost::ReadFile(file), "0300:05:Lives\n");
  EXPECT_TRUE(testhost::errors.empty());
}

TEST_F(CheatGameFile, EmptiedListDeletesTheFile) {
  testhost::WriteFile(file, "0300:05:Lives\n0301:06:More\n");
  ZORV_LoadGameCheats(nullptr);
  ASSERT_EQ(List().size(), 2u);
  ASSERT_EQ(ZORVI_DelCheat(1), 1);
  ASSERT_EQ(ZORVI_DelCheat(0), 1);
  ZORV_FlushGameCheats(nullptr, 0);
  EXPECT_FALSE(Exists(file));
  EXPECT_TRUE(testhost::errors.empty());
}

TEST_F(CheatGameFile, FailedWriteKeepsTheOldFile) {
  // The temporary file cannot be made (a folder has its name), or every write to it fails.
  const char *ways[] = {"folder", "full device"};
  for (const char *way : ways) {
    SCOPED_TRACE(way);
    std::string tmp = file + ".tmp";
    if (std::string(way) == "folder") {
      ASSERT_EQ(mkdir(tmp.c_str(), 0700), 0);
    } else {
      if (!Exists("/dev/full")) continue;
      // Opening the link works but writing to the device fails with no space left, so this reaches
      // the failure after the open, unlike the folder.
      ASSERT_EQ(symlink("/dev/full", tmp.c_str()), 0);
    }
    testhost::Clear();
    testhost::WriteFile(file, "0300:05:Lives\n");
    ZORV_LoadGameCheats(nullptr);
    ASSERT_EQ(ZORVI_AddCheat("More", 0x301, 6, -1, CHEAT_PERIODIC), 1);
    ZORV_FlushGameCheats(nullptr, 0);
    EXPECT_EQ(testhost::errors, (std::vector<std::string>{"Error saving cheats."}));
    EXPECT_EQ(testhost::ReadFile(file), "0300:05:Lives\n");
    // The list is emptied even when saving fails, so the added cheat is lost.
    EXPECT_TRUE(List().empty());
    // One of the two calls fits what this round made; the other fails without effect. unlink
    // removes the link itself, not the device, so the name is free for the next round.
    rmdir(tmp.c_str());
    unlink(tmp.c_str());
  }
}

TEST_F(CheatGameFile, UnwritableFolderIsReported) {
  ZORVI_SetDirOverride(ZORVIOD_CHEATS, const_cast<char *>("/nonexistent-zorv-folder"));
  ASSERT_EQ(ZORVI_AddCheat("Lives", 0x300, 5, -1, CHEAT_PERIODIC), 1);
  ZORV_FlushGameCheats(nullptr, 0);
  EXPECT_EQ(testhost::errors, (std::vector<std::string>{"Error saving cheats."}));
  EXPECT_TRUE(List().empty());
}
