// Secrets sealed with crypto_secretbox (XSalsa20-Poly1305) under a random per-user key.
// Stored form: the marker "\x01zs1:" and the hex digits of nonce || box.
#include "secret.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

// Converts a secret between clear text and the form kept in storage. SealSecret gets the key from
// GetKey, which creates the key file on first use, and encrypts under a fresh nonce; OpenSecret
// reverses this with an existing key and passes unmarked text through. Sealed values depend on
// that file: once it is lost or replaced, they no longer open.
static const char kMarker[] = "\x01zs1:";
static const size_t kMarkerLen = sizeof(kMarker) - 1;

std::string SecretKeyFile(void) {
  const char *x = getenv("XDG_CONFIG_HOME");
  std::string base;
  // A relative XDG_CONFIG_HOME is ignored in favour of HOME; with neither usable the name is empty
  // and GetKey fails.
  if (x && *x == '/') {
    base = x;
  } else {
    const char *h = getenv("HOME");
    if (!h || !*h) return {};
    base = std::string(h) + "/.config";
  }
  return base + "/zorvane/key";
}

static bool MakeDirs(const std::string &dir) {
  // Each missing level is made private to the user.
  for (size_t p = 1; p <= dir.size(); p++) {
    if (p == dir.size() || dir[p] == '/') {
      std::string part = dir.substr(0, p);
      // For /a/b this tries /a, then /a/b; a level that already exists is fine.
      if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
    }
  }
  return true;
}

static bool ReadKey(const std::string &fn, unsigned char key[crypto_secretbox_KEYBYTES]) {
  int fd = open(fn.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st;
  // Checked on the open descriptor, so the answers belong to the very file that is read.
  bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
            st.st_size == static_cast<off_t>(crypto_secretbox_KEYBYTES) && st.st_uid == geteuid();
  if (ok) {
    if (st.st_mode & 077) fchmod(fd, 0600);
    ok = read(fd, key, crypto_secretbox_KEYBYTES) == static_cast<ssize_t>(crypto_secretbox_KEYBYTES);
  }
  close(fd);
  return ok;
}

// The user's key, made on first use.
static bool GetKey(unsigned char key[crypto_secretbox_KEYBYTES], bool create) {
  if (sodium_init() < 0) return false;
  std::string fn = SecretKeyFile();
  if (fn.empty()) return false;
  if (ReadKey(fn, key)) return true;
  if (!create) return false;
  if (!MakeDirs(fn.substr(0, fn.rfind('/')))) return false;
  int fd = open(fn.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  // O_EXCL lets just one process create the file; one that loses the race reads the winner's key
  // instead.
  if (fd < 0) return errno == EEXIST && ReadKey(fn, key);
  randombytes_buf(key, crypto_secretbox_KEYBYTES);
  bool ok = write(fd, key, crypto_secretbox_KEYBYTES) == static_cast<ssize_t>(crypto_secretbox_KEYBYTES);
  ok = (close(fd) == 0) && ok;
  // A short file left behind would fail ReadKey's size test and also block O_EXCL, so no key could
  // be made again.
  if (!ok) {
    unlink(fn.c_str());
    sodium_memzero(key, crypto_secretbox_KEYBYTES);
  }
  return ok;
}

bool IsSealed(const std::string &stored) { return stored.compare(0, kMarkerLen, kMarker) == 0; }

bool SealSecret(const std::string &clear, std::string *sealed) {
  unsigned char key[crypto_secretbox_KEYBYTES];
  if (!GetKey(key, true)) return false;
  // 24 nonce bytes, 16 of authentication tag, then the text: 5 characters give 45 bytes and 90 hex
  // digits.
  std::string bin(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + clear.size(), '\0');
  unsigned char *nonce = reinterpret_cast<unsigned char *>(&bin[0]);
  randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
  crypto_secretbox_easy(nonce + crypto_secretbox_NONCEBYTES,
                        reinterpret_cast<const unsigned char *>(clear.data()), clear.size(), nonce,
                        key);
  sodium_memzero(key, sizeof key);
  // One extra byte for the terminating NUL that sodium_bin2hex writes, cut off below.
  std::string hex(bin.size() * 2 + 1, '\0');
  sodium_bin2hex(&hex[0], hex.size(), reinterpret_cast<const unsigned char *>(bin.data()),
                 bin.size());
  hex.resize(bin.size() * 2);
  *sealed = std::string(kMarker) + hex;
  return true;
}

bool OpenSecret(const std::string &stored, std::string *clear) {
  if (!IsSealed(stored)) {
    *clear = stored;
    return true;
  }
  const std::string hex = stored.substr(kMarkerLen);
  std::string bin(hex.size() / 2, '\0');
  size_t binlen = 0;
  if (hex.size() % 2 ||
      sodium_hex2bin(reinterpret_cast<unsigned char *>(&bin[0]), bin.size(), hex.data(),
                     hex.size(), nullptr, &binlen, nullptr) != 0 ||
      binlen != bin.size() || binlen < crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES)
    return false;
  unsigned char key[crypto_secretbox_KEYBYTES];
  // No key is created here, since a new one could not open an old box.
  if (!GetKey(key, false)) return false;
  const unsigned char *nonce = reinterpret_cast<const unsigned char *>(bin.data());
  std::string out(binlen - crypto_secretbox_NONCEBYTES - crypto_secretbox_MACBYTES, '\0');
  int r = crypto_secretbox_open_easy(reinterpret_cast<unsigned char *>(&out[0]),
                                     nonce + crypto_secretbox_NONCEBYTES,
                                     binlen - crypto_secretbox_NONCEBYTES, nonce, key);
  sodium_memzero(key, sizeof key);
  // Wrong key or altered data; *clear is left untouched.
  if (r != 0) return false;
  *clear = out;
  return true;
}
