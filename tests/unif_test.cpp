// The UNIF loader through ZORVI_LoadGame: chunks, chips and their rounding, the board by name,
// mirroring, battery, title and the information printed; damaged files; the game events.
#include <gtest/gtest.h>
#include <zlib.h>
#include <cstdio>
#include <filesystem>
#include <cstring>
#include <set>
#include <string>
#include <vector>
#include "boards/boardbench.h"
#include "bus.h"
#include "cart.h"
#include "driver.h"
#include "general.h"
#include "git.h"
#include "md5.h"
#include "ppu.h"
#include "savestate.h"
#include "state.h"
#include "testhost.h"
#include "unif.h"
#include "zorv.h"

using boardbench::UnifByte;
using boardbench::UnifCHR;
using boardbench::UnifChunk;
using boardbench::UnifPRG;
using boardbench::UnifText;

namespace {

std::string Md5Hex(const std::vector<std::vector<uint8>> &parts) {
  md5_context c;
  md5_starts(&c);
  for (const auto &p : parts) md5_update(&c, p.data(), static_cast<uint32>(p.size()));
  uint8 d[16];
  md5_finish(&c, d);
  char text[33];
  for (int x = 0; x < 16; x++) std::snprintf(text + 2 * x, 3, "%02x", d[x]);
  return text;
}

// A chunk's data padded with 0xFF to `size`.
std::vector<uint8> Padded(const UnifChunk &c, size_t size) {
  std::vector<uint8> v = c.data;
  v.resize(size, 0xFF);
  return v;
}

// Tags of the extra state rows, in order.
std::vector<std::string> Tags() {
  std::vector<std::string> t;
  for (int x = 0; x < SFEXINDEX; x++)
    if (SFMDATA[x].desc) t.emplace_back(SFMDATA[x].desc);
  return t;
}

const SFORMAT *Row(const char *tag) {
  for (int x = 0; x < SFEXINDEX; x++)
    if (SFMDATA[x].desc && !std::strcmp(SFMDATA[x].desc, tag)) return &SFMDATA[x];
  return nullptr;
}

class UNIF : public ::testing::Test {
 protected:
  void SetUp() override { testhost::Clear(); }
  void TearDown() override { boardbench::Close(); }

  bool Load(const std::vector<UnifChunk> &chunks, const char *name = "unif_test.unf") {
    path = boardbench::WriteFile(name, boardbench::MakeUNIF(chunks));
    testhost::Clear();
    return boardbench::LoadFile(path);
  }
  // What the loader printed: everything after the core's "Loading ..." line.
  std::string Printed() const {
    const std::string head = "Loading " + path + "...\n\n";
    EXPECT_EQ(testhost::messages.substr(0, head.size()), head);
    return testhost::messages.substr(std::min(head.size(), testhost::messages.size()));
  }
  std::string path;
};

TEST_F(UNIF, NROM256WithCHRRAM) {
  const UnifChunk prg = UnifPRG("PRG0", 32768);
  ASSERT_TRUE(Load({UnifText("MAPR", "NES-NROM-256"), prg}));
  EXPECT_EQ(Printed(), " Board name: NES-NROM-256\n PRG ROM 0 size: 32768\n ROM MD5:  0x" +
                           Md5Hex({prg.data}) + "\n");
  EXPECT_TRUE(testhost::errors.empty());
  EXPECT_EQ(boardbench::View(), "P:-,0,1,2,3 C:r0,r1,r2,r3,r4,r5,r6,r7 N:0011");
  // Mirroring is wired: the board cannot change it.
  EXPECT_EQ(mirrorhard, 1);
  setmirror(MI_V);
  EXPECT_EQ(vnapage[1], NTARAM);
  // The loader's 8 KiB of CHR RAM, saved with the state.
  ASSERT_NE(UNIFchrrama, nullptr);
  EXPECT_EQ(CHRptr[0], UNIFchrrama);
  EXPECT_EQ(CHRsize[0], 8192u);
  const SFORMAT *r = Row("CHRR");
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->v, UNIFchrrama);
  EXPECT_EQ(r->s, 8192u);
  // The record: digest, no CRC, no battery, mirroring left 0.
  EXPECT_EQ(UNIFCart.CRC32, 0u);
  EXPECT_EQ(UNIFCart.mirror, 0);
  EXPECT_EQ(UNIFCart.battery, 0);
  EXPECT_EQ(std::memcmp(ZORVGameInfo->MD5, UNIFCart.MD5, 16), 0);
  EXPECT_EQ(ZORVGameInfo->name, nullptr);
  EXPECT_EQ(ZORVGameInfo->type, GIT_CART);
  EXPECT_EQ(GameInterface, UNIFGI);
}

