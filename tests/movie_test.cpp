// Movies: event bytes and delta forms, playback of pads and commands, the state machine with its
// messages, slots and rows, and the same frames when a recorded run is played back.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <array>
#include <csignal>
#include <random>
#include "state_env.h"

using namespace stateenv;

namespace {

class Movie : public GameTest {
 protected:
  std::string Bytes() { return testhost::ReadFile(fn); }
  // Events after the state the movie began with.
  std::string Events() { return Bytes().substr(start.size()); }
  void Record() {
    start = StateBytes();
    ZORVI_SaveMovie(Arg(fn));
    ASSERT_TRUE(ZORVMOV_IsRecording());
  }
  void Update(uint8 a, uint8 b = 0, uint8 c = 0, uint8 d = 0) {
    uint8 js[4] = {a, b, c, d};
    ZORVMOV_AddJoy(js);
  }
  const std::string fn = Path("test.zvm");
  std::string start;
};

std::string Hex(const std::string &s) {
  std::string r;
  char b[4];
  for (unsigned char c : s) std::snprintf(b, sizeof b, "%02X ", c), r += b;
  return r;
}

}  // namespace

TEST_F(Movie, QuietRecordingIsOneFinalEventWithTwoDeltaBytes) {
  Record();
  EXPECT_TRUE(Shows("-recording movie 0-"));
  for (int i = 0; i < 300; i++) Update(0);
  ZORVI_SaveMovie(nullptr);
  EXPECT_FALSE(ZORVMOV_IsRecording());
  EXPECT_TRUE(Shows("Movie recording stopped."));
  EXPECT_EQ(Bytes().substr(0, start.size()), start) << "the movie begins with the state";
  EXPECT_EQ(Hex(Events()), Hex(std::string("\xC0\x2C\x01", 3)));
}

TEST_F(Movie, ButtonEventsCarryTheirDeltaInTheShortestForm) {
  struct Case {
    uint32 gap;
    const char *release;  // the event that lets A go after gap updates
    size_t n;
  } cases[] = {
      {1, "\x20\x01", 2},
      {255, "\x20\xFF", 2},
      {256, "\x40\x00\x01", 3},
      {65535, "\x40\xFF\xFF", 3},
      {65536, "\x60\x00\x00\x01", 4},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.gap);
    Record();
    Update(0x01);  // A on pad 1 in the very first update: pad 0, button 0, no delta
    for (uint32 i = 1; i < c.gap; i++) Update(0x01);
    Update(0x00);
    ZORVI_SaveMovie(nullptr);
    EXPECT_EQ(Hex(Events()), Hex(std::string("\x00", 1) + std::string(c.release, c.n) + "\xA0\x01"));
  }

  // Several buttons of several pads in one update: pad by pad, bit by bit, all but the first
  // without a delta.
  Record();
  Update(0);
  Update(0x81, 0, 0x02, 0x40);
  ZORVI_SaveMovie(nullptr);
  EXPECT_EQ(Hex(Events()), Hex(std::string("\x20\x01\x07\x11\x1E\xA0\x01", 7)));
}

TEST_F(Movie, LongQuietStretchesGetFillersSoDeltasFitThreeBytes) {
  Record();
  for (uint32 i = 0; i < 0xFFFFFF + 2; i++) Update(0);
  ZORVI_SaveMovie(nullptr);
  EXPECT_EQ(Hex(Events()), Hex("\xE0\xFF\xFF\xFF\xA0\x02"));
}

TEST_F(Movie, PlaybackRebuildsThePadsAndStopsAtTheEnd) {
  std::mt19937 rng(7);
  std::vector<std::array<uint8, 4>> pads(400);
  for (size_t i = 0; i < pads.size(); i++)
    for (int p = 0; p < 4; p++) pads[i][p] = (i % 9 < 3) ? uint8(rng()) : (i ? pads[i - 1][p] : 0);
  Frames(3);
  Record();
  for (auto &js : pads) ZORVMOV_AddJoy(js.data());
  ZORVI_SaveMovie(nullptr);

  Frames(5);
  ZORVI_LoadMovie(Arg(fn));
  ASSERT_TRUE(ZORVMOV_IsPlaying());
  EXPECT_TRUE(Shows("-playing movie 0-"));
  EXPECT_EQ(StateBytes(), start) << "playback starts from the movie's state";
  for (size_t i = 0; i < pads.size(); i++) {
    uint8 js[4] = {0xEE, 0xEE, 0xEE, 0xEE};  // the host's bytes do not count
    ZORVMOV_AddJoy(js);
    ASSERT_EQ(std::vector<uint8>(js, js + 4), std::vector<uint8>(pads[i].begin(), pads[i].end())) << i;
  }
  EXPECT_TRUE(ZORVMOV_IsPlaying());
  uint8 js[4] = {1, 2, 3, 4};
  ZORVMOV_AddJoy(js);
  EXPECT_FALSE(ZORVMOV_IsPlaying()) << "the final event is the end of the movie";
  EXPECT_TRUE(Shows("Movie playback stopped."));
  EXPECT_EQ(js[0], 1);
  EXPECT_EQ(ZORV_MoviePadsHook, nullptr);
  EXPECT_EQ(ZORV_MoviePlayingHook, nullptr);
}

