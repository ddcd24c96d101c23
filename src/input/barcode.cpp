// The barcode world reader on the expansion port: sends a scanned barcode once, serially.
//
//   $4017 read  bit 2: per byte a start read (1), eight data reads (bit 0 first, inverted:
//               a 1 bit reads 0), a gap read (0); 20 bytes: the 13 digits, then "SUNSOFT"
//
// Host data: byte 0 nonzero = a new barcode (the reader clears it), bytes 1 on the digits,
// zero-terminated, at most 13.
#include <cstring>
#include "input/share.h"
#include "ppu.h"

namespace {

enum { kDigits = 13, kBytes = 20 };

struct Reader {
  uint8 bdata[kBytes];
  int have;  // data pending
  int seq;   // 0 begin, 1 start read, 2 data reads, 3 gap read; -1 done
  int ptr;   // byte being sent
  int bit;   // bits of the byte still to send
  int cnt;   // data reads of this byte
};

Reader BW;

// Side effects are committed only when no tool is peeking.
uint8 BW_Read(int w, uint8 ret) {
  if (!w || !BW.have) return ret;
  Reader r = BW;
  switch (r.seq) {
    case 0:
      r.seq = 1;
      r.ptr = 0;
      ret |= 4;
      break;
    case 1:
      r.seq = 2;
      r.bit = r.bdata[r.ptr];
      r.cnt = 0;
      ret |= 4;
      break;
    case 2:
      ret = uint8((ret & ~4) | ((r.bit & 1) ? 0 : 4));
      r.bit >>= 1;
      if (++r.cnt >= 8) r.seq = 3;
      break;
    case 3:
      if (++r.ptr >= kBytes) {
        r.seq = -1;
        r.have = 0;
      } else {
        r.seq = 1;
      }
      break;
    default: break;
  }
  if (!zorvindbg) BW = r;
  return ret;
}

void BW_Write(uint8 v) {}

void BW_Update(void *data, int arg) {
  uint8 *host = static_cast<uint8 *>(data);
  if (!host || !host[0]) return;
  host[0] = 0;  // the request is taken
  BW.ptr = 0;
  BW.seq = 0;
  BW.have = 1;
  // At most 13 digits are taken; a longer text is cut there.
  std::memset(BW.bdata, 0, sizeof BW.bdata);
  for (int i = 0; i < kDigits && host[1 + i]; i++) BW.bdata[i] = host[1 + i];
  std::memcpy(BW.bdata + kDigits, "SUNSOFT", kBytes - kDigits);
}

INPUTCFC BWC = {BW_Read, BW_Write, nullptr, BW_Update, nullptr, nullptr};

}  // namespace

INPUTCFC *ZORV_InitBarcodeWorld(void) {
  std::memset(&BW, 0, sizeof BW);
  return &BWC;
}
