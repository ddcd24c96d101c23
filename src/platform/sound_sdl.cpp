// The sound ring on SDL2 audio. SDL's audio thread calls Feed for every chunk the device wants;
// Feed holds SDL's device lock while it runs, so a writer that holds the same lock (between
// SoundLock and SoundUnlock) never races it over the ring's bytes.
#include "sound_sdl.h"

#include <SDL.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <vector>

namespace plat {
namespace {

bool started = false;
SDL_AudioDeviceID dev = 0;
SoundSpec cur;
std::vector<uint8_t> ring;
uint8_t silence = 0;
bool playing = false;
bool locked = false;
SDL_AudioDeviceID lockdev = 0;  // the device whose lock the writer holds (0: none to release)
std::atomic<uint32_t> playpos{0};
std::atomic<bool> muted{false};
std::atomic<uint64_t> lasttake{0};
uint32_t (*scripted)(void) = nullptr;

void Feed(void *, Uint8 *out, int len) {
  const uint32_t size = static_cast<uint32_t>(ring.size());
  uint32_t pos = playpos.load(std::memory_order_relaxed);
  if (!size || len <= 0) return;
  const bool quiet = muted.load(std::memory_order_relaxed);
  uint32_t left = static_cast<uint32_t>(len);
  while (left) {
    uint32_t n = size - pos < left ? size - pos : left;
    if (quiet) memset(out, silence, n);
    else memcpy(out, ring.data() + pos, n);
    out += n;
    left -= n;
    pos = (pos + n) % size;
  }
  playpos.store(pos, std::memory_order_relaxed);
  lasttake.store(static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                           std::chrono::steady_clock::now().time_since_epoch())
                                           .count()),
                 std::memory_order_relaxed);
}

bool OpenDevice(std::string *why) {
  SDL_AudioSpec want{}, have{};
  want.freq = cur.rate;
  want.format = cur.bits == 8 ? AUDIO_U8 : AUDIO_S16SYS;
  want.channels = 1;
  want.samples = static_cast<Uint16>(cur.chunk);
  want.callback = Feed;
  // No changes allowed: SDL converts to whatever the device really plays.
  dev = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (!dev) {
    if (why) *why = SDL_GetError();
    return false;
  }
  return true;
}

}  // namespace

bool SoundInit(std::string *why) {
  if (started) return true;
  // The Qt layer handles the termination signals; SDL must not take them over.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    if (why) *why = SDL_GetError();
    return false;
  }
  started = true;
  return true;
}

void SoundQuit() {
  SoundClose();
  if (!started) return;
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  started = false;
}

bool SoundOpen(const SoundSpec &spec, std::string *why) {
  SoundClose();
  const uint32_t bps = spec.bits == 8 ? 1 : 2;
  if (spec.rate <= 0 || (spec.bits != 8 && spec.bits != 16) || spec.ringbytes < bps ||
      spec.ringbytes % bps || spec.chunk <= 0 || spec.chunk > 32768 ||
      static_cast<uint32_t>(spec.chunk) * bps > spec.ringbytes) {
    if (why) *why = "unusable sound format";
    return false;
  }
  if (!SoundInit(why)) return false;
  cur = spec;
  silence = spec.bits == 8 ? 0x80 : 0;
  ring.assign(spec.ringbytes, silence);
  playpos.store(0);
  lasttake.store(0);
  muted.store(false);
  playing = false;
  if (!OpenDevice(why)) {
    ring.clear();
    return false;
  }
  return true;
}

void SoundClose() {
  SoundUnlock({});
  if (dev) SDL_CloseAudioDevice(dev);  // waits for the audio thread to end
  dev = 0;
  ring.clear();
  playing = false;
}

bool SoundIsOpen() { return !ring.empty(); }

uint32_t SoundRingBytes() { return static_cast<uint32_t>(ring.size()); }

uint32_t SoundStatus() {
  if (ring.empty()) return 0;
  if (!dev) return SOUND_LOST;  // a restore that failed: try again at the next check
  uint32_t st = playing ? uint32_t{SOUND_PLAYING} : 0u;
  // A device that went away (unplugged, the sound server gone) reports itself stopped.
  if (SDL_GetAudioDeviceStatus(dev) == SDL_AUDIO_STOPPED) st |= SOUND_LOST;
  return st;
}

bool SoundRestore() {
  if (ring.empty()) return false;
  SoundUnlock({});
  if (dev) SDL_CloseAudioDevice(dev);
  dev = 0;
  playing = false;
  return OpenDevice(nullptr);
}

bool SoundPlay(uint32_t pos) {
  if (!dev) return false;
  SDL_LockAudioDevice(dev);
  playpos.store(pos % static_cast<uint32_t>(ring.size()));
  SDL_UnlockAudioDevice(dev);
  SDL_PauseAudioDevice(dev, 0);
  playing = true;
  return true;
}

void SoundStopPlaying() {
  if (!dev) return;
  SDL_PauseAudioDevice(dev, 1);
  playing = false;
}

uint32_t SoundPlayPosition() {
  const uint32_t size = static_cast<uint32_t>(ring.size());
  if (!size) return 0;
  if (scripted) return scripted() % size;
  return playpos.load(std::memory_order_relaxed);
}

uint64_t SoundLastTake() {
  if (scripted || ring.empty()) return 0;
  return lasttake.load(std::memory_order_relaxed);
}

void SoundSetMuted(bool m) { muted.store(m, std::memory_order_relaxed); }

bool SoundLock(uint32_t offset, uint32_t bytes, SoundRegion *r) {
  const uint32_t size = static_cast<uint32_t>(ring.size());
  if (!r || locked || offset >= size || bytes > size) return false;
  if (dev) SDL_LockAudioDevice(dev);
  lockdev = dev;
  locked = true;
  *r = SoundRegion{};
  r->p1 = ring.data() + offset;
  r->n1 = size - offset < bytes ? size - offset : bytes;
  if (r->n1 < bytes) {
    r->p2 = ring.data();
    r->n2 = bytes - r->n1;
  }
  return true;
}

void SoundUnlock(const SoundRegion &) {
  if (!locked) return;
  if (lockdev) SDL_UnlockAudioDevice(lockdev);
  locked = false;
  lockdev = 0;
}

std::string SoundDriver() {
  if (!started) return {};
  const char *d = SDL_GetCurrentAudioDriver();
  return d ? d : "";
}

void SoundScriptPlayPosition(uint32_t (*fn)(void)) { scripted = fn; }

void SoundLoseDevice() {
  SoundUnlock({});
  if (dev) SDL_CloseAudioDevice(dev);
  dev = 0;
  playing = false;
}

}  // namespace plat
