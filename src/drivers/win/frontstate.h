// The settings and flags the front end's modules share, and the few calls that lower modules
// make into the main unit. Data only: no other module of the front end is included here, so
// every module may include this one.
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
  EO_NOFOURSCORE = 0x8000,  // plain pads on the ports, no four-player adapter
};

// Bits of goptions.
enum : uint32 {
  GOO_DISABLESS = 0x1,  // no screen saver while a game is loaded
  GOO_CONFIRMEXIT = 0x2,
};

extern ZORVGI *GI;
extern std::string BaseDir;  // the base folder (configuration and data), "" until known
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
extern int NoWaiting;  // bit 0 fast-forward held, bit 1 network data already waiting
extern int ZORVDnetplay;  // nonzero while connected to a play server

// The window's size: the picture times two multipliers (or the whole client area while
// maximised).
extern double winsizemulx, winsizemuly;
extern int ismaximized;

// Where the program thinks it lives; tests point it into a scratch folder.
extern std::string zorv_programfile;
// Milliseconds the main loop sleeps per pass without a game (50).
extern int zorv_idlesleep;

// The calls lower modules make upward; the main unit fills them in.
struct MainCalls {
  void (*updatewindow)(void);    // UpdateZORVWindow
  void (*exit)(void);            // DoZORVExit
  void (*endprogram)(void);      // EndProgram
  void (*refreshlines)(void);    // RefreshRenderedLines
  void (*modechanging)(void);    // before the display is rebuilt (the sound is silenced)
  void (*modechanged)(int fs);   // after: the window's size and the pointing devices follow
  int (*blockingcheck)(void);    // BlockingCheck: every pending event handled; 0 when exiting
  void (*priority)(void);        // DoPriority
  void (*removedirs)(void);      // RemoveDirs
  void (*setdirs)(void);         // CreateDirs, then SetDirs
};
extern const MainCalls maincalls;

// The vchanged rebuild, the pump, and the focus and pause waits of every loop pass and frame.
inline void UpdateZORVWindow(void) { maincalls.updatewindow(); }
// The exit procedure: the question when asked for, then EndProgram.
inline void DoZORVExit(void) { maincalls.exit(); }
// The end of the exit procedure, without the question: closes the game and ends the loop.
inline void EndProgram(void) { maincalls.endprogram(); }
// Reads the video system's drawn lines into srendline, erendline and totallines.
inline void RefreshRenderedLines(void) { maincalls.refreshlines(); }
