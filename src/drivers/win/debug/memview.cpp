// The memory viewer window.
#include "debug/memview.h"

#include <cstdio>

#include "debug/breakpoints.h"
#include "debug/hexfield.h"
#include "plat.h"
#include "toolwin.h"

void (*MemViewChanged)(void);

// Handle of the open window, 0 while closed. The refresh and close functions test it first, so
// they may be called at any time.
static int mwin;
// First row shown, 0 to 4095; its address is cmsi * 16.
static int cmsi;
static std::string kbuf;

int MemViewWindow(void) { return mwin; }
int MemViewRow(void) { return cmsi; }

// Appends one byte to kbuf. The low address digit decides the layout: $1230 starts a line with
// "123x: ", $123F ends it. The dump must therefore start on a multiple of 16, which MemViewText
// ensures.
static void sexycallb(uint16 a, uint8 v) {
  char t[16];
  if ((a & 15) == 0) snprintf(t, sizeof t, "%03xx: %02X ", a >> 4, v);
  else if ((a & 15) == 15) snprintf(t, sizeof t, "%02X\r\n", v);
  else snprintf(t, sizeof t, "%02X ", v);
  kbuf += t;
}

std::string MemViewText(int row) {
  kbuf.clear();
  // The last row, 4095, gives $FFF0, so the other 15 lines come from past the end of the address
  // space.
  ZORVI_MemDump(static_cast<uint16>(row * 16), 256, sexycallb);
  return kbuf;
}

void MemViewRefresh(void) {
  if (!mwin) return;
  std::string text = MemViewText(cmsi), shown;
  // The control gets bare newlines and none after the last line, which would otherwise show as an
  // empty 17th line.
  for (char ch : text)
    if (ch != '\r') shown += ch;
  if (!shown.empty() && shown.back() == '\n') shown.pop_back();
  plat::SetControlText(mwin, MEM_VIEW, shown);
}

void KillMemView(void) {
  if (!mwin) return;
  plat::CloseToolWindow(mwin);
  // Clearing the handle lets DoMemmo open a new window instead of raising a closed one.
  mwin = 0;
}

static const std::vector<plat::FileFilter> dmpfilter = {{"Raw dump(*.dmp)", "*.dmp"}};
static const std::vector<plat::FileFilter> chrfilter = {{"Raw dump(*.chr)", "*.chr"}};

static uint32 Field(int id, int digits) { return HexField(plat::ControlText(mwin, id), digits); }

static void MemCon(const plat::ToolEvent &ev) {
  using plat::ToolEv;
  if (ev.type == ToolEv::Closed) {
    KillMemView();
    return;
  }
  if (ev.type == ToolEv::Scrolled && ev.id == MEM_SCROLL) {
    // 4095 is the last row, 65536 / 16 - 1, the same limit that DoMemmo gives the scroll bar.
    cmsi = ev.value < 0 ? 0 : ev.value > 4095 ? 4095 : ev.value;
    MemViewRefresh();
    return;
  }
  if (ev.type != ToolEv::Click) return;
  switch (ev.id) {
    case MEM_POKE:
    case MEM_HLSTORE:
      // Both buttons share this call, and the low bit of the id tells them apart: MEM_POKE is 202
      // and passes 0, MEM_HLSTORE is 203 and passes 1. Renumbering the ids would break this.
      ZORVI_MemPoke(static_cast<uint16>(Field(MEM_POKEADDR, 4)), static_cast<uint8>(Field(MEM_POKEVAL, 2)),
                    ev.id & 1);
      MemViewRefresh();
      if (MemViewChanged) MemViewChanged();
      break;
    case MEM_DUMP: {
      // The range is read before the file dialog opens, so the dump uses what the fields held at
      // the click.
      uint32 first = Field(MEM_DUMPFIRST, 4), last = Field(MEM_DUMPLAST, 4);
      std::string name = plat::SaveFileDialog("Dump Memory As...", dmpfilter, nullptr);
      if (!name.empty()) ZORVI_DumpMem(name.c_str(), first & 0xFFFF, last & 0xFFFF);
      break;
    }
    case MEM_LOAD: {
      uint32 a = Field(MEM_LOADADDR, 4);
      std::string name = plat::OpenFileDialog("Load Memory...", dmpfilter, nullptr, true);
      // An empty name skips the load, but the view and the listener are still refreshed, which
      // costs only a redraw.
      if (!name.empty()) ZORVI_LoadMem(name.c_str(), a & 0xFFFF, 0);
      MemViewRefresh();
      if (MemViewChanged) MemViewChanged();
      break;
    }
    case MEM_VIDDUMP: {
      uint32 first = Field(MEM_VIDFIRST, 4), last = Field(MEM_VIDLAST, 4);
      std::string name = plat::SaveFileDialog("Dump Video Memory As...", chrfilter, nullptr);
      if (!name.empty()) ZORVI_DumpVid(name.c_str(), first, last);
      break;
    }
    case MEM_CLOSE: KillMemView(); break;
    default: break;
  }
}

void DoMemmo(void) {
  if (mwin) {
    plat::RaiseToolWindow(mwin);
    return;
  }
  using plat::Ctl;
  const std::vector<plat::Control> controls = {
      {Ctl::Text, MEM_VIEW, "", 8, 8, 440, 294},
      {Ctl::VScroll, MEM_SCROLL, "", 450, 8, 18, 294},
      {Ctl::Group, 102, "Memory Poke", 8, 308, 230, 90},
      {Ctl::Edit, MEM_POKEADDR, "", 16, 330, 60, 22},
      {Ctl::Edit, MEM_POKEVAL, "", 84, 330, 40, 22},
      {Ctl::Button, MEM_POKE, "Poke Me!", 16, 360, 100, 26},
      {Ctl::Button, MEM_HLSTORE, "HL Store", 124, 360, 100, 26},
      {Ctl::Group, 104, "Memory File Dump", 246, 308, 222, 90},
      {Ctl::Edit, MEM_DUMPFIRST, "", 254, 330, 60, 22},
      {Ctl::Label, 0, "through", 320, 332, 70, 20},
      {Ctl::Edit, MEM_DUMPLAST, "", 392, 330, 60, 22},
      {Ctl::Button, MEM_DUMP, "Dump Me!", 254, 360, 100, 26},
      {Ctl::Group, 0, "Memory File Load", 8, 404, 230, 64},
      {Ctl::Edit, MEM_LOADADDR, "", 16, 428, 60, 22},
      {Ctl::Button, MEM_LOAD, "Load!", 84, 426, 100, 26},
      {Ctl::Group, 105, "Video Memory File Dump", 246, 404, 222, 90},
      {Ctl::Edit, MEM_VIDFIRST, "", 254, 426, 60, 22},
      {Ctl::Label, 0, "through", 320, 428, 70, 20},
      {Ctl::Edit, MEM_VIDLAST, "", 392, 426, 60, 22},
      {Ctl::Button, MEM_VIDDUMP, "Dump Me!", 254, 456, 100, 26},
      {Ctl::Button, MEM_CLOSE, "Close", 16, 474, 100, 26},
  };
  // The handle has to be stored before the calls below, since MemViewRefresh does nothing while
  // mwin is 0.
  mwin = plat::OpenToolWindow("Memory Viewer", 476, 508, controls, MemCon, true);
  if (!mwin) return;
  plat::SetScroll(mwin, MEM_SCROLL, 0, 4095, 16, 0);
  // cmsi still holds the row of an earlier window; it must match the scroll bar, just set to 0.
  cmsi = 0;
  MemViewRefresh();
}