// Chips are rounded up to a power of two (at least 2 KiB PRG, 8 KiB CHR), the rest 0xFF, and
// the digest covers PRG 0-15 then CHR 0-15 as allocated.
TEST_F(UNIF, ChipRounding) {
  struct Case {
    const char *what;
    uint32 prg, chr;  // chunk sizes; chr 0: no CHR chunk
    uint32 prgsize, chrsize;
    const char *view;
  };
  const Case cases[] = {
      {"24 KiB PRG", 24576, 0, 32768, 8192, "P:-,0,1,2,255 C:r0,r1,r2,r3,r4,r5,r6,r7 N:0011"},
      {"PRG below 2 KiB", 1000, 8192, 2048, 8192, "P:-,0,0,0,0 C:0,1,2,3,4,5,6,7 N:0011"},
      {"empty PRG", 0, 8192, 2048, 8192, "P:-,255,255,255,255 C:0,1,2,3,4,5,6,7 N:0011"},
      {"3 KiB CHR", 16384, 3072, 16384, 8192,
       "P:-,0,1,0,1 C:0,1,2,255,255,255,255,255 N:0011"},
      {"12 KiB CHR", 16384, 12288, 16384, 16384, "P:-,0,1,0,1 C:0,1,2,3,4,5,6,7 N:0011"},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.what);
    const UnifChunk prg = UnifPRG("PRG0", k.prg);
    const UnifChunk chr = UnifCHR("CHR0", k.chr);
    std::vector<UnifChunk> chunks = {UnifText("MAPR", "NROM"), prg};
    if (k.chr) chunks.push_back(chr);
    ASSERT_TRUE(Load(chunks));
    EXPECT_EQ(PRGsize[0], k.prgsize);
    EXPECT_EQ(CHRsize[0], k.chrsize);
    EXPECT_EQ(boardbench::View(), k.view);
    std::vector<std::vector<uint8>> parts = {Padded(prg, k.prgsize)};
    if (k.chr) parts.push_back(Padded(chr, k.chrsize));
    EXPECT_NE(Printed().find(" ROM MD5:  0x" + Md5Hex(parts) + "\n"), std::string::npos);
    if (k.prg == 1000) {
      EXPECT_EQ(ARead[0x8000 + 1000](0x8000 + 1000), 0xFF);
    }
    boardbench::Close();
  }
}

// The chip number is the id's fourth character as a hexadecimal digit; a later chunk for the
// same chip replaces the earlier one.
TEST_F(UNIF, ChipNumbers) {
  const UnifChunk first = UnifPRG("PRG0", 8192, 40);
  ASSERT_TRUE(Load({UnifText("MAPR", "NROM"), first, UnifPRG("PRGA", 16384, 10),
                    UnifCHR("CHRF", 8192, 50), UnifPRG("PRG0", 16384, 20), UnifCHR("CHR0", 8192)}));
  ASSERT_NE(PRGptr[10], nullptr);
  EXPECT_EQ(PRGsize[10], 16384u);
  EXPECT_EQ(PRGptr[10][0x2000], 11);
  ASSERT_NE(CHRptr[15], nullptr);
  EXPECT_EQ(CHRptr[15][0], 50);
  EXPECT_EQ(PRGsize[0], 16384u);
  EXPECT_EQ(boardbench::View(), "P:-,20,21,20,21 C:0,1,2,3,4,5,6,7 N:0011");
  const std::string text = Printed();
  EXPECT_NE(text.find(" PRG ROM 10 size: 16384\n CHR ROM 15 size: 8192\n PRG ROM 0 size: 16384\n"),
            std::string::npos)
      << text;
  EXPECT_EQ(UNIFchrrama, nullptr) << "CHR ROM: no CHR RAM";
  EXPECT_EQ(Row("CHRR"), nullptr);
}

