// The headless runner: the test-status protocol with its reset request, the work RAM it maps
// for boards without any, screen text; romrun end to end, and nestest's golden trace through it.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>
#include "bus.h"
#include "cart.h"
#include "driver.h"
#include "gamefiles.h"
#include "romrun_exec.h"
#include "runner.h"
#include "tempdir.h"
#include "testhost.h"
#include "zorv.h"

namespace {
class Runner : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(ZORVI_Initialize(), 1);
    testhost::Clear();
  }
  void TearDown() override {
    ZORVI_CloseGame();
    ZORVI_Kill();
  }
};

struct Watch {
  int first81 = -1;  // frame before which the ROM first asked for a reset
  int left81 = -1;   // frame before which it had left the request
};

void WatchStatus(int frame, void *ctx) {
  Watch *w = static_cast<Watch *>(ctx);
  int st = runner::Status();
  if (st == 0x81 && w->first81 < 0) w->first81 = frame;
  if (st != 0x81 && w->first81 >= 0 && w->left81 < 0) w->left81 = frame;
}

uint8 BoardRAM(uint32 A) { return 0x5A; }
}  // namespace

TEST_F(Runner, StatusProtocolWithResetRequest) {
  ASSERT_TRUE(runner::Load(ZORV_FIXTURE_DIR "/runner_status.nes")) << testhost::errors.size();
  Watch w;
  runner::Run r = runner::RunFrames(600, true, WatchStatus, &w);
  EXPECT_TRUE(r.done);
  EXPECT_EQ(r.resets, 1);
  EXPECT_LT(r.frames, 200);
  EXPECT_EQ(runner::Status(), 0);
  EXPECT_EQ(runner::Text(), "Reset seen\nPassed\n");
  EXPECT_EQ(runner::Screen(), "   OK");
  ASSERT_GE(w.first81, 0);
  ASSERT_GT(w.left81, w.first81);
  // At least 100 ms of frames (six at 60.1 Hz fall just short) between the request and the reset.
  EXPECT_GE(w.left81 - w.first81, 7);
}

TEST_F(Runner, WithoutUntilDoneRunsEveryFrame) {
  ASSERT_TRUE(runner::Load(ZORV_FIXTURE_DIR "/runner_status.nes"));
  runner::Run r = runner::RunFrames(90, false);
  EXPECT_FALSE(r.done);
  EXPECT_EQ(r.frames, 90);
  EXPECT_EQ(runner::Status(), 0);
}

TEST_F(Runner, NoSignatureMeansNoStatus) {
  ASSERT_TRUE(runner::Load(ZORV_FIXTURE_DIR "/smoke.nes"));
  runner::Run r = runner::RunFrames(20, true);
  EXPECT_FALSE(r.done);
  EXPECT_EQ(r.frames, 20);
  EXPECT_EQ(runner::Status(), -1);
  EXPECT_EQ(runner::Text(), "");
}

TEST_F(Runner, WorkRAMOnlyWhereTheBoardMapsNothing) {
  ASSERT_TRUE(runner::Load(ZORV_FIXTURE_DIR "/smoke.nes"));
  readfunc mine = GetReadHandler(0x6000);
  EXPECT_NE(mine, ANull) << "NROM gets RAM at $6000";
  EXPECT_EQ(GetReadHandler(0x7FFF), mine);
  BWrite[0x7123](0x7123, 0x99);
  EXPECT_EQ(ARead[0x7123](0x7123), 0x99);
  runner::PatchWorkRAM(false);  // after a reset the RAM keeps its bytes
  EXPECT_EQ(ARead[0x7123](0x7123), 0x99);
  runner::PatchWorkRAM(true);
  EXPECT_EQ(ARead[0x7123](0x7123), 0x00);
  // The cartridge handler over an unmapped page is nothing either; over a mapped one it stays.
  uint8 *page6000 = Page[0x6000 >> 11];
  SetReadHandler(0x6000, 0x7FFF, CartBR);
  Page[0x6000 >> 11] = nullptr;
  runner::PatchWorkRAM(true);
  EXPECT_EQ(GetReadHandler(0x6000), mine);
  static uint8 boardram[0x800];
  SetReadHandler(0x6000, 0x7FFF, CartBR);
  Page[0x6000 >> 11] = reinterpret_cast<uint8 *>(reinterpret_cast<uintptr_t>(boardram) - 0x6000);
  runner::PatchWorkRAM(true);
  EXPECT_EQ(GetReadHandler(0x6000), CartBR);
  Page[0x6000 >> 11] = page6000;
  // A board with its own handler there keeps it.
  SetReadHandler(0x6000, 0x7FFF, BoardRAM);
  runner::PatchWorkRAM(true);
  EXPECT_EQ(GetReadHandler(0x6000), BoardRAM);
  EXPECT_EQ(GetReadHandler(0x7FFF), BoardRAM);
}

