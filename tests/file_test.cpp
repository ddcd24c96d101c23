#include <gtest/gtest.h>
#include <climits>
#include <cstdint>
#include <string>
#include "driver.h"
#include "file.h"
#include "gamefiles.h"
#include "byteorder.h"
#include "tempdir.h"
#include "testhost.h"

using testhost::IpsPatch;
using testhost::Pattern;
using testhost::ReadRest;
using testhost::SameBytes;
using testhost::ZipEntries;

namespace {
class FileLayer : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(dir.path().empty());
    testhost::Clear();
  }
  std::string Path(const std::string &leaf) const { return dir / leaf; }
  // The bytes the layer yields for path (and patch), or "<null>" when it refuses the file.
  static std::string Load(const std::string &path, const char *ips = nullptr,
                          const char *ext = nullptr, uint32 *type = nullptr) {
    ZORVFILE *f = ZORV_fopen(path.c_str(), ips, "rb", ext);
    if (!f) return "<null>";
    if (type) *type = f->type;
    std::string s = ReadRest(f);
    EXPECT_EQ(ZORV_fgetsize(f), static_cast<long>(s.size()));
    EXPECT_EQ(ZORV_fclose(f), 1);
    return s;
  }
  testhost::TempDir dir;
};

// Sets the recorded uncompressed size of every entry (local and central headers, or only the
// central one) of a small zip archive.
void RewriteRecordedSize(std::string *zip, uint32 size, bool localtoo) {
  for (size_t i = 0; i + 30 <= zip->size(); i++) {
    size_t field = 0;
    if (zip->compare(i, 4, "PK\1\2") == 0) field = i + 24;
    else if (localtoo && zip->compare(i, 4, "PK\3\4") == 0) field = i + 22;
    else continue;
    for (int b = 0; b < 4; b++) (*zip)[field + b] = static_cast<char>(size >> (8 * b));
  }
}
}  // namespace

TEST_F(FileLayer, SameGameFromEverySource) {
  const std::string game = Pattern(40000);
  testhost::WriteFile(Path("game.nes"), game);
  ASSERT_TRUE(testhost::WriteGzip(Path("game.nes.gz"), game));
  ASSERT_TRUE(testhost::WriteZip(Path("one.zip"), {{"game.nes", game}}));
  ASSERT_TRUE(testhost::WriteZip(Path("stored.zip"), {{"game.nes", game}}, 0));
  ASSERT_TRUE(testhost::WriteZip(Path("many.zip"),
                                 {{"readme.txt", "hello"}, {"x.doc", "doc"}, {"Game.NeS", game}}));
  ASSERT_TRUE(testhost::WriteZip(Path("unif.zip"), {{"info.txt", "text"}, {"GAME.UNIF", game}}));
  const struct {
    const char *leaf;
    uint32 type;
  } cases[] = {{"game.nes", ZORVF_PLAIN}, {"game.nes.gz", ZORVF_GZIP}, {"one.zip", ZORVF_ZIP},
               {"stored.zip", ZORVF_ZIP}, {"many.zip", ZORVF_ZIP},     {"unif.zip", ZORVF_ZIP}};
  for (const auto &c : cases) {
    uint32 type = 99;
    EXPECT_TRUE(SameBytes(Load(Path(c.leaf), nullptr, nullptr, &type), game)) << c.leaf;
    EXPECT_EQ(type, c.type) << c.leaf;
  }
}

// A patch is applied whatever the source; a zip entry stays an archive entry.
TEST_F(FileLayer, PatchAppliesToEverySource) {
  const std::string game = Pattern(1000);
  std::string want = game;
  want.replace(10, 3, "abc");
  want += std::string(100, '\0') + "zz";
  testhost::WriteFile(Path("p.ips"), IpsPatch().Record(10, "abc").Record(1100, "zz").Bytes());
  testhost::WriteFile(Path("game.nes"), game);
  ASSERT_TRUE(testhost::WriteGzip(Path("game.gz"), game));
  ASSERT_TRUE(testhost::WriteZip(Path("game.zip"), {{"a.txt", "x"}, {"game.nes", game}}));
  const struct {
    const char *leaf;
    uint32 type;
  } cases[] = {{"game.nes", ZORVF_PATCHED}, {"game.gz", ZORVF_PATCHED}, {"game.zip", ZORVF_ZIP}};
  const std::string ips = Path("p.ips");
  for (const auto &c : cases) {
    uint32 type = 99;
    EXPECT_TRUE(SameBytes(Load(Path(c.leaf), ips.c_str(), nullptr, &type), want)) << c.leaf;
    EXPECT_EQ(type, c.type) << c.leaf;
  }
  // A patch file that is not there means no patch.
  const std::string missing = Path("none.ips");
  uint32 type = 99;
  EXPECT_TRUE(SameBytes(Load(Path("game.nes"), missing.c_str(), nullptr, &type), game));
  EXPECT_EQ(type, ZORVF_PLAIN);
  ZORVFILE *f = ZORV_fopen(Path("game.zip").c_str(), ips.c_str(), "rb", nullptr);
  ASSERT_NE(f, nullptr);
  EXPECT_TRUE(ZORV_fisarchive(f));
  ZORV_fclose(f);
}

