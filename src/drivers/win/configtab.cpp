// The table "zorv98.cfg" is written from and read into, in its stored order.
#include "configtab.h"

#include <cmath>
#include <cstring>

#include "hostinput.h"
#include "frontstate.h"
#include "menu.h"
#include "netconsole.h"
#include "display.h"
#include "soundout.h"
#include "throttle.h"
#include "window.h"

// Holds the settings the front end keeps between runs: the table binds stored keys to variables,
// and two functions give those variables their defaults and correct what a file put there.
// LoadParse leaves a variable alone when it finds no usable record for its row, so
// SetConfigDefaults has to run before a load, and CheckConfigValues after it, as the loader
// compares lengths and not values. The key text, inner quotes included, and the size of a plain
// variable are part of the file format: change either and older files lose that setting.
CFGSTRUCT zorvconfig[] = {
    NACS("rfiles[0]", rfiles[0]), NACS("rfiles[1]", rfiles[1]), NACS("rfiles[2]", rfiles[2]),
    NACS("rfiles[3]", rfiles[3]), NACS("rfiles[4]", rfiles[4]), NACS("rfiles[5]", rfiles[5]),
    NACS("rfiles[6]", rfiles[6]), NACS("rfiles[7]", rfiles[7]), NACS("rfiles[8]", rfiles[8]),
    NACS("rfiles[9]", rfiles[9]),
    NACS("rdirs[0]", rdirs[0]), NACS("rdirs[1]", rdirs[1]), NACS("rdirs[2]", rdirs[2]),
    NACS("rdirs[3]", rdirs[3]), NACS("rdirs[4]", rdirs[4]), NACS("rdirs[5]", rdirs[5]),
    NACS("rdirs[6]", rdirs[6]), NACS("rdirs[7]", rdirs[7]), NACS("rdirs[8]", rdirs[8]),
    NACS("rdirs[9]", rdirs[9]),
    AC(ntsccol), AC(ntsctint), AC(ntschue),
    NAC("\"palyo\"", palyo),
    NAC("\"genie\"", genie),
    NAC("\"fs\"", fullscreen),
    NAC("\"vgamode\"", vmod),
    NAC("\"sound\"", soundo),
    ACS(gfsdir),
    NACS("\"odcheats\"", DOvers[0]),
    NACS("\"odmisc\"", DOvers[1]),
    NACS("\"odnonvol\"", DOvers[2]),
    NACS("\"odstates\"", DOvers[3]),
    NACS("\"odsnaps\"", DOvers[4]),
    NACS("\"odbase\"", DOvers[5]),
    AC(winspecial),
    AC(winsizemulx),
    AC(winsizemuly),
    NAC("\"saspectw987\"", saspectw),
    NAC("\"saspecth987\"", saspecth),
    AC(soundrate),
    AC(soundbuftime),
    AC(soundoptions),
    AC(soundquality),
    AC(soundvolume),
    AC(goptions),
    NAC("\"eoptions\"", eoptions),
    NAC("\"cpalette\"", cpalette),
    NAC("\"InputType\"", UsrInputType),
    NAC("\"vmcx\"", vmodes[0].x),
    NAC("\"vmcy\"", vmodes[0].y),
    NAC("\"vmcb\"", vmodes[0].bpp),
    NAC("\"vmcf\"", vmodes[0].flags),
    NAC("\"vmcxs\"", vmodes[0].xscale),
    NAC("\"vmcys\"", vmodes[0].yscale),
    NAC("\"vmspecial\"", vmodes[0].special),
    NAC("\"srendline\"", srendlinen),
    NAC("\"erendline\"", erendlinen),
    NAC("\"srendlinep\"", srendlinep),
    NAC("\"erendlinep\"", erendlinep),
    AC(disvaccel),
    AC(winsync),
    NAC("\"988fssync\"", fssync),
    AC(ismaximized),
    AC(maxconbskip),
    AC(ffbskip),
    ADDCFGSTRUCT(NetplayConfig),
    ADDCFGSTRUCT(InputConfig),
    ENDCFGSTRUCT,
};

