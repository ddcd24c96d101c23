// The registry of the loaded game's extra saved-state rows. Tags are copied into fixed
// five-byte slots, so a row never points at a caller's temporary text. A tag names one row of
// the game's state: a later registration whose first four characters are taken gets another.
#include "state.h"
#include <algorithm>
#include <cstring>

SFORMAT SFMDATA[SFEXMAX + 1];
int SFEXINDEX = 0;
void (*SPreSave)(void) = nullptr;
void (*SPostSave)(void) = nullptr;
void (*GameStateRestore)(int version) = nullptr;

static char tags[SFEXMAX][5];

static bool TagInList(const SFORMAT *list, const char *tag) {
  for (; list->v; list++) {
    if (list->s == SFNESTED) {
      if (TagInList(static_cast<const SFORMAT *>(list->v), tag)) return true;
    } else if (list->desc && !std::strncmp(list->desc, tag, 4)) {
      return true;
    }
  }
  return false;
}

bool StateTagInUse(const char *tag) {
  char t[5] = {0, 0, 0, 0, 0};
  std::memcpy(t, tag, strnlen(tag, 4));
  return TagInList(SFMDATA, t);
}

// The tag a new row gets: its own, else the caller's alternative, else its own with the fourth
// character (appended to a shorter tag) set to '1' to '9' then 'A' to 'Z'. A tag holds no zero
// byte before its last character, as the file pads tags with zero bytes.
static void PickTag(char tag[5], const char *desc, const char *alt) {
  std::memset(tag, 0, 5);
  std::memcpy(tag, desc, strnlen(desc, 4));
  if (!StateTagInUse(tag)) return;
  if (alt && !StateTagInUse(alt)) {
    std::memset(tag, 0, 5);
    std::memcpy(tag, alt, strnlen(alt, 4));
    return;
  }
  static const char kSuffix[] = "123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  const size_t at = std::min<size_t>(std::strlen(tag), 3);
  for (const char *c = kSuffix; *c; c++) {
    tag[at] = *c;
    if (!StateTagInUse(tag)) return;
  }
}

void AddExState(void *v, uint32 s, int type, const char *desc, const char *alt) {
  // A null variable would end the list early and hide every row after it.
  if (!v || SFEXINDEX >= SFEXMAX) return;
  SFORMAT &row = SFMDATA[SFEXINDEX];
  if (desc) {
    char *tag = tags[SFEXINDEX];
    PickTag(tag, desc, alt);
    row.desc = tag;
  } else {
    row.desc = nullptr;
  }
  row.v = v;
  row.s = type ? (s | SFMULTI) : s;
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
