// Running whole game images through the core for the picture unit's tests: load, give NROM
// images the 8 KiB of RAM at $6000 that test programs report through, run frames.
#pragma once
#include <gtest/gtest.h>
#include <cstring>
#include <string>
#include "bus.h"
#include "md5.h"
#include "driver.h"
#include "ppu.h"
#include "video.h"
#include "zorv.h"

namespace pprom {

inline uint8 wram[0x2000];
inline uint8 WramRead(uint32 A) { return wram[A & 0x1FFF]; }
inline void WramWrite(uint32 A, uint8 V) { wram[A & 0x1FFF] = V; }
inline void MapWram() {
  SetReadHandler(0x6000, 0x7FFF, WramRead);
  SetWriteHandler(0x6000, 0x7FFF, WramWrite);
}

inline bool Load(const std::string &path) {
  if (!XBuf && !ZORVI_Initialize()) return false;
  std::memset(wram, 0, sizeof(wram));
  if (!ZORVI_LoadGame(path.c_str())) return false;
  MapWram();
  return true;
}

// The MD5 digest of the whole frame buffer, as text.
inline std::string FrameDigest() {
  md5_context c;
  uint8 d[16];
  md5_starts(&c);
  md5_update(&c, XBuf, 256 * 240);
  md5_finish(&c, d);
  return md5_asciistr(d);
}

inline void Frames(int n) {
  for (int i = 0; i < n; i++) ZORVI_Emulate(nullptr, nullptr, nullptr, 0);
}

// The status protocol of the newer test programs: $6000 status ($80 running, $81 reset wanted,
// below $80 the final code), $6001-$6003 = DE B0 61, text from $6004.
struct Status {
  int code = -1;  // -1: never finished
  std::string text;
};

inline bool Signed() { return wram[1] == 0xDE && wram[2] == 0xB0 && wram[3] == 0x61; }

inline Status RunStatus(const std::string &path, int maxframes) {
  Status st;
  if (!Load(path)) return st;
  int resetat = -1;
  for (int f = 0; f < maxframes; f++) {
    Frames(1);
    if (!Signed()) continue;
    uint8 code = wram[0];
    if (code == 0x81) {
      if (resetat < 0) resetat = f + 7;  // a little over 100 ms
      if (f >= resetat) {
        ResetNES();
        MapWram();
        resetat = -1;
        wram[0] = 0x80;
      }
    } else if (code < 0x80) {
      st.code = code;
      break;
    }
  }
  size_t n = 0;
  while (4 + n < sizeof(wram) && wram[4 + n]) n++;
  st.text.assign(reinterpret_cast<const char *>(wram + 4), n);
  return st;
}

// The text the program has written into name table 0, trimmed, one line per row.
inline std::string ScreenText() {
  std::string out;
  for (int row = 0; row < 30; row++) {
    std::string line;
    for (int col = 0; col < 32; col++) {
      uint8 c = vnapage[0][row * 32 + col];
      line += (c >= 0x20 && c < 0x7F) ? (char)c : ' ';
    }
    size_t e = line.find_last_not_of(' ');
    if (e == std::string::npos) continue;
    out += line.substr(0, e + 1) + "\n";
  }
  return out;
}

// Closes the game and gives the frame buffer back after each test.
struct Test : ::testing::Test {
  void TearDown() override {
    ZORVI_CloseGame();
    ZORVI_Kill();
  }
};
template <class P>
struct ParamTest : Test, ::testing::WithParamInterface<P> {};

}  // namespace pprom