void SetConfigDefaults(void) {
  // Walks the nested tables as well, so when this runs every text row must hold null or memory
  // from malloc, never a literal.
  FreeConfigTexts(zorvconfig);
  ntsccol = 0;
  ntsctint = 56;
  ntschue = 72;
  palyo = genie = fullscreen = vmod = 0;
  soundo = 1;
  winspecial = 0;
  winsizemulx = winsizemuly = 1.0;
  saspectw = saspecth = 1.0;
  soundrate = 44100;
  soundbuftime = 50;
  soundoptions = 6;
  soundquality = 0;
  soundvolume = 100;
  goptions = GOO_DISABLESS;
  eoptions = EO_BGRUN | EO_FORCEISCALE;
  memset(cpalette, 0, sizeof cpalette);
  InputDefaults();
  vmodes[0] = vmdef{320, 240, 8, 0, 1, 1, {0, 0, 0, 0}, {0, 0, 0, 0}, 0};
  srendlinen = 8;
  erendlinen = 231;
  srendlinep = 0;
  erendlinep = 239;
  disvaccel = winsync = fssync = 0;
  ismaximized = 0;
  maxconbskip = ffbskip = 9;
  // Neither has a row directly in the table above, yet both are reset here and checked in
  // CheckConfigValues.
  remotetport = 6731;
  netlocalplayers = 1;
}

// An out-of-range value takes the default and not the nearer bound: a volume of 151 becomes 100,
// not 150.
static void Range(int *v, int lo, int hi, int dflt) {
  if (*v < lo || *v > hi) *v = dflt;
}

// Unlike Range this clamps: 250 with a limit of 100 becomes 100. The finite test has to come
// first, since a NaN fails both comparisons and would pass through unchanged; an infinity becomes
// 1.0 too, not the bound.
static void Multiplier(double *v, double lo, double hi) {
  if (!std::isfinite(*v)) *v = 1.0;
  if (*v < lo) *v = lo;
  if (*v > hi) *v = hi;
}

// The ends are checked alone and then as a pair, because a corrected end can land on the wrong
// side of the other: with defaults 8 and 231, the pair 300 and 5 first becomes 8 and 5, then 8 and
// 231. Equal ends are kept.
static void Lines(int *first, int *last, int dfirst, int dlast) {
  Range(first, 0, 239, dfirst);
  Range(last, 0, 239, dlast);
  if (*first > *last) {
    *first = dfirst;
    *last = dlast;
  }
}

void CheckConfigValues(void) {
  Multiplier(&winsizemulx, 0.1, 100);
  Multiplier(&winsizemuly, 0.1, 100);
  Multiplier(&saspectw, 0.01, 100);
  Multiplier(&saspecth, 0.01, 100);
  Lines(&srendlinen, &erendlinen, 8, 231);
  Lines(&srendlinep, &erendlinep, 0, 239);
  Range(&vmod, 0, VMODES - 1, 0);
  Range(&winspecial, 0, SPECIALS - 1, 0);
  Range(&vmodes[0].special, 0, SPECIALS - 1, 0);
  // The user's choices: no mouse on port 1, no Top Rider (only a game asks for it).
  Range(&UsrInputType[0], 0, SI_MOUSE - 1, 1);
  Range(&UsrInputType[1], 0, PORT_KINDS - 1, 1);
  Range(&UsrInputType[2], 0, SIFC_TOPRIDER - 1, 0);
  CheckInputConfig();
  Range(&ntsctint, 0, 128, 56);
  Range(&ntschue, 0, 128, 72);
  Range(&soundquality, 0, 2, 0);
  Range(&soundvolume, 0, 150, 100);
  // Bits no option has are dropped; the skip limits are those the timing dialog offers.
  eoptions &= EO_BGRUN | EO_CPALETTE | EO_NOSPRLIM | EO_FSAFTERLOAD | EO_FOAFTERSTART |
              EO_NOTHROTTLE | EO_CLIPSIDES | EO_SNAPNAME | EO_HIDEMENU | EO_HIGHPRIO |
              EO_FORCEASPECT | EO_FORCEISCALE;
  goptions &= GOO_DISABLESS | GOO_CONFIRMEXIT;
  Range(&maxconbskip, 0, 9, 9);
  Range(&ffbskip, 0, 9, 9);
  Range(&disvaccel, 0, 3, 0);
  Range(&winsync, 0, 3, 0);
  Range(&fssync, 0, 3, 0);
  // The custom full-screen mode: a size a display can have, a depth the blitters know.
  vmdef &c = vmodes[0];
  Range(&c.x, 1, 4096, 320);
  Range(&c.y, 1, 4096, 240);
  // Depths are a set and not a range, so 15 falls back to 8 although it lies between two accepted
  // ones.
  if (c.bpp != 8 && c.bpp != 16 && c.bpp != 24 && c.bpp != 32) c.bpp = 8;
  Range(&c.xscale, 1, 16, 1);
  Range(&c.yscale, 1, 16, 1);
  c.flags &= VMF_DDSCALE | VMF_STRETCH;
  Range(&netlocalplayers, 1, 4, 1);
  Range(&remotetport, 1, 65535, 6731);
  // Only the lowest bit survives, so 2 becomes 0 and 3 becomes 1.
  ismaximized &= 1;
}
