#include "runner.h"
#include <cstdio>
#include <cstring>
#include "bus.h"
#include "cart.h"
#include "driver.h"
#include "input.h"
#include "md5.h"
#include "ppu.h"
#include "video.h"
#include "zorv.h"

namespace runner {

static uint8 wram[0x2000];

static uint8 WRAMRead(uint32 A) { return wram[A & 0x1FFF]; }
static void WRAMWrite(uint32 A, uint8 V) { wram[A & 0x1FFF] = V; }

// Nothing answers at $6000 when the read there is the open-bus default, or the cartridge
// handler over a page the board left unmapped.
static bool NothingAt6000() {
  readfunc h = GetReadHandler(0x6000);
  if (h == ANull) return true;
  return (h == CartBR || h == CartBROB) && !Page[0x6000 >> 11];
}

void PatchWorkRAM(bool power) {
  if (power) std::memset(wram, 0, sizeof wram);
  readfunc h = GetReadHandler(0x6000);
  if (h == WRAMRead || !NothingAt6000()) return;  // ours since the power-on, or the board's
  SetReadHandler(0x6000, 0x7FFF, WRAMRead);
  SetWriteHandler(0x6000, 0x7FFF, WRAMWrite);
}

// Reads the bus the way a tool does: register handlers skip their side effects.
static uint8 Peek(uint32 A) {
  int was = zorvindbg;
  zorvindbg = 1;
  uint8 v = GetReadHandler(int32(A))(A);
  zorvindbg = was;
  return v;
}

int Status() {
  if (Peek(0x6001) != 0xDE || Peek(0x6002) != 0xB0 || Peek(0x6003) != 0x61) return -1;
  return Peek(0x6000);
}

std::string Text() {
  std::string s;
  for (uint32 a = 0x6004; a < 0x8000; a++) {
    uint8 c = Peek(a);
    if (!c) break;
    s += char(c);
  }
  return s;
}

std::string Screen() {
  std::string out;
  const uint8 *nt = vnapage[0];
  if (!nt) return out;
  for (int row = 0; row < 30; row++) {
    std::string line;
    for (int col = 0; col < 32; col++) {
      uint8 t = nt[row * 32 + col];
      line += (t >= 0x20 && t < 0x7F) ? char(t) : ' ';
    }
    line.erase(line.find_last_not_of(' ') + 1);
    if (line.empty()) continue;
    if (!out.empty()) out += '\n';
    out += line;
  }
  return out;
}

std::string FrameMD5() {
  if (!XBuf) return std::string();
  md5_context ctx;
  uint8 digest[16];
  md5_starts(&ctx);
  md5_update(&ctx, XBuf, 256 * 240);
  md5_finish(&ctx, digest);
  char hex[33];
  for (int i = 0; i < 16; i++) std::snprintf(hex + 2 * i, 3, "%02x", digest[i]);
  return hex;
}

std::string Escape(const std::string &s) {
  std::string out;
  for (unsigned char c : s) {
    if (c == '\n') {
      out += "\\n";
    } else if (c == '\\') {
      out += "\\\\";
    } else if (c < 0x20 || c >= 0x7F) {
      char b[5];
      std::snprintf(b, sizeof b, "\\x%02x", c);
      out += b;
    } else {
      out += char(c);
    }
  }
  return out;
}

bool Load(const char *path) {
  if (!ZORVI_LoadGame(path)) return false;
  PatchWorkRAM(true);
  return true;
}

Run RunFrames(int maxframes, bool untildone, FrameHook hook, void *ctx) {
  // The ROM asks for at least 100 ms before the reset: whole frames at the system's rate.
  double fps = double(ZORVI_GetDesiredFPS()) / double(1 << 24);
  int resetframes = int(fps / 10.0) + 1;
  enum { kSettleFrames = 30, kRetryFrames = 120 };

  Run r;
  int waiting = 0;      // frames the reset request has been showing
  bool pressed = false; // reset pressed and the ROM has not answered yet
  int steady = 0;       // frames the final text and screen have stayed the same
  std::string lasttext, lastscreen;
  while (r.frames < maxframes) {
    if (hook) hook(r.frames, ctx);
    uint8 *gfx;
    int32 *sound;
    int32 ssize;
    ZORVI_Emulate(&gfx, &sound, &ssize, 0);
    r.frames++;

    int st = Status();
    if (st == 0x81) {
      waiting++;
      // Once pressed, wait for the ROM to leave the request before pressing again, unless it
      // keeps asking for a long time.
      if ((!pressed && waiting >= resetframes) || (pressed && waiting >= kRetryFrames)) {
        ZORV_QSimpleCommand(ZORVNPCMD_RESET);  // as the host presses it: a movie playing drops it
        PatchWorkRAM(false);
        r.resets++;
        pressed = true;
        waiting = 0;
      }
    } else {
      waiting = 0;
      pressed = false;
    }

    if (untildone && st >= 0 && st < 0x80) {
      std::string text = Text(), screen = Screen();
      if (steady > 0 && text == lasttext && screen == lastscreen)
        steady++;
      else
        steady = 1;
      lasttext = text;
      lastscreen = screen;
      if (steady >= kSettleFrames) {
        r.done = true;
        break;
      }
    } else {
      steady = 0;
    }
  }
  return r;
}

}  // namespace runner