// The board by name: one maker prefix is dropped, then the name must match exactly.
TEST_F(UNIF, BoardByName) {
  struct Case {
    const char *mapr;
    bool loads;
  };
  const Case cases[] = {
      {"NES-CNROM", true},   {"UNL-NROM", true},      {"HVC-UNROM", true},
      {"BTL-ANROM", true},   {"BMC-A65AS", true},     {"MHROM", true},
      {"NES-RROM-128", true}, {"SUNSOFT_UNROM", true}, {"UNL-UNL-8237", false},
      {"nrom", false},       {"XYZ-NROM", false},     {"NES-", false},
      {"NE", false},         {"NROM-512", false},     {"NES-CNROM ", false},
      {"NES-SLROM", true},   {"TEK90", true},
      {"EWROM", true},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.mapr);
    const bool loaded = Load({UnifText("MAPR", k.mapr), UnifPRG("PRG0", 32768),
                              UnifCHR("CHR0", 32768)});
    EXPECT_EQ(loaded, k.loads);
    if (k.loads) {
      EXPECT_TRUE(testhost::errors.empty());
    } else {
      ASSERT_EQ(testhost::errors.size(), 2u);
      EXPECT_EQ(testhost::errors[0], "Board type not supported.");
      EXPECT_EQ(testhost::errors[1], "An error occurred while loading the file.");
      EXPECT_EQ(ZORVGameInfo, nullptr);
    }
    EXPECT_NE(testhost::messages.find(std::string(" Board name: ") + k.mapr + "\n"),
              std::string::npos);
    boardbench::Close();
  }
  // The name may carry no 0 byte, or several.
  ASSERT_TRUE(Load({UnifChunk{"MAPR", {'N', 'R', 'O', 'M'}}, UnifPRG("PRG0", 16384)}));
  boardbench::Close();
  ASSERT_TRUE(Load({UnifChunk{"MAPR", {'N', 'R', 'O', 'M', 0, 0, 0}}, UnifPRG("PRG0", 16384)}));
}

// A board that wants 16 KiB of CHR RAM gets it.
TEST_F(UNIF, CPROMGets16KCHRRAM) {
  ASSERT_TRUE(Load({UnifText("MAPR", "NES-CPROM"), UnifPRG("PRG0", 32768)}));
  EXPECT_EQ(CHRsize[0], 16384u);
  ASSERT_NE(Row("CHRR"), nullptr);
  EXPECT_EQ(Row("CHRR")->s, 16384u);
  boardbench::Write(0x8000, 2);
  EXPECT_EQ(boardbench::View(), "P:-,0,1,2,3 C:r0,r1,r2,r3,r8,r9,r10,r11 N:0011");
}

TEST_F(UNIF, Mirroring) {
  struct Case {
    int mirr;  // -1: no MIRR chunk
    const char *printed;
    const char *slots;
    int hard;
  };
  const Case cases[] = {
      {-1, "", "0011", 1},
      {0, " Name/Attribute Table Mirroring: Horizontal\n", "0011", 1},
      {1, " Name/Attribute Table Mirroring: Vertical\n", "0101", 1},
      {2, " Name/Attribute Table Mirroring: $2000\n", "0000", 1},
      {3, " Name/Attribute Table Mirroring: $2400\n", "1111", 1},
      {4, " Name/Attribute Table Mirroring: \"Four-screen\"\n", "0123", 1},
      {5, " Name/Attribute Table Mirroring: Controlled by Mapper Hardware\n", "0011", 0},
      {9, "", "0011", 0},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.mirr);
    std::vector<UnifChunk> chunks = {UnifText("MAPR", "NROM"), UnifPRG("PRG0", 16384)};
    if (k.mirr >= 0) chunks.insert(chunks.begin(), UnifByte("MIRR", uint8(k.mirr)));
    ASSERT_TRUE(Load(chunks));
    EXPECT_EQ(Printed().substr(0, std::strlen(k.printed)), k.printed);
    const std::string view = boardbench::View();
    EXPECT_EQ(view.substr(view.size() - 4), k.slots);
    EXPECT_EQ(mirrorhard, k.hard);
    EXPECT_EQ(Row("EXNR") != nullptr, k.mirr == 4);
    if (k.mirr == 4) {
      EXPECT_EQ(Row("EXNR")->v, exntar);
      EXPECT_EQ(Row("EXNR")->s, 2048u);
      EXPECT_EQ(PPUNTARAM, 0x0F);
    }
    boardbench::Close();
  }
}

