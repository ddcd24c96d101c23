// Runs romrun as its own program in a folder and collects its "key: value" lines.
#pragma once
#include <sys/wait.h>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include "tempdir.h"

namespace testhost {

struct RomrunResult {
  int code = -1;
  std::map<std::string, std::string> keys;
  std::string out, err;
};

// Runs romrun in the folder dir, where relative file names of args then lie.
inline RomrunResult Romrun(const TempDir &dir, const std::string &args) {
  std::string cmd = "cd '" + dir.path() + "' && '" + ZORV_ROMRUN + "' " + args + " >out.txt 2>err.txt";
  RomrunResult r;
  int rc = std::system(cmd.c_str());
  r.code = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
  r.out = ReadFile(dir / "out.txt");
  r.err = ReadFile(dir / "err.txt");
  std::istringstream in(r.out);
  std::string line;
  while (std::getline(in, line)) {
    size_t c = line.find(": ");
    if (c != std::string::npos) r.keys[line.substr(0, c)] = line.substr(c + 2);
  }
  return r;
}

}  // namespace testhost