TEST_F(Movie, FileEndingAfterItsStateStopsAtTheFirstUpdate) {
  testhost::WriteFile(fn, StateBytes());
  ZORVI_LoadMovie(Arg(fn));
  ASSERT_TRUE(ZORVMOV_IsPlaying());
  Update(0);
  EXPECT_FALSE(ZORVMOV_IsPlaying());
  EXPECT_TRUE(Shows("Movie playback stopped."));
}

TEST_F(Movie, ReaderTakesTheLongDeltaFormsToo) {
  // One delta byte of 0 is followed by bits 8-15; two of 0 by bits 16-23.
  testhost::WriteFile(fn, StateBytes() + std::string("\x20\x00\x02\x41\x00\x00\x01\xA0\x01", 9));
  ZORVI_LoadMovie(Arg(fn));
  uint8 js[4] = {};
  int pressedat = -1, rightat = -1;
  for (int i = 0; i < 0x200 + 0x10000 + 5 && ZORVMOV_IsPlaying(); i++) {
    ZORVMOV_AddJoy(js);
    if (pressedat < 0 && js[0] == 1) pressedat = i;
    if (rightat < 0 && js[0] == 3) rightat = i;
  }
  EXPECT_EQ(pressedat, 0x200);
  EXPECT_EQ(rightat, 0x200 + 0x10000);
}

TEST_F(Movie, TogglesAndTheirHooks) {
  EXPECT_EQ(ZORV_MoviePadsHook, nullptr);
  Record();
  EXPECT_EQ(ZORV_MoviePadsHook, ZORVMOV_AddJoy);
  EXPECT_EQ(ZORV_MoviePlayingHook, nullptr) << "host commands go through while recording";
  ZORVI_LoadMovie(Arg(fn));  // nothing while recording
  EXPECT_TRUE(ZORVMOV_IsRecording());
  ZORVI_SaveMovie(nullptr);
  EXPECT_EQ(ZORV_MoviePadsHook, nullptr);

  ZORVI_LoadMovie(Arg(fn));
  ASSERT_TRUE(ZORVMOV_IsPlaying());
  EXPECT_EQ(ZORV_MoviePlayingHook, ZORVMOV_IsPlaying);
  const std::string before = Bytes();
  ZORVI_SaveMovie(nullptr);  // nothing while playing
  EXPECT_TRUE(ZORVMOV_IsPlaying());
  EXPECT_EQ(Bytes(), before);
  ZORVI_LoadMovie(nullptr);
  EXPECT_FALSE(ZORVMOV_IsPlaying());
  EXPECT_TRUE(Shows("Movie playback stopped."));
  EXPECT_EQ(ZORV_MoviePlayingHook, nullptr);
}

TEST_F(Movie, FilesThatDoNotOpenOrHoldNoStateChangeNothing) {
  Frames(3);
  const std::string before = StateBytes();
  ZORVI_LoadMovie(Arg(Path("missing.zvm")));
  EXPECT_FALSE(ZORVMOV_IsPlaying());
  testhost::WriteFile(fn, "ZVS\xFF garbage");
  ZORVI_LoadMovie(Arg(fn));
  EXPECT_FALSE(ZORVMOV_IsPlaying());
  EXPECT_EQ(StateBytes(), before);
  ZORVI_SaveMovie(Arg(Path("no/such/folder/x.zvm")));
  EXPECT_FALSE(ZORVMOV_IsRecording());
  if (std::FILE *probe = std::fopen("/dev/full", "wb")) {  // the state cannot be written
    std::fclose(probe);
    ZORVI_SaveMovie(Arg("/dev/full"));
    EXPECT_FALSE(ZORVMOV_IsRecording());
    EXPECT_TRUE(Shows("Movie 0 write error."));
  }
}

TEST_F(Movie, LoadingAStateStopsTheRecording) {
  const std::string st = Path("s.zvs");
  ZORVSS_Save(st.c_str());
  Record();
  Update(1);
  ZORVI_LoadState(Arg(st));
  EXPECT_FALSE(ZORVMOV_IsRecording());
  EXPECT_EQ(Hex(Events()), Hex(std::string("\x00\xA0\x01", 3))) << "the movie is complete";
  EXPECT_TRUE(Shows("State 0 loaded."));

  ZORVI_LoadMovie(Arg(fn));
  ASSERT_TRUE(ZORVMOV_IsPlaying());
  ZORVI_LoadState(Arg(st));
  EXPECT_FALSE(ZORVMOV_IsPlaying());
}