TEST_F(FileLayer, ZipEntryChoice) {
  const struct {
    ZipEntries entries;
    const char *ext;
    const char *want;  // the bytes of the chosen entry
  } cases[] = {
      {{{"readme.txt", "T"}, {"game.NES", "N"}}, nullptr, "N"},
      {{{"readme.txt", "T"}, {"letter.doc", "D"}}, nullptr, "T"},
      {{{"readme.txt", "T"}, {"x.UNIF", "U"}}, nullptr, "U"},
      {{{"readme.txt", "T"}, {"x.unf", "U"}}, nullptr, "U"},
      {{{"a.txt", "T"}, {".nes", "N"}}, nullptr, "N"},   // exactly four characters
      {{{"a.txt", "T"}, {"nes", "N"}}, nullptr, "T"},    // three never qualify
      {{{"a.txt", "T"}, {"d/b.Fds", "F"}, {"c.nsf", "S"}}, nullptr, "F"},
      {{{"a.txt", "T"}, {"b.NEZ", "Z"}}, nullptr, "Z"},
      {{{"z.nsf", "S"}, {"y.nes", "N"}}, nullptr, "S"},  // archive order
      {{{"a.nes", "N"}, {"b.FDS", "F"}}, ".fds", "F"},
      {{{"a.nes", "N"}, {"c.unif", "U"}}, ".fds", "U"},  // .unif whatever ext says
      {{{"a.nes", "N"}, {"b.txt", "T"}}, ".fds", "N"},   // none: the first entry
  };
  int i = 0;
  for (const auto &c : cases) {
    const std::string zip = Path("c" + std::to_string(i++) + ".zip");
    ASSERT_TRUE(testhost::WriteZip(zip, c.entries));
    EXPECT_EQ(Load(zip, nullptr, c.ext), c.want) << zip;
  }
}

TEST_F(FileLayer, LongEntryNameIsCutNotOverrun) {
  const std::string longname = std::string(600, 'n') + ".nes";
  ASSERT_TRUE(testhost::WriteZip(Path("l.zip"), {{longname, "L"}, {"b.nes", "B"}}));
  // Only the first 511 characters of a name count: the long name shows no extension.
  EXPECT_EQ(Load(Path("l.zip")), "B");
}

TEST_F(FileLayer, MemorySeekTable) {
  ASSERT_TRUE(testhost::WriteGzip(Path("m.gz"), Pattern(32)));
  ZORVFILE *f = ZORV_fopen(Path("m.gz").c_str(), nullptr, "rb", nullptr);
  ASSERT_NE(f, nullptr);
  const struct {
    long offset;
    int whence, result;
    long pos;  // the position afterwards
  } steps[] = {
      {0, SEEK_SET, 0, 0},        {31, SEEK_SET, 0, 31},      {32, SEEK_SET, -1, 31},
      {-1, SEEK_SET, -1, 31},     {1, SEEK_CUR, 0, 32},       {1, SEEK_CUR, -1, 32},
      {-32, SEEK_CUR, 0, 0},      {-1, SEEK_CUR, -1, 0},      {0, SEEK_END, 0, 32},
      {-32, SEEK_END, 0, 0},      {1, SEEK_END, -1, 0},       {-33, SEEK_END, -1, 0},
      {5, 7, -1, 0},              {LONG_MAX, SEEK_SET, -1, 0}, {LONG_MIN, SEEK_CUR, -1, 0},
      {LONG_MAX, SEEK_CUR, -1, 0}, {LONG_MIN, SEEK_END, -1, 0}, {10, SEEK_CUR, 0, 10},
  };
  for (const auto &s : steps) {
    EXPECT_EQ(ZORV_fseek(f, s.offset, s.whence), s.result) << s.offset << " " << s.whence;
    EXPECT_EQ(ZORV_ftell(f), s.pos) << s.offset << " " << s.whence;
  }
  ZORV_rewind(f);
  EXPECT_EQ(ZORV_ftell(f), 0);
  ZORV_fclose(f);
}

