// File names and data folders. Every name is a folder joined to a leaf with "/": the kind's
// override folder when the host set one, else a subfolder of the base folder.
#include "general.h"
#include <cstdio>
#include <cstring>
#include <string_view>
#include "driver.h"
#include "file.h"
#include "git.h"
#include "md5.h"
#include "memory.h"

std::string BaseDirectory;
std::string FileBaseDirectory;
std::string FileBase;
std::string FileExt;

// Per-kind folder overrides (DirOverrideKind), copied so the host's text may go away.
static std::string odirs[ZORVIOD__COUNT];
static bool odirset[ZORVIOD__COUNT];

void ZORVI_SetBaseDirectory(const char *dir) { BaseDirectory = dir ? dir : ""; }

bool ZORV_SetDirOverride(int which, const char *n) {
  if (which < 0 || which >= ZORVIOD__COUNT) return false;
  odirset[which] = n != nullptr;
  odirs[which] = n ? n : "";
  return true;
}

void GetFileBase(const char *f) {
  std::string_view path = f ? f : "";
  size_t sep = path.find_last_of("\\/");
  size_t start = sep == std::string_view::npos ? 0 : sep + 1;
  std::string_view dir = start ? path.substr(0, sep) : std::string_view(".");
  FileBaseDirectory.assign(dir.data(), dir.size());
  // A dot at the very start of the name does not begin an extension.
  size_t dot = path.rfind('.');
  if (dot == std::string_view::npos || dot <= start) dot = path.size();
  FileBase.assign(path.data() + start, dot - start);
  FileExt.assign(path.data() + dot, path.size() - dot);
}

static std::string JoinPath(std::string_view dir, std::string_view leaf) {
  std::string r;
  r.reserve(dir.size() + 1 + leaf.size());
  r.append(dir).append(1, '/').append(leaf);
  return r;
}

// A data folder the host set; empty stands for the current folder, so that no name of the
// core's own files ever lands at the file system's root.
static std::string_view DataFolder(const std::string &dir) {
  return dir.empty() ? std::string_view(".") : std::string_view(dir);
}

// The folder of a kind: its override when set, else the base folder's subfolder sub.
static std::string KindFolder(int which, const char *sub) {
  if (odirset[which]) return std::string(DataFolder(odirs[which]));
  return JoinPath(DataFolder(BaseDirectory), sub);
}

static bool FileExists(const std::string &name) {
  return ZORV_FileKind(name.c_str()) != ZORVFK_MISSING;
}

// The loaded game's digest in its file-name form; false when no game is loaded.
static bool GameDigest(std::string *out) {
  if (!ZORVGameInfo) return false;
  *out = md5_asciistr(ZORVGameInfo->MD5);
  return true;
}

// Battery saves and movies keep a plain name whose file already exists; new files carry the
// game's digest so games of the same file name stay apart.
static bool PlainOrDigest(std::string *name, const std::string &folder, const std::string &plain,
                          const std::string &digestprefix, const std::string &digestsuffix) {
  *name = JoinPath(folder, plain);
  if (FileExists(*name)) return true;
  std::string md5;
  if (!GameDigest(&md5)) return false;
  *name = JoinPath(folder, digestprefix + md5 + digestsuffix);
  return true;
}

static bool BuildName(int type, int id1, const char *cd1, std::string *name) {
  const std::string id = std::to_string(id1);
  const std::string ext = cd1 ? cd1 : "";
  std::string md5;
  switch (type) {
    case FNK_STATE:
      *name = JoinPath(KindFolder(ZORVIOD_STATE, "zvs"), FileBase + ".zv" + id);
      return true;
    case FNK_SNAP:
      if (FSettings.SnapName)
        *name = JoinPath(KindFolder(ZORVIOD_SNAPS, "snaps"), FileBase + "-" + id + "." + ext);
      else
        *name = JoinPath(KindFolder(ZORVIOD_SNAPS, "snaps"), id + "." + ext);
      return true;
    case FNK_SAV:
      return PlainOrDigest(name, KindFolder(ZORVIOD_NV, "sav"), FileBase + "." + ext,
                           FileBase + ".", "." + ext);
    case FNK_CHEAT:
      *name = JoinPath(KindFolder(ZORVIOD_CHEATS, "cheats"), FileBase + ".cht");
      return true;
    case FNK_FDSROM:
      *name = JoinPath(DataFolder(BaseDirectory), "disksys.rom");
      return true;
    case FNK_PALETTE:
      *name = JoinPath(KindFolder(ZORVIOD_MISC, "gameinfo"), FileBase + ".pal");
      return true;
    case FNK_GGROM:
      *name = JoinPath(DataFolder(BaseDirectory), "gg.rom");
      return true;
    case FNK_IPS:
      *name = JoinPath(FileBaseDirectory, FileBase + FileExt + ".ips");
      return true;
    case FNK_FDS:
      if (!GameDigest(&md5)) return false;
      *name = JoinPath(KindFolder(ZORVIOD_NV, "sav"), FileBase + "." + md5 + ".fds");
      return true;
    case FNK_MOVIE:
      return PlainOrDigest(name, KindFolder(ZORVIOD_STATE, "zvs"), FileBase + "." + id + ".zvm",
                           FileBase + ".", "." + id + ".zvm");
    case FNK_NPTEMP:
      *name = JoinPath(DataFolder(BaseDirectory), "m590plqd94fo.tmp");
      return true;
    default:
      return false;
  }
}

char *ZORV_MakeFName(int type, int id1, const char *cd1) {
  std::string name;
  if (!BuildName(type, id1, cd1, &name)) return nullptr;
  char *r = static_cast<char *>(ZORV_malloc(static_cast<uint32>(name.size() + 1)));
  if (!r) return nullptr;
  std::memcpy(r, name.c_str(), name.size() + 1);
  return r;
}

uint32 uppow2(uint32 n) {
  if (n > 0x80000000u) return 0;
  uint32 p = 1;
  while (p < n) p <<= 1;
  return n ? p : 0;
}
