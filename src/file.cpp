// The game file layer. Opening tries, in order: a zip archive (the entry is read into memory),
// a gzip file (decompressed into memory), a plain file (kept as a stdio stream unless a patch
// needs it in memory). Every memory copy is read in chunks into a buffer that grows with the
// bytes that actually arrive, so a size recorded in the file never decides an allocation.
#include "file.h"
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unzip.h>
#include <zlib.h>
#include <cstdio>
#include <cstring>
#include "driver.h"
#include "byteorder.h"
#include "ips.h"
#include "memory.h"
#include "message.h"

// ---- Side files ----

// The descriptor of fn opened without blocking, with *kind; -1 unless it is a regular file.
static int OpenRegular(const char *fn, ZorvFileKind *kind) {
  *kind = ZORVFK_MISSING;
  if (!fn || !*fn) return -1;
  int fd = open(fn, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return -1;
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    *kind = ZORVFK_OTHER;
    close(fd);
    return -1;
  }
  *kind = ZORVFK_REGULAR;
  return fd;
}

ZorvFileKind ZORV_FileKind(const char *fn) {
  ZorvFileKind kind;
  int fd = OpenRegular(fn, &kind);
  if (fd >= 0) close(fd);
  return kind;
}

FILE *ZORV_OpenSideFile(const char *fn) {
  ZorvFileKind kind;
  int fd = OpenRegular(fn, &kind);
  if (kind == ZORVFK_OTHER) ZORV_printf("\"%s\" is not a regular file; it was ignored.\n", fn);
  if (fd < 0) return nullptr;
  int fl = fcntl(fd, F_GETFL);
  if (fl >= 0) fcntl(fd, F_SETFL, fl & ~O_NONBLOCK);
  FILE *fp = fdopen(fd, "rb");
  if (!fp) close(fd);
  return fp;
}

// ---- Memory copies ----

static MEMWRAP *NewMemWrap(void) {
  MEMWRAP *m = static_cast<MEMWRAP *>(ZORV_malloc(sizeof(MEMWRAP)));
  if (m) *m = MEMWRAP{nullptr, 0, 0, 0};
  return m;
}

static void FreeMemWrap(MEMWRAP *m) {
  if (!m) return;
  ZORV_free(m->data);
  ZORV_free(m);
}

// Reads up to len bytes from a source: the count, 0 at its end, -1 on an error.
typedef int (*ChunkReader)(void *src, uint8 *buf, uint32 len);

// The whole of a source in a new memory copy, or null when the source fails, holds more than
// ZORV_MEMFILE_MAX bytes or memory runs out. hint, a size known to be real, sets the first
// allocation.
static MEMWRAP *ReadWhole(ChunkReader read, void *src, uint32 hint) {
  MEMWRAP *m = NewMemWrap();
  if (!m) return nullptr;
  if (hint && !ZORV_MemWrapReserve(m, hint < ZORV_MEMFILE_MAX ? hint : ZORV_MEMFILE_MAX)) goto fail;
  for (;;) {
    if (m->size == m->capacity) {
      if (m->size == ZORV_MEMFILE_MAX) {
        uint8 extra;
        if (read(src, &extra, 1) != 0) goto fail;  // larger than allowed, or an error
        return m;
      }
      if (!ZORV_MemWrapReserve(m, m->size + 1)) goto fail;
    }
    int n = read(src, m->data + m->size, m->capacity - m->size);
    if (n < 0) goto fail;
    if (n == 0) return m;
    m->size += static_cast<uint32>(n);
  }
fail:
  FreeMemWrap(m);
  return nullptr;
}

static int ReadStdio(void *src, uint8 *buf, uint32 len) {
  FILE *fp = static_cast<FILE *>(src);
  size_t n = std::fread(buf, 1, len, fp);
  if (n == 0 && std::ferror(fp)) return -1;
  return static_cast<int>(n);
}

