// Builders for game files in tests: gzip files, zip archives and IPS patches, and reading a
// whole ZORVFILE back.
#pragma once
#include <gtest/gtest.h>
#include <unzip.h>
#include <zip.h>
#include <zlib.h>
#include <string>
#include <utility>
#include <vector>
#include "file.h"

namespace testhost {
// Bytes that differ from position to position, so misplaced data shows.
inline std::string Pattern(size_t n, unsigned seed = 1) {
  std::string s(n, '\0');
  uint32 x = seed * 2654435761u + 12345;
  for (size_t i = 0; i < n; i++) {
    x = x * 1103515245u + 12345;
    s[i] = static_cast<char>(x >> 16);
  }
  return s;
}

inline bool WriteGzip(const std::string &name, const std::string &bytes, const char *mode = "wb") {
  gzFile gz = gzopen(name.c_str(), mode);
  if (!gz) return false;
  bool ok = bytes.empty() ||
            gzwrite(gz, bytes.data(), static_cast<unsigned>(bytes.size())) ==
                static_cast<int>(bytes.size());
  return gzclose(gz) == Z_OK && ok;
}

typedef std::vector<std::pair<std::string, std::string>> ZipEntries;  // name, bytes

inline bool WriteZip(const std::string &name, const ZipEntries &entries, int method = Z_DEFLATED) {
  zipFile z = zipOpen(name.c_str(), APPEND_STATUS_CREATE);
  if (!z) return false;
  bool ok = true;
  for (const auto &e : entries) {
    zip_fileinfo zi = {};
    ok = ok && zipOpenNewFileInZip(z, e.first.c_str(), &zi, nullptr, 0, nullptr, 0, nullptr,
                                   method, Z_DEFAULT_COMPRESSION) == ZIP_OK;
    ok = ok && zipWriteInFileInZip(z, e.second.data(), static_cast<unsigned>(e.second.size())) ==
                   ZIP_OK;
    ok = ok && zipCloseFileInZip(z) == ZIP_OK;
  }
  return zipClose(z, nullptr) == ZIP_OK && ok;
}

// An IPS patch: "PATCH", records, and "EOF" unless cut short.
class IpsPatch {
 public:
  IpsPatch() : bytes_("PATCH") {}
  IpsPatch &Record(uint32 offset, const std::string &data) {
    Offset(offset);
    Number(static_cast<uint32>(data.size()), 2);
    bytes_ += data;
    return *this;
  }
  IpsPatch &Run(uint32 offset, uint32 count, uint8 value) {
    Offset(offset);
    Number(0, 2);
    Number(count, 2);
    bytes_ += static_cast<char>(value);
    return *this;
  }
  std::string Bytes() const { return bytes_ + "EOF"; }
  std::string Unterminated() const { return bytes_; }

 private:
  void Offset(uint32 offset) { Number(offset, 3); }
  void Number(uint32 v, int n) {
    for (int i = n - 1; i >= 0; i--) bytes_ += static_cast<char>(v >> (8 * i));
  }
  std::string bytes_;
};

// Byte strings compared with a short report: the sizes and the first difference.
inline ::testing::AssertionResult SameBytes(const std::string &got, const std::string &want) {
  if (got == want) return ::testing::AssertionSuccess();
  size_t i = 0;
  while (i < got.size() && i < want.size() && got[i] == want[i]) i++;
  return ::testing::AssertionFailure() << got.size() << " bytes, wanted " << want.size()
                                       << "; first difference at " << i
                                       << (got == "<null>" ? " (refused)" : "");
}

// Everything from the position to the end, through ZORV_fread.
inline std::string ReadRest(ZORVFILE *f) {
  std::string s;
  char buf[4096];
  uint64 n;
  while ((n = ZORV_fread(buf, 1, sizeof buf, f)) > 0) s.append(buf, n);
  return s;
}
// A small iNES game: 32 KiB of PRG whose reset runs a loop at $C000 (and at $8000), 8 KiB of
// CHR ending in chrtail. battery sets the header's battery bit.
inline std::string TinyGame(int mapper, bool battery, const std::string &chrtail = "") {
  std::string s = "NES\x1a";
  s += static_cast<char>(2);
  s += static_cast<char>(1);
  s += static_cast<char>(((mapper & 15) << 4) | (battery ? 2 : 0));
  s += static_cast<char>(mapper & 0xF0);
  s += std::string(8, '\0');
  std::string prg(0x8000, '\xea');
  for (size_t at : {size_t(0), size_t(0x4000)}) prg.replace(at, 3, "\x4c\x00\xc0");  // JMP $C000
  prg.replace(0x7FFA, 6, std::string("\x00\xc0\x00\xc0\x00\xc0", 6));
  std::string chr = Pattern(0x2000, 7);
  chr.replace(chr.size() - chrtail.size(), chrtail.size(), chrtail);
  return s + prg + chr;
}
}  // namespace testhost
