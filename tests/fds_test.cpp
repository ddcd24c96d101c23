// The disk system: disk images built here, run by a stand-in BIOS of our own (fixtures/
// fdsbios.s) that reads a program from the disk through the drive registers and starts it;
// the drive registers and interrupts, the player's disk commands, the disk-save file, save
// states of the sides, hostile images and states, and the wavetable channel's tone.
#include <gtest/gtest.h>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>
#include "bus.h"
#include "driver.h"
#include "general.h"
#include "git.h"
#include "input.h"
#include "md5.h"
#include "savestate.h"
#include "soundharness.h"
#include "tempdir.h"
#include "testhost.h"
#include "x6502.h"
#include "zorv.h"

namespace {

namespace fs = std::filesystem;
constexpr size_t kSide = 65500;

std::string Fixture(const std::string &name) {
  return testhost::ReadFile(std::string(ZORV_FIXTURE_DIR) + "/" + name + ".bin");
}

// A side holding one program file loaded at $6000: disk information block, file count, the
// file's header and its data, then zeros.
std::string ProgramSide(const std::string &program) {
  std::string s(kSide, '\0');
  s[0] = 1;
  s.replace(1, 14, "*NINTENDO-HVC*");
  s[56] = 2;
  s[57] = 1;
  std::string h(16, '\0');
  h[0] = 3;
  h.replace(3, 8, "PROGRAM ");
  h[11] = 0x00;
  h[12] = 0x60;
  h[13] = char(program.size() & 0xFF);
  h[14] = char(program.size() >> 8);
  s.replace(58, 16, h);
  s[74] = 4;
  s.replace(75, program.size(), program);
  return s;
}

// A plain side with the information block and a fill byte.
std::string FillSide(char fill) {
  std::string s(kSide, fill);
  s[0] = 1;
  s.replace(1, 14, "*NINTENDO-HVC*");
  return s;
}

std::string Header(int sides) {
  std::string h = "FDS\x1a";
  h += char(sides);
  h += std::string(11, '\0');
  return h;
}

std::string Md5(const std::string &b) {
  md5_context c;
  md5_starts(&c);
  md5_update(&c, reinterpret_cast<const uint8 *>(b.data()), static_cast<uint32>(b.size()));
  uint8 d[16];
  md5_finish(&c, d);
  return std::string(reinterpret_cast<char *>(d), 16);
}

uint8 R(uint32 a) { return ARead[a](a); }
void W(uint32 a, uint8 v) { BWrite[a](a, v); }

void Frames(int n) {
  for (int i = 0; i < n; i++) {
    uint8 *gfx;
    int32 *sound;
    int32 count;
    ZORVI_Emulate(&gfx, &sound, &count, 0);
  }
}

// The first n bytes of the inserted side, read through the drive from its start.
std::string DriveBytes(size_t n) {
  W(0x4025, 0x06);
  std::string s;
  for (size_t i = 0; i < n; i++) s += char(R(0x4031));
  return s;
}

// States in memory, and their extra rows by tag.
std::string SaveState() {
  FILE *f = std::tmpfile();
  EXPECT_EQ(ZORVSS_SaveFP(f), 1);
  std::string b;
  std::rewind(f);
  for (int c; (c = std::fgetc(f)) != EOF;) b += char(c);
  std::fclose(f);
  return b;
}

int LoadState(const std::string &b) {
  FILE *f = std::tmpfile();
  std::fwrite(b.data(), 1, b.size(), f);
  std::rewind(f);
  const int r = ZORVSS_LoadFP(f);
  std::fclose(f);
  return r;
}

uint32 Le32(const std::string &b, size_t o) { return apu::Get32(b, o); }
void PutLe32(std::string &b, size_t o, uint32 v) {
  for (int i = 0; i < 4; i++) b[o + i] = char(v >> (8 * i));
}

// Rewrites the game's rows (chunk 16) of a state: edit(tag, data) returns false to drop a row.
template <class Edit>
std::string EditGameRows(const std::string &st, Edit edit) {
  std::string out = st.substr(0, 16);
  uint32 total = 0;
  for (size_t p = 16; p + 5 <= st.size();) {
    const uint8 type = uint8(st[p]);
    const uint32 size = Le32(st, p + 1);
    std::string body = st.substr(p + 5, size);
    if (type == 16) {
      std::string nb;
      for (size_t e = 0; e + 8 <= body.size();) {
        const std::string tag = body.substr(e, 4);
        const uint32 len = Le32(body, e + 4);
        std::string data = body.substr(e + 8, len);
        if (edit(tag.c_str(), data)) {
          nb += tag;
          nb += std::string(4, '\0');
          PutLe32(nb, nb.size() - 4, uint32(data.size()));
          nb += data;
        }
        e += 8 + len;
      }
      body = nb;
    }
    std::string head(5, '\0');
    head[0] = char(type);
    PutLe32(head, 1, uint32(body.size()));
    out += head + body;
    if (!body.empty()) total += uint32(body.size()) + 5;
    p += 5 + size;
  }
  PutLe32(out, 4, total);
  return out;
}

class Fds : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(ZORVI_Initialize(), 1);
    testhost::Clear();
    oldbase_ = BaseDirectory;
    ZORVI_SetBaseDirectory(dir_.path().c_str());
    fs::create_directory(dir_ / "sav");
    bios_ = Fixture("fdsbios");
    ASSERT_EQ(bios_.size(), 8192u);
    testhost::WriteFile(dir_ / "disksys.rom", bios_);
  }
  void TearDown() override {
    ZORVI_CloseGame();
    ZORVI_Sound(0);
    ZORVI_Kill();
    ZORVI_SetBaseDirectory(oldbase_.c_str());
  }

  std::string Image(const std::string &bytes) {
    const std::string fn = dir_ / "game.fds";
    testhost::WriteFile(fn, bytes);
    return fn;
  }
  bool Load(const std::string &bytes) { return ZORVI_LoadGame(Image(bytes).c_str()) != nullptr; }
  std::string DiskSaveName() {
    return dir_ / ("sav/game." + std::string(md5_asciistr(ZORVGameInfo->MD5)) + ".fds");
  }
  bool HasError(const std::string &text) {
    for (const std::string &e : testhost::errors)
      if (e.find(text) != std::string::npos) return true;
    return false;
  }

  testhost::TempDir dir_;
  std::string oldbase_, bios_;
};

