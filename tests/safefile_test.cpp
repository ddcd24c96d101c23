/*
 * Runs ZORV_ReplaceFile on real files in a scratch directory: a callback writes the new content to
 * a stream, then the tests check the result, the bytes on disk, the mode and the file type. One
 * callback succeeds with "hello", the other reports failure after a partial write. The ".tmp"
 * neighbour of the target matters throughout, because new content is prepared there and nothing
 * may stay behind under that name.
 */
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
// Puts bytes in the stream before it reports failure, so a replacement that ignored the result
// would leave "half" in place of the old content.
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
  // The link occupies the temporary name. Opening that name in the usual way would follow the link
  // and overwrite the victim, so the call has to fail.
  ASSERT_EQ(symlink(victim.c_str(), (fn + ".tmp").c_str()), 0);
  EXPECT_FALSE(ZORV_ReplaceFile(fn.c_str(), WriteHello, nullptr, 0600));
  EXPECT_EQ(Slurp(victim), "keep");
  unlink((fn + ".tmp").c_str());
  ASSERT_TRUE(ZORV_ReplaceFile(fn.c_str(), WriteHello, nullptr, 0600));
  struct stat st;
  ASSERT_EQ(stat(fn.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

// A save that is a symbolic link: the file it points to is replaced and keeps its rights; the
// link stays a link. A name that is no regular file is never replaced.
TEST(SafeFile, ThroughALinkTheTargetIsReplaced) {
  testhost::TempDir dir;
  std::filesystem::create_directories(dir / "real");
  const std::string target = dir / "real/game.sav", link = dir / "game.sav";
  { std::ofstream(target) << "old"; }
  // The call below passes no mode, so the 0600 checked afterwards is the old file's mode carried
  // over.
  ASSERT_EQ(chmod(target.c_str(), 0600), 0);
  ASSERT_EQ(symlink("real/game.sav", link.c_str()), 0);  // relative, from the link's folder
  ASSERT_TRUE(ZORV_ReplaceFile(link.c_str(), WriteHello, nullptr));
  struct stat st;
  ASSERT_EQ(lstat(link.c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  EXPECT_EQ(Slurp(target), "hello");
  ASSERT_EQ(stat(target.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0600u);
  EXPECT_FALSE(std::filesystem::exists(target + ".tmp"));
  EXPECT_FALSE(std::filesystem::exists(link + ".tmp"));

  const std::string fifo = dir / "pipe";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
  EXPECT_FALSE(ZORV_ReplaceFile(fifo.c_str(), WriteHello, nullptr));
  ASSERT_EQ(lstat(fifo.c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
}
