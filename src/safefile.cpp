#include "safefile.h"
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <string>

bool ZORV_ReplaceFile(const char *fn, bool (*write)(FILE *fp, void *ctx), void *ctx,
                      unsigned mode) {
  if (!fn || !*fn) return false;
  const std::string tmp = std::string(fn) + ".tmp";
  // A link left at the temporary name is never followed.
  int fd = open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, mode);
  if (fd < 0) return false;
  if (mode != 0666) fchmod(fd, mode);  // an older temporary file keeps no wider rights
  FILE *fp = fdopen(fd, "wb");
  if (!fp) {
    close(fd);
    unlink(tmp.c_str());
    return false;
  }
  bool ok = write(fp, ctx);
  ok = std::fflush(fp) == 0 && ok;
  ok = fsync(fileno(fp)) == 0 && ok;
  ok = std::fclose(fp) == 0 && ok;
  ok = ok && std::rename(tmp.c_str(), fn) == 0;
  if (!ok) unlink(tmp.c_str());
  return ok;
}
