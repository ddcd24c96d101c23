// Menu command to dialog.
#include "dialogs.h"

#include "dlg_cheat.h"
#include "dlg_config.h"
#include "dlg_input.h"
#include "dlg_msglog.h"
#include "dlg_sound.h"
#include "dlg_video.h"
#include "menu.h"

// Each matched case returns true even if its dialog refuses to open: with no game loaded
// ConfigAddCheat prints an error and the result is still true. False means only that the id is not
// handled here.
bool DialogCommand(int id) {
  switch (id) {
    case MENU_TIMING: ConfigTiming(); return true;
    case MENU_GUI: ConfigGUI(); return true;
    case MENU_DIRECTORIES: ConfigDirectories(); return true;
    case MENU_PALETTE: ConfigPalette(); return true;
    case MENU_MSGLOG: MakeLogWindow(); return true;
    case MENU_SOUND: ConfigSound(); return true;
    case MENU_VIDEO: ConfigVideo(); return true;
    case MENU_INPUT: ConfigInput(); return true;
    case MENU_CHEATS: ConfigAddCheat(); return true;
    default: return false;
  }
}
