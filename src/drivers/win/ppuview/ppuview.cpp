// The picture-unit viewer window.
#include "ppuview/ppuview.h"

#include <cstdio>
#include <cstring>

#include "debug/breakpoints.h"
#include "driver.h"
#include "frontstate.h"
#include "palette.h"
#include "ppu.h"
#include "soundout.h"
#include "toolwin.h"

// Shows the pattern tables and palette in a tool window. DoPPUView opens it and installs
// UpdatePPUView as the view hook; that copies video memory into the caches and draws the bitmaps,
// and Paint, reached through PPUViewDoBlit, hands them to the image controls. Both steps test
// PPUViewSkip against PPUViewRefresh and Paint advances it, so the hook has to run before the
// frame's paint step for a repaint to show fresh data.
int PPUViewScanline;
int PPUViewRefresh;
int PPUViewSkip;
static int hPPUView;
static int PPUViewPosX, PPUViewPosY;
// Raw copy of PALRAM from the last rebuild: it detects changes, colours the pattern tables and
// feeds the palette text under the mouse.
static uint8 palcache[32];
static uint8 chrcache0[4096], chrcache1[4096];
static int pindex0, pindex1;
static uint32_t pattern0[128 * 128], pattern1[128 * 128], ppuv_palette[512 * 64];

bool PPUViewOpen(void) { return hPPUView != 0; }
int PPUViewWindow(void) { return hPPUView; }

uint32_t PPUViewColour(uint8 v) {
  if (!palo) return 0;
  const pal &c = palo[v & 0x3F];
  return (uint32_t(c.r) << 16) | (uint32_t(c.g) << 8) | c.b;
}

void DrawPatternTable(uint32_t *bitmap, const uint8 *table, int pal, const uint8 *pc) {
  for (int t = 0; t < 256; t++) {
    int r = t >> 4, c = t & 15;
    for (int y = 0; y < 8; y++) {
      // A tile is 16 bytes: eight rows of the low bit plane, then eight of the high one, with bit
      // 7 leftmost. Tile $12 starts at byte 288 and lands at pixel row 8, column 16.
      uint8 p0 = table[16 * t + y], p1 = table[16 * t + 8 + y];
      for (int x = 0; x < 8; x++) {
        int v = ((p0 >> (7 - x)) & 1) | (((p1 >> (7 - x)) & 1) << 1);
        bitmap[(8 * r + y) * 128 + 8 * c + x] = PPUViewColour(pc[4 * pal + v]);
      }
    }
  }
}

void DrawPaletteStrip(uint32_t *bitmap, const uint8 *palram) {
  uint8 p[32];
  memcpy(p, palram, 32);
  p[16] = p[20] = p[24] = p[28] = p[0];  // the sprite palettes' entry 0 is the backdrop
  for (int y = 0; y < 64; y++)
    for (int x = 0; x < 512; x++) {
      // Separators are two pixels thick, such as x 127 and 128; x 0 is excluded so the left edge
      // keeps its colour.
      bool line = y == 31 || y == 32 || (x % 128 == 127) || (x % 128 == 0 && x > 0);
      bitmap[y * 512 + x] = line ? 0 : PPUViewColour(p[(y / 32) * 16 + x / 32]);
    }
}

void UpdatePPUView(int refreshchr) {
  // Same test as in Paint, so no drawing is done for frames that won't be painted.
  if (!hPPUView || PPUViewSkip < PPUViewRefresh) return;
  if (refreshchr) {
    for (int a = 0; a < 4096; a++) {
      chrcache0[a] = ZORVI_VidSafePeek(a);
      chrcache1[a] = ZORVI_VidSafePeek(a + 4096);
    }
  }
  // palcache has to be brought up to date before the pattern tables are drawn, because they take
  // their colours from it.
  if (memcmp(palcache, PALRAM, 32)) {
    DrawPaletteStrip(ppuv_palette, PALRAM);
    memcpy(palcache, PALRAM, 32);
  }
  DrawPatternTable(pattern0, chrcache0, pindex0, palcache);
  DrawPatternTable(pattern1, chrcache1, pindex1, palcache);
}

static void Paint(void) {
  if (!hPPUView) return;
  // With PPUViewRefresh 2 the counter goes 0, 1, 2 and the third call paints.
  if (PPUViewSkip < PPUViewRefresh) {
    PPUViewSkip++;
    return;
  }
  PPUViewSkip = 0;
  plat::SetImage(hPPUView, PPUV_PATTERN0, pattern0, 128, 128);
  plat::SetImage(hPPUView, PPUV_PATTERN1, pattern1, 128, 128);
  plat::SetImage(hPPUView, PPUV_PALETTE, ppuv_palette, 512, 64);
}

void PPUViewDoBlit(void) { Paint(); }

static void TileText(int id, int x, int y, int left) {
  char t[32];
  // The 128-pixel bitmap fills a 256-pixel control, so a tile covers 16 window pixels: x 50, y 40
  // in the left table gives $12.
  snprintf(t, sizeof t, "Tile: $%X%X", (y - 15) / 16, (x - left) / 16);
  plat::SetControlText(hPPUView, id, t);
}