// The reads of a memory copy stop at its end and never hand out bytes it does not hold.
TEST_F(FileLayer, MemoryReadsAtTheEnd) {
  const std::string data = Pattern(32);
  ASSERT_TRUE(testhost::WriteZip(Path("m.zip"), {{"m.nes", data}}));
  ZORVFILE *f = ZORV_fopen(Path("m.zip").c_str(), nullptr, "rb", nullptr);
  ASSERT_NE(f, nullptr);
  char buf[64] = {};
  EXPECT_EQ(ZORV_fread(buf, 5, 10, f), 6u);  // 32 bytes: six whole elements, all bytes copied
  EXPECT_EQ(std::string(buf, 32), data);
  EXPECT_EQ(ZORV_ftell(f), 32);
  EXPECT_EQ(ZORV_fread(buf, 1, 1, f), 0u);
  EXPECT_EQ(ZORV_fgetc(f), -1);

  ASSERT_EQ(ZORV_fseek(f, 29, SEEK_SET), 0);  // three bytes left
  uint32 v = 0x11223344;
  EXPECT_EQ(ZORV_read32le(&v, f), 0);
  EXPECT_EQ(v, 0x11223344u);
  char d[2];
  EXPECT_EQ(ZORV_read16le(d, f), 1);
  EXPECT_EQ(d[0], data[29]);
  EXPECT_EQ(d[1], data[30]);
  EXPECT_EQ(ZORV_read16le(d, f), 0);
  EXPECT_EQ(ZORV_fgetc(f), static_cast<uint8>(data[31]));

  ZORV_rewind(f);
  EXPECT_EQ(ZORV_read32le(&v, f), 1);
  EXPECT_EQ(v, static_cast<uint8>(data[0]) | static_cast<uint8>(data[1]) << 8 |
                   static_cast<uint8>(data[2]) << 16 |
                   static_cast<uint32>(static_cast<uint8>(data[3])) << 24);
  // An element count whose byte total overflows is a request past the end.
  EXPECT_EQ(ZORV_fread(buf, 4, SIZE_MAX, f), 7u);
  EXPECT_EQ(ZORV_fread(buf, 0, 10, f), 0u);
  EXPECT_EQ(ZORV_fwrite(buf, 1, 1, f), 0u);  // memory copies are read-only
  ZORV_fclose(f);
}

TEST_F(FileLayer, PlainFilePassesThroughToStdio) {
  const std::string data = Pattern(10);
  testhost::WriteFile(Path("p.nes"), data);
  ZORVFILE *f = ZORV_fopen(Path("p.nes").c_str(), nullptr, "rb", nullptr);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->type, ZORVF_PLAIN);
  EXPECT_FALSE(ZORV_fisarchive(f));
  EXPECT_EQ(ZORV_fseek(f, 4, SEEK_SET), 0);
  EXPECT_EQ(ZORV_fgetsize(f), 10);
  EXPECT_EQ(ZORV_ftell(f), 4);
  EXPECT_EQ(ZORV_fgetc(f), static_cast<uint8>(data[4]));
  uint32 v = 7;
  EXPECT_EQ(ZORV_read32le(&v, f), 1);
  EXPECT_EQ(v, ZORV_de32lsb(reinterpret_cast<const uint8 *>(data.data()) + 5));
  EXPECT_EQ(ZORV_read32le(&v, f), 0);  // one byte left
  EXPECT_EQ(ZORV_fgetc(f), -1);
  EXPECT_EQ(ZORV_fseek(f, -1, SEEK_SET), -1);
  ZORV_rewind(f);
  EXPECT_EQ(ReadRest(f), data);
  ZORV_fclose(f);
}

// Damaged archives and streams do not open; nothing is read past what the file holds.
TEST_F(FileLayer, HostileFilesFailCleanly) {
  const std::string game = Pattern(5000);
  std::string zip;
  ASSERT_TRUE(testhost::WriteZip(Path("good.zip"), {{"g.nes", game}}));
  zip = testhost::ReadFile(Path("good.zip"));
  std::string stored;
  ASSERT_TRUE(testhost::WriteZip(Path("stored.zip"), {{"g.nes", game}}, 0));
  stored = testhost::ReadFile(Path("stored.zip"));

  auto lie = [&](const std::string &src, uint32 size, bool localtoo) {
    std::string z = src;
    RewriteRecordedSize(&z, size, localtoo);
    return z;
  };
  std::string gz;
  ASSERT_TRUE(testhost::WriteGzip(Path("g.gz"), game));
  gz = testhost::ReadFile(Path("g.gz"));

  const struct {
    const char *leaf;
    std::string bytes;
  } cases[] = {
      {"smaller.zip", lie(zip, 4999, true)},       // the CRC of the shorter read fails
      {"larger.zip", lie(zip, 5001, true)},        // the entry ends early
      {"stored-larger.zip", lie(stored, 6000, true)},
      {"huge.zip", lie(zip, 0x7FFFFFFF, true)},    // beyond any game: refused before reading
      {"central.zip", lie(zip, 4000, false)},      // the two headers disagree
      {"cut-data.gz", gz.substr(0, gz.size() / 2)},
      {"cut-trailer.gz", gz.substr(0, gz.size() - 4)},
      {"header-only.gz", gz.substr(0, 10)},
  };
  for (const auto &c : cases) {
    testhost::WriteFile(Path(c.leaf), c.bytes);
    EXPECT_TRUE(SameBytes(Load(Path(c.leaf)), "<null>")) << c.leaf;
  }

  // An end record without entries (here after a few bytes of something else) is no archive:
  // the bytes go on to the plain step, as a game whose data holds such a record must.
  ASSERT_TRUE(testhost::WriteZip(Path("empty.zip"), {}));
  const std::string empty2 = "JUNK" + testhost::ReadFile(Path("empty.zip"));
  testhost::WriteFile(Path("empty2.zip"), empty2);
  EXPECT_EQ(Load(Path("empty2.zip")), empty2);
  EXPECT_EQ(Load(Path("missing.nes")), "<null>");
  EXPECT_TRUE(testhost::errors.empty());
}

