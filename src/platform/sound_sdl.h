// The sound ring: a looping buffer of mono samples that the host's audio device plays through
// SDL2. The device's callback copies from the play position onwards and moves the position on,
// wrapping at the end; the writer locks a region (one piece, or two when it wraps), copies into
// it and unlocks. Playing never clears what it passed, so a ring that nobody refills goes on
// playing its last lap.
//
// One ring at a time. The device runs on SDL's audio thread; every call here is for the main
// thread.
#pragma once
#include <cstdint>
#include <string>

namespace plat {

struct SoundSpec {
  int rate;            // samples per second
  int bits;            // 8 (unsigned) or 16 (signed, host byte order)
  uint32_t ringbytes;  // size of the ring, a multiple of the sample size
  int chunk;           // samples the device takes per callback (latency added by the device)
};

// Starts SDL's audio layer (once; later calls reuse it); false with SDL's reason in *why.
bool SoundInit(std::string *why);
// Closes the ring and ends the audio layer.
void SoundQuit();

// Opens the device (not yet playing) and a ring of silence; false with SDL's reason in *why.
bool SoundOpen(const SoundSpec &spec, std::string *why);
void SoundClose();
// A ring is there (its device may be lost).
bool SoundIsOpen();
uint32_t SoundRingBytes();

// Status bits.
enum : uint32_t { SOUND_PLAYING = 1, SOUND_LOST = 2 };
uint32_t SoundStatus();
// Opens a lost device again (the ring keeps its bytes); stopped afterwards. False when the
// device cannot be had.
bool SoundRestore();
// Starts looping from ring offset pos.
bool SoundPlay(uint32_t pos);
void SoundStopPlaying();
// Ring offset of the next byte the device takes: everything before it has been handed over.
uint32_t SoundPlayPosition();
// When the device last took a chunk, in nanoseconds of the steady clock (plat::ClockTicks);
// 0 before it first has, and while the play position is scripted.
uint64_t SoundLastTake();
// While muted the device is fed silence; the play position moves on all the same.
void SoundSetMuted(bool muted);

// A locked region of the ring: p2 is null (n2 0) unless the region wraps.
struct SoundRegion {
  uint8_t *p1 = nullptr;
  uint32_t n1 = 0;
  uint8_t *p2 = nullptr;
  uint32_t n2 = 0;
};
// Locks bytes at offset (the device waits meanwhile); false when offset or length lie outside
// the ring, or a lock is held already. Every successful lock needs its unlock.
bool SoundLock(uint32_t offset, uint32_t bytes, SoundRegion *r);
void SoundUnlock(const SoundRegion &r);

// The SDL audio driver in use ("pulseaudio", "alsa", "dummy", "disk" ...), "" when closed.
std::string SoundDriver();

// For tests: the play position comes from fn instead of the device; null gives it back.
void SoundScriptPlayPosition(uint32_t (*fn)(void));
// For tests: the device goes away as if unplugged; the ring stays.
void SoundLoseDevice();

}  // namespace plat
