// Sound output through the platform's sound ring (src/platform/sound_sdl): a looping 64 KiB
// ring with a play position that the device moves on, written at ToWritePos.
//
// Positions, with S the ring's size, B the fill target, P the play position, W = ToWritePos:
// the writer may fill up to L = P + B. B stays below S / 2, so a W more than half a ring past L
// means L has wrapped and W has not; a W that the play position has passed means the ring ran
// dry, and the writer skips ahead to L.
#include "soundout.h"

#include <cstring>
#include <string>

#include "driver.h"
#include "frontstate.h"
#include "msglog.h"
#include "plat.h"
#include "sound.h"
#include "sound_sdl.h"

int soundrate = 44100;
int soundbuftime = 50;
int soundoptions = 6;
int soundquality = 0;
int soundvolume = 100;
int bittage = 1;
uint32 BufHowMuch = 0;
uint32 DSBufferSize = 0;
uint32 ToWritePos = 0;

enum { MIN_RATE = 8000, MAX_RATE = 96000, MIN_BUFTIME = 15, MAX_BUFTIME = 200 };
// Time without the play position moving before a writer gives up on a stalled device, ms.
enum { STALL_MS = 1000 };

static int chunkbytes = 0;  // what the device takes per callback, bytes

static int SampleBytes(void) { return 1 << bittage; }

// soundrate x soundbuftime in samples, whatever the two hold.
static uint32 TargetSamples(void) {
  int64 n = static_cast<int64>(soundrate) * soundbuftime / 1000;
  return n < 0 ? 0 : (n > 0x100000 ? 0x100000 : static_cast<uint32>(n));
}

// Samples the device takes at a time: a power of two up to half the fill target, so the play
// position never jumps past what the writer keeps ahead of it.
static int DeviceChunk(void) {
  const uint32 half = TargetSamples() / 2;
  int c = 64;
  while (static_cast<uint32>(c) * 2 <= half && c < 4096) c *= 2;
  return c;
}

// Held below half the ring (the wrap test of the positions needs it) and at least two device
// chunks, in whole samples.
static uint32 LimitTarget(uint32 b) {
  uint32 lo = static_cast<uint32>(chunkbytes ? chunkbytes : DeviceChunk() << bittage) * 2;
  uint32 ring = DSBufferSize ? DSBufferSize : uint32{SOUND_RING_BYTES};
  uint32 hi = ring / 2 - static_cast<uint32>(SampleBytes());
  if (b < lo) b = lo;
  if (b > hi) b = hi;
  return b & ~static_cast<uint32>(SampleBytes() - 1);
}

uint32 FillTarget(void) {
  return LimitTarget(TargetSamples() << bittage);
}

// Settings from a configuration file are not trusted to lie in the dialog's ranges.
static void CheckSettings(void) {
  if (soundrate < MIN_RATE || soundrate > MAX_RATE) soundrate = 44100;
  if (soundbuftime < MIN_BUFTIME) soundbuftime = MIN_BUFTIME;
  if (soundbuftime > MAX_BUFTIME) soundbuftime = MAX_BUFTIME;
}

int InitSound(void) {
  CheckSettings();
  std::string why;
  if (!plat::SoundInit(&why)) {
    ZORVD_PrintError("DirectSound: Error creating DirectSound object.");
    AddLogText(("SDL: " + why).c_str(), 1);
    return 0;
  }
  bittage = (soundoptions & 1) ? 0 : 1;
  plat::SoundSpec spec{soundrate, 8 << bittage, SOUND_RING_BYTES, DeviceChunk()};
  if (!plat::SoundOpen(spec, &why)) {
    ZORVD_PrintError((soundoptions & 2) ? "DirectSound: Error creating secondary buffer."
                                        : "DirectSound: Error creating primary buffer.");
    AddLogText(("SDL: " + why).c_str(), 1);
    ZORVI_Sound(0);
    plat::SoundQuit();
    DSBufferSize = 0;
    return 0;
  }
  DSBufferSize = plat::SoundRingBytes();
  chunkbytes = spec.chunk << bittage;
  ToWritePos = 0;
  BufHowMuch = FillTarget();
  ZORVI_Sound(soundrate);
  return 1;
}

void TrashSound(void) {
  ZORVI_Sound(0);
  plat::SoundStopPlaying();
  plat::SoundQuit();
  DSBufferSize = 0;
  chunkbytes = 0;
  ToWritePos = 0;
}

void StopSound(void) {
  if (!soundo || !plat::SoundIsOpen()) return;
  plat::SoundRegion r;
  if (!plat::SoundLock(0, DSBufferSize, &r)) return;
  const int quiet = bittage ? 0 : 0x80;
  memset(r.p1, quiet, r.n1);
  if (r.p2) memset(r.p2, quiet, r.n2);
  plat::SoundUnlock(r);
}