TEST(RunnerText, EscapeKeepsOneLine) {
  EXPECT_EQ(runner::Escape("a\nb\\c\x01\xff"), "a\\nb\\\\c\\x01\\xff");
}

// ---- romrun, run as its own program ----

namespace {
using Result = testhost::RomrunResult;
using testhost::Romrun;
}  // namespace

TEST(Romrun, ReportsStatusTextAndScreen) {
  testhost::TempDir dir;
  Result r = Romrun(dir, "--until-done --frames 300 --sound 0 " ZORV_FIXTURE_DIR "/runner_status.nes");
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_LT(std::stoi(r.keys["frames"]), 300);
  EXPECT_EQ(r.keys["status"], "00");
  EXPECT_EQ(r.keys["text"], "Reset seen\\nPassed\\n");
  EXPECT_EQ(r.keys["screen"], "   OK");
  EXPECT_EQ(r.keys["frame_md5"].size(), 32u);
  EXPECT_TRUE(r.keys.count("fps"));
  const char *order[] = {"frames", "status", "text", "screen", "frame_md5", "fps"};
  size_t pos = 0;
  for (const char *k : order) {
    size_t at = r.out.find(std::string(k) + ": ", pos);
    ASSERT_NE(at, std::string::npos) << k;
    pos = at;
  }
}

TEST(Romrun, PadScriptReachesAllFourPads) {
  testhost::TempDir dir;
  testhost::WriteFile(dir / "pads.txt", "# frame pad buttons\n0 1 AB\n5 3 UR\n10 2 S\n12 1 s\n");
  Result r = Romrun(dir, "--frames 20 --input pads.txt " ZORV_FIXTURE_DIR "/runner_pads.nes");
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.keys["status"], "80");
  EXPECT_EQ(r.keys["text"], "04089000");
  EXPECT_EQ(r.keys["frames"], "20");

  testhost::WriteFile(dir / "bad.txt", "0 5 A\n");
  r = Romrun(dir, "--input bad.txt " ZORV_FIXTURE_DIR "/runner_pads.nes");
  EXPECT_EQ(r.code, 2);
  EXPECT_NE(r.err.find("bad.txt:1"), std::string::npos) << r.err;
}

TEST(Romrun, PictureOfTheLastFrame) {
  testhost::TempDir dir;
  Result r = Romrun(dir, "--frames 10 --png last.png " ZORV_FIXTURE_DIR "/smoke.nes");
  ASSERT_EQ(r.code, 0) << r.err;
  std::string png = testhost::ReadFile(dir / "last.png");
  ASSERT_GT(png.size(), 8u + 25 + 780);
  EXPECT_EQ(png.substr(1, 3), "PNG");
  EXPECT_EQ(png.substr(12, 4), "IHDR");
  EXPECT_EQ(uint8(png[22]), 0);   // height 240: the whole picture
  EXPECT_EQ(uint8(png[23]), 240);
}

