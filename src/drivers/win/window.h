// The main window: its size from the picture and two multipliers (winsizemulx, winsizemuly),
// snapping while it is sized, maximise and restore, the full-screen style and menu hiding.
#pragma once
#include "frontstate.h"
#include "plat.h"
#include "types.h"

extern double saspectw, saspecth;
extern int winwidth, winheight;
extern int tog;  // 1 while the menu is hidden

// Brings the multipliers in line with aspect correction, the scaler's minimum and integral
// scaling; pref 0 keeps the width multiplier, 1 the height multiplier.
void FixWXY(int pref);
// The client size the multipliers give.
void ClientSizeFor(int *w, int *h);
// The outer size: client size plus what the menu bar adds.
void CalcWindowSize(int *w, int *h);
int SetMainWindowStuff(void);
void HideFWindow(int h);
void ToggleHideMenu(void);
void HideMenu(int h);
// The snapped outer size for a window the user sized to w x h.
void SizingDrag(int w, int h, int *outw, int *outh);
