// The frame buffer and what is drawn over it at the end of each frame: the one-line message,
// the ten-slot row of save states and movies, text; and PNG snapshots of the picture.
//
// Overlay colours are host palette indices 0-6 (palette.cpp). A shaded pixel keeps its colour
// number and moves to the all-emphasis row ($C0), which is the colour dimmed to three quarters.
#include "file.h"
#include "safefile.h"
#include "video.h"
#include <zlib.h>
#include <array>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include "crc32.h"
#include "driver.h"
#include "font.h"
#include "general.h"
#include "git.h"
#include "memory.h"

uint8 *XBuf = nullptr;
static uint8 *xbsave = nullptr;  // the allocation; XBuf is its first 4-byte-aligned address

enum { kWidth = 256, kLines = 240, kBufSize = 65536, kAllocSize = kBufSize + 8 };

static char errmsg[65];  // at most 64 characters
static int howlong = 0;  // frames left to show errmsg
enum { kMessageFrames = 180 };

static int dosnapsave = 0;
static int lastu = 0;  // the snapshot number to try first
enum { kMaxSnapshot = 99999 };

static inline uint8 Shade(uint8 p) { return uint8((p & 0x0F) | 0xC0); }

int ZORV_InitVirtualVideo(void) {
  if (XBuf) return 1;
  xbsave = static_cast<uint8 *>(ZORV_malloc(kAllocSize));
  if (!xbsave) return 0;
  uintptr_t a = reinterpret_cast<uintptr_t>(xbsave);
  XBuf = xbsave + ((4 - (a & 3)) & 3);
  std::memset(XBuf, 0x80, kBufSize);
  return 1;
}

void ZORV_KillVirtualVideo(void) {
  if (xbsave) ZORV_free(xbsave);
  xbsave = nullptr;
  XBuf = nullptr;
}

// ---- Text ----

// Draws text onto a picture of w x h pixels and row pitch `pitch`, clipped to the picture.
static void BlitText(uint8 *pic, int pitch, int w, int h, int x, int y, const uint8 *text, int fg) {
  for (int i = 0; i < 255 && text[i]; i++) {
    int cx = x + 8 * i;
    if (cx >= w) break;
    if (cx + 8 <= 0) continue;
    const uint8 *glyph = &fontdata2[text[i] * 8];
    for (int r = 0; r < 8; r++) {
      int py = y + r;
      if (py < 0 || py >= h) continue;
      uint8 bits = glyph[r];
      uint8 *row = pic + py * pitch;
      for (int c = 0; c < 8; c++) {
        int px = cx + c;
        if ((bits >> c) & 1 && px >= 0 && px < w) row[px] = uint8(fg);
      }
    }
  }
}

void DrawTextTrans(uint8 *dest, uint32 width, const uint8 *textmsg, int fgcolor) {
  if (!dest || !textmsg) return;
  BlitText(dest, int(width), int(width), 8, 0, 0, textmsg, fgcolor);
}

void ZORV_DrawText(uint8 *buf, int x, int y, const char *text, int fgcolor) {
  if (!buf || !text) return;
  BlitText(buf, kWidth, kWidth, kLines, x, y, reinterpret_cast<const uint8 *>(text), fgcolor);
}

// ---- Message ----

void ZORV_DispMessage(const char *format, ...) {
  va_list ap;
  va_start(ap, format);
  std::vsnprintf(errmsg, sizeof errmsg, format, ap);
  va_end(ap);
  howlong = kMessageFrames;
}

void ZORV_ResetMessages(void) { howlong = 0; }

const char *ZORV_ShownMessage(void) { return howlong ? errmsg : nullptr; }

// Left and right insets of the band's first seven rows; the last seven mirror them.
static constexpr int otable[7] = {81, 49, 30, 17, 8, 3, 0};

