// The sound configuration dialog: modeless, one at a time; every change takes effect at once.
#pragma once

enum {
  SND_ENABLED = 126, SND_FORCE8 = 122, SND_SECONDARY = 123, SND_GLOBALFOCUS = 124,
  SND_QUALITY = 129, SND_RATE = 200, SND_BUFTIME = 128, SND_BUFTEXT = 666, SND_VOLUME = 500,
  SND_CLOSE = 1,
};

// Opens the dialog or brings it to the front.
void ConfigSound(void);
// Its handle while open, else 0.
int SoundWindow(void);