// ---- Images ----

struct ImageCase {
  const char *what;
  std::string file;
  std::vector<std::string> sides;  // as the game should hold them
};

TEST_F(Fds, ImagesLoadWithTheirSidesAndDigest) {
  const std::string a = FillSide('\x11'), b = FillSide('\x22');
  const std::string zero(kSide, '\0');
  const std::vector<ImageCase> cases = {
      {"two sides with header", Header(2) + a + b, {a, b}},
      {"two sides without header", a + b, {a, b}},
      {"131001 bytes without header: two sides", a + b + "x", {a, b}},
      {"a short last side is zero-filled", Header(2) + a + b.substr(0, 1000),
       {a, b.substr(0, 1000) + zero.substr(1000)}},
      {"a short single side is zero-filled", a.substr(0, 1000), {a.substr(0, 1000) + zero.substr(1000)}},
      {"header claiming 0 sides loads 1", Header(0) + a, {a}},
      {"header claiming 9 sides loads 8", Header(9) + a + b,
       {a, b, zero, zero, zero, zero, zero, zero}},
  };
  for (const ImageCase &c : cases) {
    SCOPED_TRACE(c.what);
    testhost::Clear();
    ASSERT_TRUE(Load(c.file));
    EXPECT_EQ(ZORVGameInfo->type, GIT_FDS);
    std::string all;
    for (const std::string &s : c.sides) all += s;
    EXPECT_EQ(std::string(reinterpret_cast<char *>(ZORVGameInfo->MD5), 16), Md5(all));
    EXPECT_NE(testhost::messages.find(" Sides: " + std::to_string(c.sides.size()) + "\n"),
              std::string::npos);
    // Every side through the drive: eject, select it, insert.
    for (size_t i = 0; i < c.sides.size(); i++) {
      EXPECT_EQ(DriveBytes(64), c.sides[i].substr(0, 64)) << "side " << i;
      ZORVI_FDSEject();
      ZORVI_FDSSelect();
      ZORVI_FDSInsert();
    }
    ZORVI_CloseGame();
  }
}