// Every information chunk, and chunks the loader does not know, in one file: the whole text.
TEST_F(UNIF, InformationChunks) {
  std::vector<uint8> dinf(204, 0);
  std::memcpy(dinf.data(), "Some Dumper", 11);
  dinf[100] = 17;  // day
  dinf[101] = 3;   // month
  dinf[102] = 0xD4;
  dinf[103] = 0x07;  // 2004
  std::memcpy(dinf.data() + 104, "Copy Tool 2", 11);
  const UnifChunk prg = UnifPRG("PRG0", 16384);
  const UnifChunk chr = UnifCHR("CHR0", 8192);
  ASSERT_TRUE(Load({UnifText("NAME", "Test Game"), UnifText("READ", "Read me first."),
                    UnifByte("TVCI", 1), UnifByte("CTRL", 3), UnifByte("BATR", 0),
                    UnifChunk{"DINF", dinf}, UnifByte("MIRR", 1), UnifText("WRTR", "tool"),
                    UnifText("MAPR", "NES-NROM-128"), prg, chr, UnifByte("VROR", 1)}));
  EXPECT_EQ(Printed(),
            " Name: Test Game\n"
            " TV Standard Compatibility: PAL\n"
            " Battery-backed.\n"
            " Dumped by: Some Dumper\n"
            " Dumped with: Copy Tool 2\n"
            " Dumped on: March 17, 2004\n"
            " Name/Attribute Table Mirroring: Vertical\n"
            " Board name: NES-NROM-128\n"
            " PRG ROM 0 size: 16384\n"
            " CHR ROM 0 size: 8192\n"
            " ROM MD5:  0x" +
                Md5Hex({prg.data, chr.data}) + "\n");
  ASSERT_NE(ZORVGameInfo->name, nullptr);
  EXPECT_STREQ(reinterpret_cast<char *>(ZORVGameInfo->name), "Test Game");
  EXPECT_EQ(ZORVGameInfo->vidsys, GIV_PAL);
  EXPECT_EQ(ZORVGameInfo->input[0], 1);
  EXPECT_EQ(ZORVGameInfo->input[1], 2);
  EXPECT_EQ(UNIFCart.battery, 1);
  EXPECT_EQ(boardbench::View(), "P:-,0,1,0,1 C:0,1,2,3,4,5,6,7 N:0101");
}

TEST_F(UNIF, SmallChunkValues) {
  struct Case {
    UnifChunk chunk;
    std::string printed;
    int vidsys, input0, input1;
  };
  std::vector<uint8> dinf(204, 'x');
  dinf[101] = 0;  // month 0: the month before January
  const std::string x99(99, 'x');
  const std::vector<Case> cases = {
      {UnifByte("TVCI", 0), " TV Standard Compatibility: NTSC\n", GIV_NTSC, -1, -1},
      {UnifByte("TVCI", 2), " TV Standard Compatibility: NTSC and PAL\n", GIV_USER, -1, -1},
      {UnifByte("TVCI", 3), "", GIV_USER, -1, -1},
      {UnifByte("CTRL", 0), "", GIV_USER, 0, 0},
      {UnifByte("CTRL", 1), "", GIV_USER, 1, 1},
      {UnifByte("CTRL", 2), "", GIV_USER, 0, 2},
      {UnifChunk{"DINF", dinf},
       " Dumped by: " + x99 + "\n Dumped with: " + x99 + "\n Dumped on: December 120, 30840\n",
       GIV_USER, -1, -1},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.chunk.id);
    ASSERT_TRUE(Load({k.chunk, UnifText("MAPR", "NROM"), UnifPRG("PRG0", 16384)}));
    const std::string text = Printed();
    EXPECT_EQ(text.substr(0, text.find(" Board name:")), k.printed);
    EXPECT_EQ(ZORVGameInfo->vidsys, k.vidsys);
    EXPECT_EQ(ZORVGameInfo->input[0], k.input0);
    EXPECT_EQ(ZORVGameInfo->input[1], k.input1);
    boardbench::Close();
  }
}

