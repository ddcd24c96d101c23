// The core's front door: initialisation, the game lifecycle (load, power, reset, close) and the
// frame call.
#include <cstring>
#include "bus.h"
#include "cheat.h"
#include "driver.h"
#include "fds.h"
#include "file.h"
#include "general.h"
#include "genie.h"
#include "input.h"
#include "loaders.h"
#include "memory.h"
#include "message.h"
#include "movie.h"
#include "netplay.h"
#include "overlays.h"
#include "palette.h"
#include "ppu.h"
#include "savestate.h"
#include "sound.h"
#include "state.h"
#include "video.h"
#include "vsuni.h"
#include "x6502.h"
#include "zorv.h"

ZORVGI *ZORVGameInfo = nullptr;
ZORVS FSettings;
uint8 PAL = 0;
void (*GameInterface)(int event) = nullptr;

int ZORVI_Initialize(void) {
  if (!ZORV_InitVirtualVideo()) return 0;
  std::memset(&FSettings, 0, sizeof(FSettings));
  FSettings.UsrFirstSLine[0] = 8;
  FSettings.UsrFirstSLine[1] = 0;
  FSettings.UsrLastSLine[0] = 231;
  FSettings.UsrLastSLine[1] = 239;
  FSettings.SoundVolume = 100;
  ZORVPPU_Init();
  X6502_Init();
  return 1;
}

void ZORVI_Kill(void) {
  ZORV_KillVirtualVideo();
  ZORV_KillGenie();
}

static void FreeGameRecord(void) {
  if (ZORVGameInfo->name) {
    ZORV_free(ZORVGameInfo->name);
    ZORVGameInfo->name = nullptr;
  }
  ZORV_free(ZORVGameInfo);
  ZORVGameInfo = nullptr;
}

// Clears what the last board hooked into the core. The expansion sound is stopped before the
// hooks are cleared so nothing is left pointing into a board that is about to be freed.
static void ClearGameHooks(void) {
  void (*kill)(void) = GameExpSound.Kill;
  GameStateRestore = nullptr;
  PPU_hook = nullptr;
  GameHBIRQHook = nullptr;
  GameHBIRQHook2 = nullptr;
  if (kill) kill();
  std::memset(&GameExpSound, 0, sizeof(GameExpSound));
  MapIRQHook = nullptr;
  MMC5Hack = 0;
  pale = 0;
}

static void CloseGameSequence(void) {
  ZORVMOV_Stop();  // a movie belongs to the game it was made with
  if (ZORVnetplay) ZORVD_NetworkClose();
  if (ZORVGameInfo->name) {
    ZORV_free(ZORVGameInfo->name);
    ZORVGameInfo->name = nullptr;
  }
  if (ZORVGameInfo->type != GIT_NSF) ZORV_FlushGameCheats(nullptr, 0);
  // The board frees its memory on the close event: stop its sound and drop its hooks first.
  if (GameExpSound.Kill) GameExpSound.Kill();
  std::memset(&GameExpSound, 0, sizeof(GameExpSound));
  GameInterface(GI_CLOSE);
  GameStateRestore = nullptr;
  PPU_hook = nullptr;
  GameHBIRQHook = nullptr;
  GameHBIRQHook2 = nullptr;
  MapIRQHook = nullptr;
  ResetExState(nullptr, nullptr);
  CloseGenie();
  FreeGameRecord();
}

void ZORVI_CloseGame(void) {
  if (ZORVGameInfo) CloseGameSequence();
}

ZORVGI *ZORVI_LoadGame(const char *name) {
  if (ZORVGameInfo) CloseGameSequence();
  ClearGameHooks();

  ZORVGameInfo = static_cast<ZORVGI *>(ZORV_malloc(sizeof(ZORVGI)));
  if (!ZORVGameInfo) return nullptr;
  std::memset(ZORVGameInfo, 0, sizeof(ZORVGI));
  ZORVGameInfo->vidsys = GIV_USER;
  ZORVGameInfo->input[0] = ZORVGameInfo->input[1] = -1;
  ZORVGameInfo->inputfc = -1;
  ZORVGameInfo->cspecial = SIS_NONE;

  ZORV_printf("Loading %s...\n\n", name);
  GetFileBase(name);

  if (ZORV_FileKind(name) == ZORVFK_OTHER) {
    ZORV_PrintError("\"%s\" is not a regular file; only a game file can be loaded.", name);
    FreeGameRecord();
    return nullptr;
  }
  char *ipsfn = ZORV_MakeFName(FNK_IPS, 0, nullptr);
  ZORVFILE *fp = ZORV_fopen(name, ipsfn, "rb", nullptr);
  ZORV_free(ipsfn);
  if (!fp) {
    ZORV_PrintError("Error opening \"%s\"!", name);
    FreeGameRecord();
    return nullptr;
  }

  bool accepted = false;
  for (const GameLoader *l = ZORV_Loaders; *l; l++) {
    if ((*l)(name, fp)) {
      accepted = true;
      break;
    }
  }
  if (!accepted) {
    ZORV_PrintError("An error occurred while loading the file.");
    ZORV_fclose(fp);
    FreeGameRecord();
    return nullptr;
  }
  ZORV_fclose(fp);

  ZORV_ResetVidSys();
  if (ZORVGameInfo->type != GIT_NSF && FSettings.GameGenie) OpenGenie();
  PowerNES();
  ZORVSS_CheckStates();
  ZORVMOV_CheckMovies();
  if (ZORVGameInfo->type != GIT_NSF) {
    ZORV_LoadGamePalette();
    ZORV_LoadGameCheats(nullptr);
  }
  ZORV_ResetPalette();
  ZORV_ResetMessages();
  return ZORVGameInfo;
}

