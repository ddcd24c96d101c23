// The registry of the loaded game's extra saved-state rows. Tags are copied into fixed
// five-byte slots, so a row never points at a caller's temporary text.
#include "state.h"
#include <cstring>

SFORMAT SFMDATA[SFEXMAX + 1];
int SFEXINDEX = 0;
void (*SPreSave)(void) = nullptr;
void (*SPostSave)(void) = nullptr;

static char tags[SFEXMAX][5];

void AddExState(void *v, uint32 s, int type, const char *desc) {
  // A null variable would end the list early and hide every row after it.
  if (!v || SFEXINDEX >= SFEXMAX) return;
  SFORMAT &row = SFMDATA[SFEXINDEX];
  row.v = v;
  row.s = type ? (s | SFMULTI) : s;
  if (desc) {
    char *tag = tags[SFEXINDEX];
    std::memset(tag, 0, 5);
    std::memcpy(tag, desc, strnlen(desc, 4));
    row.desc = tag;
  } else {
    row.desc = nullptr;
  }
  SFEXINDEX++;
  SFMDATA[SFEXINDEX] = SFORMAT{nullptr, 0, nullptr};
}

void ResetExState(void (*PreSave)(void), void (*PostSave)(void)) {
  std::memset(SFMDATA, 0, sizeof SFMDATA);
  std::memset(tags, 0, sizeof tags);
  SFEXINDEX = 0;
  SPreSave = PreSave;
  SPostSave = PostSave;
}
