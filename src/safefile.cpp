#include "safefile.h"
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

// The file a name stands for: symbolic links followed (relative ones from their own folder),
// at most 32 deep. False for a loop or an unreadable link.
static bool ResolveLinks(std::string name, std::string *out) {
  for (int depth = 0; depth < 32; depth++) {
    struct stat st;
    if (lstat(name.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
      *out = name;
      return true;
    }
    char buf[PATH_MAX];
    ssize_t n = readlink(name.c_str(), buf, sizeof buf - 1);
    if (n <= 0) return false;
    std::string link(buf, static_cast<size_t>(n));
    if (link[0] != '/') {
      size_t sep = name.find_last_of('/');
      if (sep != std::string::npos) link = name.substr(0, sep + 1) + link;
    }
    name = link;
  }
  return false;
}

bool ZORV_SafeOpen(ZORV_SafeFile *sf, const char *fn, unsigned mode) {
  *sf = ZORV_SafeFile{};
  if (!fn || !*fn) return false;
  std::string target;
  if (!ResolveLinks(fn, &target)) return false;
  unsigned bits = mode;
  struct stat st;
  const bool exists = stat(target.c_str(), &st) == 0;
  if (exists) {
    if (!S_ISREG(st.st_mode)) return false;
    bits = st.st_mode & 07777 & ~unsigned(S_ISUID | S_ISGID);
    if (mode != 0666) bits &= mode;  // a private file never widens
  }
  const std::string tmp = target + ".tmp";
  // A link left at the temporary name is never followed.
  int fd = open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, bits);
  if (fd < 0) return false;
  // An older temporary file keeps no other rights; an old file's rights pass on whole.
  if (exists || mode != 0666) fchmod(fd, bits);
  FILE *fp = fdopen(fd, "wb");
  if (!fp) {
    close(fd);
    unlink(tmp.c_str());
    return false;
  }
  sf->fp = fp;
  sf->target = target;
  sf->tmp = tmp;
  return true;
}

bool ZORV_SafeCommit(ZORV_SafeFile *sf) {
  if (!sf->fp) return false;
  FILE *fp = sf->fp;
  sf->fp = nullptr;
  bool ok = !std::ferror(fp);
  ok = std::fflush(fp) == 0 && ok;
  ok = fsync(fileno(fp)) == 0 && ok;
  ok = std::fclose(fp) == 0 && ok;
  ok = ok && std::rename(sf->tmp.c_str(), sf->target.c_str()) == 0;
  if (!ok) unlink(sf->tmp.c_str());
  return ok;
}

void ZORV_SafeAbort(ZORV_SafeFile *sf) {
  if (!sf->fp) return;
  std::fclose(sf->fp);
  sf->fp = nullptr;
  unlink(sf->tmp.c_str());
}

bool ZORV_ReplaceFile(const char *fn, bool (*write)(FILE *fp, void *ctx), void *ctx,
                      unsigned mode) {
  ZORV_SafeFile sf;
  if (!ZORV_SafeOpen(&sf, fn, mode)) return false;
  if (!write(sf.fp, ctx)) {
    ZORV_SafeAbort(&sf);
    return false;
  }
  return ZORV_SafeCommit(&sf);
}