void ZORVI_Emulate(uint8 **pXBuf, int32 **SoundBuf, int32 *SoundBufSize, int skip) {
  if (!ZORVGameInfo) {
    // Nothing runs without a game: hand out no picture and no sound.
    if (pXBuf) *pXBuf = nullptr;
    if (SoundBuf) *SoundBuf = nullptr;
    if (SoundBufSize) *SoundBufSize = 0;
    return;
  }
  ZORV_UpdateInput();
  if (geniestage != 1) ZORV_ApplyPeriodicCheats();
  ZORVPPU_Loop(skip);
  ZORV_PutImage();
  int32 ssize = FlushEmulateSound();
  timestampbase += timestamp;
  timestamp = 0;
  if (pXBuf) *pXBuf = skip ? nullptr : XBuf;
  int32 *wave = nullptr;
  GetSoundBuffer(&wave);
  if (SoundBuf) *SoundBuf = wave;
  if (SoundBufSize) *SoundBufSize = ssize;
}

void PowerNES(void) {
  ZORVMOV_AddCommand(2);
  if (!ZORVGameInfo) return;
  ZORV_CheatResetRAM();
  ZORV_CheatAddRAM(2, 0x0000, RAM);
  GeniePower();
  for (int x = 0; x < 0x800; x++) RAM[x] = (x & 4) ? 0x7F : 0x00;
  ZORV_InstallDefaultHandlers();
  InitializeInput();
  ZORVSND_Power();
  ZORVPPU_Power();
  GameInterface(GI_POWER);
  if (ZORVGameInfo->type == GIT_VSUNI) ZORV_VSUniPower();
  timestampbase = 0;
  X6502_Power();
  ZORV_PowerCheats();
}

void ResetNES(void) {
  ZORVMOV_AddCommand(1);
  if (!ZORVGameInfo) return;
  GameInterface(GI_RESETM2);
  ZORVSND_Reset();
  ZORVPPU_Reset();
  X6502_Reset();
}

// A disk command of a disk game; a movie being recorded notes it, as reset and power note
// themselves, so that playback changes disks where the player did.
static void DiskCommand(int cmd) {
  if (!ZORVGameInfo || ZORVGameInfo->type != GIT_FDS) return;
  ZORVMOV_AddCommand(cmd);
  switch (cmd) {
    case ZORVNPCMD_FDSINSERT: ZORV_FDSInsert(0); break;
    case ZORVNPCMD_FDSEJECT: ZORV_FDSEject(); break;
    case ZORVNPCMD_FDSSELECT: ZORV_FDSSelect(); break;
  }
}

// The input ports' console commands reach reset, power and the disk drive through their hooks,
// bound before anything runs so that a command needs no initialisation first.
[[maybe_unused]] static const bool kCommandsBound =
    (ZORV_ResetCommandHook = ResetNES, ZORV_PowerCommandHook = PowerNES,
     ZORV_DiskCommandHook = DiskCommand, true);

void ZORV_ResetVidSys(void) {
  int w;
  if (ZORVGameInfo->vidsys == GIV_NTSC)
    w = 0;
  else if (ZORVGameInfo->vidsys == GIV_PAL)
    w = 1;
  else
    w = FSettings.PAL;
  PAL = w ? 1 : 0;
  ZORVPPU_SetVideoSystem(w);
  SetSoundVariables();
}

// Lines come from the configuration file: keep them on screen and in order.
static int ClampLine(int v) { return v < 0 ? 0 : (v > 239 ? 239 : v); }

void ZORVI_SetRenderedLines(int ntscf, int ntscl, int palf, int pall) {
  ntscf = ClampLine(ntscf);
  ntscl = ClampLine(ntscl);
  palf = ClampLine(palf);
  pall = ClampLine(pall);
  if (ntscl < ntscf) ntscl = ntscf;
  if (pall < palf) pall = palf;
  FSettings.UsrFirstSLine[0] = ntscf;
  FSettings.UsrLastSLine[0] = ntscl;
  FSettings.UsrFirstSLine[1] = palf;
  FSettings.UsrLastSLine[1] = pall;
  if (PAL) {
    FSettings.FirstSLine = palf;
    FSettings.LastSLine = pall;
  } else {
    FSettings.FirstSLine = ntscf;
    FSettings.LastSLine = ntscl;
  }
}

void ZORVI_SetVidSystem(int a) {
  FSettings.PAL = a ? 1 : 0;
  if (ZORVGameInfo) {
    ZORV_ResetVidSys();
    ZORV_ResetPalette();
  }
}

int ZORVI_GetCurrentVidSystem(int *slstart, int *slend) {
  if (slstart) *slstart = FSettings.FirstSLine;
  if (slend) *slend = FSettings.LastSLine;
  return PAL;
}

void ZORVI_SetGameGenie(int a) { FSettings.GameGenie = a ? 1 : 0; }
void ZORVI_SetSnapName(int a) { FSettings.SnapName = a; }

int32 ZORVI_GetDesiredFPS(void) { return PAL ? 838977920 : 1008307711; }

void ZORVI_SetDirOverride(int which, char *n) {
  if (!ZORV_SetDirOverride(which, n) || !ZORVGameInfo) return;
  // The slots of the running game now live in another folder.
  if (which == ZORVIOD_STATE) ZORVSS_CheckStates();
  if (which == ZORVIOD_MOVIES) ZORVMOV_CheckMovies();
}
