// Published cheat codes: Game Genie letter codes and Pro Action Replay hexadecimal codes.
#include <cctype>
#include <cstring>
#include "cheat.h"

// Each letter stands for a nibble, its position in this alphabet.
static const char kGenieLetters[] = "APZLGITYEOXUKSVN";

static int GenieNibble(char c) {
  const char *p = std::strchr(kGenieLetters, std::toupper(static_cast<unsigned char>(c)));
  return (p && *p) ? static_cast<int>(p - kGenieLetters) : 0;  // unknown letters count as A
}

// The nibbles of a code are scrambled across the letters: address bits come from letters 2-6,
// the value from 1, 2 and the last letter, the compare value from 6-8.
int ZORVI_DecodeGG(const char *str, uint16 *a, uint8 *v, int *c) {
  size_t len = std::strlen(str);
  if (len != 6 && len != 8) return 0;
  int L[8] = {};
  for (size_t i = 0; i < len; i++) L[i] = GenieNibble(str[i]);
  const int last = L[len - 1];

  *a = static_cast<uint16>(0x8000 + ((L[3] & 7) << 12) + (((L[4] & 8) | (L[5] & 7)) << 8) +
                           (((L[1] & 8) | (L[2] & 7)) << 4) + ((L[3] & 8) | (L[4] & 7)));
  *v = static_cast<uint8>((((L[0] & 8) | (L[1] & 7)) << 4) | ((L[0] & 7) | (last & 8)));
  *c = len == 8 ? ((((L[6] & 8) | (L[7] & 7)) << 4) | ((L[6] & 7) | (L[5] & 8))) : -1;
  return 1;
}

// Eight hexadecimal digits, four bytes b1-b4; only b3 and b4 carry the address.
int ZORVI_DecodePAR(const char *str, uint16 *a, uint8 *v, int *c, int *type) {
  if (std::strlen(str) != 8) return 0;
  unsigned b[4];
  for (int i = 0; i < 4; i++) {
    int hi = CheatHexDigit(str[2 * i]), lo = CheatHexDigit(str[2 * i + 1]);
    if (hi < 0 || lo < 0) return 0;
    b[i] = static_cast<unsigned>(hi * 16 + lo);
  }
  uint16 addr = static_cast<uint16>((b[3] << 8) | (b[2] + 0x7F));
  *a = addr;
  *v = 0;
  *c = -1;
  *type = addr > 0xFF ? CHEAT_SUBSTITUTE : CHEAT_PERIODIC;
  return 1;
}
