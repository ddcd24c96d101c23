// The NSF player: loading, the driver's init and play calls, bank switching, song changes from
// the pads, the song screen, and damaged files.
#include "nsf.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "bus.h"
#include "driver.h"
#include "sound.h"
#include "git.h"
#include "input.h"
#include "runner.h"
#include "tempdir.h"
#include "testhost.h"
#include "video.h"

namespace {

std::string Fixture(const char *name) { return std::string(ZORV_FIXTURE_DIR) + "/" + name; }

// The core keeps a pointer to the pads for later frames, so they outlive every test.
uint32 pads = 0;

class Nsf : public ::testing::Test {
 protected:
  uint8 *frame = nullptr;
  void SetUp() override {
    ASSERT_EQ(ZORVI_Initialize(), 1);
    testhost::Clear();
    ZORVI_Sound(44100);
    pads = 0;
    ZORVI_SetInput(0, 1, &pads, 0);
    ZORVI_SetInput(1, 1, &pads, 0);
  }
  void TearDown() override {
    ZORVI_CloseGame();
    ZORVI_Sound(0);
    ZORVI_Kill();
  }
  void Frames(int n) {
    for (int i = 0; i < n; i++) {
      int32 *sound;
      int32 count;
      ZORVI_Emulate(&frame, &sound, &count, 0);
    }
  }
  // Holds the buttons for one frame, then lets go for one.
  void Press(uint8 buttons) {
    pads = buttons;
    Frames(1);
    pads = 0;
    Frames(1);
  }
  static uint8 Peek(uint32 a) { return ARead[a](a); }
};

TEST_F(Nsf, DriverCallsInitOnceThenPlayEveryFrame) {
  ASSERT_NE(ZORVI_LoadGame(Fixture("nsf_tone.nsf").c_str()), nullptr);
  EXPECT_EQ(ZORVGameInfo->type, GIT_NSF);
  Frames(30);
  EXPECT_EQ(Peek(0x6012), 1) << "init ran once";
  EXPECT_EQ(Peek(0x6010), 0) << "with song 1 as 0";
  EXPECT_GE(Peek(0x6011), 28);
  EXPECT_LE(Peek(0x6011), 30) << "play once a frame";
  EXPECT_NE(testhost::messages.find(" Bank-switched.\n"), std::string::npos);
  EXPECT_NE(testhost::messages.find(" Starting song:  1 / 2\n"), std::string::npos);
}

// The header's eight bytes choose the 4 KiB banks; $5FF8-$5FFF switch them; a song start
// shows the header's banks again.
TEST_F(Nsf, BankSwitching) {
  ASSERT_NE(ZORVI_LoadGame(Fixture("nsf_tone.nsf").c_str()), nullptr);
  Frames(2);
  const uint8 expect[8] = {1, 2, 3, 0, 1, 2, 3, 0};
  for (uint32 p = 0; p < 8; p++) EXPECT_EQ(Peek(0x8000 + p * 0x1000), expect[p]) << p;
  BWrite[0x5FF8](0x5FF8, 3);
  BWrite[0x5FFD](0x5FFD, 0x05);  // masked to the four pages: bank 1
  EXPECT_EQ(Peek(0x8000), 3);
  EXPECT_EQ(Peek(0xD000), 1);
  BWrite[0x5FF6](0x5FF6, 2);  // only with the disk-system chip
  EXPECT_EQ(Peek(0x6010), 0);
  Press(0x80);  // Right: song 2
  Frames(1);
  EXPECT_EQ(Peek(0x8000), 1);
  EXPECT_EQ(Peek(0xD000), 2);
}

TEST_F(Nsf, PadsChangeSongs) {
  ASSERT_NE(ZORVI_LoadGame(Fixture("nsf_tone.nsf").c_str()), nullptr);
  Frames(10);
  Press(0x80);  // Right
  Frames(3);
  EXPECT_EQ(ZORVI_NSFCurrentSong(), 2);
  EXPECT_EQ(Peek(0x6010), 1) << "init called again with the new song";
  EXPECT_EQ(Peek(0x6012), 1) << "on cleared work RAM";
  EXPECT_LE(Peek(0x6011), 4);
  Press(0x80);  // Right on the last song: nothing
  EXPECT_EQ(ZORVI_NSFCurrentSong(), 2);
  Frames(20);
  EXPECT_GT(Peek(0x6011), 15) << "the song went on";
  Press(0x08);  // Start: the same song again
  Frames(1);
  EXPECT_EQ(Peek(0x6010), 1);
  EXPECT_LE(Peek(0x6011), 4);
  Press(0x40);  // Left
  Frames(1);
  EXPECT_EQ(ZORVI_NSFCurrentSong(), 1);
  EXPECT_EQ(Peek(0x6010), 0);
  Press(0x10);  // Up: +10, limited to the last song
  EXPECT_EQ(ZORVI_NSFCurrentSong(), 2);
  Press(0x20);  // Down: -10, limited to the first
  EXPECT_EQ(ZORVI_NSFCurrentSong(), 1);
  EXPECT_EQ(ZORVI_NSFChange(5), 2);
  EXPECT_EQ(ZORVI_NSFChange(-5), 1);
}

// The screen's texts are the header's (the 32nd byte of each forced to 0), drawn centred.
TEST_F(Nsf, SongScreen) {
  ASSERT_NE(ZORVI_LoadGame(Fixture("nsf_tone.nsf").c_str()), nullptr);
  char name[64], artist[64], copyright[64];
  EXPECT_EQ(ZORVI_NSFGetInfo(name, artist, copyright, sizeof name), 2);
  EXPECT_STREQ(name, "Zorvane test tune");
  EXPECT_STREQ(artist, "ABCDEFGHIJKLMNOPQRSTUVWXYZ01234");
  EXPECT_STREQ(copyright, "2026 Zorvane");
  Frames(20);
  ASSERT_NE(frame, nullptr);
  std::vector<uint8> want(256 * 240, 0);
  ZORV_DrawText(want.data(), 128 - 4 * 17, 10, name, 6);
  ZORV_DrawText(want.data(), 128 - 4 * 31, 26, artist, 6);
  ZORV_DrawText(want.data(), 128 - 4 * 12, 42, copyright, 6);
  ZORV_DrawText(want.data(), 108, 70, "Song:", 6);
  ZORV_DrawText(want.data(), 128 - 4 * 5, 82, "<1/2>", 6);
  int text = 0, wave = 0;
  for (int i = 0; i < 256 * 240; i++) {
    ASSERT_EQ(frame[i] == 6, want[i] == 6) << "pixel " << i % 256 << "," << i / 256;
    text += want[i] == 6;
    wave += frame[i] == 3;
  }
  EXPECT_GT(text, 300);
  EXPECT_GT(wave, 200) << "the wave is drawn";
  // A: the circle picture; its rows wrap into the frame.
  Press(0x01);
  Frames(5);
  int top = 0, bottom = 0;
  for (int i = 0; i < 256 * 240; i++)
    if (frame[i] == 3) (i / 256 < 120 ? top : bottom)++;
  EXPECT_GT(top, 0);
  EXPECT_GT(bottom, 0);
  Press(0x01);  // the turning line
  Frames(5);
  ZORVI_NSFSetVis(0);
  Frames(1);
  ZORVI_NSFSetVis(1);
}

// The header's lowest chip bit picks the chip: bits 1 and 3 give the VRC7 alone.
TEST_F(Nsf, LowestChipBitOnly) {
  ASSERT_NE(ZORVI_LoadGame(Fixture("nsf_vrc7.nsf").c_str()), nullptr);
  EXPECT_NE(testhost::messages.find(" Expansion hardware:  Konami VRCVII\n"), std::string::npos);
  EXPECT_EQ(testhost::messages.find("MMC5"), std::string::npos);
}

std::string Header(uint8 songs, uint16 load, uint8 chip) {
  std::string h(128, '\0');
  std::memcpy(h.data(), "NESM\x1a\x01", 6);
  h[6] = static_cast<char>(songs);
  h[7] = 1;
  h[8] = static_cast<char>(load & 0xFF);
  h[9] = static_cast<char>(load >> 8);
  h[10] = 0x00, h[11] = static_cast<char>(0x80);  // init $8000
  h[12] = 0x03, h[13] = static_cast<char>(0x80);  // play $8003
  for (int t = 0; t < 3; t++) std::memset(h.data() + 14 + 32 * t, 'x', 32);
  h[123] = static_cast<char>(chip);
  return h;
}

// Damaged or odd files are refused with a message or play; none breaks the player.
TEST_F(Nsf, DamagedFiles) {
  testhost::TempDir dir;
  const std::string code = std::string("\x60\x00\x00\x60", 4);  // RTS
  struct Case {
    const char *what;
    std::string bytes;
    bool loads;
    const char *message;
  } cases[] = {
      {"header cut short", Header(1, 0x8000, 0).substr(0, 100), false, "header is cut short"},
      {"load address below $6000", Header(1, 0x5FFF, 0) + code, false, "Invalid load address."},
      {"no songs", Header(0, 0x8000, 0) + code, false, "holds no songs"},
      {"more data than banks reach", Header(1, 0x8000, 0) + std::string((1 << 20) + 1, '\x60'), false,
       "too large"},
      {"header only", Header(1, 0x8000, 0), true, nullptr},
      {"every chip bit", Header(3, 0x8000, 0xFF) + code, true, nullptr},
      {"disk-system chip, data at $6000", Header(1, 0x6000, 0x04) + std::string(0x2000, '\0') + code,
       true, nullptr},
      {"load address $FFF0", Header(1, 0xFFF0, 0) + std::string(64, '\x60'), true, nullptr},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    testhost::Clear();
    const std::string fn = dir / "damaged.nsf";
    testhost::WriteFile(fn, c.bytes);
    const bool loaded = ZORVI_LoadGame(fn.c_str()) != nullptr;
    EXPECT_EQ(loaded, c.loads);
    if (c.message) {
      bool found = false;
      for (const std::string &e : testhost::errors) found = found || e.find(c.message) != std::string::npos;
      EXPECT_TRUE(found) << c.message;
    }
    if (loaded) {
      Frames(30);
      pads = 0xFF;
      Frames(2);
      pads = 0;
      ZORVI_CloseGame();
    }
  }
}

}  // namespace
