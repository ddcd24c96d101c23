// Device records of the two controller ports and of the Famicom expansion port, the port state
// the devices share, and the builders of the devices the port layer chooses from.
//
// Port reads: $4016 is w 0, $4017 is w 1. Port devices answer in bit 0 (some in bits 3-4); the
// expansion device sees the port device's answer and adds its own bits. Bits 6-7 are open bus.
#pragma once
#include "types.h"

// A device on controller port w. Every member may be null.
struct INPUTC {
  uint8 (*Read)(int w);                                              // $4016/$4017 read
  void (*Write)(uint8 v);                                            // every $4016 write, bit 0
  void (*Strobe)(int w);                                             // $4016 bit 0 fell 1 -> 0
  void (*Update)(int w, void *data, int arg);                        // once per frame
  void (*SLHook)(int w, uint8 *bg, uint8 *spr, uint32 linets, int final);  // line catch-up
  void (*Draw)(int w, uint8 *buf, int arg);                          // after the picture
};

// A device on the Famicom expansion port. Every member may be null.
struct INPUTCFC {
  uint8 (*Read)(int w, uint8 ret);  // gets the port's value so far, returns the new one
  void (*Write)(uint8 v);           // bits 0-2 of every $4016 write
  void (*Strobe)(void);
  void (*Update)(void *data, int arg);
  void (*SLHook)(uint8 *bg, uint8 *spr, uint32 linets, int final);
  void (*Draw)(uint8 *buf, int arg);
};

extern uint8 LastStrobe;  // bit 0 of the last $4016 write: 1 while the pads' latches reload
extern uint8 joy[4];      // buttons of pads 1-4 this frame: A B Select Start Up Down Left Right

INPUTC *ZORV_InitJoyPad(int w);
INPUTCFC *ZORV_InitFami4(void);
