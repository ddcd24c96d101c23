// Save-state and movie tests: the fixture game loaded with its files in a folder of its own,
// frames, a state as bytes, and what the picture shows over the game.
#pragma once
#include <gtest/gtest.h>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>
#include "driver.h"
#include "general.h"
#include "genie.h"
#include "input.h"
#include "memory.h"
#include "movie.h"
#include "netplay.h"
#include "savestate.h"
#include "sound.h"
#include "state.h"
#include "tempdir.h"
#include "testhost.h"
#include "tools/runner.h"
#include "video.h"
#include "overlays.h"
#include "x6502.h"
#include "zorv.h"

namespace stateenv {

inline const char *const kGame = ZORV_FIXTURE_DIR "/state_game.nes";

// The digest of the frame buffer, to compare runs frame by frame.
using runner::FrameMD5;

// The host's pad bytes: byte n is pad n + 1.
inline uint32 pads = 0;

// The host calls take file names as char *, the way hosts keep them; a few stay valid at once.
inline char *Arg(const std::string &s) {
  static std::string held[4];
  static int next = 0;
  next = (next + 1) % 4;
  held[next] = s;
  return held[next].data();
}

inline void Frames(int n) {
  for (int i = 0; i < n; i++) {
    uint8 *pic;
    int32 *snd, count;
    ZORVI_Emulate(&pic, &snd, &count, 0);
  }
}

inline std::string ReadAll(FILE *fp) {
  std::string b;
  std::rewind(fp);
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, fp)) > 0) b.append(buf, n);
  return b;
}

// The running machine as a state file's bytes.
inline std::string StateBytes() {
  FILE *fp = std::tmpfile();
  EXPECT_EQ(ZORVSS_SaveFP(fp), 1);
  std::string b = ReadAll(fp);
  std::fclose(fp);
  return b;
}

// ZORVSS_LoadFP on the bytes; *after (when given) is the position the reader left.
inline int LoadBytes(const std::string &b, long *after = nullptr) {
  FILE *fp = std::tmpfile();
  std::fwrite(b.data(), 1, b.size(), fp);
  std::rewind(fp);
  int r = ZORVSS_LoadFP(fp);
  if (after) *after = std::ftell(fp);
  std::fclose(fp);
  return r;
}

inline std::vector<uint8> Picture() { return std::vector<uint8>(XBuf, XBuf + 256 * 240); }

// The overlays of one frame end over a plain picture.
inline std::vector<uint8> Overlays() {
  std::memset(XBuf, 0x85, 256 * 240);
  ZORV_PutImage();
  return Picture();
}

// Whether the one-line message on the picture is text: the overlays as they stand against the
// same overlays with text shown afresh (so afterwards text is the message).
inline ::testing::AssertionResult Shows(const std::string &text) {
  std::vector<uint8> now = Overlays();
  ZORV_DispMessage("%s", text.c_str());
  std::vector<uint8> want = Overlays();
  if (now == want) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "the picture does not show \"" << text << "\"";
}

// Whether a slot row draws as the row of these slot flags and this selected slot, or (cur -1)
// draws nothing.
inline ::testing::AssertionResult RowIs(void (*draw)(uint8 *), std::vector<int> status, int cur) {
  std::memset(XBuf, 0x85, 256 * 240);
  draw(XBuf);
  std::vector<uint8> got = Picture();
  std::memset(XBuf, 0x85, 256 * 240);
  if (cur >= 0) ZORV_DrawNumberRow(XBuf, status.data(), cur);
  if (got == Picture()) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "another slot row";
}

class GameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(ZORVI_Initialize(), 1);
    testhost::Clear();
    ZORVI_SetBaseDirectory(dir.path().c_str());
    std::filesystem::create_directories(dir / "zvs");
    ZORVI_SetRenderedLines(0, 239, 0, 239);
    ZORVI_Sound(44100);
    pads = 0;
    ZORVI_SetInput(0, 1, &pads, 0);
    ZORVI_SetInput(1, 0, nullptr, 0);
    ASSERT_NE(ZORVI_LoadGame(kGame), nullptr);
  }
  void TearDown() override {
    ZORVI_CloseGame();
    ZORVI_Sound(0);
    ZORVI_SetInput(0, 0, nullptr, 0);
    geniestage = 0;
    ZORVnetplay = 0;
    ZORVI_Kill();
  }
  std::string Path(const char *leaf) const { return dir / leaf; }
  testhost::TempDir dir;
};

}  // namespace stateenv