TEST_F(Movie, SlotsMessagesAndRows) {
  ZORVI_SelectMovie(2);
  EXPECT_TRUE(Shows("-select movie-"));
  EXPECT_TRUE(RowIs(ZORV_DrawMovies, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 2));
  ZORVI_SaveMovie(nullptr);
  ASSERT_TRUE(ZORVMOV_IsRecording());
  EXPECT_TRUE(Shows("-recording movie 2-"));
  Update(0);
  ZORVI_SelectMovie(5);
  EXPECT_TRUE(Shows("-recording movie 2-")) << "the slot being recorded";
  ZORVI_SaveMovie(nullptr);  // closes slot 2's movie, not the selected one's
  char *slot2 = ZORV_MakeFName(FNK_MOVIE, 2, nullptr);
  char *slot5 = ZORV_MakeFName(FNK_MOVIE, 5, nullptr);
  const std::string movie2 = testhost::ReadFile(slot2);
  EXPECT_EQ(Hex(movie2.substr(movie2.size() - 2)), Hex("\xA0\x01"));
  EXPECT_FALSE(std::filesystem::exists(slot5));
  ZORVI_SelectMovie(5);
  EXPECT_TRUE(RowIs(ZORV_DrawMovies, {0, 0, 1, 0, 0, 0, 0, 0, 0, 0}, 5));

  // A movie row and a state row never show together.
  ZORVI_SelectState(1);
  EXPECT_TRUE(RowIs(ZORV_DrawMovies, {}, -1));
  ZORVI_SelectMovie(2);
  EXPECT_TRUE(RowIs(ZORV_DrawSaveStates, {}, -1));
  ZORVI_LoadMovie(nullptr);
  EXPECT_TRUE(Shows("-playing movie 2-"));
  ZORVI_SelectMovie(-1);
  EXPECT_TRUE(RowIs(ZORV_DrawMovies, {}, -1));
  ZORVI_LoadMovie(nullptr);

  // A named file marks no slot; the game's load finds the slot files.
  ZORVI_SelectMovie(7);
  ZORVI_SaveMovie(Arg(fn));
  ZORVI_SaveMovie(nullptr);
  ZORVI_SelectMovie(7);
  EXPECT_TRUE(RowIs(ZORV_DrawMovies, {0, 0, 1, 0, 0, 0, 0, 0, 0, 0}, 7));
  std::filesystem::copy_file(slot2, Path("zvs/state_game.4.zvm"));
  ASSERT_NE(ZORVI_LoadGame(kGame), nullptr);
  ZORVI_SelectMovie(0);
  EXPECT_TRUE(RowIs(ZORV_DrawMovies, {0, 0, 1, 0, 1, 0, 0, 0, 0, 0}, 0));
  ZORV_free(slot2);
  ZORV_free(slot5);
}

TEST_F(Movie, ClosingOrChangingTheGameStopsTheMovie) {
  Record();
  Update(2);
  ZORVI_CloseGame();
  EXPECT_FALSE(ZORVMOV_IsRecording());
  EXPECT_EQ(ZORV_MoviePadsHook, nullptr);
  EXPECT_EQ(Hex(Events()), Hex(std::string("\x01\xA0\x01", 3)));

  ASSERT_NE(ZORVI_LoadGame(kGame), nullptr);
  ZORVI_LoadMovie(Arg(fn));
  ASSERT_TRUE(ZORVMOV_IsPlaying());
  ASSERT_NE(ZORVI_LoadGame(kGame), nullptr);
  EXPECT_FALSE(ZORVMOV_IsPlaying());
  EXPECT_EQ(ZORV_MoviePlayingHook, nullptr);
}

// ---- Whole runs through the frame step ----

