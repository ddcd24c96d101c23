// Configuration records: key (at most 255 characters and a NUL), value length L (32-bit,
// least significant byte first), L value bytes. No header, padding or trailer.
//
// A file is outside data: a record is taken only when it is whole, a fixed-size value only when
// L is the variable's size, a text only when 1 <= L <= 4096 and it ends in its NUL. When a key
// occurs more than once the last usable record wins, and the value it replaces is freed.
#include "safefile.h"
#include "config.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "secret.h"

char *CfgStrDup(const char *s) {
  if (!s) return nullptr;
  size_t n = strlen(s) + 1;
  char *d = static_cast<char *>(malloc(n));
  if (d) memcpy(d, s, n);
  return d;
}

static void PutRecord(std::string &out, const char *key, const void *data, uint32 len) {
  out.append(key, strlen(key) + 1);
  const uint8 l[4] = {uint8(len), uint8(len >> 8), uint8(len >> 16), uint8(len >> 24)};
  out.append(reinterpret_cast<const char *>(l), 4);
  out.append(static_cast<const char *>(data), len);
}

static void SaveRows(const CFGSTRUCT *t, std::string &out) {
  for (; t->ptr; t++) {
    if (!t->name) {
      SaveRows(static_cast<const CFGSTRUCT *>(t->ptr), out);
      continue;
    }
    if (t->len > 0) {
      PutRecord(out, t->name, t->ptr, static_cast<uint32>(t->len));
      continue;
    }
    const char *s = *static_cast<char *const *>(t->ptr);
    if (!s) continue;
    if (t->len == CFG_PROTECTED) {
      // Never stored in clear: without a key the row is left out.
      std::string sealed;
      if (!SealSecret(s, &sealed)) continue;
      PutRecord(out, t->name, sealed.c_str(), static_cast<uint32>(sealed.size() + 1));
      continue;
    }
    PutRecord(out, t->name, s, static_cast<uint32>(strlen(s) + 1));
  }
}

std::string SaveParse(const CFGSTRUCT *table) {
  std::string out;
  SaveRows(table, out);
  return out;
}

namespace {
struct Record {
  std::string key;
  size_t off;  // of the value
  uint32 len;
};

// Splits the file into whole records; a cut-off record or an over-long key ends the list.
std::vector<Record> ScanRecords(const std::string &f) {
  std::vector<Record> recs;
  size_t p = 0;
  while (p < f.size()) {
    size_t lim = f.size() - p < size_t(CFG_MAXKEY) ? f.size() - p : size_t(CFG_MAXKEY);
    const void *nul = memchr(f.data() + p, 0, lim);
    if (!nul) break;
    size_t klen = static_cast<const char *>(nul) - (f.data() + p);
    size_t lp = p + klen + 1;
    if (f.size() - lp < 4) break;
    const uint8 *l = reinterpret_cast<const uint8 *>(f.data() + lp);
    uint32 len = l[0] | (l[1] << 8) | (l[2] << 16) | (uint32(l[3]) << 24);
    if (f.size() - (lp + 4) < len) break;
    recs.push_back({f.substr(p, klen), lp + 4, len});
    p = lp + 4 + len;
  }
  return recs;
}

bool UsableText(const std::string &f, const Record &r) {
  return r.len >= 1 && r.len <= CFG_MAXTEXT && f[r.off + r.len - 1] == '\0';
}

void SetText(char **var, char *value) {
  free(*var);
  *var = value;
}

void LoadRows(const CFGSTRUCT *t, const std::string &f, const std::vector<Record> &recs) {
  for (; t->ptr; t++) {
    if (!t->name) {
      LoadRows(static_cast<const CFGSTRUCT *>(t->ptr), f, recs);
      continue;
    }
    const Record *hit = nullptr;
    for (const Record &r : recs) {
      if (r.key != t->name) continue;
      bool ok = t->len > 0 ? r.len == static_cast<uint32>(t->len) : UsableText(f, r);
      if (ok) hit = &r;
    }
    if (!hit) continue;
    if (t->len > 0) {
      memcpy(t->ptr, f.data() + hit->off, hit->len);
      continue;
    }
    char **var = static_cast<char **>(t->ptr);
    // The text ends at its first NUL; bytes after an inner NUL are not part of it.
    std::string text(f.data() + hit->off);
    if (t->len == CFG_PROTECTED) {
      std::string clear;
      if (!OpenSecret(text, &clear)) continue;
      text = clear;
    }
    char *v = CfgStrDup(text.c_str());
    if (v) SetText(var, v);
  }
}
}  // namespace

void LoadParse(const CFGSTRUCT *table, const std::string &file) {
  LoadRows(table, file, ScanRecords(file));
}

int SaveZORVConfig(const char *filename, const CFGSTRUCT *table) {
  if (!filename || !*filename) return 0;
  std::string bytes = SaveParse(table);
  auto write = [](FILE *fp, void *ctx) {
    const std::string *b = static_cast<const std::string *>(ctx);
    return std::fwrite(b->data(), 1, b->size(), fp) == b->size();
  };
  return ZORV_ReplaceFile(filename, write, &bytes, 0600) ? 1 : 0;  // it may hold a password
}

// Larger files are not configuration files of this program; only their start is read.
enum { CFG_MAXFILE = 16 << 20 };

int LoadZORVConfig(const char *filename, const CFGSTRUCT *table) {
  if (!filename) return 0;
  FILE *fp = fopen(filename, "rb");
  if (!fp) return 0;
  std::string f;
  char buf[65536];
  size_t n;
  while (f.size() < CFG_MAXFILE && (n = fread(buf, 1, sizeof buf, fp)) > 0) f.append(buf, n);
  fclose(fp);
  if (f.size() > CFG_MAXFILE) f.resize(CFG_MAXFILE);
  LoadParse(table, f);
  return 1;
}

void FreeConfigTexts(const CFGSTRUCT *t) {
  for (; t->ptr; t++) {
    if (!t->name) {
      FreeConfigTexts(static_cast<const CFGSTRUCT *>(t->ptr));
      continue;
    }
    if (t->len > 0) continue;
    char **var = static_cast<char **>(t->ptr);
    free(*var);
    *var = nullptr;
  }
}
