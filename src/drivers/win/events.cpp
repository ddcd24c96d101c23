// The main window's events as plain data from the platform: the keys the window itself acts on
// (reset, full screen, exit, pause, menu hiding, power), menu commands, dropped files, focus,
// sizing and the desktop's changes.
#include "events.h"

#include "corecalls.h"
#include "display.h"
#include "driver.h"
#include "frontstate.h"
#include "hostinput.h"
#include "keyboard.h"
#include "menu.h"
#include "soundout.h"
#include "video.h"
#include "window.h"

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
      // The chord's keys are the window's now, not the game's (they may be pad buttons).
      for (int k : {DIK_LMENU, DIK_RMENU, DIK_RETURN, DIK_NUMPADENTER}) WithholdKey(k);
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