TEST_F(Fds, FilesThatAreNoDiskOrLackTheBiosDoNotLoad) {
  EXPECT_FALSE(Load(std::string(kSide, 'x')));
  EXPECT_FALSE(Load("FDS"));
  EXPECT_FALSE(HasError("BIOS"));

  testhost::WriteFile(dir_ / "disksys.rom", bios_.substr(0, 8191));
  EXPECT_FALSE(Load(FillSide(0)));
  EXPECT_TRUE(HasError("Error reading FDS BIOS ROM image."));

  fs::remove(dir_ / "disksys.rom");
  EXPECT_FALSE(Load(FillSide(0)));
  EXPECT_TRUE(HasError("FDS BIOS ROM image missing!"));
  EXPECT_EQ(ZORVGameInfo, nullptr);
}

// ---- The BIOS runs the disk's program; the disk-save file ----

TEST_F(Fds, ProgramWritesTheDiskAndTheDiskSaveFileKeepsIt) {
  const std::string side = ProgramSide(Fixture("fds_disk"));
  const std::string image = Header(2) + side + FillSide('\x33');
  ASSERT_TRUE(Load(image));
  const std::string md5(reinterpret_cast<char *>(ZORVGameInfo->MD5), 16);
  const std::string savename = DiskSaveName();
  Frames(30);
  ASSERT_EQ(RAM[0xF0], 0xA5) << "the program did not run to its end";
  EXPECT_EQ(std::string(reinterpret_cast<char *>(&RAM[0x400]), 4), std::string(4, '\0'));
  EXPECT_FALSE(fs::exists(savename));
  ZORVI_CloseGame();

  std::string want = side;
  want.replace(1001, 4, "ZORV");
  want += FillSide('\x33');
  EXPECT_EQ(testhost::ReadFile(savename), want);
  EXPECT_FALSE(fs::exists(savename + ".tmp"));

  // The next load reads the change back through the drive; the game keeps the image's digest.
  ASSERT_TRUE(Load(image));
  EXPECT_EQ(std::string(reinterpret_cast<char *>(ZORVGameInfo->MD5), 16), md5);
  Frames(30);
  ASSERT_EQ(RAM[0xF0], 0xA5);
  EXPECT_EQ(std::string(reinterpret_cast<char *>(&RAM[0x400]), 4), "ZORV");
  ZORVI_CloseGame();
  EXPECT_EQ(testhost::ReadFile(savename), want);
}

TEST_F(Fds, DiskSaveFailuresKeepTheOldFile) {
  const std::string image = ProgramSide(Fixture("fds_disk"));
  ASSERT_TRUE(Load(image));
  const std::string savename = DiskSaveName();
  ZORVI_CloseGame();

  // A disk-save file that is not a disk of this image fails the load and stays as it is.
  testhost::WriteFile(savename, "not a disk");
  EXPECT_FALSE(Load(image));
  EXPECT_TRUE(HasError("Error reading auxillary FDS file."));
  EXPECT_EQ(testhost::ReadFile(savename), "not a disk");
  testhost::WriteFile(savename, FillSide(0) + FillSide(0));
  EXPECT_FALSE(Load(image));
  EXPECT_EQ(testhost::ReadFile(savename), FillSide(0) + FillSide(0));

  // A disk save that cannot be written is reported and the old file is kept.
  testhost::WriteFile(savename, image);
  ASSERT_TRUE(Load(image));
  Frames(30);
  ASSERT_EQ(RAM[0xF0], 0xA5);
  fs::create_directory(savename + ".tmp");  // the temporary file cannot be made
  testhost::errors.clear();
  ZORVI_CloseGame();
  EXPECT_TRUE(HasError("Error saving FDS image!"));
  EXPECT_EQ(testhost::ReadFile(savename), image);
}

}  // namespace
