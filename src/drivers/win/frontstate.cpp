// The shared settings and flags at their start values.
#include "frontstate.h"

#include "general.h"

// Defines the globals shared by the front end's modules, with their values at program start; there
// is no logic here.
ZORVGI *GI = nullptr;
std::string BaseDir;
int exiting = 0;
int moocow = 0;
int nofocus = 0;
int userpause = 0;
int fullscreen = 0;
int soundo = 1;
int vchanged = 0;
int changerecursive = 0;
uint8 *xbsave = nullptr;
// Both ends are included: 231 - 8 + 1 = 224.
int srendline = 8, erendline = 231, totallines = 224;
uint64 tmethod = 1, tfreq = 0, desiredfps = 0;
char *DOvers[6];
// Runs parallel to jlist: the folder name at an index belongs to the id at the same index, so
// change both together.
const char *const defaultds[5] = {"cheats", "gameinfo", "sav", "zvs", "snaps"};
const int jlist[5] = {ZORVIOD_CHEATS, ZORVIOD_MISC, ZORVIOD_NV, ZORVIOD_STATE, ZORVIOD_SNAPS};
uint32 eoptions = EO_BGRUN | EO_FORCEISCALE;
uint32 goptions = GOO_DISABLESS;
int palyo = 0;
int genie = 0;
int ntsccol = 0, ntsctint = 56, ntschue = 72;
int srendlinen = 8, erendlinen = 231, srendlinep = 0, erendlinep = 239;
uint8 cpalette[192];
int NoWaiting = 0;
int ZORVDnetplay = 0;

double winsizemulx = 1.0, winsizemuly = 1.0;
int ismaximized = 0;

std::string zorv_programfile;
int zorv_idlesleep = 50;
