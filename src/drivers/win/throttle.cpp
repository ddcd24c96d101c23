// Frame pacing. With sound on, writing a frame's samples waits for room in the ring, so the
// sound device sets the pace; otherwise the clock throttle sleeps until the next frame is due.
// Pictures are skipped, at most SkipLimit() in a row, while the emulation is behind.
#include "throttle.h"

#include "display.h"
#include "frontstate.h"
#include "plat.h"
#include "soundout.h"

int maxconbskip = 9;
int ffbskip = 9;
int skipcount = 0;
int uflow = 0;
uint64 ltime = 0;

static uint64 RealNow(void) { return plat::ClockTicks(); }
static void RealSleep(unsigned ms) { plat::SleepMs(ms); }

PaceHooks pace = {RealNow, RealSleep, RawCanWrite, RawWrite, ZORVD_BlitScreen};

// 3,840 16-bit or 7,680 8-bit samples.
static int16 MBuffer[MBUFFER_SAMPLES];

int SkipLimit(void) { return (NoWaiting & 1) ? ffbskip : maxconbskip; }

uint64 FramePeriod(void) { return desiredfps ? tfreq / desiredfps : 0; }

void ResetPacing(void) {
  skipcount = 0;
  uflow = 0;
  ltime = 0;
}

void WriteSamples(const int32 *buf, int count) {
  while (count > 0) {
    int n = count < MBUFFER_SAMPLES ? count : MBUFFER_SAMPLES;
    if (bittage) {
      for (int i = 0; i < n; i++) MBuffer[i] = static_cast<int16>(buf[i]);
      pace.rawwrite(MBuffer, static_cast<uint32>(n) * 2);
    } else {
      uint8 *b = reinterpret_cast<uint8 *>(MBuffer);
      for (int i = 0; i < n; i++) b[i] = static_cast<uint8>(((buf[i] >> 8) & 0xFF) ^ 0x80);
      pace.rawwrite(MBuffer, static_cast<uint32>(n));
    }
    buf += n;
    count -= n;
  }
}

void ZORVD_WriteSoundData(int32 *Buffer, int Count) {
  if (Count > MBUFFER_SAMPLES) Count = MBUFFER_SAMPLES;
  WriteSamples(Buffer, Count);
}

static int RoomSamples(void) { return static_cast<int>(pace.rawcanwrite() >> bittage); }

void SoundStep(uint8 *XBuf, int32 *Buffer, int Count) {
  const int limit = SkipLimit();
  int room = RoomSamples();
  int n = Count;
  if (room >= static_cast<int>(BufHowMuch >> bittage)) uflow = 1;  // the ring ran dry
  if (room <= Count) {
    uflow = 0;
    n = room;
  }
  WriteSamples(Buffer, n);

  int room2 = RoomSamples();
  // Room for most of another frame after this one: the emulation is behind the sound card.
  bool candidate = Count * 0.9 <= room2 || uflow;
  if (candidate && skipcount < limit) {
    skipcount++;
    if (NoWaiting || !ZORVDnetplay) return;  // the rest of this frame's sound is dropped
    // Waiting for the server: keep the ring from running dry with repeats of this frame.
    int c = Count < room2 ? Count : room2;
    for (int r = room2; r > 0 && c > 0; r -= c) WriteSamples(Buffer, c < r ? c : r);
    return;
  }
  if (!XBuf) {
    skipcount++;
  } else if (NoWaiting && skipcount < limit) {
    skipcount++;
  } else {
    pace.blit(XBuf);
    skipcount = 0;
  }
  int rest = Count - n;
  if (NoWaiting) {
    // Fast-forward never waits for the ring.
    int r = RoomSamples();
    if (rest > r) rest = r;
  }
  if (rest > 0) WriteSamples(Buffer + n, rest);
}

bool ClockThrottles(void) {
  if (eoptions & EO_NOTHROTTLE) return false;
  if (NoWaiting) return false;
  return !soundo || (nofocus && !(soundoptions & 2));
}

int ThrottleWait(void) {
  const uint64 period = FramePeriod();
  if (!period) return 0;
  uint64 ttime;
  for (;;) {
    ttime = pace.now();
    uint64 diff = ttime - ltime;
    if (diff >= period) break;
    pace.sleepms(static_cast<unsigned>((period - diff) * 1000 / (tfreq >> 16)));
  }
  uint64 diff = ttime - ltime;
  if (diff >= tfreq * 4 / desiredfps) {
    ltime = ttime;  // far behind (a drag, a dialog): start again from now
    return 0;
  }
  ltime += period;
  return ttime - ltime >= period ? 1 : 0;
}

void ThrottleStep(uint8 *XBuf) {
  int late = ClockThrottles() ? ThrottleWait() : 0;
  if (!XBuf) return;
  if ((late || NoWaiting) && skipcount < SkipLimit()) {
    skipcount++;
  } else {
    pace.blit(XBuf);
    skipcount = 0;
  }
}

uint64 ZORVD_GetTime(void) { return plat::ClockTicks(); }

uint64 ZORVD_GetTimeFreq(void) { return tfreq >> 16; }
