// The small configuration dialogs of the Config menu: timing, GUI, directories (modal) and the
// palette (modeless, one at a time).
#pragma once

// Control ids, as the dialogs number them.
enum {
  TIM_NOTHROTTLE = 101, TIM_HIGHPRIO = 105, TIM_MAXSKIP = 110, TIM_FFSKIP = 111,
  GUI_OPENATSTART = 102, GUI_HIDEMENU = 104, GUI_CONFIRMEXIT = 110, GUI_NOSCREENSAVER = 111,
  DIR_EDIT0 = 100, DIR_BROWSE0 = 200, DIR_SNAPNAME = 300,  // + 0-5: cheats .. snaps, base
  PAL_LOAD = 200, PAL_RESET = 201, PAL_NTSC = 100, PAL_TINT = 500, PAL_HUE = 501,
  DLG_CLOSE = 1,
};

void ConfigTiming(void);
void ConfigGUI(void);
void ConfigDirectories(void);
// Brings the palette dialog to the front, or opens it.
void ConfigPalette(void);
// The palette dialog's handle while it is open, else 0.
int PaletteWindow(void);
// Asks for a custom palette file and loads it: 1 when loaded.
int LoadPaletteFile(void);
// Loads up to 192 bytes of a palette file into cpalette and uses it: 1 when the file opened.
int LoadPaletteFrom(const char *path);
