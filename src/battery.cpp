// Battery saves. The file is the four battery areas of the cartridge record, in order, raw,
// skipping null areas; no header. It is written to "<name>.tmp" beside the save, flushed to disk
// and then renamed over the old save, so a failed or interrupted write never costs the old one.
#include "battery.h"
#include <cstdio>
#include <cstring>
#include <string>
#include "driver.h"
#include "general.h"
#include "memory.h"
#include "message.h"
#ifdef _WIN32
#include <io.h>
#include <windows.h>
#else
#include <unistd.h>
#endif

static bool HasBattery(const CartInfo *info) { return info->battery && info->SaveGame[0]; }

#ifdef _WIN32
static std::wstring Wide(const char *s) {
  int n = MultiByteToWideChar(CP_UTF8, 0, s, -1, nullptr, 0);
  std::wstring w(n > 0 ? n : 1, L'\0');
  if (n > 0) MultiByteToWideChar(CP_UTF8, 0, s, -1, &w[0], n);
  return w;
}
static bool ReplaceFile(const char *from, const char *to) {
  return MoveFileExW(Wide(from).c_str(), Wide(to).c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}
static void RemoveFile(const char *name) { _wremove(Wide(name).c_str()); }
static bool SyncFile(FILE *fp) { return _commit(_fileno(fp)) == 0; }
#else
static bool ReplaceFile(const char *from, const char *to) { return std::rename(from, to) == 0; }
static void RemoveFile(const char *name) { std::remove(name); }
static bool SyncFile(FILE *fp) { return fsync(fileno(fp)) == 0; }
#endif

// A save that exists but may not be changed (write-protected) is left alone: replacing it by a
// rename would get round the protection.
static bool MayReplace(const char *fn) {
  FILE *fp = ZORVD_UTF8fopen(fn, "rb");
  if (!fp) return true;
  std::fclose(fp);
  fp = ZORVD_UTF8fopen(fn, "r+b");
  if (!fp) return false;
  std::fclose(fp);
  return true;
}

static bool WriteAreas(const char *tmp, const CartInfo *info) {
  FILE *fp = ZORVD_UTF8fopen(tmp, "wb");
  if (!fp) return false;
  bool ok = true;
  for (int x = 0; x < 4 && ok; x++) {
    if (!info->SaveGame[x] || !info->SaveGameLen[x]) continue;
    ok = std::fwrite(info->SaveGame[x], 1, info->SaveGameLen[x], fp) == info->SaveGameLen[x];
  }
  ok = ok && std::fflush(fp) == 0 && SyncFile(fp);
  ok = (std::fclose(fp) == 0) && ok;
  if (!ok) RemoveFile(tmp);
  return ok;
}

void ZORV_SaveGameSave(CartInfo *info) {
  if (!HasBattery(info)) return;
  char *fn = ZORV_MakeFName(FNK_SAV, 0, "sav");
  if (!fn) return;
  std::string tmp = std::string(fn) + ".tmp";
  bool ok = MayReplace(fn) && WriteAreas(tmp.c_str(), info);
  if (ok && !ReplaceFile(tmp.c_str(), fn)) {
    RemoveFile(tmp.c_str());
    ok = false;
  }
  if (!ok) {
    ZORV_PrintError("WRAM file \"%s\" cannot be written to.\n", fn);
  }
  ZORV_free(fn);
}

void ZORV_LoadGameSave(CartInfo *info) {
  if (!HasBattery(info)) return;
  char *fn = ZORV_MakeFName(FNK_SAV, 0, "sav");
  if (!fn) return;
  FILE *fp = ZORVD_UTF8fopen(fn, "rb");
  ZORV_free(fn);
  if (!fp) return;
  for (int x = 0; x < 4; x++) {
    if (!info->SaveGame[x]) continue;
    if (std::fread(info->SaveGame[x], 1, info->SaveGameLen[x], fp) != info->SaveGameLen[x]) break;
  }
  std::fclose(fp);
}
