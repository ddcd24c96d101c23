// The disk system: disk images built here, run by a stand-in BIOS of our own (fixtures/
// fdsbios.rom.s) that reads a program from the disk through the drive registers and starts it;
// the drive registers and interrupts, the player's disk commands, the disk-save file, save
// states of the sides, hostile images and states, and the wavetable channel's tone.
#include <gtest/gtest.h>
#include <sys/stat.h>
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
#include "movie.h"
#include "savestate.h"
#include "soundharness.h"
#include "soundlog.h"
#include "state_env.h"
#include "tempdir.h"
#include "testhost.h"
#include "x6502.h"
#include "zorv.h"

namespace {

namespace fs = std::filesystem;
using stateenv::Frames;
using stateenv::LoadBytes;
using stateenv::StateBytes;
constexpr size_t kSide = 65500;

std::string Fixture(const std::string &name) {
  return testhost::ReadFile(std::string(ZORV_FIXTURE_DIR) + "/" + name);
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

// The first n bytes of the inserted side, read through the drive from its start.
std::string DriveBytes(size_t n) {
  W(0x4025, 0x06);
  std::string s;
  for (size_t i = 0; i < n; i++) s += char(R(0x4031));
  return s;
}

// The game's rows of a state, by tag.
uint32 Le32(const std::string &b, size_t o) { return soundlog::Get32(b, o); }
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
    bios_ = Fixture("fdsbios.rom");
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

  // A pipe of that name would block the load: it counts as missing.
  ASSERT_EQ(mkfifo((dir_ / "disksys.rom").c_str(), 0600), 0);
  testhost::errors.clear();
  EXPECT_FALSE(Load(FillSide(0)));
  EXPECT_TRUE(HasError("FDS BIOS ROM image missing!"));
}

// ---- The BIOS runs the disk's program; the disk-save file ----

TEST_F(Fds, ProgramWritesTheDiskAndTheDiskSaveFileKeepsIt) {
  const std::string side = ProgramSide(Fixture("fds_disk.prg"));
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
  const std::string image = ProgramSide(Fixture("fds_disk.prg"));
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

  // A pipe in the disk save's place is left alone: the image's sides are played, and the
  // changes cannot go there, which is said.
  fs::remove(savename);
  ASSERT_EQ(mkfifo(savename.c_str(), 0600), 0);
  ASSERT_TRUE(Load(image));
  Frames(30);
  ASSERT_EQ(RAM[0xF0], 0xA5);
  EXPECT_EQ(std::string(reinterpret_cast<char *>(&RAM[0x400]), 4), std::string(4, '\0'));
  testhost::errors.clear();
  ZORVI_CloseGame();
  EXPECT_TRUE(HasError("Error saving FDS image!"));
  EXPECT_TRUE(fs::is_fifo(savename));
  fs::remove(savename);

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

// ---- The player's commands, as the program sees them at $4032 ----

struct CommandStep {
  const char *what;
  void (*act)();
  uint8 status;         // $4032 bits 0-2 afterwards
  const char *message;  // the on-screen message, or "" for none
};

TEST_F(Fds, DiskCommandsReachTheDriveStatus) {
  ASSERT_TRUE(Load(Header(2) + FillSide('\x11') + FillSide('\x22')));
  const std::vector<CommandStep> steps = {
      {"power-on inserts side A", [] {}, 2, ""},
      {"motor on, out of reset: ready", [] { W(0x4025, 0x01); }, 0, ""},
      {"select with a side in", [] { ZORVI_FDSSelect(); }, 0, "Eject disk before selecting."},
      {"insert ejects", [] { ZORVI_FDSInsert(); }, 7, "Disk 0 Side A Ejected"},
      {"select", [] { ZORVI_FDSSelect(); }, 7, "Disk 0 Side B Selected"},
      {"insert", [] { ZORVI_FDSInsert(); }, 0, "Disk 0 Side B Inserted"},
      {"eject", [] { ZORVI_FDSEject(); }, 7, ""},
      {"select wraps", [] { ZORVI_FDSSelect(); }, 7, "Disk 0 Side A Selected"},
      {"head reset: not ready", [] { ZORVI_FDSInsert(); W(0x4025, 0x03); }, 2, "Disk 0 Side A Inserted"},
  };
  for (const CommandStep &c : steps) {
    SCOPED_TRACE(c.what);
    c.act();
    X.DB = 0xA8;
    EXPECT_EQ(R(0x4032), 0xA8 | c.status);
    if (*c.message) {
      EXPECT_TRUE(stateenv::Shows(c.message));
    }
  }
  EXPECT_EQ(DriveBytes(20).substr(15), std::string(5, '\x11'));
  // Through the command queue: the same codes as movies and network play use.
  ZORV_QSimpleCommand(ZORVNPCMD_FDSEJECT);
  ZORV_QSimpleCommand(ZORVNPCMD_FDSSELECT);
  ZORV_QSimpleCommand(ZORVNPCMD_FDSINSERT);
  EXPECT_EQ(DriveBytes(20).substr(15), std::string(5, '\x22'));
}

// A movie replays the player's disk commands.
TEST_F(Fds, MoviesReplayDiskCommands) {
  uint32 pads = 0;
  ZORVI_SetInput(0, 1, &pads, 0);
  ASSERT_TRUE(Load(Header(2) + FillSide('\x11') + FillSide('\x22')));
  Frames(2);
  const std::string fn = dir_ / "disk.zvm";
  ZORVI_SaveMovie(stateenv::Arg(fn));
  ASSERT_TRUE(ZORVMOV_IsRecording());
  Frames(2);
  ZORVI_FDSEject();
  Frames(1);
  ZORVI_FDSSelect();
  ZORVI_FDSInsert();
  Frames(2);
  ZORVI_SaveMovie(nullptr);
  EXPECT_EQ(DriveBytes(20).substr(15), std::string(5, '\x22'));

  ZORVI_LoadMovie(stateenv::Arg(fn));
  ASSERT_TRUE(ZORVMOV_IsPlaying());
  EXPECT_EQ(DriveBytes(20).substr(15), std::string(5, '\x11')) << "the movie starts on side A";
  Frames(10);
  EXPECT_EQ(DriveBytes(20).substr(15), std::string(5, '\x22'));
  ZORVI_SetInput(0, 0, nullptr, 0);
}

// ---- Drive registers and interrupts ----

TEST_F(Fds, TimerAndTransferInterrupts) {
  ASSERT_TRUE(Load(FillSide('\x11')));
  X.IRQlow = 0;
  // Timer: 16 cycles, repeating.
  W(0x4020, 0x10);
  W(0x4021, 0x00);
  W(0x4022, 0x03);
  MapIRQHook(15);
  EXPECT_EQ(X.IRQlow & ZORV_IQEXT, 0u);
  MapIRQHook(1);
  EXPECT_EQ(X.IRQlow & ZORV_IQEXT, uint32(ZORV_IQEXT));
  EXPECT_EQ(R(0x4030), 0x01);
  EXPECT_EQ(X.IRQlow & ZORV_IQEXT, 0u);
  MapIRQHook(16);
  EXPECT_EQ(R(0x4030), 0x01) << "the repeating timer reloads";
  // One-shot: fires once, then stops.
  W(0x4022, 0x02);
  MapIRQHook(16);
  EXPECT_EQ(R(0x4030), 0x01);
  MapIRQHook(64);
  EXPECT_EQ(R(0x4030), 0x00);
  // Transfer: 200 cycles after the start, then 150 after each byte; only with bit 7.
  W(0x4025, 0x46);
  MapIRQHook(400);
  EXPECT_EQ(R(0x4030), 0x00);
  W(0x4025, 0xC6);
  MapIRQHook(199);
  EXPECT_EQ(X.IRQlow & ZORV_IQEXT2, 0u);
  MapIRQHook(1);
  EXPECT_EQ(X.IRQlow & ZORV_IQEXT2, uint32(ZORV_IQEXT2));
  EXPECT_EQ(R(0x4031), 0x01);
  EXPECT_EQ(X.IRQlow & ZORV_IQEXT2, 0u) << "a data read acknowledges";
  MapIRQHook(150);
  W(0x4022, 0x02);  // a timer interrupt too: one $4030 read acknowledges both
  W(0x4020, 0x01);
  W(0x4022, 0x02);
  MapIRQHook(1);
  EXPECT_EQ(R(0x4030), 0x03);
  EXPECT_EQ(X.IRQlow & (ZORV_IQEXT | ZORV_IQEXT2), 0u);
  EXPECT_EQ(R(0x4033), 0x80);
}

TEST_F(Fds, HeadStaysOnTheSide) {
  std::string side = FillSide('\x11');
  side[kSide - 501] = '\x77';  // the last position the head reaches, 64999
  ASSERT_TRUE(Load(side));
  // Stopping the transfer at the start of the side steps back over the CRC: not below 0.
  W(0x4025, 0x46);
  W(0x4025, 0x04);
  EXPECT_EQ(R(0x4031), 0x01);
  W(0x4025, 0x06);
  for (uint32 i = 0; i < 64999; i++) R(0x4031);
  EXPECT_EQ(R(0x4031), 0x77);
  EXPECT_EQ(R(0x4031), 0x77) << "the head stops at 64999";
  // Writes: the first two after write mode are dropped; none before position 2.
  W(0x4023, 0x01);
  W(0x4025, 0x02);  // head to 0, write mode
  W(0x4024, 0xEE);
  W(0x4024, 0xEE);
  W(0x4024, 0xEE);  // at head 0: nothing
  R(0x4031);
  R(0x4031);
  W(0x4024, 0xEE);  // head 2: position 0
  W(0x4025, 0x06);
  EXPECT_EQ(DriveBytes(2), "\xEE*");
}

// ---- Save states ----

TEST_F(Fds, StatesRestoreTheSidesExactly) {
  const std::string side = ProgramSide(Fixture("fds_disk.prg"));
  const std::string image = side + FillSide('\x33');
  std::string want = side;
  want.replace(1001, 4, "ZORV");
  want += FillSide('\x33');
  ASSERT_TRUE(Load(image));
  const std::string savename = DiskSaveName();
  Frames(30);
  ASSERT_EQ(RAM[0xF0], 0xA5);
  const std::string st = StateBytes();
  // The game's side rows hold differences from the image: all zero but the change.
  EditGameRows(st, [](const char *tag, std::string &data) {
    if (std::string(tag) == "DDT0") {
      std::string d(kSide, '\0');
      d.replace(1001, 4, "ZORV");
      EXPECT_EQ(data, d);
    }
    return true;
  });
  // A save that fails on the way out also leaves the sides whole.
  FILE *ro = std::fopen((dir_ / "game.fds").c_str(), "rb");
  ASSERT_NE(ro, nullptr);
  EXPECT_EQ(ZORVSS_SaveFP(ro), 0);
  std::fclose(ro);
  ZORVI_CloseGame();
  EXPECT_EQ(testhost::ReadFile(savename), want) << "the sides are whole again after the saves";
  fs::remove(savename);

  // Into a fresh load of the image (no disk-save file): the change is back and saved at close.
  ASSERT_TRUE(Load(image));
  ASSERT_EQ(LoadBytes(st), 1);
  ZORVI_CloseGame();
  EXPECT_EQ(testhost::ReadFile(savename), want);
  fs::remove(savename);

  // A state without side rows leaves the sides as they are.
  const std::string nosides = EditGameRows(st, [](const char *tag, std::string &) {
    return std::string(tag, 3) != "DDT";
  });
  ASSERT_TRUE(Load(image));
  Frames(30);
  ASSERT_EQ(LoadBytes(nosides), 1);
  ZORVI_CloseGame();
  EXPECT_EQ(testhost::ReadFile(savename), want);
}

TEST_F(Fds, HostileStateRowsAreBroughtIntoRange) {
  ASSERT_TRUE(Load(FillSide('\x11') + FillSide('\x22')));
  ZORVI_Sound(48000);
  ZORVI_SetSoundQuality(1);
  Frames(2);
  const std::string st = EditGameRows(StateBytes(), [](const char *tag, std::string &data) {
    const std::string t(tag);
    if (t == "INDI" || t == "SELD" || t == "DPTR" || t == "B68" || t == "B66" || t == "CLOC" ||
        t == "WAVE" || t == "AMPL")
      data.assign(data.size(), '\xFF');
    if (t == "SPSG") data.assign(data.size(), '\x7F');  // channel on, volume envelope on
    if (t == "IRQC" || t == "IQL1") data.assign("\x10\0\0\x80", 4);  // negative
    if (t == "IRQA") data.assign(1, 3);
    return true;
  });
  ASSERT_EQ(LoadBytes(st), 1);
  X.DB = 0;
  EXPECT_EQ(R(0x4032) & 7, 7) << "no such side: none inserted";
  ZORVI_FDSInsert();
  EXPECT_EQ(R(0x4032) & 1, 0);
  EXPECT_EQ(R(0x4031), 0x11) << "the selection became a side that exists";
  ZORVI_SetSoundQuality(0);
  ASSERT_EQ(LoadBytes(st), 1);
  W(0x4025, 0x00);
  for (int i = 0; i < 70000; i++) R(0x4031);  // the head never leaves the side
  Frames(3);
  EXPECT_EQ(R(0x4030) & 1, 1) << "the timer ran from its 16 bits";
}

// ---- The wavetable channel ----

struct WaveCase {
  int q;
  bool modulated;
};

class FdsWave : public Fds, public ::testing::WithParamInterface<WaveCase> {};

TEST_P(FdsWave, SineAtItsPitchInTheLog) {
  const uint32 rate = 48000;
  std::string program = Fixture("fds_wave.prg");
  program.back() = GetParam().modulated ? 1 : 0;
  const std::string fn = Image(ProgramSide(program));
  size_t emitted = 0;
  std::vector<int32> s = soundlog::LoggedFile(fn, GetParam().q, rate, 60, &emitted);
  ASSERT_EQ(s.size(), emitted);
  s.erase(s.begin(), s.begin() + rate / 3);  // the BIOS loads the program first
  ASSERT_GT(apu::Rms(s), 1000.0);
  const double pitch = 1789772.727 * 1031 / 4194304 * (GetParam().modulated ? 1.25 : 1.0);
  EXPECT_NEAR(apu::Pitch(s, rate), pitch, 1.0);
}

INSTANTIATE_TEST_SUITE_P(Qualities, FdsWave,
                         ::testing::Values(WaveCase{0, false}, WaveCase{1, false},
                                           WaveCase{2, false}, WaveCase{0, true},
                                           WaveCase{1, true}),
                         [](const ::testing::TestParamInfo<WaveCase> &i) {
                           return "q" + std::to_string(i.param.q) +
                                  (i.param.modulated ? "_modulated" : "");
                         });

}  // namespace