// A stream that ends early reads as a plain end in zlib; its error code tells them apart.
static int ReadGzip(void *src, uint8 *buf, uint32 len) {
  gzFile gz = static_cast<gzFile>(src);
  int n = gzread(gz, buf, len);
  if (n == 0) {
    int err;
    gzerror(gz, &err);
    if (err != Z_OK) return -1;
  }
  return n < 0 ? -1 : n;
}

static int ReadZipEntry(void *src, uint8 *buf, uint32 len) {
  int n = unzReadCurrentFile(static_cast<unzFile>(src), buf, len);
  return n < 0 ? -1 : n;
}

// ---- Zip archives ----

static bool TailIs(const char *name, size_t len, const char *tail) {
  size_t t = std::strlen(tail);
  if (len < t) return false;
  const char *p = name + len - t;
  for (size_t i = 0; i < t; i++) {
    char a = p[i], b = tail[i];
    if (a >= 'A' && a <= 'Z') a = static_cast<char>(a - 'A' + 'a');
    if (b >= 'A' && b <= 'Z') b = static_cast<char>(b - 'A' + 'a');
    if (a != b) return false;
  }
  return true;
}

// The entry a loader wants: ext when given, else any game extension; ".unif" always.
static bool IsGameEntry(const char *name, const char *ext) {
  size_t len = std::strlen(name);
  if (TailIs(name, len, ".unif")) return true;
  if (len < 4) return false;
  if (ext) return std::strlen(ext) == 4 && TailIs(name, len, ext);
  static const char *const games[] = {".nes", ".fds", ".nsf", ".unf", ".nez"};
  for (const char *e : games)
    if (TailIs(name, len, e)) return true;
  return false;
}

// The archive is opened through the host's file service like every other file.
static voidpf ZCALLBACK OpenZipStream(voidpf, const void *filename, int mode) {
  if ((mode & ZLIB_FILEFUNC_MODE_READWRITEFILTER) != ZLIB_FILEFUNC_MODE_READ) return nullptr;
  return ZORVD_UTF8fopen(static_cast<const char *>(filename), "rb");
}

// Positions the archive on the entry to load: the first game entry, else the first entry.
static bool ChooseEntry(unzFile zf, const char *ext) {
  if (unzGoToFirstFile(zf) != UNZ_OK) return false;
  int r = UNZ_OK;
  while (r == UNZ_OK) {
    char name[512] = {};
    unz_file_info64 info;
    if (unzGetCurrentFileInfo64(zf, &info, name, sizeof name - 1, nullptr, 0, nullptr, 0) != UNZ_OK)
      break;
    if (IsGameEntry(name, ext)) return true;
    r = unzGoToNextFile(zf);
  }
  return unzGoToFirstFile(zf) == UNZ_OK;
}

