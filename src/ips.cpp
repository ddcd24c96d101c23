// IPS patches: "PATCH", then records of a 3-byte offset and a 2-byte size (both big-endian)
// followed by size bytes, or by a 2-byte count and a fill byte when size is 0, up to "EOF".
#include "ips.h"
#include <cstring>
#include "message.h"

static uint32 BigEndian(const uint8 *p, int n) {
  uint32 v = 0;
  for (int i = 0; i < n; i++) v = (v << 8) | p[i];
  return v;
}

static bool ReadAll(FILE *patch, uint8 *buf, size_t n) { return std::fread(buf, 1, n, patch) == n; }

enum PatchEnd { PATCH_EOF, PATCH_CUT, PATCH_NOMEM_NORMAL, PATCH_NOMEM_RLE };

// Applies records until the terminator or a failure; *count is the number applied.
static PatchEnd ApplyRecords(FILE *patch, MEMWRAP *dest, int *count) {
  // A record's bytes are read whole before anything changes, so a record cut off by the end
  // of the patch is never half applied.
  static uint8 record[0xFFFF];
  for (*count = 0;; ++*count) {
    uint8 head[5];
    if (!ReadAll(patch, head, 3)) return PATCH_CUT;
    if (std::memcmp(head, "EOF", 3) == 0) return PATCH_EOF;
    if (!ReadAll(patch, head + 3, 2)) return PATCH_CUT;
    const uint32 offset = BigEndian(head, 3);
    const uint32 size = BigEndian(head + 3, 2);
    if (size) {
      if (!ReadAll(patch, record, size)) return PATCH_CUT;
      if (!ZORV_MemWrapGrow(dest, offset + size)) return PATCH_NOMEM_NORMAL;
      std::memcpy(dest->data + offset, record, size);
    } else {
      uint8 run[3];  // count, then the fill byte
      if (!ReadAll(patch, run, 3)) return PATCH_CUT;
      const uint32 runcount = BigEndian(run, 2);
      if (!ZORV_MemWrapGrow(dest, offset + runcount)) return PATCH_NOMEM_RLE;
      if (runcount) std::memset(dest->data + offset, run[2], runcount);
    }
  }
}

void ApplyIPS(FILE *patch, MEMWRAP *dest) {
  ZORV_printf(" Applying IPS...\n");
  uint8 magic[5];
  if (ReadAll(patch, magic, 5) && std::memcmp(magic, "PATCH", 5) == 0) {
    int count;
    switch (ApplyRecords(patch, dest, &count)) {
      case PATCH_EOF: ZORV_printf(" IPS EOF:  Did %d patches\n\n", count); break;
      case PATCH_CUT: ZORV_printf(" Hard IPS end!\n"); break;
      case PATCH_NOMEM_NORMAL:
        ZORV_printf("  Oops.  IPS patch %d(type normal) goes beyond end of file.  Could not "
                    "allocate memory.\n", count);
        break;
      case PATCH_NOMEM_RLE:
        ZORV_printf("  Oops.  IPS patch %d(type RLE) goes beyond end of file.  Could not "
                    "allocate memory.\n", count);
        break;
    }
  }
  std::fclose(patch);
}
