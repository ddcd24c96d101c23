// Timing, GUI, directories and palette dialogs: each control reads and writes one setting.
#include "dlg_config.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "driver.h"
#include "form.h"
#include "frontstate.h"
#include "palette.h"
#include "plat.h"
#include "soundout.h"
#include "throttle.h"

using plat::Ctl;
using plat::FormEv;
using plat::FormItem;

static void SetBit(uint32 &v, uint32 bit, bool on) { v = on ? v | bit : v & ~bit; }

static const std::vector<std::string> &Digits(void) {
  static const std::vector<std::string> d = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"};
  return d;
}

// ---- Timing ----
static const std::vector<FormItem> timingform = {
    {Ctl::Check, TIM_NOTHROTTLE, "Disable speed throttling used when sound is disabled."},
    {Ctl::Check, TIM_HIGHPRIO, "Set high-priority thread."},
    {Ctl::Group, 0, "Frame Skipping"},
    {Ctl::Combo, TIM_MAXSKIP, "Maximum consecutive frames skipped:"},
    {Ctl::Combo, TIM_FFSKIP, "Frames skipped while fast-forwarding:"},
    {Ctl::EndGroup, 0, nullptr},
    {Ctl::Default, DLG_CLOSE, "Close"},
};

static void TimingInit(int f) {
  plat::SetCheck(f, TIM_NOTHROTTLE, eoptions & EO_NOTHROTTLE);
  plat::SetCheck(f, TIM_HIGHPRIO, eoptions & EO_HIGHPRIO);
  plat::SetItems(f, TIM_MAXSKIP, Digits());
  plat::SetItems(f, TIM_FFSKIP, Digits());
  plat::SetSel(f, TIM_MAXSKIP, maxconbskip);
  plat::SetSel(f, TIM_FFSKIP, ffbskip);
}

static void TimingConCallB(int f, int id, FormEv ev) {
  if (ev == FormEv::Clicked && id == DLG_CLOSE) {
    plat::CloseForm(f);
  } else if (ev == FormEv::Closed) {
    SetBit(eoptions, EO_NOTHROTTLE, plat::GetCheck(f, TIM_NOTHROTTLE));
    SetBit(eoptions, EO_HIGHPRIO, plat::GetCheck(f, TIM_HIGHPRIO));
    int m = plat::GetSel(f, TIM_MAXSKIP), s = plat::GetSel(f, TIM_FFSKIP);
    if (m >= 0) maxconbskip = m;
    if (s >= 0) ffbskip = s;
  }
}

void ConfigTiming(void) {
  StopSound();
  plat::RunForm("Timing Configuration", timingform, TimingConCallB, TimingInit);
  maincalls.priority();
}

// ---- GUI ----
static const std::vector<FormItem> guiform = {
    {Ctl::Check, GUI_OPENATSTART, "Load \"File Open\" dialog when Zorvane starts."},
    {Ctl::Check, GUI_HIDEMENU, "Automatically hide menu on game load."},
    {Ctl::Check, GUI_CONFIRMEXIT, "Ask confirmation on exit attempt."},
    {Ctl::Check, GUI_NOSCREENSAVER, "Disable screen saver while game is loaded."},
    {Ctl::Default, DLG_CLOSE, "Close"},
};

static void GUIInit(int f) {
  plat::SetCheck(f, GUI_OPENATSTART, eoptions & EO_FOAFTERSTART);
  plat::SetCheck(f, GUI_HIDEMENU, eoptions & EO_HIDEMENU);
  plat::SetCheck(f, GUI_CONFIRMEXIT, goptions & GOO_CONFIRMEXIT);
  plat::SetCheck(f, GUI_NOSCREENSAVER, goptions & GOO_DISABLESS);
}

