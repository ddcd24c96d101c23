// The keyboard commands that act during play, read from the key state once per frame: save and
// load states and movies, slot selection, snapshot, fast-forward, hiding sprites or background,
// disk side and insertion, arcade coin and DIP switches, NTSC hue and tint, barcode entry.
#pragma once
#include "types.h"

extern int DIPS;            // bit 0 while the arcade DIP-switch panel is shown
extern int barcoder;        // 1 while a barcode is being typed
extern char bbuf[32];       // the digits typed
extern int bbuft;           // their count

// The core calls the hot keys make; tests put recorders here.
struct HotKeyCalls {
  void (*renderdisable)(int sprites, int bg);
  void (*fdsselect)(void);
  int (*fdsinsert)(void);
  void (*snapshot)(void);
  void (*savestate)(const char *fname);
  void (*loadstate)(const char *fname);
  void (*savemovie)(char *fname);
  void (*loadmovie)(char *fname);
  void (*vscoin)(void);
  void (*vsdipview)(void);
  void (*vsdip)(int w);
  void (*selhue)(void);
  void (*seltint)(void);
  void (*ntscdec)(void);
  void (*ntscinc)(void);
  void (*datachset)(const char *digits);  // the barcode-reader board (ZORVI_DatachSet)
  void (*selectstate)(int w);
  void (*selectmovie)(int w);
  void (*message)(const char *text);
};
extern HotKeyCalls hotcalls;

// The hot keys of this frame, from the key state of the host keyboard.
void KeyboardCommands(void);
// New-press records, DIPS and the barcode entry as a start finds them.
void ResetHotKeys(void);
