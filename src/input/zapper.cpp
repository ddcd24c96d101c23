// Light guns: the zapper on a controller port, the arcade zapper of the VS UniSystem, and the
// space shadow gun on the Famicom expansion port.
//
//   zapper        $4016/$4017  bit 3 0 = light seen, bit 4 1 = trigger pulled
//   arcade zapper serial, read r after the strobe: r 4 always 1, r 6 light, r 7 trigger
//   space shadow  $4017        bit 3 0 = light seen, bit 4 trigger
//                 $4016        bit 1 the second button on the second read, ORed with bit 0
//
// The guns watch the picture while it is drawn: the line hook looks at the pixels within four
// of the aimed point and keeps the CPU cycle at which the first bright one was drawn. A read
// soon after that cycle sees light (the photodiode's response is short).
#include <cstring>
#include "git.h"
#include "input/share.h"
#include "palette.h"
#include "ppu.h"
#include "x6502.h"
#include "zorv.h"

namespace {

struct ZAPPER {
  uint32 mzx, mzy, mzb;  // aimed point and host buttons: bit 0 trigger, bit 1 aim off screen
  int zap_readbit;       // reads since the strobe (arcade zapper, space shadow)
  int bogo;              // frames left during which the trigger reads as pulled
  int zappo;             // pixels of the current line already examined
  uint64 zaphit;         // CPU cycle at which a bright pixel near the aim was last drawn;
                         // 0 for none (no pixel comes out at cycle 0)
};

ZAPPER ZD[2];  // one per controller port
ZAPPER ZS;     // the space shadow gun

enum { kZapperWindow = 100, kShadowWindow = 10 };  // CPU cycles of light after the pixel

// A pixel is bright when its base-palette colour sums above 299. No palette (an NSF, or no
// game yet) means no picture and no light.
bool Bright(uint8 p) {
  if (!palo) return false;
  const pal &c = palo[p & 0x3F];
  return int(c.r) + int(c.g) + int(c.b) > 299;
}

void Frapper(ZAPPER &z, uint8 *bg, uint8 *spr, uint32 linets, int final) {
  if (!bg) {  // a new line starts
    z.zappo = 0;
    return;
  }
  // Host values are any 32-bit number: compare in 64 bits so none can overflow.
  const int64 y = int32(z.mzy), x0 = int32(z.mzx);
  if (scanline >= y - 4 && scanline <= y + 4) {
    int64 end = final > 256 ? 256 : final;
    int64 from = z.zappo > x0 - 4 ? z.zappo : x0 - 4;
    if (from < 0) from = 0;
    if (end > x0 + 5) end = x0 + 5;
    for (int x = int(from); x < end; x++) {
      uint8 p = bg[x];
      // A sprite pixel shows when it is in front, or behind a transparent background pixel.
      if (spr && !(spr[x] & 0x80) && (!(spr[x] & 0x40) || (bg[x] & 0x40))) p = spr[x];
      if (Bright(p)) {
        // The cycle at which pixel x came out of the PPU (linets is in 1/48 CPU cycles).
        uint32 units = PAL ? uint32(x + 16) * 15 : uint32(x + 16) * 16;
        z.zaphit = timestampbase + (uint64(linets) + units) / 48;
        break;
      }
    }
  }
  z.zappo = final;
}

bool SeesLight(const ZAPPER &z, int window) {
  ZORVPPU_LineUpdate();  // draw the line up to now first
  return z.zaphit && timestampbase + timestamp <= z.zaphit + uint64(window);
}

void TakeHost(ZAPPER &z, void *data, uint32 newpress) {
  uint32 v[3] = {0, 0, 0};
  if (data) std::memcpy(v, data, sizeof v);
  if (z.bogo) z.bogo--;
  if ((v[2] & newpress) && !(z.mzb & newpress)) z.bogo = 5;
  z.mzx = v[0];
  z.mzy = v[1];
  z.mzb = v[2];
}

// ---- Zapper (controller port) ----

uint8 ReadZapper(int w) {
  ZAPPER &z = ZD[w];
  uint8 r = z.bogo ? 0x10 : 0;
  if (!(SeesLight(z, kZapperWindow) && !(z.mzb & 2))) r |= 0x08;
  return r;
}

uint8 ReadZapperVS(int w) {
  ZAPPER &z = ZD[w];
  uint8 r = 0;
  switch (z.zap_readbit) {
    case 4: r = 1; break;
    case 6: r = (SeesLight(z, kZapperWindow) && !(z.mzb & 2)) ? 1 : 0; break;
    case 7: r = z.bogo ? 1 : 0; break;
    default: break;
  }
  if (!zorvindbg) z.zap_readbit++;
  return r;
}

void StrobeZapperVS(int w) { ZD[w].zap_readbit = 0; }

void UpdateZapper(int w, void *data, int arg) { TakeHost(ZD[w], data, 3); }

void ZapperFrapper(int w, uint8 *bg, uint8 *spr, uint32 linets, int final) {
  Frapper(ZD[w], bg, spr, linets, final);
}

void DrawZapper(int w, uint8 *buf, int arg) {
  if (arg) ZORV_DrawGunSight(buf, int(ZD[w].mzx), int(ZD[w].mzy));
}

INPUTC ZAPC = {ReadZapper, nullptr, nullptr, UpdateZapper, ZapperFrapper, DrawZapper};
INPUTC ZAPVSC = {ReadZapperVS, nullptr, StrobeZapperVS, UpdateZapper, ZapperFrapper, DrawZapper};

// ---- Space shadow gun (expansion port) ----

uint8 ReadShadow(int w, uint8 ret) {
  if (w) {
    ret &= ~0x18;
    if (ZS.bogo) ret |= 0x10;
    if (!SeesLight(ZS, kShadowWindow)) ret |= 0x08;
  } else {
    if (ZS.zap_readbit == 1) ret = uint8((ret & ~2) | (ZS.mzb & 2));  // the second button
    ret |= (ret & 1) << 1;
    if (!zorvindbg) ZS.zap_readbit++;
  }
  return ret;
}

void StrobeShadow(void) { ZS.zap_readbit = 0; }
void UpdateShadow(void *data, int arg) { TakeHost(ZS, data, 1); }
void ShadowFrapper(uint8 *bg, uint8 *spr, uint32 linets, int final) {
  Frapper(ZS, bg, spr, linets, final);
}
void DrawShadow(uint8 *buf, int arg) {
  if (arg) ZORV_DrawGunSight(buf, int(ZS.mzx), int(ZS.mzy));
}

INPUTCFC SHADOWC = {ReadShadow, nullptr, StrobeShadow, UpdateShadow, ShadowFrapper, DrawShadow};

// Gun sight: 0 transparent, 1 overlay colour 0, 2 overlay colour 1, 3 the pixel inverted.
constexpr char kSight[13][14] = {
    "0000001000000", "0000002000000", "0000001000000", "0000002000000", "0000000000000",
    "0000003000000", "1212033302121", "0000003000000", "0000000000000", "0000002000000",
    "0000001000000", "0000002000000", "0000001000000",
};

}  // namespace