void ZORV_DrawMessage(void) {
  if (!howlong) return;
  howlong--;
  int top = FSettings.LastSLine - 16;
  if (top < 0) return;
  for (int i = 0; i < 14; i++) {
    int y = top + i;
    if (y >= kLines) break;
    int inset = otable[i < 7 ? i : 13 - i];
    uint8 *row = XBuf + y * kWidth;
    for (int x = inset; x < kWidth - inset; x++) row[x] = Shade(row[x]);
  }
  // Centred; a message too long for the line starts at the left edge and is cut at the right.
  int len = int(std::strlen(errmsg));
  int x = 128 - 4 * len;
  if (x < 0) x = 0;
  ZORV_DrawText(XBuf, x, top + 3, errmsg, 4);
}

// ---- Slot row ----

// The picture strip of the slot row: ten cells of 21 x 13 pixels for slots 1-9 and 0, each
// sharing its top and bottom border row with its neighbours. Bytes are $80 OR an overlay
// colour: 0 border and shadow, 1 digit, 3 field.
enum { kCellW = 21, kCellH = 13, kStripRows = 121 };
static constexpr uint8 kField = 0x83;

static constexpr std::array<uint8, kStripRows * kCellW> BuildSlotStrip() {
  std::array<uint8, kStripRows * kCellW> s{};
  for (int y = 0; y < kStripRows; y++)
    for (int x = 0; x < kCellW; x++) {
      bool border = (y % 12) == 0 || x == 0 || x == kCellW - 1;
      s[y * kCellW + x] = border ? 0x80 : kField;
    }
  for (int j = 1; j <= 10; j++) {
    const uint8 *glyph = &fontdata2[('0' + j % 10) * 8];
    int top = 12 * (j - 1) + 3, left = 7;
    for (int pass = 0; pass < 2; pass++) {  // shadow one pixel down and right, then the digit
      int off = pass ? 0 : 1;
      uint8 colour = pass ? 0x81 : 0x80;
      for (int r = 0; r < 7; r++)
        for (int c = 0; c < 7; c++)
          if ((glyph[r] >> c) & 1) s[(top + r + off) * kCellW + left + c + off] = colour;
    }
  }
  return s;
}
static constexpr std::array<uint8, kStripRows * kCellW> sstat = BuildSlotStrip();

void ZORV_DrawNumberRow(uint8 *buf, const int *nstatus, int cur) {
  if (!buf) return;
  int top = FSettings.LastSLine - 34;
  if (top < 0) return;
  for (int j = 1; j <= 10; j++) {
    int slot = j % 10;
    bool full = nstatus && nstatus[slot];
    int left = 22 * j - 4;
    for (int r = 0; r < kCellH; r++) {
      int y = top + r;
      if (y >= kLines) break;
      uint8 *row = buf + y * kWidth + left;
      const uint8 *src = &sstat[(12 * (j - 1) + r) * kCellW];
      for (int c = 0; c < kCellW && left + c < kWidth; c++) {
        if (!full && src[c] == kField)
          row[c] = Shade(row[c]);  // an empty slot lets the picture through
        else
          row[c] = src[c] ^ 0x80;
        bool frame = r == 0 || r == kCellH - 1 || c == 0 || c == kCellW - 1;
        if (slot == cur && frame) row[c] = 4;
      }
    }
  }
}

// ---- Snapshots ----

static void PutBE32(uint8 *p, uint32 v) {
  p[0] = uint8(v >> 24);
  p[1] = uint8(v >> 16);
  p[2] = uint8(v >> 8);
  p[3] = uint8(v);
}

static bool WriteChunk(FILE *fp, const char *type, const uint8 *data, uint32 len) {
  uint8 head[8], tail[4];
  PutBE32(head, len);
  std::memcpy(head + 4, type, 4);
  uint32 crc = CalcCRC32(0, head + 4, 4);
  if (len) crc = CalcCRC32(crc, data, len);
  PutBE32(tail, crc);
  return std::fwrite(head, 1, 8, fp) == 8 && (!len || std::fwrite(data, 1, len, fp) == len) &&
         std::fwrite(tail, 1, 4, fp) == 4;
}

