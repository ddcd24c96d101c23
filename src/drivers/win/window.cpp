// The main window. Size: a picture of 256 (240 with clipped sides) by totallines pixels times
// winsizemulx and winsizemuly, plus the menu bar.
#include "window.h"

#include <cmath>

#include "display.h"
#include "frontstate.h"

// Keeps the main window's outer size and the two picture multipliers in step. SetMainWindowStuff
// turns the multipliers, as they stand, into a size through CalcWindowSize and applies it. A drag
// runs the other way: SizingDrag scales the multipliers, has FixWXY correct them and returns the
// size they give. Both paths store the result in winwidth and winheight, the base the next drag is
// measured against.
double saspectw = 1.0, saspecth = 1.0;
int winwidth = 0, winheight = 0;
int tog = 0;

void FixWXY(int pref) {
  if (eoptions & EO_FORCEASPECT) {
    if (saspectw < 0.01) saspectw = 0.01;
    if (saspecth < 0.01) saspecth = 0.01;
    if (saspectw / saspecth > 100) saspecth = saspectw;
    if (saspecth / saspectw > 100) saspectw = saspecth;
    // Together these two tests cap the ratio at 10 either way: terms 20 and 1 give 1/20 = 0.05, so
    // both become 1.
    if (saspectw / saspecth < 0.1) saspecth = saspectw;
    if (saspecth / saspectw < 0.1) saspectw = saspecth;
    // 0.8 = 256/240 * 3/4: equal terms give a 4:3 picture.
    if (!pref) winsizemuly = saspectw * winsizemulx * 0.8 / saspecth;
    else winsizemulx = saspecth * winsizemuly * 1.25 / saspectw;
  }
  if (winspecial) {
    double m = SpecialFactor(winspecial);
    if (winsizemulx < m) {
      // Must run before winsizemulx is overwritten; raising 1.5 to 2 takes a height of 1.2 to 1.6,
      // keeping the proportion.
      if (eoptions & EO_FORCEASPECT) winsizemuly *= m / winsizemulx;
      winsizemulx = m;
    }
    if (winsizemuly < m) {
      if (eoptions & EO_FORCEASPECT) winsizemulx *= m / winsizemuly;
      winsizemuly = m;
    }
  }
  if (winsizemulx < 0.1) winsizemulx = 0.1;
  if (winsizemuly < 0.1) winsizemuly = 0.1;
  if (eoptions & EO_FORCEISCALE) {
    // Rounds to the nearest whole number, halves up: 2.5 gives t = 5, then 2 + 1 = 3. Each axis
    // rounds alone, so the aspect may shift.
    int t = static_cast<int>(winsizemulx * 2);
    winsizemulx = (t >> 1) + (t & 1);
    t = static_cast<int>(winsizemuly * 2);
    winsizemuly = (t >> 1) + (t & 1);
    if (winsizemulx < 1) winsizemulx = 1;
    if (winsizemuly < 1) winsizemuly = 1;
  }
  if (winsizemulx > 100) winsizemulx = 100;
  if (winsizemuly > 100) winsizemuly = 100;
}

void ClientSizeFor(int *w, int *h) {
  *w = static_cast<int>(PictureWidth() * winsizemulx);
  *h = static_cast<int>(totallines * winsizemuly);
}

void CalcWindowSize(int *w, int *h) {
  ClientSizeFor(w, h);
  *h += plat::MenuBarHeight();
}

int SetMainWindowStuff(void) {
  if (!plat::HasMainWindow() || fullscreen) return 1;
  // A maximised window keeps its own size; the multipliers are not applied.
  if (ismaximized) {
    plat::GetOuterSize(&winwidth, &winheight);
    plat::ShowMaximized();
    return 1;
  }
  int w, h;
  CalcWindowSize(&w, &h);
  if (plat::IsMaximized()) plat::ShowNormal();
  plat::SetOuterSize(w, h);
  winwidth = w;
  winheight = h;
  plat::ShowNormal();
  return 1;
}

void HideFWindow(int h) { plat::SetFullScreenStyle(h != 0); }

void HideMenu(int h) { plat::SetMenuShown(!h); }

void ToggleHideMenu(void) {
  if (fullscreen) return;
  tog ^= 1;
  HideMenu(tog);
  // The menu bar counts towards the outer size, so that is worked out again.
  SetMainWindowStuff();
}

void SizingDrag(int w, int h, int *outw, int *outh) {
  bool wchanged = w != winwidth, hchanged = h != winheight;
  if (wchanged && winwidth > 0) winsizemulx *= static_cast<double>(w) / winwidth;
  if (hchanged && winheight > 0) winsizemuly *= static_cast<double>(h) / winheight;
  // When both sides changed, the width wins and the height follows.
  FixWXY(wchanged ? 0 : 1);
  CalcWindowSize(outw, outh);
  winwidth = *outw;
  winheight = *outh;
}

