// Device choice per port and the data buffers the devices read.
#include "hostinput.h"

#include "input.h"
#include "joystick.h"
#include "keyboard.h"
#include "main.h"
#include "window.h"

int UsrInputType[3] = {1, 1, 0};
int InputType[3];
int cidisabled = 0;
int gametype = 0;
int cspec = 0;
int screenmode = 0;
uint32 JSreturn = 0;
uint32 MouseData[3];

CFGSTRUCT InputConfig[] = {
    AC(UsrInputType),
    ENDCFGSTRUCT,
};

int InitDInput(void) { return 1; }
void InitInputStuff(void) {
  KeyboardInitialize();
  InitJoysticks();
}
void DestroyInput(void) {
  KillJoysticks();
  KeyboardClose();
}

// Port kinds that read the mouse: zapper, arkanoid paddle, mouse.
static bool PortReadsMouse(int k) { return k == 2 || k == 5 || k == 6; }
// Expansion kinds that read the mouse: arkanoid paddle, Hyper Shot gun, Oeka Kids tablet.
static bool ExpReadsMouse(int k) { return k == 1 || k == 2 || k == 11; }

void InitOtherInput(void) {
  for (int port = 0; port < 2; port++) {
    int k = InputType[port];
    if (k == 1) ZORVI_SetInput(port, 1, &JSreturn, 0);
    else if (k == 2) ZORVI_SetInput(port, 2, MouseData, screenmode);
    else if (PortReadsMouse(k)) ZORVI_SetInput(port, k, MouseData, 0);
    else ZORVI_SetInput(port, k, nullptr, 0);
  }
  int e = InputType[2];
  if (ExpReadsMouse(e)) ZORVI_SetInputFC(e, MouseData, e == 1 ? 0 : screenmode);
  else ZORVI_SetInputFC(e, nullptr, 0);
}

void ParseGIInput(ZORVGI *gi) {
  for (int i = 0; i < 3; i++) InputType[i] = UsrInputType[i];
  if (!gi) {
    gametype = 0;
    cspec = 0;
    return;
  }
  if (gi->input[0] >= 0) InputType[0] = gi->input[0];
  if (gi->input[1] >= 0) InputType[1] = gi->input[1];
  if (gi->inputfc >= 0) InputType[2] = gi->inputfc;
  cspec = gi->cspecial;
  gametype = gi->type;
  InitOtherInput();
}

void InputScreenChanged(int fs) {
  if (GI) {
    for (int port = 0; port < 2; port++)
      if (InputType[port] == 2 || InputType[port] == 6)
        ZORVI_SetInput(port, InputType[port], MouseData, fs);
    if (InputType[2] == 2) ZORVI_SetInputFC(2, MouseData, fs);
  }
  screenmode = fs;
}

void ZORVD_UpdateInput(void) {
  KeyboardUpdateState();
  UpdateJoysticks();
  FastForwardKey();
  bool mouse = PortReadsMouse(InputType[0]) || PortReadsMouse(InputType[1]) ||
               ExpReadsMouse(InputType[2]);
  if (mouse) GetMouseData(MouseData);
}