TEST(Romrun, SoundLogAtEachQuality) {
  testhost::TempDir dir;
  const char *qualities[] = {"0", "1", "2"};
  for (const char *q : qualities) {
    Result r = Romrun(dir, std::string("--frames 60 --sound 44100 --quality ") + q +
                               " --wav out.wav " ZORV_FIXTURE_DIR "/runner_status.nes");
    ASSERT_EQ(r.code, 0) << r.err;
    std::string wav = testhost::ReadFile(dir / "out.wav");
    ASSERT_GE(wav.size(), 44u) << "quality " << q;
    EXPECT_EQ(wav.substr(0, 4), "RIFF");
    EXPECT_EQ(wav.substr(8, 4), "WAVE");
    auto le32 = [&](size_t at) {
      return uint32(uint8(wav[at])) | uint32(uint8(wav[at + 1])) << 8 | uint32(uint8(wav[at + 2])) << 16 |
             uint32(uint8(wav[at + 3])) << 24;
    };
    EXPECT_EQ(le32(24), 44100u);
    EXPECT_EQ(le32(40), wav.size() - 44);
    // 60 frames at 60.1 Hz: about 44,030 samples of 16 bits.
    EXPECT_NEAR(double(le32(40)) / 2, 44030, 800) << "quality " << q;
  }
  Result r = Romrun(dir, "--sound 0 --wav off.wav " ZORV_FIXTURE_DIR "/runner_status.nes");
  EXPECT_EQ(r.code, 2) << "no log without sound";
}

TEST(Romrun, MissingGameExitsWithOne) {
  testhost::TempDir dir;
  Result r = Romrun(dir, "/nonexistent/game.nes");
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("/nonexistent/game.nes"), std::string::npos) << r.err;
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(Romrun(dir, "--frames x game.nes").code, 2);
  EXPECT_EQ(Romrun(dir, "--bogus game.nes").code, 2);
}

// nestest from $C000 without a PPU-driven start: every instruction's CPU columns and cycle
// count as in the golden log, cycles counted from the first line.
TEST(TestRomNestest, TraceMatchesGoldenLog) {
  ZORV_REQUIRE_TESTROMS();
  std::string roms = testhost::TestRomDir() + "/nestest";
  testhost::TempDir dir;
  Result r = Romrun(dir, "--pc C000 --sp FD --p 24 --sound 0 --frames 2 --trace trace.txt '" + roms + "/nestest.nes'");
  ASSERT_EQ(r.code, 0) << r.err;
  std::ifstream golden(roms + "/nestest.log");
  std::ifstream trace(dir / "trace.txt");
  std::string g, t;
  int lines = 0;
  unsigned long long gbase = 0, tbase = 0;
  while (std::getline(golden, g)) {
    ASSERT_TRUE(std::getline(trace, t)) << "trace ends after " << lines << " lines";
    unsigned pc, a, x, y, p, sp;
    unsigned long long cyc;
    size_t at = g.find("A:");
    size_t cycat = g.find("CYC:");
    ASSERT_TRUE(at != std::string::npos && cycat != std::string::npos) << g;
    ASSERT_EQ(std::sscanf(g.c_str(), "%4x", &pc), 1);
    ASSERT_EQ(std::sscanf(g.c_str() + at, "A:%2x X:%2x Y:%2x P:%2x SP:%2x", &a, &x, &y, &p, &sp), 5);
    ASSERT_EQ(std::sscanf(g.c_str() + cycat, "CYC:%llu", &cyc), 1);
    unsigned tpc, ta, tx, ty, tp, tsp;
    unsigned long long tcyc;
    ASSERT_EQ(std::sscanf(t.c_str(), "%4x A:%2x X:%2x Y:%2x P:%2x SP:%2x CYC:%llu", &tpc, &ta, &tx, &ty, &tp,
                          &tsp, &tcyc),
              7)
        << t;
    if (lines == 0) {
      gbase = cyc;
      tbase = tcyc;
    }
    char want[64], got[64];
    std::snprintf(want, sizeof want, "%04X A:%02X X:%02X Y:%02X P:%02X SP:%02X CYC:%llu", pc, a, x, y, p, sp,
                  cyc - gbase);
    std::snprintf(got, sizeof got, "%04X A:%02X X:%02X Y:%02X P:%02X SP:%02X CYC:%llu", tpc, ta, tx, ty, tp, tsp,
                  tcyc - tbase);
    ASSERT_STREQ(got, want) << "line " << lines + 1 << " of nestest.log: " << g;
    lines++;
  }
  EXPECT_EQ(lines, 8991);
}