TEST_F(FileLayer, StreamsBeyondSixtyFourMiBAreRefused) {
  const std::string limit(ZORV_MEMFILE_MAX, '\0');
  ASSERT_TRUE(testhost::WriteGzip(Path("max.gz"), limit, "wb1"));
  ASSERT_TRUE(testhost::WriteGzip(Path("over.gz"), limit + "x", "wb1"));
  ZORVFILE *f = ZORV_fopen(Path("max.gz").c_str(), nullptr, "rb", nullptr);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(ZORV_fgetsize(f), static_cast<long>(ZORV_MEMFILE_MAX));
  ZORV_fclose(f);
  EXPECT_EQ(ZORV_fopen(Path("over.gz").c_str(), nullptr, "rb", nullptr), nullptr);
}

// What is not an archive or a gzip stream is a plain file, left to the loaders to judge.
TEST_F(FileLayer, NearMissesOpenAsPlainFiles) {
  const struct {
    const char *leaf, *bytes;
  } cases[] = {{"pk.nes", "PK\3\4 not really a zip"}, {"gz.nes", "\x1f\x8b\x07 other method"},
               {"short.nes", "\x1f\x8b"},            {"empty.nes", ""}};
  for (const auto &c : cases) {
    testhost::WriteFile(Path(c.leaf), c.bytes);
    uint32 type = 99;
    EXPECT_EQ(Load(Path(c.leaf), nullptr, nullptr, &type), c.bytes) << c.leaf;
    EXPECT_EQ(type, ZORVF_PLAIN) << c.leaf;
  }
}

TEST_F(FileLayer, LoadGameReportsFilesThatDoNotOpenOrLoad) {
  std::string zip;
  ASSERT_TRUE(testhost::WriteZip(Path("g.zip"), {{"g.nes", Pattern(100)}}));
  zip = testhost::ReadFile(Path("g.zip"));
  RewriteRecordedSize(&zip, 101, true);
  testhost::WriteFile(Path("bad.zip"), zip);
  EXPECT_EQ(ZORVI_LoadGame(Path("bad.zip").c_str()), nullptr);
  ASSERT_EQ(testhost::errors.size(), 1u);
  EXPECT_EQ(testhost::errors[0], "Error opening \"" + Path("bad.zip") + "\"!");
  EXPECT_EQ(ZORVGameInfo, nullptr);

  // minizip does not take an entry-less archive that starts at the very first byte for an
  // archive; it reaches the loaders as a plain file, which none accepts.
  ASSERT_TRUE(testhost::WriteZip(Path("empty.zip"), {}));
  testhost::Clear();
  EXPECT_EQ(ZORVI_LoadGame(Path("empty.zip").c_str()), nullptr);
  ASSERT_EQ(testhost::errors.size(), 1u);
  EXPECT_EQ(testhost::errors[0], "An error occurred while loading the file.");
}

// A game whose CHR data happens to end in the bytes of a zip end record (no entries) is a
// game, not an empty archive.
TEST_F(FileLayer, GameEndingInAZipEndRecordLoads) {
  const std::string eocd = std::string("PK\x05\x06", 4) + std::string(18, '\0');
  const std::string game = testhost::TinyGame(0, false, eocd);
  testhost::WriteFile(Path("trailer.nes"), game);
  uint32 type = 99;
  EXPECT_TRUE(SameBytes(Load(Path("trailer.nes"), nullptr, nullptr, &type), game));
  EXPECT_EQ(type, ZORVF_PLAIN);
  ASSERT_EQ(ZORVI_Initialize(), 1);
  ASSERT_NE(ZORVI_LoadGame(Path("trailer.nes").c_str()), nullptr);
  EXPECT_TRUE(testhost::errors.empty());
  ZORVI_CloseGame();
  ZORVI_Kill();
}