static void GUIConCallB(int f, int id, FormEv ev) {
  if (ev == FormEv::Clicked && id == DLG_CLOSE) {
    plat::CloseForm(f);
  } else if (ev == FormEv::Closed) {
    SetBit(eoptions, EO_FOAFTERSTART, plat::GetCheck(f, GUI_OPENATSTART));
    SetBit(eoptions, EO_HIDEMENU, plat::GetCheck(f, GUI_HIDEMENU));
    SetBit(goptions, GOO_CONFIRMEXIT, plat::GetCheck(f, GUI_CONFIRMEXIT));
    SetBit(goptions, GOO_DISABLESS, plat::GetCheck(f, GUI_NOSCREENSAVER));
  }
}

void ConfigGUI(void) {
  StopSound();
  plat::RunForm("GUI Configuration", guiform, GUIConCallB, GUIInit);
}

// ---- Directories ----
// Field i edits DOvers[i]; the base override (5) comes first in the dialog.
static const char *const browsetitles[6] = {"Cheats", "Miscellaneous", "Nonvolatile Game Data",
                                            "Save States", "Screen Snapshots", "Base Directory"};
static const char *const dirgroups[6] = {"Cheats", "Miscellaneous(custom game palettes)",
                                         "Nonvolatile Game Data(battery-backed RAM)",
                                         "Save States", "Screen Snapshots",
                                         "Base Directory Override"};

static std::vector<FormItem> DirForm(void) {
  std::vector<FormItem> f = {
      {Ctl::Label, 0,
       "The settings in the \"Individual Directory Overrides\" group will override the settings "
       "in the \"Base Directory Override\" group.  To delete an override, delete the text from "
       "the text edit control.  Note that the directory the configuration file is in can not be "
       "overridden.  Also, no override directories as specified here will be created; they must "
       "already exist."}};
  auto field = [&f](int i) {
    f.push_back({Ctl::Group, 0, dirgroups[i]});
    f.push_back({Ctl::Row, 0, nullptr});
    f.push_back({Ctl::Edit, DIR_EDIT0 + i, nullptr});
    f.push_back({Ctl::Button, DIR_BROWSE0 + i, "Browse..."});
    f.push_back({Ctl::EndRow, 0, nullptr});
    f.push_back({Ctl::EndGroup, 0, nullptr});
  };
  field(5);
  f.push_back({Ctl::Group, 0, "Individual Directory Overrides"});
  for (int i = 0; i < 5; i++) field(i);
  f.push_back({Ctl::EndGroup, 0, nullptr});
  f.push_back({Ctl::Check, DIR_SNAPNAME, "Save screen snapshots as \"<filebase>-<x>.png\"."});
  f.push_back({Ctl::Default, DLG_CLOSE, "Close"});
  return f;
}

static void DirInit(int f) {
  for (int i = 0; i < 6; i++) plat::SetText(f, DIR_EDIT0 + i, DOvers[i] ? DOvers[i] : "");
  plat::SetCheck(f, DIR_SNAPNAME, eoptions & EO_SNAPNAME);
}

static void DirConCallB(int f, int id, FormEv ev) {
  if (ev == FormEv::Clicked && id >= DIR_BROWSE0 && id <= DIR_BROWSE0 + 5) {
    int i = id - DIR_BROWSE0;
    std::string cur = plat::GetText(f, DIR_EDIT0 + i);
    std::string d = plat::BrowseFolder(browsetitles[i], cur.c_str());
    if (!d.empty()) plat::SetText(f, DIR_EDIT0 + i, d);
  } else if (ev == FormEv::Clicked && id == DLG_CLOSE) {
    plat::CloseForm(f);
  } else if (ev == FormEv::Closed) {
    SetBit(eoptions, EO_SNAPNAME, plat::GetCheck(f, DIR_SNAPNAME));
    maincalls.removedirs();
    for (int i = 0; i < 6; i++) {
      std::string t = plat::GetText(f, DIR_EDIT0 + i);
      free(DOvers[i]);
      DOvers[i] = t.empty() ? nullptr : strdup(t.c_str());
    }
    maincalls.setdirs();
  }
}