void ZORV_DrawGunSight(uint8 *buf, int xc, int yc) {
  if (!buf || xc < -16 || yc < -16 || xc > 272 || yc > 256) return;  // wholly off the frame
  for (int y = 0; y < 13; y++) {
    int py = yc - 7 + y;
    if (py < 0 || py > 239) continue;
    for (int x = 0; x < 13; x++) {
      int px = xc - 7 + x;
      if (px < 0 || px > 255) continue;
      uint8 &p = buf[py * 256 + px];
      switch (kSight[y][x]) {
        case '1': p = 0; break;
        case '2': p = 1; break;
        case '3': p = uint8(0xBF - (p & 0x3F)); break;  // the complementary colour
        default: break;
      }
    }
  }
}

INPUTC *ZORV_InitZapper(int w) {
  std::memset(&ZD[w], 0, sizeof ZD[w]);
  if (ZORVGameInfo && ZORVGameInfo->type == GIT_VSUNI) return &ZAPVSC;
  return &ZAPC;
}

INPUTCFC *ZORV_InitSpaceShadow(void) {
  std::memset(&ZS, 0, sizeof ZS);
  return &SHADOWC;
}

// A loaded state brings its own cycle count: a hit stamped before the load would read as light.
void ZORV_GunsStateLoaded(void) { ZD[0].zaphit = ZD[1].zaphit = ZS.zaphit = 0; }
