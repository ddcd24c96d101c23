// The sound configuration dialog over the sound output's setting changes.
#include "dlg_sound.h"

#include <string>
#include <vector>

#include "form.h"
#include "sound.h"
#include "frontstate.h"
#include "soundout.h"

using plat::Ctl;
using plat::FormEv;

// Builds the modeless sound form and passes its events to the sound output's setters. ConfigSound
// opens the form, SoundInit fills it from the current settings, and SoundConCallB handles each
// change and click. uug is the form's handle and is zero while it is closed, which is what keeps a
// second form from opening. After most setter calls Refresh reads the settings back, so the
// controls show what is in force and not merely what was asked for.
static int uug;
static const int rates[5] = {11025, 22050, 44100, 48000, 96000};

// The search starts at 1 because entry 0 doubles as the fallback: 44100 gives 2, while 11025 and a
// rate missing from the list both give 0.
static int RateEntry(int rate) {
  for (int i = 1; i < 5; i++)
    if (rates[i] == rate) return i;
  return 0;
}

static void Refresh(int f) {
  plat::SetCheck(f, SND_ENABLED, soundo != 0);
  plat::SetCheck(f, SND_FORCE8, soundoptions & 1);
  plat::SetCheck(f, SND_SECONDARY, soundoptions & 2);
  plat::SetCheck(f, SND_GLOBALFOCUS, soundoptions & 4);
  plat::SetSel(f, SND_QUALITY, soundquality);
  plat::SetSel(f, SND_RATE, RateEntry(soundrate));
}

static void SoundInit(int f) {
  uug = f;
  plat::SetPos(f, SND_BUFTIME, soundbuftime);
  // The slider runs opposite to the volume: volume 150 sits at position 0 and volume 100 at
  // position 50. The change handler undoes this with the same subtraction, so both must change
  // together.
  plat::SetPos(f, SND_VOLUME, 150 - soundvolume);
  plat::SetText(f, SND_BUFTEXT, std::to_string(soundbuftime));
  plat::SetItems(f, SND_QUALITY, {"Low", "High", "Highest"});
  plat::SetItems(f, SND_RATE, {"11025", "22050", "44100", "48000", "96000"});
  Refresh(f);
}

static void SoundConCallB(int f, int id, FormEv ev) {
  if (ev == FormEv::Closed) {
    uug = 0;
    return;
  }
  if (ev == FormEv::Changed) {
    switch (id) {
      case SND_BUFTIME:
        SoundSetBufTime(plat::GetPos(f, SND_BUFTIME));
        plat::SetText(f, SND_BUFTEXT, std::to_string(soundbuftime));
        break;
      case SND_VOLUME:
        soundvolume = 150 - plat::GetPos(f, SND_VOLUME);
        ZORVI_SetSoundVolume(soundvolume);
        break;
      case SND_QUALITY: {
        int q = plat::GetSel(f, SND_QUALITY);
        // A negative selection means nothing is chosen; Refresh then puts the current quality
        // back.
        if (q >= 0) SoundSetQuality(q);
        Refresh(f);
        break;
      }
      case SND_RATE: {
        int s = plat::GetSel(f, SND_RATE);
        if (s >= 0 && s < 5) SoundSetRate(rates[s]);
        Refresh(f);
        break;
      }
    }
    return;
  }
  if (ev != FormEv::Clicked) return;
  switch (id) {
    // The option bits are flipped from the stored settings, not copied from the check box: options
    // 5 become 4 here. Refresh then brings the box into line.
    case SND_FORCE8: SoundSetOptions(soundoptions ^ 1); break;
    case SND_SECONDARY: SoundSetOptions(soundoptions ^ 2); break;
    case SND_GLOBALFOCUS: SoundSetOptions(soundoptions ^ 4); break;
    case SND_ENABLED: SoundSetEnabled(!soundo); break;
    // Returns at once so that Refresh does not run on a form that is closing.
    case SND_CLOSE: plat::CloseForm(f); return;
    default: return;
  }
  Refresh(f);
}

void ConfigSound(void) {
  if (uug) {
    plat::RaiseForm(uug);
    return;
  }
  static const std::vector<plat::FormItem> form = {
      {Ctl::Row, 0, nullptr},
      {Ctl::Group, 0, "Output"},
      {Ctl::Check, SND_ENABLED, "Sound enabled."},
      {Ctl::Check, SND_FORCE8, "Force 8-bit sound."},
      {Ctl::Check, SND_SECONDARY, "Use secondary sound buffer..."},
      {Ctl::Check, SND_GLOBALFOCUS, "...with global focus."},
      {Ctl::Combo, SND_QUALITY, "&Quality:"},
      {Ctl::Row, 0, nullptr},
      {Ctl::Combo, SND_RATE, "&Rate:"},
      {Ctl::Label, 0, "Hz"},
      {Ctl::EndRow, 0, nullptr},
      {Ctl::Label, 0, "Length of Sound to Buffer:"},
      {Ctl::Row, 0, nullptr},
      {Ctl::Label, 0, "15 ms"},
      {Ctl::Slider, SND_BUFTIME, nullptr, 15, 200, 1},
      {Ctl::Label, 0, "200 ms"},
      {Ctl::EndRow, 0, nullptr},
      {Ctl::Row, 0, nullptr},
      {Ctl::Label, SND_BUFTEXT, ""},
      {Ctl::Label, 0, "ms"},
      {Ctl::EndRow, 0, nullptr},
      {Ctl::EndGroup, 0, nullptr},
      {Ctl::Group, 0, "Volume"},
      {Ctl::VSlider, SND_VOLUME, nullptr, 0, 150, 25},
      {Ctl::EndGroup, 0, nullptr},
      {Ctl::EndRow, 0, nullptr},
      {Ctl::Default, SND_CLOSE, "Close"},
  };
  uug = plat::OpenForm("Sound Configuration", form, SoundConCallB, SoundInit);
}

int SoundWindow(void) { return uug; }
