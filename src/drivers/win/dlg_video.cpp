// The video configuration dialog: every control reads and writes one display setting.
#include "dlg_video.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "display.h"
#include "form.h"
#include "frontstate.h"
#include "soundout.h"
#include "window.h"

using plat::Ctl;
using plat::FormEv;

// Runs the modal video form and carries the display settings between the shared globals and its
// controls. ConfigVideo stops the sound, runs the form and then applies the video mode. VideoInit
// fills the controls at the start, and VideoClosed reads them all back on the Closed event, so an
// edit changes no setting before then. The two field readers accept whatever was typed: here
// "12ab" gives 12 and "abc" gives 0.
unsigned ReadNumberField(const std::string &text) {
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') i++;
  unsigned v = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; i++) {
    v = v * 10 + static_cast<unsigned>(text[i] - '0');
    // Checking after each digit also keeps the sum from overflowing: v is at most 65535 before a
    // step, so it never passes 655359.
    if (v > 65535) return 65535;  // nothing the dialog sets is larger
  }
  return v;
}

// Trailing text after a number is ignored, so "2x" gives 2. The cut to 7 characters counts the
// decimal point: "1.333333" is read as 1.33333.
double ReadRealField(const std::string &text) {
  double v = 0;
  if (sscanf(text.substr(0, 7).c_str(), "%lf", &v) != 1) return 0;
  return v;
}

static std::string Real(double v) {
  char b[64];
  snprintf(b, sizeof b, "%.6f", v);
  return b;
}

// The position in this list is the value stored in winspecial and in the custom mode's special
// field, so reordering it would change the meaning of stored settings.
static const std::vector<std::string> specials = {"<none>", "hq2x", "Scale2x", "hq3x", "Scale3x"};

// Touches just the given bits of v, so the other options kept in the same word survive.
static void SetBit(uint32 &v, uint32 bit, bool on) { v = on ? v | bit : v & ~bit; }

static void VideoInit(int f) {
  // Entry 0 of vmodes is the custom mode; the size, depth, scale, scaler and stretch controls edit
  // that entry whichever mode is selected.
  const vmdef &c = vmodes[0];
  std::vector<std::string> modes(vmstr, vmstr + VMODES);
  plat::SetItems(f, VID_MODE, modes);
  plat::SetSel(f, VID_MODE, vmod);
  plat::SetItems(f, VID_CUSTBPP, {"8", "16", "24", "32"});
  // Depths 8, 16, 24 and 32 map to entries 0 to 3: 24 / 8 - 1 is 2. VideoClosed reverses it with 8
  // * (2 + 1).
  plat::SetSel(f, VID_CUSTBPP, c.bpp / 8 - 1);
  plat::SetItems(f, VID_FSSPECIAL, specials);
  plat::SetSel(f, VID_FSSPECIAL, c.special);
  plat::SetItems(f, VID_WINSPECIAL, specials);
  plat::SetSel(f, VID_WINSPECIAL, winspecial);
  plat::SetItems(f, VID_WINSYNC, {"<none>", "Wait for VBlank", "Lazy wait for VBlank"});
  plat::SetSel(f, VID_WINSYNC, winsync);
  plat::SetItems(f, VID_FSSYNC,
                 {"<none>", "Wait for VBlank", "Lazy wait for VBlank", "Double Buffering"});
  plat::SetSel(f, VID_FSSYNC, fssync);
  plat::SetText(f, VID_CUSTX, std::to_string(c.x));
  plat::SetText(f, VID_CUSTY, std::to_string(c.y));
  plat::SetText(f, VID_XSCALE, std::to_string(c.xscale));
  plat::SetText(f, VID_YSCALE, std::to_string(c.yscale));
  plat::SetText(f, VID_NTSCFIRST, std::to_string(srendlinen));
  plat::SetText(f, VID_NTSCLAST, std::to_string(erendlinen));
  plat::SetText(f, VID_PALFIRST, std::to_string(srendlinep));
  plat::SetText(f, VID_PALLAST, std::to_string(erendlinep));
  plat::SetText(f, VID_WINMULX, Real(winsizemulx));
  plat::SetText(f, VID_WINMULY, Real(winsizemuly));
  plat::SetText(f, VID_ASPECTW, Real(saspectw));
  plat::SetText(f, VID_ASPECTH, Real(saspecth));
  plat::SetCheck(f, VID_FULLSCREEN, fullscreen != 0);
  plat::SetCheck(f, VID_FSAFTERLOAD, eoptions & EO_FSAFTERLOAD);
  // disvaccel holds two switches: the bit of value 2 is for full screen and the bit of value 1 for
  // the window.
  plat::SetCheck(f, VID_FSNOACCEL, disvaccel & 2);
  plat::SetCheck(f, VID_WINNOACCEL, disvaccel & 1);
  plat::SetCheck(f, VID_FORCEISCALE, eoptions & EO_FORCEISCALE);
  plat::SetCheck(f, VID_FORCEASPECT, eoptions & EO_FORCEASPECT);
  plat::SetCheck(f, VID_CLIPSIDES, eoptions & EO_CLIPSIDES);
  plat::SetCheck(f, VID_NOSPRLIM, eoptions & EO_NOSPRLIM);
  // Stretch and scale are alternatives held in one flag, so exactly one of the two radio buttons
  // is checked here.
  plat::SetCheck(f, (c.flags & VMF_STRETCH) ? VID_STRETCH : VID_SCALE, true);
}