namespace {

// A pad script with a button in the very first frame, a reset and a power cycle from the host.
struct Script {
  int resetat = 240, powerat = 450;
  uint32 Pads(int f) const { return f < 3 ? 0x01 : uint32(((f / 11) * 0x3B) & 0xFF) | (f % 50 < 5 ? 0x0800 : 0); }
};

// Runs frames with the host's pads and commands; hashes every frame with the machine's state.
std::vector<std::string> RunScript(const Script &s, int n, bool host) {
  std::vector<std::string> h;
  for (int f = 0; f < n; f++) {
    pads = host ? s.Pads(f) : 0xA5A5A5A5;  // during playback the host's pads do not count
    if (f == s.resetat) ZORVI_ResetNES();
    if (f == s.powerat) ZORVI_PowerNES();
    Frames(1);
    h.push_back(FrameMD5() + StateBytes());
  }
  return h;
}

// The picture without the movie's own message and slot row, which differ between the runs.
void HideOverlays() {
  ZORVI_SelectMovie(-1);
  ZORV_ResetMessages();
}

void RecordAndReplay(const std::string &fn, int frames) {
  Script s;
  ZORVI_SaveMovie(Arg(fn));
  ASSERT_TRUE(ZORVMOV_IsRecording());
  HideOverlays();
  std::vector<std::string> recorded = RunScript(s, frames, true);
  ZORVI_SaveMovie(nullptr);
  Frames(7);
  ZORVI_LoadMovie(Arg(fn));
  ASSERT_TRUE(ZORVMOV_IsPlaying());
  HideOverlays();
  // The host's reset and power are dropped while the movie plays: these land elsewhere.
  Script other;
  other.resetat = 100;
  other.powerat = 300;
  std::vector<std::string> played = RunScript(other, frames, false);
  EXPECT_TRUE(ZORVMOV_IsPlaying());
  Frames(1);  // the final event comes with the update after the last recorded one
  EXPECT_FALSE(ZORVMOV_IsPlaying());
  ASSERT_EQ(played.size(), recorded.size());
  int first = -1;
  for (size_t i = 0; i < played.size() && first < 0; i++)
    if (played[i] != recorded[i]) first = int(i);
  EXPECT_EQ(first, -1) << "the first frame that differs";
}

}  // namespace

TEST_F(Movie, ReplayGivesTheSameFramesWithResetAndPower) {
  ASSERT_EQ(SFEXINDEX, 0) << "a game without rows of its own: the events follow an empty chunk";
  Frames(20);
  RecordAndReplay(fn, 600);
}

class TestRomMovie : public GameTest {};

TEST_F(TestRomMovie, ReplayGivesTheSameFrames) {
  ZORV_REQUIRE_TESTROMS();
  const char *const roms[] = {
      "sprite_hit_tests_2005.10.05/09.timing_basics.nes",  // CHR RAM: a row of the game's own
      "ppu_vbl_nmi/rom_singles/05-nmi_timing.nes",         // NROM with CHR ROM: no rows
      "apu_test/rom_singles/7-dmc_basics.nes",
      "cpu_interrupts_v2/rom_singles/4-irq_and_dma.nes",
  };
  for (const char *rom : roms) {
    SCOPED_TRACE(rom);
    ASSERT_NE(ZORVI_LoadGame((testhost::TestRomDir() + "/" + rom).c_str()), nullptr);
    Frames(30);
    RecordAndReplay(Path("rom.zvm"), 600);
  }
}

namespace {
// A file system that takes no file beyond limit bytes, for as long as the object lives.
class FullDisk {
 public:
  explicit FullDisk(rlim_t limit) {
    getrlimit(RLIMIT_FSIZE, &old_);
    oldsig_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit r = old_;
    r.rlim_cur = limit;
    ok_ = setrlimit(RLIMIT_FSIZE, &r) == 0;
  }
  ~FullDisk() {
    setrlimit(RLIMIT_FSIZE, &old_);
    std::signal(SIGXFSZ, oldsig_);
  }
  bool ok() const { return ok_; }

 private:
  rlimit old_;
  void (*oldsig_)(int);
  bool ok_ = false;
};
}  // namespace

// Recording over an old movie when the disk fills up, at the state or amid the events: the old
// movie stays whole and the failure is shown.
TEST_F(Movie, RecordingOnAFullDiskKeepsTheOldMovie) {
  Record();
  for (int i = 0; i < 50; i++) Update(uint8(i));
  ZORVI_SaveMovie(nullptr);
  const std::string old = Bytes();
  ASSERT_GT(old.size(), start.size());
  for (rlim_t limit : {rlim_t(512), rlim_t(start.size() + 64)}) {
    {
      FullDisk full(limit);
      ASSERT_TRUE(full.ok());
      ZORVI_SaveMovie(Arg(fn));
      for (int i = 0; i < 20000 && ZORVMOV_IsRecording(); i++) Update(uint8(i), uint8(i >> 8));
      if (ZORVMOV_IsRecording()) ZORVI_SaveMovie(nullptr);
    }
    EXPECT_FALSE(ZORVMOV_IsRecording()) << limit;
    EXPECT_TRUE(Shows("Movie 0 write error.")) << limit;
    EXPECT_TRUE(Bytes() == old) << limit;
    EXPECT_FALSE(std::filesystem::exists(fn + ".tmp")) << limit;
  }
  ZORVI_SelectMovie(-1);  // nothing of this test stays over later pictures
  ZORV_ResetMessages();
}