// A title keeps at most 99 characters; the first NAME chunk names the game.
TEST_F(UNIF, Title) {
  const std::string longname(150, 'n');
  ASSERT_TRUE(Load({UnifText("NAME", longname), UnifText("NAME", "Second"),
                    UnifText("MAPR", "NROM"), UnifPRG("PRG0", 16384)}));
  EXPECT_STREQ(reinterpret_cast<char *>(ZORVGameInfo->name), longname.substr(0, 99).c_str());
  EXPECT_NE(Printed().find(" Name: " + longname.substr(0, 99) + "\n Name: Second\n"),
            std::string::npos);
  boardbench::Close();
  // A title without its 0 byte ends with the chunk.
  ASSERT_TRUE(Load({UnifChunk{"NAME", {'A', 'B'}}, UnifText("MAPR", "NROM"),
                    UnifPRG("PRG0", 16384)}));
  EXPECT_STREQ(reinterpret_cast<char *>(ZORVGameInfo->name), "AB");
}

// Files that are damaged or incomplete: refused with a clear message, or, where the board can
// run without what is missing, loaded with open bus in its place.
TEST_F(UNIF, DamagedFiles) {
  const std::vector<uint8> good = boardbench::MakeUNIF({UnifText("MAPR", "NROM"),
                                                         UnifPRG("PRG0", 16384)});
  auto cut = [&](size_t n) { return std::vector<uint8>(good.begin(), good.begin() + n); };
  auto with = [&](std::vector<uint8> tail) {
    std::vector<uint8> b = good;
    b.insert(b.end(), tail.begin(), tail.end());
    return b;
  };
  auto file = [](std::vector<UnifChunk> c) { return boardbench::MakeUNIF(c); };
  const std::string past = "runs past the end of the file.";
  struct Case {
    const char *what;
    std::vector<uint8> bytes;
    const char *error;  // the loader's message, then the core's
  };
  const Case cases[] = {
      {"header cut short", cut(20), "its header is cut short."},
      {"header only", cut(32), "names no board: it has no MAPR chunk."},
      {"ends inside a chunk id", with({'P', 'R'}), "ends inside a chunk header."},
      {"ends inside a chunk length", with({'P', 'R', 'G', '1', 0x10}),
       "ends inside a chunk header."},
      {"PRG past the end", cut(good.size() - 1), past.c_str()},
      {"unknown chunk past the end", with({'W', 'R', 'T', 'R', 5, 0, 0, 0, 'a'}), past.c_str()},
      {"length of 4 GiB", file({UnifChunk{"PRG0", {1, 2, 3}, 0xFFFFFFFFu}}), past.c_str()},
      {"MAPR past the end", file({UnifChunk{"MAPR", {'N'}, 0x7FFFFFFFu}}), past.c_str()},
      {"empty MIRR", file({UnifText("MAPR", "NROM"), UnifChunk{"MIRR", {}}}),
       "its chunk \"MIRR\" is too short for what it holds."},
      {"short DINF", file({UnifChunk{"DINF", std::vector<uint8>(100, 'a')}}),
       "its chunk \"DINF\" is too short for what it holds."},
      {"chip number not a digit", file({UnifText("MAPR", "NROM"), UnifPRG("PRGa", 8192)}),
       "has a chunk \"PRGa\" whose chip number is not a hexadecimal digit."},
      {"unprintable chip number", file({UnifText("MAPR", "NROM"), UnifPRG("CHR\x01", 8192)}),
       "has a chunk \"CHR?\" whose chip number is not a hexadecimal digit."},
      {"no board name", file({UnifPRG("PRG0", 16384)}), "names no board: it has no MAPR chunk."},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.what);
    path = boardbench::WriteFile("damaged.unf", k.bytes);
    testhost::Clear();
    EXPECT_FALSE(boardbench::LoadFile(path));
    EXPECT_EQ(ZORVGameInfo, nullptr);
    ASSERT_EQ(testhost::errors.size(), 2u);
    EXPECT_NE(testhost::errors[0].find(k.error), std::string::npos) << testhost::errors[0];
    EXPECT_NE(testhost::errors[0].find("\"" + path + "\""), std::string::npos) << "names the file";
    EXPECT_EQ(testhost::errors[1], "An error occurred while loading the file.");
    for (int x = 0; x < 32; x++) EXPECT_EQ(PRGptr[x], nullptr) << "nothing stays mapped";
    EXPECT_EQ(CHRptr[0], nullptr);
    EXPECT_EQ(UNIFchrrama, nullptr);
    EXPECT_EQ(SFEXINDEX, 0);
    boardbench::Close();
  }
  // Not UNIF at all: no loader takes it, and the UNIF loader says nothing.
  path = boardbench::WriteFile("damaged.unf", std::vector<uint8>(64, 'U'));
  testhost::Clear();
  EXPECT_FALSE(boardbench::LoadFile(path));
  ASSERT_EQ(testhost::errors.size(), 1u);
  EXPECT_EQ(testhost::errors[0], "An error occurred while loading the file.");
}

