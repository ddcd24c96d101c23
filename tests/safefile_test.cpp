#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cstring>
#include <filesystem>
#include "safefile.h"
#include "tempdir.h"

namespace {
std::string Slurp(const std::string &fn) {
  std::ifstream f(fn, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}
bool WriteHello(FILE *fp, void *) { return std::fputs("hello", fp) >= 0; }
bool WriteThenFail(FILE *fp, void *) {
  std::fputs("half", fp);
  return false;
}
}  // namespace

TEST(SafeFile, ReplacesOnlyWhenComplete) {
  testhost::TempDir dir;
  const std::string fn = dir / "save";
  { std::ofstream(fn) << "old"; }
  EXPECT_FALSE(ZORV_ReplaceFile(fn.c_str(), WriteThenFail, nullptr));
  EXPECT_EQ(Slurp(fn), "old");
  EXPECT_FALSE(std::filesystem::exists(fn + ".tmp"));
  EXPECT_TRUE(ZORV_ReplaceFile(fn.c_str(), WriteHello, nullptr));
  EXPECT_EQ(Slurp(fn), "hello");
  EXPECT_FALSE(std::filesystem::exists(fn + ".tmp"));
}

TEST(SafeFile, PrivateModeAndNoLinkFollowed) {
  testhost::TempDir dir;
  const std::string fn = dir / "cfg", victim = dir / "victim";
  { std::ofstream(victim) << "keep"; }
  ASSERT_EQ(symlink(victim.c_str(), (fn + ".tmp").c_str()), 0);
  EXPECT_FALSE(ZORV_ReplaceFile(fn.c_str(), WriteHello, nullptr, 0600));
  EXPECT_EQ(Slurp(victim), "keep");
  unlink((fn + ".tmp").c_str());
  ASSERT_TRUE(ZORV_ReplaceFile(fn.c_str(), WriteHello, nullptr, 0600));
  struct stat st;
  ASSERT_EQ(stat(fn.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}
