// The main window. Size: a picture of 256 (240 with clipped sides) by totallines pixels times
// winsizemulx and winsizemuly, plus the menu bar.
#include "window.h"

#include <cmath>

#include "corecalls.h"
#include "driver.h"
#include "hostinput.h"
#include "main.h"
#include "menu.h"
#include "soundout.h"
#include "video.h"

double winsizemulx = 1.0, winsizemuly = 1.0;
double saspectw = 1.0, saspecth = 1.0;
int ismaximized = 0;
int winwidth = 0, winheight = 0;
int tog = 0;
int mousex = 0, mousey = 0, mouseb = 0;

static int PictureWidth(void) { return (eoptions & EO_CLIPSIDES) ? 240 : 256; }

void FixWXY(int pref) {
  if (eoptions & EO_FORCEASPECT) {
    if (saspectw < 0.01) saspectw = 0.01;
    if (saspecth < 0.01) saspecth = 0.01;
    if (saspectw / saspecth > 100) saspecth = saspectw;
    if (saspecth / saspectw > 100) saspectw = saspecth;
    if (saspectw / saspecth < 0.1) saspecth = saspectw;
    if (saspecth / saspectw < 0.1) saspectw = saspecth;
    // 0.8 = 256/240 * 3/4: equal terms give a 4:3 picture.
    if (!pref) winsizemuly = saspectw * winsizemulx * 0.8 / saspecth;
    else winsizemulx = saspecth * winsizemuly * 1.25 / saspectw;
  }
  if (winspecial) {
    double m = (winspecial == 1 || winspecial == 2) ? 2 : 3;
    if (winsizemulx < m) {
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

int GetClientAbsRect(int r[4]) {
  int x, y;
  if (!plat::ClientOrigin(&x, &y)) return 0;
  r[0] = x;
  r[1] = y;
  if (ismaximized) {
    int cw, ch;
    plat::GetClientSize(&cw, &ch);
    r[2] = x + cw;
    r[3] = y + ch;
  } else {
    r[2] = x + static_cast<int>(PictureWidth() * winsizemulx);
    r[3] = y + static_cast<int>(totallines * winsizemuly);
  }
  return 1;
}

void HideFWindow(int h) { plat::SetFullScreenStyle(h != 0); }

void HideMenu(int h) { plat::SetMenuShown(!h); }

void ToggleHideMenu(void) {
  if (fullscreen) return;
  tog ^= 1;
  HideMenu(tog);
  SetMainWindowStuff();
}

void GetMouseData(uint32 md[3]) {
  uint32 x = mousex < 0 ? 0 : static_cast<uint32>(mousex);
  uint32 y = mousey < 0 ? 0 : static_cast<uint32>(mousey);
  int fx, fy;
  if (fullscreen && FullScreenPicturePoint(mousex, mousey, &fx, &fy)) {
    // The mode's picture is shown scaled over the screen, the frame centred in it.
    x = fx < 0 ? 0 : static_cast<uint32>(fx);
    y = fy < 0 ? 0 : static_cast<uint32>(fy);
  } else if (!fullscreen) {
    if (ismaximized) {
      int cw, ch;
      plat::GetClientSize(&cw, &ch);
      if (cw > 0 && ch > 0) {
        x = x * static_cast<uint32>(PictureWidth()) / static_cast<uint32>(cw);
        y = y * static_cast<uint32>(totallines) / static_cast<uint32>(ch);
      }
    } else {
      x = static_cast<uint32>(x / winsizemulx);
      y = static_cast<uint32>(y / winsizemuly);
    }
    if (eoptions & EO_CLIPSIDES) x += 8;
  }
  y += static_cast<uint32>(srendline);
  md[0] = x;
  md[1] = y;
  // From the buttons alone: a modifier key held does not hide a click.
  md[2] = static_cast<uint32>(mouseb & 3);
}

void SizingDrag(int w, int h, int *outw, int *outh) {
  bool wchanged = w != winwidth, hchanged = h != winheight;
  if (wchanged && winwidth > 0) winsizemulx *= static_cast<double>(w) / winwidth;
  if (hchanged && winheight > 0) winsizemuly *= static_cast<double>(h) / winheight;
  FixWXY(wchanged ? 0 : 1);
  CalcWindowSize(outw, outh);
  winwidth = *outw;
  winheight = *outh;
}

static void KeyDown(const plat::Event &ev) {
  using plat::Key;
  bool capture = GI && (InputType[2] == SIFC_FKB || InputType[2] == SIFC_SUBORKB);
  if (capture && ev.key == Key::ScrollLock && !ev.repeat) {
    cidisabled ^= 1;
    ZORV_DispMessage("%s Keyboard %sabled.", InputType[2] == SIFC_FKB ? "Family" : "Subor",
                     cidisabled ? "en" : "dis");
  }
  if (capture && cidisabled) return;  // the keys belong to the emulated keyboard

  if (ev.alt || ev.key == Key::F10) {
    if (ev.key == Key::F10) {
      if (!moocow) ZORVD_PrintError("Iyee");
      if (!ev.repeat) ZORVI_ResetNES();
    } else if (ev.key == Key::Enter && !ev.repeat) {
      UpdateMenu();
      changerecursive = 1;
      if (!SetVideoMode(!fullscreen)) SetVideoMode(fullscreen);
      changerecursive = 0;
    }
    return;
  }
  if (ev.repeat) return;
  switch (ev.key) {
    case Key::Escape:
    case Key::F12: DoZORVExit(); break;
    case Key::F2: userpause ^= 1; break;
    case Key::F3: ToggleHideMenu(); break;
    case Key::F11:
      ZORVI_PowerNES();
      break;
    default: break;
  }
}

void AppWndProc(const plat::Event &ev) {
  using plat::EventType;
  switch (ev.type) {
    case EventType::Close: DoZORVExit(); break;
    case EventType::Terminate: EndProgram(); break;
    case EventType::Activate: nofocus = ev.active ? 0 : 1; break;
    case EventType::KeyDown: KeyDown(ev); break;
    case EventType::Command: MenuCommand(ev.id); break;
    case EventType::MenuLoop: StopSound(); break;
    case EventType::MouseMove:
      mousex = ev.x;
      mousey = ev.y;
      break;
    case EventType::MouseButton: mouseb = ev.buttons; break;
    case EventType::Resized: {
      if (fullscreen || changerecursive || ismaximized) break;
      int w, h;
      SizingDrag(ev.width, ev.height, &w, &h);
      plat::SetOuterSize(w, h);
      break;
    }
    case EventType::Maximized:
    case EventType::Restored:
      if (fullscreen || changerecursive) break;
      ismaximized = ev.type == EventType::Maximized;
      SetMainWindowStuff();
      break;
    case EventType::DropFiles:
      if (!ev.files.empty()) ALoad(ev.files[0].c_str());
      break;
    case EventType::DisplayChange:
      if (!fullscreen && !changerecursive) vchanged = 1;
      break;
  }
}

int CreateMainWindow(void) {
  if (!plat::CreateMainWindow("Zorvane", 256, 240, ZorvMenu, AppWndProc)) return 0;
  MenuInit();
  SetMainWindowStuff();
  return 1;
}
