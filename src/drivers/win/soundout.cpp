// Sound output without a device: nothing is opened, so sound stays off for the run and nothing
// is ever waiting in a ring.
#include "soundout.h"

#include "msglog.h"
#include "sound.h"

int soundrate = 44100;
int soundbuftime = 50;
int soundoptions = 6;
int soundquality = 0;
int soundvolume = 100;
int bittage = 1;
uint32 BufHowMuch = 0;

int InitSound(void) {
  AddLogText("No sound output device in this build: running without sound.", 1);
  return 0;
}

void TrashSound(void) { ZORVI_Sound(0); }

void StopSound(void) {}

uint32 RawCanWrite(void) { return 0; }

int RawWrite(void *, uint32) { return 1; }