// A board whose PRG chip the file lacks reads open bus there; the loader's CHR RAM stands in
// for a missing CHR chip.
TEST_F(UNIF, MissingChips) {
  ASSERT_TRUE(Load({UnifText("MAPR", "NROM")}));
  EXPECT_EQ(boardbench::View(), "P:-,-,-,-,- C:r0,r1,r2,r3,r4,r5,r6,r7 N:0011");
  EXPECT_NE(Printed().find(" ROM MD5:  0xd41d8cd98f00b204e9800998ecf8427e\n"), std::string::npos);
  boardbench::Close();

  // Only a second PRG chip and only a second CHR chip: the board maps chip 0.
  ASSERT_TRUE(Load({UnifText("MAPR", "CNROM"), UnifPRG("PRG1", 32768), UnifCHR("CHR1", 8192)}));
  boardbench::Write(0x8000, 1);
  EXPECT_EQ(boardbench::View(), "P:-,-,-,-,- C:r0,r1,r2,r3,r4,r5,r6,r7 N:0011");
  EXPECT_TRUE(testhost::errors.empty());
  boardbench::Close();
}

// The memory copy of a compressed file ends exactly where the last chunk does.
TEST_F(UNIF, GzipFile) {
  const std::vector<uint8> img = boardbench::MakeUNIF(
      {UnifText("MAPR", "NES-UNROM"), UnifByte("MIRR", 1), UnifPRG("PRG0", 65536)});
  const std::string gz = boardbench::TempFolder() + "packed.unf.gz";
  gzFile g = gzopen(gz.c_str(), "wb");
  ASSERT_NE(g, nullptr);
  gzwrite(g, img.data(), static_cast<unsigned>(img.size()));
  gzclose(g);
  ASSERT_TRUE(boardbench::LoadFile(gz));
  boardbench::Write(0x8000, 2);
  EXPECT_EQ(boardbench::View(), "P:-,4,5,6,7 C:r0,r1,r2,r3,r4,r5,r6,r7 N:0101");
}