int CheckDStatus(void) {
  if (!plat::SoundIsOpen()) return 0;
  // Without global focus the output goes quiet while the program is in the background.
  plat::SoundSetMuted(nofocus && (soundoptions & 6) != 6);
  uint32 st = plat::SoundStatus();
  if (st & plat::SOUND_LOST) {
    if (!plat::SoundRestore()) return 0;
    st = plat::SoundStatus();
  }
  if (!(st & plat::SOUND_PLAYING)) {
    ToWritePos = 0;
    if (!plat::SoundPlay(0)) return 0;
  }
  return 1;
}

// Room from the positions alone (after the status steps).
static uint32 Room(void) {
  BufHowMuch = LimitTarget(BufHowMuch);
  const uint32 S = DSBufferSize, B = BufHowMuch;
  uint32 L = (plat::SoundPlayPosition() + B) % S;
  if (static_cast<int32>(ToWritePos - L) >= static_cast<int32>(S / 2)) L += S;
  if (ToWritePos >= L) return 0;
  if (L - ToWritePos > B) {
    // The play position has passed the written data: skip the stale stretch. The room then
    // follows from the new positions, where the writer stands at the limit: none. (Counting
    // L - W before reducing L would offer a whole ring and overwrite what has not played.)
    ToWritePos = L % S;
    return 0;
  }
  return L - ToWritePos;
}

uint32 RawCanWrite(void) {
  if (!CheckDStatus()) return 0;
  return Room();
}

// How long a writer that found no room sleeps: until the device should take its next chunk,
// which makes the room, or, with nothing to tell when the last one went, until the rest of the
// write has played. Never longer than a chunk's time, and 1 ms at least.
static unsigned FullRingWaitMs(uint32 left) {
  const uint64 rate = static_cast<uint64>(soundrate > 0 ? soundrate : 44100) << bittage;
  const uint64 chunk = static_cast<uint64>(chunkbytes > 0 ? chunkbytes : 1);
  const uint64 chunkns = chunk * 1000000000ull / rate;
  uint64 ns = static_cast<uint64>(left) * 1000000000ull / rate;
  if (const uint64 last = plat::SoundLastTake()) {
    const uint64 now = plat::ClockTicks(), next = last + chunkns;
    ns = next > now ? next - now : 0;
  }
  if (ns > chunkns) ns = chunkns;
  const uint64 ms = (ns + 999999) / 1000000;
  return ms < 1 ? 1u : static_cast<unsigned>(ms);
}

int RawWrite(void *data, uint32 len) {
  const uint8 *src = static_cast<const uint8 *>(data);
  if (!CheckDStatus() || !len) return 1;
  uint32 lastpos = plat::SoundPlayPosition();
  uint64 movedms = plat::TickCountMs();
  for (;;) {
    if (!CheckDStatus()) return 1;  // no device to be had: the rest is dropped
    uint32 room = Room();
    if (!room) {
      const uint32 pos = plat::SoundPlayPosition();
      if (pos != lastpos) {
        lastpos = pos;
        movedms = plat::TickCountMs();
      } else if (plat::TickCountMs() - movedms >= STALL_MS) {
        return 1;  // the device stopped taking data; waiting on would hang the program
      }
      plat::SleepMs(FullRingWaitMs(len));
      continue;
    }
    const uint32 n = room < len ? room : len;
    plat::SoundRegion r;
    if (plat::SoundLock(ToWritePos, n, &r)) {
      memcpy(r.p1, src, r.n1);
      if (r.p2) memcpy(r.p2, src + r.n1, r.n2);
      plat::SoundUnlock(r);
    }
    ToWritePos = (ToWritePos + n) % DSBufferSize;
    src += n;
    len -= n;
    if (!len) return 1;
  }
}

int GetWriteSound(void) { return static_cast<int>(RawCanWrite() >> bittage); }

int GetMaxSound(void) { return static_cast<int>(BufHowMuch >> bittage); }

void RestartSound(void) {
  if (!soundo) return;
  TrashSound();
  soundo = InitSound();
}

void SoundSetEnabled(int on) {
  if (soundo && !on) {
    soundo = 0;
    TrashSound();
  } else if (!soundo && on) {
    soundo = InitSound();
  }
}

void SoundSetOptions(int options) {
  soundoptions = options & 7;
  RestartSound();
}

void SoundSetRate(int rate) {
  if (rate == soundrate) return;
  soundrate = rate;
  if (rate < 44100) {
    soundquality = 0;
    ZORVI_SetSoundQuality(0);
  }
  RestartSound();
}

void SoundSetQuality(int quality) {
  soundquality = soundrate < 44100 ? 0 : quality;
  ZORVI_SetSoundQuality(soundquality);
}

void SoundSetBufTime(int ms) {
  soundbuftime = ms;
  CheckSettings();
  BufHowMuch = FillTarget();
}
