// The sound log.
//
//   0 "RIFF", 4 file length - 8, 8 "WAVEfmt ", 16 format length 16, 20 PCM 1, 22 mono 1,
//   24 sample rate, 28 byte rate, 32 block alignment 2, 34 bits 16, 36 "data",
//   40 data length, 44 samples (16-bit signed, least significant byte first)
//
// Both lengths are rewritten after every frame's data, so the header matches what was written
// even if the program stops without ending the log.
#include "wave.h"
#include <cstdio>
#include "driver.h"
#include "git.h"
#include "message.h"

static FILE *soundlog = nullptr;
static uint32 wsize;  // bytes of sample data written

// RIFF sizes are 32-bit; many readers take them as signed.
static constexpr uint32 kMaxData = 0x7FFFFFFFu - 36u;

static void Put16(uint8 *p, uint32 v) {
  p[0] = static_cast<uint8>(v);
  p[1] = static_cast<uint8>(v >> 8);
}
static void Put32(uint8 *p, uint32 v) {
  Put16(p, v);
  Put16(p + 2, v >> 16);
}

// Writes both lengths and returns to the end of the file; false on a write error.
static bool WriteLengths(void) {
  uint8 b[4];
  Put32(b, 36 + wsize);
  if (std::fseek(soundlog, 4, SEEK_SET) || std::fwrite(b, 1, 4, soundlog) != 4) return false;
  Put32(b, wsize);
  if (std::fseek(soundlog, 40, SEEK_SET) || std::fwrite(b, 1, 4, soundlog) != 4) return false;
  return std::fseek(soundlog, 0, SEEK_END) == 0;
}

static void CloseLog(void) {
  std::fclose(soundlog);
  soundlog = nullptr;
}

int ZORVI_BeginWaveRecord(const char *fn) {
  if (!FSettings.SndRate) {
    ZORV_PrintError("Cannot log sound while sound is off.");
    return 0;
  }
  if (soundlog) ZORVI_EndWaveRecord();
  soundlog = ZORVD_UTF8fopen(fn, "wb");
  if (!soundlog) {
    ZORV_PrintError("Error opening \"%s\" for the sound log.", fn);
    return 0;
  }
  wsize = 0;
  uint8 h[44];
  const uint32 rate = FSettings.SndRate;
  h[0] = 'R', h[1] = 'I', h[2] = 'F', h[3] = 'F';
  Put32(h + 4, 36);
  const char *tag = "WAVEfmt ";
  for (int i = 0; i < 8; i++) h[8 + i] = static_cast<uint8>(tag[i]);
  Put32(h + 16, 16);
  Put16(h + 20, 1);
  Put16(h + 22, 1);
  Put32(h + 24, rate);
  Put32(h + 28, rate * 2);
  Put16(h + 32, 2);
  Put16(h + 34, 16);
  h[36] = 'd', h[37] = 'a', h[38] = 't', h[39] = 'a';
  Put32(h + 40, 0);
  if (std::fwrite(h, 1, sizeof(h), soundlog) != sizeof(h)) {
    ZORV_PrintError("Error writing the sound log \"%s\".", fn);
    CloseLog();
    return 0;
  }
  return 1;
}

int ZORVI_EndWaveRecord(void) {
  if (!soundlog) return 0;
  const bool ok = WriteLengths();
  if (std::fclose(soundlog) != 0 || !ok) ZORV_PrintError("Error writing the sound log.");
  soundlog = nullptr;
  return 1;
}

int ZORV_WriteWaveData(int32 *Buffer, int Count) {
  if (!soundlog || Count <= 0) return 0;
  uint32 room = (kMaxData - wsize) / 2;
  bool full = false;
  if (static_cast<uint32>(Count) > room) {
    Count = static_cast<int>(room);
    full = true;
  }
  uint8 chunk[1024];
  uint32 written = 0;
  bool failed = false;
  for (int i = 0; i < Count;) {
    int n = 0;
    for (; n < static_cast<int>(sizeof(chunk) / 2) && i < Count; n++, i++)
      Put16(chunk + 2 * n, static_cast<uint32>(Buffer[i]));
    const size_t got = std::fwrite(chunk, 2, static_cast<size_t>(n), soundlog);
    written += static_cast<uint32>(got) * 2;
    if (got != static_cast<size_t>(n)) {
      failed = true;
      break;
    }
  }
  wsize += written;
  if (!failed && !WriteLengths()) failed = true;
  if (failed) {
    ZORV_PrintError("Error writing the sound log; logging stopped.");
    WriteLengths();
    CloseLog();
  } else if (full) {
    ZORV_PrintError("The sound log reached its largest size; logging stopped.");
    CloseLog();
  }
  return static_cast<int>(written);
}