// Power clears the loader's CHR RAM; close frees every chip and leaves nothing mapped.
TEST_F(UNIF, GameEvents) {
  ASSERT_TRUE(Load({UnifText("MAPR", "NROM"), UnifPRG("PRG0", 16384)}));
  ASSERT_NE(UNIFchrrama, nullptr);
  UNIFchrrama[0] = 0x55;
  UNIFchrrama[8191] = 0x66;
  ResetNES();
  EXPECT_EQ(UNIFchrrama[0], 0x55) << "reset keeps the CHR RAM";
  PowerNES();
  EXPECT_EQ(UNIFchrrama[0], 0);
  EXPECT_EQ(UNIFchrrama[8191], 0);
  ZORVI_CloseGame();
  EXPECT_EQ(UNIFchrrama, nullptr);
  EXPECT_EQ(PRGptr[0], nullptr);
  EXPECT_EQ(CHRptr[0], nullptr);
}

// Boards wired for four-screen get it whatever the file says; others follow the MIRR chunk,
// and with "Controlled by Mapper Hardware" the board sets it.
TEST_F(UNIF, FourScreenBoardsAndBoardMirroring) {
  struct Case {
    const char *board;
    int mirr;
    const char *slots;
  };
  const Case cases[] = {
      {"NES-TVROM", 1, "0123"}, {"NES-TR1ROM", 0, "0123"}, {"TVROM", -1, "0123"},
      {"NES-TLROM", 1, "0101"}, {"NES-TLROM", 5, "0101"},  // the board's power: vertical
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(testing::Message() << k.board << " MIRR " << k.mirr);
    std::vector<UnifChunk> chunks = {UnifText("MAPR", k.board), UnifPRG("PRG0", 131072),
                                     UnifCHR("CHR0", 65536)};
    if (k.mirr >= 0) chunks.push_back(UnifByte("MIRR", uint8(k.mirr)));
    ASSERT_TRUE(Load(chunks));
    std::string v = boardbench::View();
    EXPECT_EQ(v.substr(v.size() - 4), k.slots);
    EXPECT_EQ(Row("EXNR") != nullptr, std::string(k.slots) == "0123");
    // The board's mirroring register: heard only where the file leaves it to the board.
    boardbench::Write(0xA000, 1);
    v = boardbench::View();
    EXPECT_EQ(v.substr(v.size() - 4), k.mirr == 5 ? "0011" : k.slots);
    boardbench::Close();
  }
}

// The loader's CHR RAM and four-screen name tables travel in a state file.
TEST_F(UNIF, LoaderMemoryInStateFile) {
  ASSERT_TRUE(Load({UnifText("MAPR", "UNROM"), UnifByte("MIRR", 4), UnifPRG("PRG0", 65536)}));
  boardbench::Write(0x8000, 1);
  UNIFchrrama[100] = 0x5A;
  exntar[2047] = 0xA5;
  FILE *st = std::tmpfile();
  ASSERT_NE(st, nullptr);
  ASSERT_EQ(ZORVSS_SaveFP(st), 1);
  boardbench::Write(0x8000, 2);
  UNIFchrrama[100] = 0;
  exntar[2047] = 0;
  std::rewind(st);
  ASSERT_EQ(ZORVSS_LoadFP(st), 1);
  std::fclose(st);
  EXPECT_EQ(UNIFchrrama[100], 0x5A);
  EXPECT_EQ(exntar[2047], 0xA5);
  EXPECT_EQ(boardbench::View(), "P:-,2,3,6,7 C:r0,r1,r2,r3,r4,r5,r6,r7 N:0123");
}

