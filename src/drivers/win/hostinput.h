// Which emulated device sits in each port, and the host data those devices read. The keyboard
// and joystick bindings come with the host input of a later build; until then the gamepads read
// as released, and the mouse devices follow the window's mouse.
#pragma once
#include "config.h"
#include "git.h"
#include "types.h"

extern int UsrInputType[3];  // the user's devices: port 1, port 2, expansion port
extern int InputType[3];     // the devices in use (the loaded game's wishes applied)
extern int cidisabled;       // keyboard capture for the Famicom keyboards
extern int gametype;
extern int cspec;
extern int screenmode;
extern uint32 JSreturn;
extern uint32 MouseData[3];

enum { PORT_KINDS = 7, EXP_KINDS = 14 };
enum { SIFC_FKB = 4, SIFC_SUBORKB = 5 };

extern CFGSTRUCT InputConfig[];

int InitDInput(void);
void InitInputStuff(void);
void DestroyInput(void);
void ParseGIInput(ZORVGI *gi);
void InitOtherInput(void);
void InputScreenChanged(int fs);
void ZORVD_UpdateInput(void);
