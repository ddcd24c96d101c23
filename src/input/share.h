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

// Device builders: each resets its device and returns its record.
INPUTC *ZORV_InitJoyPad(int w);
INPUTC *ZORV_InitZapper(int w);  // the arcade zapper for a VS UniSystem game
INPUTC *ZORV_InitPowerpadA(int w);
INPUTC *ZORV_InitPowerpadB(int w);
INPUTC *ZORV_InitArkanoid(int w);
INPUTC *ZORV_InitMouse(int w);
INPUTCFC *ZORV_InitFami4(void);
INPUTCFC *ZORV_InitArkanoidFC(void);
INPUTCFC *ZORV_InitSpaceShadow(void);
INPUTCFC *ZORV_InitFKB(void);
INPUTCFC *ZORV_InitSuborKB(void);
INPUTCFC *ZORV_InitHS(void);
INPUTCFC *ZORV_InitMahjong(void);
INPUTCFC *ZORV_InitQuizKing(void);
INPUTCFC *ZORV_InitFamilyTrainerA(void);
INPUTCFC *ZORV_InitFamilyTrainerB(void);
INPUTCFC *ZORV_InitOekaKids(void);
INPUTCFC *ZORV_InitBarcodeWorld(void);
INPUTCFC *ZORV_InitTopRider(void);

// Overlays into the 256 x 240 frame buffer, clipped to it; a null buffer draws nothing.
void ZORV_DrawGunSight(uint8 *buf, int xc, int yc);  // 13 x 13, centred near (xc, yc)
void ZORV_DrawCursor(uint8 *buf, int xc, int yc);    // 11 x 19 arrow, tip at (xc, yc)
// After a state was read: the guns forget the cycle of their last hit.
void ZORV_GunsStateLoaded(void);
