// The main window: its size from the picture and two multipliers, snapping while it is sized,
// maximise and restore, the full-screen style, menu hiding, the mouse for the emulated devices
// and the window's events (keys, commands, dropped files).
#pragma once
#include "plat.h"
#include "types.h"

extern double winsizemulx, winsizemuly;
extern double saspectw, saspecth;
extern int ismaximized;
extern int winwidth, winheight;
extern int tog;  // 1 while the menu is hidden
extern int mousex, mousey, mouseb;

// Brings the multipliers in line with aspect correction, the scaler's minimum and integral
// scaling; pref 0 keeps the width multiplier, 1 the height multiplier.
void FixWXY(int pref);
// The client size the multipliers give.
void ClientSizeFor(int *w, int *h);
// The outer size: client size plus what the menu bar adds.
void CalcWindowSize(int *w, int *h);
int SetMainWindowStuff(void);
// The picture's rectangle on the screen (left, top, right, bottom); 0 when unknown.
int GetClientAbsRect(int r[4]);
void HideFWindow(int h);
void ToggleHideMenu(void);
void HideMenu(int h);
void GetMouseData(uint32 md[3]);
void ShowCursorAbs(int show);
int CursorShown(void);
// The snapped outer size for a window the user sized to w x h.
void SizingDrag(int w, int h, int *outw, int *outh);
int CreateMainWindow(void);
void AppWndProc(const plat::Event &ev);
