/*
 * Builds a width-limited scanf format, so digits 4 gives "%4x".
 */
#include "debug/hexfield.h"

#include <cstdio>

uint32 HexField(const std::string &text, int digits) {
  unsigned v = 0;
  char fmt[8];
  snprintf(fmt, sizeof fmt, "%%%dx", digits);
  sscanf(text.substr(0, 64).c_str(), fmt, &v);
  return v;
}
