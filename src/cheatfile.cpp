// The per-game cheat file: one cheat a line,
//
//   [S][C][:]aaaa:vv[:cc]:name
//
// S substitutes reads, C announces the compare value cc, a leading colon disables the cheat.
// The name starts at a fixed column after the prefixes (8, or 11 with C) and runs to the end
// of the line. The file comes from outside, so the reader bounds every line and field.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include "safefile.h"
#include "cheat.h"
#include "driver.h"
#include "file.h"
#include "general.h"
#include "memory.h"

enum { LINE_MAX = 2047, NAME_COLUMN = 8, NAME_COLUMN_COMPARE = 11 };

static const char kSaveError[] = "Error saving cheats.";

// Reads one line of at most LINE_MAX characters into buf (terminated, line feed dropped); the
// rest of a longer line is skipped so that it cannot pass for a line of its own. A zero byte
// becomes a control character so the line keeps its length. False at the end of the file.
static bool ReadLine(FILE *fp, char (&buf)[LINE_MAX + 1]) {
  size_t n = 0;
  int ch;
  bool any = false;
  while ((ch = std::getc(fp)) != EOF) {
    any = true;
    if (ch == '\n') break;
    if (n < LINE_MAX) buf[n++] = ch ? static_cast<char>(ch) : '\x01';
  }
  buf[n] = 0;
  return any;
}

// Blanks, then one to maxdigits hexadecimal digits (no sign, no 0x).
static bool ParseHex(const char *&p, int maxdigits, unsigned *out) {
  while (*p == ' ' || *p == '\t') p++;
  unsigned v = 0;
  int n = 0;
  for (int d; n < maxdigits && (d = CheatHexDigit(*p)) >= 0; n++, p++) v = v * 16 + d;
  *out = v;
  return n > 0;
}

static bool SkipColons(const char *&p) {
  if (*p != ':') return false;
  while (*p == ':') p++;
  return true;
}

static void ParseLine(const char *line) {
  const char *p = line;
  int type = CHEAT_PERIODIC, status = 1;
  bool hascompare = false;
  if (*p == 'S') {
    type = CHEAT_SUBSTITUTE;
    p++;
  }
  if (*p == 'C') {
    hascompare = true;
    p++;
  }
  if (*p == ':') {
    status = 0;
    p++;
  }
  const char *q = p;
  unsigned addr, val, compare = 0;
  if (!ParseHex(q, 4, &addr) || !SkipColons(q) || !ParseHex(q, 2, &val)) return;
  if (hascompare && (!SkipColons(q) || !ParseHex(q, 2, &compare))) return;

  size_t column = hascompare ? NAME_COLUMN_COMPARE : NAME_COLUMN;
  const char *from = std::strlen(p) > column ? p + column : "";
  char name[LINE_MAX + 1];
  size_t n = 0;
  for (; from[n] && from[n] != '\r' && from[n] != '\n'; n++) {
    unsigned char c = static_cast<unsigned char>(from[n]);
    name[n] = (c < 32 || c > 127) ? ' ' : static_cast<char>(c);
  }
  name[n] = 0;
  CheatAppend(name, static_cast<uint16>(addr), static_cast<uint8>(val),
              hascompare ? static_cast<int>(compare) : -1, type, status);
}

void ZORV_LoadGameCheats(FILE *override) {
  savecheats = 0;
  CheatUnhookAll();
  FILE *fp = override;
  if (!fp) {
    char *fn = ZORV_MakeFName(FNK_CHEAT, 0, nullptr);
    if (fn) {
      fp = ZORV_OpenSideFile(fn);
      ZORV_free(fn);
    }
  }
  if (fp) {
    char line[LINE_MAX + 1];
    while (ReadLine(fp, line)) ParseLine(line);
    if (fp != override) std::fclose(fp);
  }
  CheatRebuildHooks();
}

static int WriteOne(char *name, uint32 a, uint8 v, int compare, int s, int type, void *data) {
  FILE *fp = static_cast<FILE *>(data);
  if (type == CHEAT_SUBSTITUTE) std::fputc('S', fp);
  if (compare >= 0) std::fputc('C', fp);
  if (!s) std::fputc(':', fp);
  if (compare >= 0)
    std::fprintf(fp, "%04x:%02x:%02x:", a & 0xFFFF, v, compare & 0xFF);
  else
    std::fprintf(fp, "%04x:%02x:", a & 0xFFFF, v);
  // A control character in a name (a line break above all) would break the line apart.
  for (const char *c = name; *c; c++)
    std::fputc(static_cast<unsigned char>(*c) < 32 ? ' ' : *c, fp);
  std::fputc('\n', fp);
  return 1;
}

static bool WriteCheats(FILE *fp) {
  ZORVI_ListCheats(WriteOne, fp);
  return std::fflush(fp) == 0 && !std::ferror(fp);
}
static bool WriteCheatsTo(FILE *fp, void *) { return WriteCheats(fp); }

static bool HaveCheats(void) {
  return ZORVI_GetCheat(0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
}

// Writes the list beside the game's cheat file and moves it into place, so that a failed write
// leaves the old file as it was. An empty list removes the file.
static void SaveGameCheatFile(void) {
  char *fn = ZORV_MakeFName(FNK_CHEAT, 0, nullptr);
  if (!fn) {
    if (HaveCheats()) ZORVD_PrintError(kSaveError);
    return;
  }
  std::string name = fn;
  ZORV_free(fn);
  if (!HaveCheats()) {
    std::remove(name.c_str());
    return;
  }
  if (!ZORV_ReplaceFile(name.c_str(), WriteCheatsTo, nullptr)) ZORVD_PrintError(kSaveError);
}

void ZORV_FlushGameCheats(FILE *override, int nosave) {
  CheatSearchFree();
  if (override) {
    if (!WriteCheats(override)) ZORVD_PrintError(kSaveError);
  } else if (savecheats && !nosave) {
    SaveGameCheatFile();
  }
  CheatEmptyList();
  CheatUnhookAll();
  savecheats = 0;
}
