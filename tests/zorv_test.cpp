// The core's front door without a game: settings calls, failed loads, the frame call.
#include <gtest/gtest.h>
#include "bus.h"
#include "x6502.h"
#include "driver.h"
#include "testhost.h"
#include "zorv.h"

namespace {
// Drives the emulator core in-process through its public calls and then reads its globals, such as
// FSettings, PAL and ZORVGameInfo, to see what each call left behind. The fixture initializes the
// core, closes any game and clears the recorded host messages before each test, and kills the core
// afterwards. Those globals outlive a single test body, so tests that write PAL directly set it
// back to 0. The later tests load a small ROM from the fixture directory to check memory, video
// system and frame timing.
class CoreLifecycle : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure in SetUp makes gtest skip the test body, so no test runs on a core that
    // failed to start.
    ASSERT_EQ(ZORVI_Initialize(), 1);
    ZORVI_CloseGame();
    testhost::Clear();
  }
  void TearDown() override { ZORVI_Kill(); }
};
}  // namespace

TEST_F(CoreLifecycle, InitializeSetsDefaults) {
  EXPECT_EQ(FSettings.SoundVolume, 100);
  EXPECT_EQ(FSettings.UsrFirstSLine[0], 8);
  EXPECT_EQ(FSettings.UsrFirstSLine[1], 0);
  EXPECT_EQ(FSettings.UsrLastSLine[0], 231);
  EXPECT_EQ(FSettings.UsrLastSLine[1], 239);
  EXPECT_EQ(FSettings.PAL, 0);
  EXPECT_EQ(FSettings.SndRate, 0u);
}

TEST_F(CoreLifecycle, SettersStoreAsGiven) {
  ZORVI_SetVidSystem(5);
  EXPECT_EQ(FSettings.PAL, 1);
  ZORVI_SetVidSystem(0);
  EXPECT_EQ(FSettings.PAL, 0);
  // The snapshot setting keeps its number, while the video system and Game Genie setters reduce
  // any nonzero value to 1.
  ZORVI_SetSnapName(5);
  EXPECT_EQ(FSettings.SnapName, 5);
  ZORVI_SetGameGenie(7);
  EXPECT_EQ(FSettings.GameGenie, 1);
  ZORVI_SetGameGenie(0);
}

TEST_F(CoreLifecycle, RenderedLinesAreClampedAndOrdered) {
  struct Row { int nf, nl, pf, pl; int enf, enl, epf, epl; };
  // Inputs come first, expected values second. Each line is limited to 0..239, then a last line
  // above its first is lowered to it: 100, 50 becomes 100, 100, and -5, 300 becomes 0, 239.
  const Row rows[] = {
      {8, 231, 0, 239, 8, 231, 0, 239},
      {-5, 300, 10, 20, 0, 239, 10, 20},
      {100, 50, 239, 0, 100, 100, 239, 239},
      {240, 240, -1, -1, 239, 239, 0, 0},
  };
  for (const Row &r : rows) {
    // Both pairs are stored on every call; PAL only picks which pair becomes the active FirstSLine
    // and LastSLine.
    PAL = 0;
    ZORVI_SetRenderedLines(r.nf, r.nl, r.pf, r.pl);
    EXPECT_EQ(FSettings.UsrFirstSLine[0], r.enf);
    EXPECT_EQ(FSettings.UsrLastSLine[0], r.enl);
    EXPECT_EQ(FSettings.UsrFirstSLine[1], r.epf);
    EXPECT_EQ(FSettings.UsrLastSLine[1], r.epl);
    EXPECT_EQ(FSettings.FirstSLine, r.enf);
    EXPECT_EQ(FSettings.LastSLine, r.enl);
    PAL = 1;
    ZORVI_SetRenderedLines(r.nf, r.nl, r.pf, r.pl);
    EXPECT_EQ(FSettings.FirstSLine, r.epf);
    EXPECT_EQ(FSettings.LastSLine, r.epl);
  }
  PAL = 0;
}

TEST_F(CoreLifecycle, DesiredFpsAndCurrentSystem) {
  PAL = 0;
  EXPECT_EQ(ZORVI_GetDesiredFPS(), 1008307711);
  PAL = 1;
  EXPECT_EQ(ZORVI_GetDesiredFPS(), 838977920);
  FSettings.FirstSLine = 3;
  FSettings.LastSLine = 200;
  EXPECT_EQ(ZORVI_GetCurrentVidSystem(nullptr, nullptr), 1);
  int s = -1, e = -1;
  EXPECT_EQ(ZORVI_GetCurrentVidSystem(&s, &e), 1);
  EXPECT_EQ(s, 3);
  EXPECT_EQ(e, 200);
  PAL = 0;
}

