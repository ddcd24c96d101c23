// Movies: recording and playback of pad events counted in gamepad updates.
//
//   current   0 idle; slot + 1 while recording; -(slot + 1) while playing
//   joop      the pad bytes as the movie knows them (last recorded, or rebuilt by playback)
//   framets   updates since the last event (recording) or since it was read (playback)
//   nextts    playback: the delta of the event read ahead; nextd its byte, -1 for none
//
// The delta counts calls of ZORVMOV_AddJoy, which the gamepads make once per gamepad port, so
// a movie replays correctly only with the port set-up it was recorded with.
#include "movie.h"
#include <cstdio>
#include <cstring>
#include <string>
#include "driver.h"
#include "file.h"
#include "general.h"
#include "git.h"
#include "input.h"
#include "memory.h"
#include "safefile.h"
#include "savestate.h"
#include "video.h"

enum { kSlots = 10, kShowFrames = 180 };
enum : uint32 { kMaxDelta = 0xFFFFFF };  // three delta bytes
enum : uint8 { kCommand = 0x80, kNoOp = 0x00 };

static int current = 0;
static FILE *movfp = nullptr;   // the file played, or the recording's temporary file
static ZORV_SafeFile recfile;   // a recording replaces the old movie only once it is complete
static bool slotfile = false;  // the movie is a slot's file, not one the host named
static bool writefailed = false;
static uint8 joop[4];
static uint32 framets = 0;
static uint32 nextts = 0;
static int nextd = -1;

static int CurrentMovie = 0;
static int MovieShow = 0;
static int MovieStatus[kSlots];

static int Slot(void) { return current > 0 ? current - 1 : -current - 1; }

static void SetHooks(bool playing) {
  ZORV_MoviePadsHook = ZORVMOV_AddJoy;
  ZORV_MoviePlayingHook = playing ? ZORVMOV_IsPlaying : nullptr;
}

static void ClearHooks(void) {
  ZORV_MoviePadsHook = nullptr;
  ZORV_MoviePlayingHook = nullptr;
}

// The host's file, or the selected slot's; empty when no name can be made.
static std::string MovieName(const char *fname) {
  if (fname) return fname;
  char *fn = ZORV_MakeFName(FNK_MOVIE, CurrentMovie, nullptr);
  if (!fn) return {};
  std::string name = fn;
  ZORV_free(fn);
  return name;
}

// ---- Recording ----

// Writes one event carrying the updates counted since the previous one.
static void WriteEvent(uint8 code) {
  const uint32 d = framets;
  framets = 0;
  const int n = d == 0 ? 0 : d < 0x100 ? 1 : d < 0x10000 ? 2 : 3;
  uint8 b[4] = {uint8(code | (n << 5)), uint8(d), uint8(d >> 8), uint8(d >> 16)};
  if (std::fwrite(b, 1, 1 + n, movfp) != size_t(1 + n)) writefailed = true;
}

static void StopRecording(void) {
  const int slot = Slot();
  WriteEvent(kCommand | kNoOp);
  // On a write error the old movie, if any, stays as it was.
  if (writefailed)
    ZORV_SafeAbort(&recfile);
  else if (!ZORV_SafeCommit(&recfile))
    writefailed = true;
  movfp = nullptr;
  current = 0;
  ClearHooks();
  if (writefailed) {
    ZORV_DispMessage("Movie %d write error.", slot);
  } else {
    if (slotfile) MovieStatus[slot] = 1;
    ZORV_DispMessage("Movie recording stopped.");
  }
}

static void StartRecording(const char *fname) {
  if (!ZORVGameInfo) return;
  const std::string name = MovieName(fname);
  if (name.empty()) return;
  if (!ZORV_SafeOpen(&recfile, name.c_str())) {
    ZORV_DispMessage("Movie %d write error.", CurrentMovie);
    return;
  }
  FILE *fp = recfile.fp;
  if (!ZORVSS_SaveFP(fp) || std::fseek(fp, 0, SEEK_END) != 0) {
    ZORV_SafeAbort(&recfile);
    ZORV_DispMessage("Movie %d write error.", CurrentMovie);
    return;
  }
  std::memset(joop, 0, sizeof joop);
  framets = 0;
  writefailed = false;
  movfp = fp;
  slotfile = fname == nullptr;
  current = CurrentMovie + 1;
  SetHooks(false);
  ZORVI_SelectMovie(CurrentMovie);
}

static void Record(const uint8 *js) {
  for (int i = 0; i < 4; i++) {
    if (js[i] != joop[i]) {
      const uint8 diff = js[i] ^ joop[i];
      for (int b = 0; b < 8; b++)
        if (diff & (1 << b)) WriteEvent(uint8((i << 3) | b));
      joop[i] = js[i];
    } else if (framets == kMaxDelta) {
      WriteEvent(kCommand | kNoOp);  // keeps every delta within three bytes
    }
  }
  framets++;
}