static void Mouse(int x, int y) {
  // These bounds repeat the image rectangles in DoPPUView (10 + 256 - 1 = 265), as does the
  // RightClick case; they have to move together.
  bool over0 = x >= 10 && x <= 265 && y >= 15 && y <= 270;
  bool over1 = x >= 267 && x <= 522 && y >= 15 && y <= 270;
  bool overpal = x >= 10 && x <= 521 && y >= 327 && y <= 390;
  if (over0) TileText(PPUV_TILE0, x, y, 10);
  else plat::SetControlText(hPPUView, PPUV_TILE0, "Tile:");
  if (over1) TileText(PPUV_TILE1, x, y, 267);
  else plat::SetControlText(hPPUView, PPUV_TILE1, "Tile:");
  if (overpal) {
    char t[32];
    snprintf(t, sizeof t, "Palette: $%02X", palcache[((y - 327) / 32) * 16 + (x - 10) / 32]);
    plat::SetControlText(hPPUView, PPUV_PALGROUP, t);
  } else {
    plat::SetControlText(hPPUView, PPUV_PALGROUP, "Palettes");
  }
}

void KillPPUView(void) {
  if (!hPPUView) return;
  plat::CloseToolWindow(hPPUView);
  hPPUView = 0;
  PPU_ViewHook = nullptr;
  PPUViewSkip = 0;
}

static void PPUViewCon(const plat::ToolEvent &ev) {
  using plat::ToolEv;
  switch (ev.type) {
    case ToolEv::Closed: KillPPUView(); break;
    case ToolEv::Activated: plat::SetControlText(hPPUView, PPUV_SCANLINE, std::to_string(PPUViewScanline)); break;
    case ToolEv::EditChanged:
      if (ev.id == PPUV_SCANLINE) {
        int v;
        // Text that doesn't parse, such as an empty field while typing, leaves the line unchanged;
        // 300 becomes 239.
        if (sscanf(plat::ControlText(hPPUView, PPUV_SCANLINE).substr(0, 3).c_str(), "%d", &v) == 1) {
          PPUViewScanline = v > 239 ? 239 : v;
          PPU_ViewLine = PPUViewScanline;
        }
      }
      break;
    case ToolEv::Scrolled:
      if (ev.id == PPUV_REFRESH) PPUViewRefresh = ev.value;
      break;
    case ToolEv::MouseMove: Mouse(ev.x, ev.y); break;
    case ToolEv::RightClick:
      if (ev.y >= 15 && ev.y <= 270) {
        if (ev.x >= 10 && ev.x <= 265) pindex0 = (pindex0 + 1) & 7;
        else if (ev.x >= 267 && ev.x <= 522) pindex1 = (pindex1 + 1) & 7;
      }
      UpdatePPUView(0);
      Paint();
      break;
    case ToolEv::Moved:
      PPUViewPosX = ev.x;
      PPUViewPosY = ev.y;
      // Silences the looping ring, which would repeat old samples while a window move holds up the
      // frame loop.
      StopSound();
      break;
    default: break;
  }
}

void DoPPUView(void) {
  if (!GI) {
    ZORVD_PrintError("You must have a game loaded before you can use the PPU Viewer.");
    return;
  }
  if (GI->type == GIT_NSF) {
    ZORVD_PrintError("Sorry, you can't use the PPU Viewer with NSFs.");
    return;
  }
  if (!hPPUView) {
    using plat::Ctl;
    const std::vector<plat::Control> controls = {
        {Ctl::Group, 101, "Pattern Tables", 4, 0, 526, 292},
        {Ctl::Image, PPUV_PATTERN0, "", 10, 15, 256, 256},
        {Ctl::Image, PPUV_PATTERN1, "", 267, 15, 256, 256},
        {Ctl::Label, PPUV_TILE0, "Tile:", 10, 272, 120, 18},
        {Ctl::Label, PPUV_TILE1, "Tile:", 267, 272, 120, 18},
        {Ctl::Label, 0, "Refresh:   More", 10, 296, 110, 18},
        {Ctl::Slider, PPUV_REFRESH, "", 120, 294, 130, 20},
        {Ctl::Label, 0, "Less", 254, 296, 40, 18},
        {Ctl::Label, 0, "Display on scanline:", 320, 296, 140, 18},
        {Ctl::Edit, PPUV_SCANLINE, "", 462, 293, 50, 22},
        {Ctl::Group, PPUV_PALGROUP, "Palettes", 4, 314, 526, 84},
        {Ctl::Image, PPUV_PALETTE, "", 10, 327, 512, 64},
    };
    hPPUView = plat::OpenToolWindow("PPU Viewer", 534, 402, controls, PPUViewCon, false);
    if (!hPPUView) return;
    plat::MoveToolWindow(hPPUView, PPUViewPosX, PPUViewPosY);
    plat::SetScroll(hPPUView, PPUV_REFRESH, 0, 25, 1, PPUViewRefresh);
    plat::SetEditLimit(hPPUView, PPUV_SCANLINE, 3);
    plat::SetControlText(hPPUView, PPUV_SCANLINE, std::to_string(PPUViewScanline));
    // Above the slider's maximum of 25, so the update and paint at the end pass the skip test at
    // once.
    PPUViewSkip = 100;
    // The strip is drawn from the zeroed cache so the two agree; otherwise a PALRAM of all zeros
    // would compare equal and leave an old strip showing.
    memset(palcache, 0, sizeof palcache);
    memset(chrcache0, 0, sizeof chrcache0);
    memset(chrcache1, 0, sizeof chrcache1);
    DrawPaletteStrip(ppuv_palette, palcache);
    PPU_ViewLine = PPUViewScanline;
    PPU_ViewHook = UpdatePPUView;
  }
  plat::RaiseToolWindow(hPPUView);
  UpdatePPUView(1);
  Paint();
}