// The chosen entry of an archive: its bytes must match the size and CRC the archive records.
static MEMWRAP *ReadZipEntryWhole(unzFile zf, const char *ext) {
  unz_file_info64 info;
  if (!ChooseEntry(zf, ext)) return nullptr;
  if (unzGetCurrentFileInfo64(zf, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK)
    return nullptr;
  if (info.uncompressed_size > ZORV_MEMFILE_MAX) return nullptr;
  if (unzOpenCurrentFile(zf) != UNZ_OK) return nullptr;
  MEMWRAP *m = ReadWhole(ReadZipEntry, zf, 0);
  // The CRC is checked on close once the recorded size has been read.
  bool whole = m && m->size == info.uncompressed_size;
  if (unzCloseCurrentFile(zf) != UNZ_OK) whole = false;
  if (!whole) {
    FreeMemWrap(m);
    return nullptr;
  }
  return m;
}

// 1 with *out set when path is a zip archive whose entry was read; 0 when it is no archive
// (also when it has no entry); -1 when it is one but its entry could not be read.
static int OpenZip(const char *path, const char *ext, MEMWRAP **out) {
  zlib_filefunc64_def funcs;
  fill_fopen64_filefunc(&funcs);
  funcs.zopen64_file = OpenZipStream;
  unzFile zf = unzOpen2_64(path, &funcs);
  if (!zf) return 0;
  // An end record without a single entry behind it is no archive: a game image's data can
  // hold those bytes by chance.
  if (unzGoToFirstFile(zf) != UNZ_OK) {
    unzClose(zf);
    return 0;
  }
  *out = ReadZipEntryWhole(zf, ext);
  unzClose(zf);
  return *out ? 1 : -1;
}

// ---- Gzip files ----

// A gzip reader on fp's file (which it always closes), or null when fp holds no gzip data.
static gzFile OpenGzip(FILE *fp, const char *mode) {
  uint8 magic[3];
  bool isgz = std::fread(magic, 1, 3, fp) == 3 && magic[0] == 0x1F && magic[1] == 0x8B &&
              magic[2] == 0x08;  // the gzip magic and the deflate method
  int fd = isgz ? dup(fileno(fp)) : -1;
  std::fclose(fp);
  if (fd < 0) return nullptr;
  gzFile gz = nullptr;
  if (lseek(fd, 0, SEEK_SET) == 0) gz = gzdopen(fd, mode);
  if (!gz) close(fd);
  return gz;
}

// ---- Opening and closing ----

// A plain file read whole: its size, taken first, must lie within the bound.
static MEMWRAP *ReadPlainWhole(FILE *fp) {
  long size = -1;
  if (std::fseek(fp, 0, SEEK_END) == 0) size = std::ftell(fp);
  std::rewind(fp);
  if (size < 0 || size > static_cast<long>(ZORV_MEMFILE_MAX)) return nullptr;
  return ReadWhole(ReadStdio, fp, static_cast<uint32>(size));
}

// Opens path as a zip archive, a gzip file or a plain file, in that order: *mem gets the
// memory copy, or *plain the stream of a plain file when inmemory is false. *type says which.
static bool OpenSource(const char *path, const char *mode, const char *ext, bool inmemory,
                       uint32 *type, FILE **plain, MEMWRAP **mem) {
  switch (OpenZip(path, ext, mem)) {
    case 1: *type = ZORVF_ZIP; return true;
    case -1: return false;
    default: break;
  }
  if (FILE *fp = ZORVD_UTF8fopen(path, "rb")) {
    if (gzFile gz = OpenGzip(fp, mode)) {
      *mem = ReadWhole(ReadGzip, gz, 0);
      gzclose(gz);
      *type = ZORVF_GZIP;
      return *mem != nullptr;
    }
  }
  FILE *fp = ZORVD_UTF8fopen(path, mode);
  if (!fp) return false;
  std::fseek(fp, 0, SEEK_SET);
  *type = ZORVF_PLAIN;
  if (!inmemory) {
    *plain = fp;
    return true;
  }
  *mem = ReadPlainWhole(fp);
  std::fclose(fp);
  return *mem != nullptr;
}

ZORVFILE *ZORV_fopen(const char *path, const char *ipsfn, const char *mode, const char *ext) {
  if (!path || !mode) return nullptr;
  if (ZORV_FileKind(path) == ZORVFK_OTHER) return nullptr;
  FILE *ips = nullptr;
  if (ipsfn && std::strchr(mode, 'r')) ips = ZORV_OpenSideFile(ipsfn);
  ZORVFILE *f = static_cast<ZORVFILE *>(ZORV_malloc(sizeof(ZORVFILE)));
  uint32 type = ZORVF_PLAIN;
  FILE *plain = nullptr;
  MEMWRAP *mem = nullptr;
  if (!f || !OpenSource(path, mode, ext, ips != nullptr, &type, &plain, &mem)) {
    if (ips) std::fclose(ips);
    ZORV_free(f);
    return nullptr;
  }
  if (ips) {
    ApplyIPS(ips, mem);
    if (type != ZORVF_ZIP) type = ZORVF_PATCHED;
  }
  f->fp = plain ? static_cast<void *>(plain) : mem;
  f->type = type;
  return f;
}

static inline bool InMemory(const ZORVFILE *f) { return f->type != ZORVF_PLAIN; }
static inline MEMWRAP *Mem(ZORVFILE *f) { return static_cast<MEMWRAP *>(f->fp); }
static inline FILE *Stdio(ZORVFILE *f) { return static_cast<FILE *>(f->fp); }

int ZORV_fclose(ZORVFILE *f) {
  if (!f) return 0;
  if (InMemory(f))
    FreeMemWrap(Mem(f));
  else
    std::fclose(Stdio(f));
  ZORV_free(f);
  return 1;
}

// ---- Reading ----

uint64 ZORV_fread(void *ptr, size_t size, size_t nmemb, ZORVFILE *f) {
  if (!InMemory(f)) return std::fread(ptr, size, nmemb, Stdio(f));
  MEMWRAP *m = Mem(f);
  if (!size || !nmemb || m->location >= m->size) return 0;
  const uint32 left = m->size - m->location;
  // A request past the end copies what remains and counts its whole elements.
  if (nmemb > left / size) {
    std::memcpy(ptr, m->data + m->location, left);
    m->location = m->size;
    return left / size;
  }
  const size_t total = size * nmemb;  // at most left: no overflow
  std::memcpy(ptr, m->data + m->location, total);
  m->location += static_cast<uint32>(total);
  return nmemb;
}

uint64 ZORV_fwrite(const void *ptr, size_t size, size_t nmemb, ZORVFILE *f) {
  if (InMemory(f)) return 0;
  return std::fwrite(ptr, size, nmemb, Stdio(f));
}

int ZORV_fseek(ZORVFILE *f, long offset, int whence) {
  if (!InMemory(f)) return std::fseek(Stdio(f), offset, whence) == 0 ? 0 : -1;
  MEMWRAP *m = Mem(f);
  int64 target;
  switch (whence) {
    case SEEK_SET:
      // From the start the target must lie before the end.
      if (offset < 0 || offset >= static_cast<int64>(m->size)) return -1;
      target = offset;
      break;
    case SEEK_CUR: target = static_cast<int64>(m->location) + offset; break;
    case SEEK_END: target = static_cast<int64>(m->size) + offset; break;
    default: return -1;
  }
  if (target < 0 || target > static_cast<int64>(m->size)) return -1;
  m->location = static_cast<uint32>(target);
  return 0;
}

long ZORV_ftell(ZORVFILE *f) {
  if (InMemory(f)) return static_cast<long>(Mem(f)->location);
  return std::ftell(Stdio(f));
}

void ZORV_rewind(ZORVFILE *f) {
  if (InMemory(f))
    Mem(f)->location = 0;
  else
    std::rewind(Stdio(f));
}

int ZORV_read32le(uint32 *Bufo, ZORVFILE *f) {
  if (!InMemory(f)) return read32le(Bufo, Stdio(f));
  MEMWRAP *m = Mem(f);
  if (m->size - m->location < 4) return 0;
  *Bufo = ZORV_de32lsb(m->data + m->location);
  m->location += 4;
  return 1;
}

int ZORV_read16le(char *d, ZORVFILE *f) {
  if (!InMemory(f)) return read16le(d, Stdio(f)) ? 1 : 0;
  MEMWRAP *m = Mem(f);
  if (m->size - m->location < 2) return 0;
  d[0] = static_cast<char>(m->data[m->location]);
  d[1] = static_cast<char>(m->data[m->location + 1]);
  m->location += 2;
  return 1;
}

int ZORV_fgetc(ZORVFILE *f) {
  if (!InMemory(f)) {
    int c = std::fgetc(Stdio(f));
    return c == EOF ? -1 : c;
  }
  MEMWRAP *m = Mem(f);
  if (m->location >= m->size) return -1;
  return m->data[m->location++];
}

long ZORV_fgetsize(ZORVFILE *f) {
  if (InMemory(f)) return static_cast<long>(Mem(f)->size);
  FILE *fp = Stdio(f);
  long pos = std::ftell(fp);
  if (pos < 0 || std::fseek(fp, 0, SEEK_END) != 0) return -1;
  long size = std::ftell(fp);
  std::fseek(fp, pos, SEEK_SET);
  return size;
}

int ZORV_fisarchive(ZORVFILE *f) { return f->type == ZORVF_ZIP; }