// With nothing selected the control reports a negative index; keep, the present setting, is
// returned so that the index is never stored.
static int Sel(int f, int id, int keep) {
  int s = plat::GetSel(f, id);
  return s < 0 ? keep : s;
}

static int Num(int f, int id) {
  return static_cast<int>(ReadNumberField(plat::GetText(f, id)));
}

// Reads the controls while handling Closed, so it relies on their contents still being available
// then. The line numbers and the clip and sprite options go first because DoVideoConfigFix works
// from those globals.
static void VideoClosed(int f) {
  SetBit(eoptions, EO_CLIPSIDES, plat::GetCheck(f, VID_CLIPSIDES));
  SetBit(eoptions, EO_NOSPRLIM, plat::GetCheck(f, VID_NOSPRLIM));
  erendlinen = Num(f, VID_NTSCLAST);
  srendlinen = Num(f, VID_NTSCFIRST);
  erendlinep = Num(f, VID_PALLAST);
  srendlinep = Num(f, VID_PALFIRST);
  DoVideoConfigFix();  // clamps the lines, hands them and the sprite limit to the core
  vmdef &c = vmodes[0];
  // One radio button is enough to decide: when stretch is not checked the flag is cleared, and the
  // mode's other flags are kept.
  c.flags = plat::GetCheck(f, VID_STRETCH) ? c.flags | VMF_STRETCH : c.flags & ~VMF_STRETCH;
  vmod = Sel(f, VID_MODE, vmod);
  c.x = Num(f, VID_CUSTX);
  c.y = Num(f, VID_CUSTY);
  c.bpp = 8 * (Sel(f, VID_CUSTBPP, c.bpp / 8 - 1) + 1);
  c.xscale = Num(f, VID_XSCALE);
  c.yscale = Num(f, VID_YSCALE);
  c.special = Sel(f, VID_FSSPECIAL, c.special);
  winspecial = Sel(f, VID_WINSPECIAL, winspecial);
  // Packs both check boxes into one value: both checked gives 3, full screen alone gives 2.
  disvaccel = (plat::GetCheck(f, VID_WINNOACCEL) ? 1 : 0) | (plat::GetCheck(f, VID_FSNOACCEL) ? 2 : 0);
  fullscreen = plat::GetCheck(f, VID_FULLSCREEN);
  SetBit(eoptions, EO_FSAFTERLOAD, plat::GetCheck(f, VID_FSAFTERLOAD));
  eoptions &= ~(EO_FORCEASPECT | EO_FORCEISCALE);
  SetBit(eoptions, EO_FORCEISCALE, plat::GetCheck(f, VID_FORCEISCALE));
  SetBit(eoptions, EO_FORCEASPECT, plat::GetCheck(f, VID_FORCEASPECT));
  winsizemulx = ReadRealField(plat::GetText(f, VID_WINMULX));
  winsizemuly = ReadRealField(plat::GetText(f, VID_WINMULY));
  saspectw = ReadRealField(plat::GetText(f, VID_ASPECTW));
  saspecth = ReadRealField(plat::GetText(f, VID_ASPECTH));
  // Comes after the multipliers, the aspect values and the two force options are stored, so that
  // it finds the new settings in place.
  FixWXY(0);
  winsync = Sel(f, VID_WINSYNC, winsync);
  fssync = Sel(f, VID_FSSYNC, fssync);
}

// The Close button merely asks the form to close; the settings are stored when the Closed event
// follows.
static void VideoConCallB(int f, int id, FormEv ev) {
  if (ev == FormEv::Closed) VideoClosed(f);
  else if (ev == FormEv::Clicked && id == VID_CLOSE) plat::CloseForm(f);
}