// An MMC1 board with battery-backed work RAM: the BATR chunk makes its RAM the save, written at
// close and read back at the next load.
TEST_F(UNIF, BatteryOfSNROM) {
  namespace fs = std::filesystem;
  const fs::path dir = boardbench::TempFolder() + "unif_battery/";
  fs::remove_all(dir);
  fs::create_directories(dir);
  ZORVI_SetDirOverride(ZORVIOD_NV, const_cast<char *>(dir.string().c_str()));
  auto saves = [&] {
    std::vector<fs::path> found;
    for (const auto &e : fs::directory_iterator(dir)) found.push_back(e.path());
    return found;
  };
  const std::vector<UnifChunk> chunks = {UnifText("MAPR", "NES-SNROM"), UnifByte("BATR", 1),
                                         UnifPRG("PRG0", 262144)};
  ASSERT_TRUE(Load(chunks, "snrom.unf"));
  EXPECT_EQ(UNIFCart.battery, 1);
  ASSERT_NE(UNIFCart.SaveGame[0], nullptr);
  EXPECT_EQ(UNIFCart.SaveGameLen[0], 8192u);
  EXPECT_EQ(boardbench::View(), "P:0,0,1,30,31 C:r0,r1,r2,r3,r0,r1,r2,r3 N:0011");
  boardbench::Write(0x6000, 0xC3);
  boardbench::Close();
  const std::vector<fs::path> written = saves();
  ASSERT_EQ(written.size(), 1u) << "the save file is written at close";
  EXPECT_EQ(written[0].extension(), ".sav");
  EXPECT_EQ(fs::file_size(written[0]), 8192u);
  ASSERT_TRUE(Load(chunks, "snrom.unf"));
  EXPECT_EQ(ARead[0x6000](0x6000), 0xC3);
  boardbench::Close();
  // Without BATR the same board keeps nothing.
  fs::remove_all(dir);
  fs::create_directories(dir);
  ASSERT_TRUE(Load({chunks[0], chunks[2]}, "snrom.unf"));
  EXPECT_EQ(UNIFCart.battery, 0);
  boardbench::Write(0x6000, 0xC3);
  boardbench::Close();
  EXPECT_TRUE(saves().empty());
  ZORVI_SetDirOverride(ZORVIOD_NV, nullptr);
}

// The loader saves its CHR RAM as "CHRR" first; an MMC1 board that makes CHR RAM of its own
// saves that under a tag of its own.
TEST_F(UNIF, CHRRAMOfBoardAndLoaderBothSaved) {
  for (const char *b : {"SGROM", "SNROM", "SOROM"}) {
    SCOPED_TRACE(b);
    ASSERT_TRUE(Load({UnifText("MAPR", b), UnifPRG("PRG0", 262144)}));
    const SFORMAT *loader = Row("CHRR");
    ASSERT_NE(loader, nullptr);
    EXPECT_EQ(loader->v, UNIFchrrama);
    int chrrows = 0;
    for (int x = 0; x < SFEXINDEX; x++)
      if (SFMDATA[x].s == 8192 && SFMDATA[x].v != UNIFchrrama && SFMDATA[x].v == CHRptr[0])
        chrrows++;
    EXPECT_EQ(chrrows, 1) << "the board's CHR RAM is saved once, under another tag";
    boardbench::Close();
  }
}

// Every board reachable by name registers its state under tags no other row of the game uses.
TEST_F(UNIF, StateTagsUnique) {
  const char *const boards[] = {"NROM",  "CNROM", "UNROM", "ANROM",         "CPROM",
                                "MHROM", "SUNSOFT_UNROM",  "A65AS", "SAROM", "SBROM",
                                "SCROM", "SEROM", "SGROM", "SKROM", "SLROM",
                                "SL1ROM", "SNROM", "SOROM", "HKROM", "TGROM",
                                "TR1ROM", "TEROM", "TFROM", "TLROM", "TKROM",
                                "TSROM", "TLSROM", "TKSROM", "TQROM", "TVROM",
                                "H2288", "KOF97", "SL1632", "8237", "603-5052",
                                "SuperHIK8in1", "SHERO", "FK23C", "Super24in1SC03"};
  for (const char *b : boards) {
    for (int variant = 0; variant < 2; variant++) {
      SCOPED_TRACE(std::string(b) + (variant ? " with CHR ROM, four-screen" : " with CHR RAM"));
      std::vector<UnifChunk> chunks = {UnifText("MAPR", b), UnifPRG("PRG0", 65536)};
      if (variant) {
        chunks.push_back(UnifCHR("CHR0", 32768));
        chunks.push_back(UnifByte("MIRR", 4));
      }
      ASSERT_TRUE(Load(chunks));
      PowerNES();
      std::set<std::string> seen;
      for (const std::string &t : Tags()) EXPECT_TRUE(seen.insert(t.substr(0, 4)).second) << t;
      boardbench::Close();
    }
  }
}

}  // namespace