// Writes the PNG of lines first-last of XBuf: palette image, 8 bits, no interlace.
static bool WritePNG(FILE *fp, int first, int last) {
  static constexpr uint8 signature[8] = {137, 80, 78, 71, 13, 10, 26, 10};
  uint32 n = uint32(last - first + 1);
  uint8 ihdr[13];
  PutBE32(ihdr, kWidth);
  PutBE32(ihdr + 4, n);
  ihdr[8] = 8;   // bit depth
  ihdr[9] = 3;   // palette colour
  ihdr[10] = 0;  // deflate
  ihdr[11] = 0;  // adaptive filtering (each line uses filter 0)
  ihdr[12] = 0;  // no interlace
  uint8 plte[768];
  for (int i = 0; i < 256; i++) ZORVD_GetPalette(uint8(i), &plte[i * 3], &plte[i * 3 + 1], &plte[i * 3 + 2]);

  uLong rawlen = n * (kWidth + 1);
  uLongf packedlen = compressBound(rawlen);
  uint8 *raw = static_cast<uint8 *>(ZORV_malloc(uint32(rawlen)));
  uint8 *packed = static_cast<uint8 *>(ZORV_malloc(uint32(packedlen)));
  bool ok = raw && packed;
  if (ok) {
    for (uint32 y = 0; y < n; y++) {
      raw[y * (kWidth + 1)] = 0;
      std::memcpy(raw + y * (kWidth + 1) + 1, XBuf + (first + y) * kWidth, kWidth);
    }
    ok = compress(packed, &packedlen, raw, rawlen) == Z_OK;
  }
  ok = ok && std::fwrite(signature, 1, 8, fp) == 8 && WriteChunk(fp, "IHDR", ihdr, 13) &&
       WriteChunk(fp, "PLTE", plte, 768) && WriteChunk(fp, "IDAT", packed, uint32(packedlen)) &&
       WriteChunk(fp, "IEND", ihdr, 0);
  if (raw) ZORV_free(raw);
  if (packed) ZORV_free(packed);
  return ok;
}

int ZORV_SaveSnapshotAs(const char *fn) {
  int first = FSettings.FirstSLine, last = FSettings.LastSLine;
  if (!XBuf || !fn || first < 0 || last >= kLines || last < first) return 0;
  // Written under a temporary name and renamed when complete, so a failure mid-way never
  // leaves a damaged picture under the real name.
  struct Lines { int first, last; } lines = {first, last};
  auto write = [](FILE *fp, void *ctx) {
    const Lines *l = static_cast<const Lines *>(ctx);
    return WritePNG(fp, l->first, l->last);
  };
  return ZORV_ReplaceFile(fn, write, &lines) ? 1 : 0;
}

// Writes the next free numbered snapshot; the number used, or -1.
static int SaveSnapshot(void) {
  for (int u = lastu; u <= kMaxSnapshot; u++) {
    char *fn = ZORV_MakeFName(FNK_SNAP, u, "png");
    if (!fn) return -1;
    // Asked without opening: a pipe of that name would block the open.
    if (ZORV_FileKind(fn) != ZORVFK_MISSING) {
      ZORV_free(fn);
      continue;
    }
    lastu = u;
    int ok = ZORV_SaveSnapshotAs(fn);
    ZORV_free(fn);
    return ok ? u : -1;
  }
  return -1;
}

void ZORVI_SaveSnapshot(void) { dosnapsave = 1; }

// ---- End of frame ----

void (*NSFDrawHook)(uint8 *XBuf);

int ZORV_TakeRequestedSnapshot(void) {
  if (!dosnapsave) return -2;
  dosnapsave = 0;
  return SaveSnapshot();
}

void ZORV_SnapshotMessage(int snapnum) {
  if (snapnum >= 0)
    ZORV_DispMessage("Screen snapshot %d saved.", snapnum);
  else if (snapnum == -1)
    ZORV_DispMessage("Error saving screen snapshot.");
}