// ---- Playback ----

static void StopPlayback(void) {
  std::fclose(movfp);
  movfp = nullptr;
  current = 0;
  ClearHooks();
  ZORV_DispMessage("Movie playback stopped.");
}

static void StartPlayback(const char *fname) {
  if (!ZORVGameInfo) return;
  const std::string name = MovieName(fname);
  FILE *fp = name.empty() ? nullptr : ZORV_OpenSideFile(name.c_str());
  if (!fp) return;
  if (!ZORVSS_LoadFP(fp)) {
    std::fclose(fp);
    return;
  }
  movfp = fp;
  slotfile = fname == nullptr;
  current = -(CurrentMovie + 1);
  std::memset(joop, 0, sizeof joop);
  framets = 0;
  nextts = 0;
  nextd = -1;
  if (slotfile) MovieStatus[CurrentMovie] = 1;
  SetHooks(true);
  ZORVI_SelectMovie(CurrentMovie);
}

// The delta of an event with n delta bytes. A zero in the only byte, or in both of two, is
// followed by one more byte of the next higher order. False when the file ends first.
static bool ReadDelta(int n, uint32 *d) {
  uint32 v = 0;
  for (int i = 0; i < n; i++) {
    const int c = std::fgetc(movfp);
    if (c == EOF) return false;
    v |= uint32(c) << (8 * i);
  }
  if ((n == 1 || n == 2) && v == 0) {
    const int c = std::fgetc(movfp);
    if (c == EOF) return false;
    v = uint32(c) << (8 * n);
  }
  *d = v;
  return true;
}

static void ApplyEvent(int e) {
  if (e & kCommand)
    ZORV_DoSimpleCommand(e & 0x1F);
  else
    joop[(e >> 3) & 3] ^= uint8(1 << (e & 7));
}

// At the end of the file playback stops and the host's pad bytes stand.
static void Play(uint8 *js) {
  if (framets != nextts) {
    std::memcpy(js, joop, 4);
    framets++;
    return;
  }
  // Every event of this update, at once.
  do {
    if (nextd != -1) ApplyEvent(nextd);
    const int c = std::fgetc(movfp);
    uint32 d;
    if (c == EOF || !ReadDelta((c >> 5) & 3, &d)) {
      StopPlayback();
      return;
    }
    nextts = d;
    framets = 0;
    nextd = c;
  } while (nextts == 0);
  std::memcpy(js, joop, 4);
  framets++;
}

// ---- Interface ----

void ZORVMOV_AddJoy(uint8 *js) {
  if (current > 0) {
    Record(js);
    if (writefailed) StopRecording();  // the disk is full or gone: say so now, not at the end
  } else if (current < 0) {
    Play(js);
  }
}

void ZORVMOV_AddCommand(int cmd) {
  if (current <= 0) return;
  WriteEvent(uint8(kCommand | (cmd & 0x1F)));
  if (writefailed) StopRecording();
}

int ZORVMOV_IsPlaying(void) { return current < 0; }
int ZORVMOV_IsRecording(void) { return current > 0; }

void ZORVMOV_Stop(void) {
  if (current < 0)
    StopPlayback();
  else if (current > 0)
    StopRecording();
}

void ZORVI_SaveMovie(char *fname) {
  if (current > 0)
    StopRecording();
  else if (current == 0)
    StartRecording(fname);
}

void ZORVI_LoadMovie(char *fname) {
  if (current < 0)
    StopPlayback();
  else if (current == 0)
    StartPlayback(fname);
}

void ZORVI_SelectMovie(int w) {
  if (w == -1) {
    MovieShow = 0;
    return;
  }
  if (w < 0 || w >= kSlots) return;
  ZORVI_SelectState(-1);
  CurrentMovie = w;
  MovieShow = kShowFrames;
  if (current > 0)
    ZORV_DispMessage("-recording movie %d-", current - 1);
  else if (current < 0)
    ZORV_DispMessage("-playing movie %d-", -current - 1);
  else
    ZORV_DispMessage("-select movie-");
}

void ZORVMOV_CheckMovies(void) { ZORVSS_CheckSlotFiles(FNK_MOVIE, MovieStatus); }

void ZORV_DrawMovies(uint8 *XBuf) {
  if (!MovieShow) return;
  ZORV_DrawNumberRow(XBuf, MovieStatus, CurrentMovie);
  MovieShow--;
}

// Choosing a state slot hides the movie row; loading a state stops a movie.
static void HideMovieRow(void) { ZORVI_SelectMovie(-1); }
[[maybe_unused]] static const bool kStateHooksBound =
    (ZORVSS_StateSlotChosenHook = HideMovieRow, ZORVSS_StateLoadHook = ZORVMOV_Stop, true);