// Rows and groups nest, so each opening item needs its matching end item in the right place. Items
// with id 0 are layout or fixed text that the code never addresses; the others are reached by id,
// so they can be moved without touching VideoInit or VideoClosed.
static const std::vector<plat::FormItem> videoform = {
    {Ctl::Row, 0, nullptr},
    {Ctl::Group, 0, "Full Screen Settings"},
    {Ctl::Check, VID_FULLSCREEN, "Full Screen"},
    {Ctl::Check, VID_FSAFTERLOAD, "Enter full screen mode after file is loaded."},
    {Ctl::Combo, VID_FSSYNC, "Sync Method:"},
    {Ctl::Combo, VID_MODE, "Video Mode:"},
    {Ctl::Check, VID_FSNOACCEL, "Disable hardware acceleration."},
    {Ctl::Group, 0, "Custom Video Mode"},
    {Ctl::Row, 0, nullptr},
    {Ctl::Edit, VID_CUSTX, "Mode:", 5},
    {Ctl::Edit, VID_CUSTY, "by", 5},
    {Ctl::Combo, VID_CUSTBPP, nullptr},
    {Ctl::Label, 0, "bpp"},
    {Ctl::EndRow, 0, nullptr},
    {Ctl::Combo, VID_FSSPECIAL, "Special scaler:"},
    {Ctl::Radio, VID_SCALE, "Scale dimensions by:"},
    {Ctl::Row, 0, nullptr},
    {Ctl::Edit, VID_XSCALE, "X:", 5},
    {Ctl::Edit, VID_YSCALE, "Y:", 5},
    {Ctl::EndRow, 0, nullptr},
    {Ctl::Radio, VID_STRETCH, "Stretch to Fill Screen"},
    {Ctl::EndGroup, 0, nullptr},
    {Ctl::EndGroup, 0, nullptr},
    {Ctl::Group, 0, "Windowed Settings"},
    {Ctl::Label, 0, "Size Multiplier:"},
    {Ctl::Row, 0, nullptr},
    {Ctl::Edit, VID_WINMULX, "X:", 16},
    {Ctl::Edit, VID_WINMULY, "Y:", 16},
    {Ctl::EndRow, 0, nullptr},
    {Ctl::Check, VID_FORCEISCALE, "Force integral scaling factors."},
    {Ctl::Check, VID_FORCEASPECT, "Force aspect ratio correction."},
    {Ctl::Label, 0, "Current Pixel Aspect Ratio:"},
    {Ctl::Row, 0, nullptr},
    {Ctl::Edit, VID_ASPECTW, nullptr, 16},
    {Ctl::Edit, VID_ASPECTH, ":", 16},
    {Ctl::EndRow, 0, nullptr},
    {Ctl::Combo, VID_WINSPECIAL, "Special Scaler:"},
    {Ctl::Combo, VID_WINSYNC, "Sync Method:"},
    {Ctl::Check, VID_WINNOACCEL, "Disable hardware acceleration."},
    {Ctl::EndGroup, 0, nullptr},
    {Ctl::EndRow, 0, nullptr},
    {Ctl::Row, 0, nullptr},
    {Ctl::Group, 0, "Drawing Area"},
    {Ctl::Label, 0, "NTSC"},
    {Ctl::Row, 0, nullptr},
    {Ctl::Edit, VID_NTSCFIRST, "First Line:", 5},
    {Ctl::Edit, VID_NTSCLAST, "Last Line:", 5},
    {Ctl::EndRow, 0, nullptr},
    {Ctl::Label, 0, "PAL"},
    {Ctl::Row, 0, nullptr},
    {Ctl::Edit, VID_PALFIRST, "First Line:", 5},
    {Ctl::Edit, VID_PALLAST, "Last Line:", 5},
    {Ctl::EndRow, 0, nullptr},
    {Ctl::Check, VID_CLIPSIDES, "Clip left and right sides(8 columns on each)."},
    {Ctl::EndGroup, 0, nullptr},
    {Ctl::Group, 0, "Emulation"},
    {Ctl::Check, VID_NOSPRLIM, "Allow more than 8 sprites per scanline."},
    {Ctl::EndGroup, 0, nullptr},
    {Ctl::EndRow, 0, nullptr},
    {Ctl::Default, VID_CLOSE, "Close"},
};

// The order matters: RunForm comes back after the form has closed, when VideoClosed has stored the
// settings that ApplyVideoMode then puts into effect.
void ConfigVideo(void) {
  StopSound();
  plat::RunForm("Video Configuration", videoform, VideoConCallB, VideoInit);
  ApplyVideoMode();
}
