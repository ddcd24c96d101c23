// The front end's main unit: start-up, the main loop, the exit procedure and shut-down, and the
// state the rest of the front end shares.
#pragma once
#include <string>
#include "git.h"
#include "types.h"

// Bits of eoptions.
enum : uint32 {
  EO_BGRUN = 0x1,         // keep running while the window has no focus
  EO_CPALETTE = 0x4,      // a custom palette is in use
  EO_NOSPRLIM = 0x8,      // no sprite limit per scanline
  EO_FSAFTERLOAD = 0x20,  // full screen after a game is loaded
  EO_FOAFTERSTART = 0x40, // Open dialog at start when no game is named
  EO_NOTHROTTLE = 0x80,   // no speed throttling when sound is off
  EO_CLIPSIDES = 0x100,   // drop the 8 leftmost and rightmost columns
  EO_SNAPNAME = 0x200,    // snapshots named after the game
  EO_HIDEMENU = 0x800,    // hide the menu when a game is loaded
  EO_HIGHPRIO = 0x1000,   // highest thread priority
  EO_FORCEASPECT = 0x2000,
  EO_FORCEISCALE = 0x4000,
};

// Bits of goptions.
enum : uint32 {
  GOO_DISABLESS = 0x1,  // no screen saver while a game is loaded
  GOO_CONFIRMEXIT = 0x2,
};

// The nice value of the high-priority option.
enum { kHighNice = -5 };

extern ZORVGI *GI;
extern std::string BaseDir;  // the program's folder (or the per-user data folder), "" until known
extern int exiting;
extern int moocow;
extern int nofocus;
extern int userpause;
extern int fullscreen;
extern int soundo;
extern int vchanged;
extern int changerecursive;
extern uint8 *xbsave;
extern int srendline, erendline, totallines;
extern uint64 tmethod, tfreq, desiredfps;
extern char *DOvers[6];
extern const char *const defaultds[5];
extern const int jlist[5];
extern uint32 eoptions;
extern uint32 goptions;
extern int palyo;
extern int genie;
extern int ntsccol, ntsctint, ntschue;
extern int srendlinen, erendlinen, srendlinep, erendlinep;
extern uint8 cpalette[192];

// The program entry of the front end; returns the exit code.
int ZorvMain(int argc, char *argv[]);

// Dispatches every pending window event (moocow set meanwhile); 1 while the program is not
// exiting.
int BlockingCheck(void);
// The vchanged rebuild, the pump, and the focus and pause waits of every loop pass and frame.
void UpdateZORVWindow(void);
void DoZORVExit(void);
// The end of the exit procedure, without the question: closes the game and ends the loop.
void EndProgram(void);
void DoPriority(void);
void CreateDirs(void);
void SetDirs(void);
void RemoveDirs(void);
// The folder of the configuration file and the default data folders: the program's folder when
// it can be written, else the per-user data folder.
std::string GetBaseDirectory(const std::string &programfile);
// The folder that holds the data subfolders: the base-folder override when set, else BaseDir.
const char *DataBase(void);
// Reads the video system's drawn lines into srendline, erendline and totallines.
void RefreshRenderedLines(void);

// Where the program thinks it lives; tests point it into a scratch folder.
extern std::string zorv_programfile;
// Milliseconds the main loop sleeps per pass without a game (50).
extern int zorv_idlesleep;
