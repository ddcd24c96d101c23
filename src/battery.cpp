// Battery saves. The file is the four battery areas of the cartridge record, in order, raw,
// skipping null areas; no header. It is written to "<name>.tmp" beside the save, flushed to disk
// and then renamed over the old save, so a failed or interrupted write never costs the old one.
#include "battery.h"
#include <unistd.h>
#include <cstdio>
#include <cstring>
#include <string>
#include "driver.h"
#include "file.h"
#include "general.h"
#include "memory.h"
#include "message.h"
#include "safefile.h"
static bool HasBattery(const CartInfo *info) { return info->battery && info->SaveGame[0]; }

// A save that exists but may not be changed (write-protected) is left alone: replacing it by a
// rename would get round the protection.
// Asked without opening the file, which could block on a pipe.
static bool MayReplace(const char *fn) { return access(fn, F_OK) != 0 || access(fn, W_OK) == 0; }

static bool WriteAreas(FILE *fp, void *ctx) {
  const CartInfo *info = static_cast<const CartInfo *>(ctx);
  for (int x = 0; x < 4; x++) {
    if (!info->SaveGame[x] || !info->SaveGameLen[x]) continue;
    if (std::fwrite(info->SaveGame[x], 1, info->SaveGameLen[x], fp) != info->SaveGameLen[x])
      return false;
  }
  return true;
}

void ZORV_SaveGameSave(CartInfo *info) {
  if (!HasBattery(info)) return;
  char *fn = ZORV_MakeFName(FNK_SAV, 0, "sav");
  if (!fn) return;
  const bool ok = MayReplace(fn) && ZORV_ReplaceFile(fn, WriteAreas, info);
  if (!ok) {
    ZORV_PrintError("WRAM file \"%s\" cannot be written to.\n", fn);
  }
  ZORV_free(fn);
}

void ZORV_LoadGameSave(CartInfo *info) {
  if (!HasBattery(info)) return;
  char *fn = ZORV_MakeFName(FNK_SAV, 0, "sav");
  if (!fn) return;
  FILE *fp = ZORV_OpenSideFile(fn);
  ZORV_free(fn);
  if (!fp) return;
  for (int x = 0; x < 4; x++) {
    if (!info->SaveGame[x]) continue;
    if (std::fread(info->SaveGame[x], 1, info->SaveGameLen[x], fp) != info->SaveGameLen[x]) break;
  }
  std::fclose(fp);
}
