// The loaded game's record and the core's settings record.
#pragma once
#include "types.h"

enum GameType { GIT_CART = 0, GIT_VSUNI = 1, GIT_FDS = 2, GIT_NSF = 3 };
enum VideoSystemChoice { GIV_NTSC = 0, GIV_PAL = 1, GIV_USER = 2 };
enum SpecialCartKind { SIS_NONE = 0, SIS_DATACH = 1, SIS_VSUNISYSTEM = 3, SIS_NSF = 4 };

struct ZORVGI {
  uint8 *name;   // title from the loader, or null; freed at close
  int type;      // GameType
  int vidsys;    // VideoSystemChoice
  int input[2];  // InputPortKind wanted on ports 1 and 2, -1 when not set
  int inputfc;   // ExpansionKind wanted, -1 when not set
  int cspecial;  // SpecialCartKind
  uint8 MD5[16];
  int soundrate; // reserved
  int soundchan; // reserved
};

struct ZORVS {
  int PAL;
  int NetworkPlay;
  int SoundVolume;
  int GameGenie;
  int FirstSLine;
  int LastSLine;
  int UsrFirstSLine[2];
  int UsrLastSLine[2];
  int SnapName;
  uint32 SndRate;
  int soundq;
  int lowpass;
};

extern ZORVGI *ZORVGameInfo;

// The loaded game's event handler, set by its loader; called with a GameEvent.
enum GameEvent { GI_RESETM2 = 1, GI_POWER = 2, GI_CLOSE = 3 };
extern void (*GameInterface)(int event);
extern ZORVS FSettings;