void ConfigDirectories(void) {
  StopSound();
  plat::RunForm("Directories Configuration", DirForm(), DirConCallB, DirInit);
}

// ---- Palette ----
static int pwindow;

int LoadPaletteFrom(const char *path) {
  FILE *fp = ZORVD_UTF8fopen(path, "rb");
  if (!fp) {
    ZORVD_PrintError("Error opening palette file!");
    return 0;
  }
  // A shorter file leaves the rest of the palette as it was.
  size_t n = fread(cpalette, 1, sizeof cpalette, fp);
  (void)n;
  fclose(fp);
  ZORVI_SetPaletteArray(cpalette);
  eoptions |= EO_CPALETTE;
  return 1;
}

int LoadPaletteFile(void) {
  std::string fn = plat::OpenFileDialog("Zorvane Open Palette File...",
                                        {{"All usable files(*.pal)", "*.pal"},
                                         {"All files (*.*)", "*"}},
                                        nullptr, true);
  if (fn.empty()) return 0;
  return LoadPaletteFrom(fn.c_str());
}

static const std::vector<FormItem> palform = {
    {Ctl::Label, 0,
     "The \"NES Palette\" section's options will only affect NTSC NES games.  NTSC Color "
     "Emulation will override any loaded custom palette."},
    {Ctl::Group, 302, "NES Palette"},
    {Ctl::Row, 0, nullptr},
    {Ctl::Button, PAL_LOAD, "&Load Palette..."},
    {Ctl::Button, PAL_RESET, "&Reset to Default Palette"},
    {Ctl::EndRow, 0, nullptr},
    {Ctl::Group, 101, "NTSC Color Emulation"},
    {Ctl::Check, PAL_NTSC, "Enabled"},
    {Ctl::Slider, PAL_TINT, "Tint", 0, 128, 16},
    {Ctl::Slider, PAL_HUE, "Hue", 0, 128, 16},
    {Ctl::EndGroup, 0, nullptr},
    {Ctl::EndGroup, 0, nullptr},
    {Ctl::Default, DLG_CLOSE, "Close"},
};

static void PalInit(int f) {
  plat::SetCheck(f, PAL_NTSC, ntsccol != 0);
  ZORVI_GetNTSCTH(&ntsctint, &ntschue);
  plat::SetPos(f, PAL_TINT, ntsctint);
  plat::SetPos(f, PAL_HUE, ntschue);
  plat::EnableCtl(f, PAL_RESET, eoptions & EO_CPALETTE);
}

static void PaletteConCallB(int f, int id, FormEv ev) {
  if (ev == FormEv::Closed) {
    pwindow = 0;
    return;
  }
  if (ev == FormEv::Changed && (id == PAL_TINT || id == PAL_HUE)) {
    ntsctint = plat::GetPos(f, PAL_TINT);
    ntschue = plat::GetPos(f, PAL_HUE);
    ZORVI_SetNTSCTH(ntsccol, ntsctint, ntschue);
    return;
  }
  if (ev != FormEv::Clicked) return;
  switch (id) {
    case PAL_NTSC:
      ntsccol ^= 1;
      ZORVI_SetNTSCTH(ntsccol, ntsctint, ntschue);
      break;
    case PAL_LOAD:
      StopSound();
      if (LoadPaletteFile()) plat::EnableCtl(f, PAL_RESET, true);
      break;
    case PAL_RESET:
      ZORVI_SetPaletteArray(nullptr);
      eoptions &= ~EO_CPALETTE;
      plat::EnableCtl(f, PAL_RESET, false);
      break;
    case DLG_CLOSE: plat::CloseForm(f); break;
  }
}

void ConfigPalette(void) {
  if (pwindow) {
    plat::RaiseForm(pwindow);
    return;
  }
  pwindow = plat::OpenForm("Palette Configuration", palform, PaletteConCallB, PalInit);
}

int PaletteWindow(void) { return pwindow; }