TEST_F(CoreLifecycle, MissingFileLoadsNothing) {
  EXPECT_EQ(ZORVI_LoadGame("/nonexistent/dir/game.nes"), nullptr);
  EXPECT_EQ(ZORVGameInfo, nullptr);
  // Fatal on purpose, since errors[0] below would be out of bounds on an empty list.
  ASSERT_EQ(testhost::errors.size(), 1u);
  EXPECT_EQ(testhost::errors[0], "Error opening \"/nonexistent/dir/game.nes\"!");
  ZORVI_CloseGame();  // nothing loaded: nothing to do
  EXPECT_EQ(ZORVGameInfo, nullptr);
}

TEST_F(CoreLifecycle, EmulateWithoutGameDoesNothing) {
  // Dummy non-null values, never dereferenced, so the nulls below prove that the call wrote the
  // outputs.
  uint8 *gfx = reinterpret_cast<uint8 *>(1);
  int32 *snd = reinterpret_cast<int32 *>(1);
  int32 n = 99;
  ZORVI_Emulate(&gfx, &snd, &n, 0);
  EXPECT_EQ(gfx, nullptr);
  EXPECT_EQ(snd, nullptr);
  EXPECT_EQ(n, 0);
}

TEST_F(CoreLifecycle, ResetAndPowerWithoutGameChangeNothing) {
  uint64 before = timestampbase;
  PowerNES();
  ResetNES();
  EXPECT_EQ(timestampbase, before);
  EXPECT_EQ(ZORVGameInfo, nullptr);
}

namespace {
// Adjacent literals are joined at compile time, so ZORV_FIXTURE_DIR has to be a macro that expands
// to a string literal.
const char *SmokeRom() { return ZORV_FIXTURE_DIR "/smoke.nes"; }
}  // namespace

TEST_F(CoreLifecycle, PowerOnFillsRamWithItsPattern) {
  ASSERT_NE(ZORVI_LoadGame(SmokeRom()), nullptr);
  for (uint32 a = 0; a < 0x2000; a++) {
    // Bit 2 of the address picks the byte: 0-3 read 0x00, 4-7 read 0x7F, 8-11 read 0x00 again.
    const uint8 want = (a & 4) ? 0x7F : 0x00;
    ASSERT_EQ(ARead[a](a), want) << std::hex << a;
  }
  ZORVI_CloseGame();
  EXPECT_EQ(ZORVGameInfo, nullptr);
}

TEST_F(CoreLifecycle, AFailedLoadStillClosesTheGameBefore) {
  ASSERT_NE(ZORVI_LoadGame(SmokeRom()), nullptr);
  EXPECT_EQ(ZORVI_LoadGame("/nonexistent/second.nes"), nullptr);
  EXPECT_EQ(ZORVGameInfo, nullptr);
  uint8 *gfx = reinterpret_cast<uint8 *>(1);
  ZORVI_Emulate(&gfx, nullptr, nullptr, 0);
  EXPECT_EQ(gfx, nullptr);
}

TEST_F(CoreLifecycle, VideoSystemFollowsTheUsersChoiceForAnyGame) {
  ZORVI_SetVidSystem(0);
  ASSERT_NE(ZORVI_LoadGame(SmokeRom()), nullptr);
  EXPECT_EQ(ZORVGameInfo->vidsys, GIV_USER);
  EXPECT_EQ(ZORVI_GetCurrentVidSystem(nullptr, nullptr), 0);
  ZORVI_SetVidSystem(1);
  EXPECT_EQ(PAL, 1);
  EXPECT_EQ(ZORVI_GetDesiredFPS(), 838977920);
  ZORVI_SetVidSystem(0);
  EXPECT_EQ(PAL, 0);
  ZORVGameInfo->vidsys = GIV_PAL;  // a PAL-only game ignores the user's NTSC
  // Applies the edited vidsys; the rate is the PAL one although the user's choice is still 0.
  ZORV_ResetVidSys();
  EXPECT_EQ(ZORVI_GetDesiredFPS(), 838977920);
  ZORVI_CloseGame();
}
TEST_F(CoreLifecycle, SkippedFrameHandsOutNoPictureButAdvancesTime) {
  ASSERT_NE(ZORVI_LoadGame(SmokeRom()), nullptr);
  uint8 *gfx = nullptr;
  int32 *snd = nullptr;
  int32 n = -1;
  ZORVI_Emulate(&gfx, &snd, &n, 0);
  const uint64 after_one = timestampbase;
  ZORVI_Emulate(&gfx, &snd, &n, 1);
  EXPECT_EQ(gfx, nullptr);
  EXPECT_GT(timestampbase, after_one);
  EXPECT_EQ(timestamp, 0u);
  ZORVI_CloseGame();
}