// Run from a read-only folder without --base: the battery game loads and saves, and nothing is
// left anywhere but in romrun's temporary folder, which goes at exit. With --base the save lies
// in the folder named.
TEST(Romrun, KeepsItsFilesInItsBaseFolder) {
  testhost::TempDir games, cwd, tmp, base;
  const std::string game = games / "battery.nes";
  testhost::WriteFile(game, testhost::TinyGame(1, true));  // MMC1 with a battery
  ASSERT_EQ(chmod(cwd.path().c_str(), 0555), 0);
  const std::string cmd = "cd '" + cwd.path() + "' && TMPDIR='" + tmp.path() + "' '" +
                          ZORV_ROMRUN + "' --frames 5 --sound 0 ";
  const std::string outfile = games / "out.txt", errfile = games / "err.txt";
  int rc = std::system((cmd + "'" + game + "' >'" + outfile + "' 2>'" + errfile + "'").c_str());
  const std::string err = testhost::ReadFile(errfile);
  EXPECT_EQ(rc, 0) << err;
  EXPECT_NE(err.find("Loading " + game), std::string::npos) << err;  // the core's messages
  EXPECT_EQ(err.find("cannot be written"), std::string::npos) << err;
  EXPECT_NE(testhost::ReadFile(outfile).find("frames: 5\n"), std::string::npos);
  EXPECT_TRUE(std::filesystem::is_empty(cwd.path()));
  EXPECT_TRUE(std::filesystem::is_empty(tmp.path()));
  ASSERT_EQ(chmod(cwd.path().c_str(), 0755), 0);

  rc = std::system((cmd + "--base '" + base.path() + "' '" + game + "' >'" + outfile + "' 2>'" +
                    errfile + "'").c_str());
  EXPECT_EQ(rc, 0) << testhost::ReadFile(errfile);
  int saves = 0;
  for (const auto &e : std::filesystem::directory_iterator(base / "sav"))
    saves += e.path().extension() == ".sav" && std::filesystem::file_size(e.path()) == 8192;
  EXPECT_EQ(saves, 1);
  EXPECT_TRUE(std::filesystem::is_empty(cwd.path()));
  EXPECT_TRUE(std::filesystem::is_empty(tmp.path()));
}

// On a full disk (a file size limit of 512 bytes), a state or movie written over an old one
// leaves the old file as it was.
TEST(Romrun, FullDiskKeepsTheOldStateAndMovie) {
  testhost::TempDir dir;
  for (const char *opt : {"--save-state 3:old.bin", "--record-movie old.bin"}) {
    testhost::WriteFile(dir / "old.bin", "old");
    const std::string cmd = "cd '" + dir.path() + "' && trap '' XFSZ && ulimit -f 1 && '" +
                            ZORV_ROMRUN + "' --frames 5 --sound 0 " + opt +
                            " " ZORV_FIXTURE_DIR "/smoke.nes >/dev/null 2>&1";
    EXPECT_NE(std::system(cmd.c_str()), 0) << opt;
    EXPECT_EQ(testhost::ReadFile(dir / "old.bin"), "old") << opt;
    EXPECT_FALSE(std::filesystem::exists(dir / "old.bin.tmp")) << opt;
  }
}
