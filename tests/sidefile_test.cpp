// Named pipes where the core looks for the files beside a game (patch, battery save, cheats,
// palette, slot files) are passed over at once with a message; a pipe as the game is refused.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>
#include <vector>
#include "driver.h"
#include "gamefiles.h"
#include "movie.h"
#include "tempdir.h"
#include "testhost.h"
#include "zorv.h"

namespace {
// After a second, lets every reader that still waits on one of the pipes go on (it then reads
// nothing), so that a load that blocks shows as slow rather than hanging the test.
class PipeRelease {
 public:
  explicit PipeRelease(std::vector<std::string> pipes)
      : pipes_(std::move(pipes)), thread_([this] { Run(); }) {}
  ~PipeRelease() {
    done_ = true;
    thread_.join();
  }

 private:
  void Run() {
    const auto start = std::chrono::steady_clock::now();
    while (!done_ && std::chrono::steady_clock::now() - start < std::chrono::seconds(1))
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    while (!done_) {
      for (const std::string &p : pipes_) {
        int fd = open(p.c_str(), O_WRONLY | O_NONBLOCK);  // succeeds only while a reader waits
        if (fd >= 0) close(fd);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }
  std::vector<std::string> pipes_;
  std::atomic<bool> done_{false};
  std::thread thread_;
};

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}
}  // namespace

TEST(SideFiles, PipesBesideTheGameAreIgnoredAtOnce) {
  testhost::TempDir dir;
  for (const char *sub : {"sav", "cheats", "gameinfo", "zvs"})
    std::filesystem::create_directories(dir / sub);
  const std::string game = dir / "game.nes";
  testhost::WriteFile(game, testhost::TinyGame(1, true));  // MMC1 with a battery
  const std::vector<std::string> pipes = {game + ".ips", dir / "sav/game.sav",
                                          dir / "cheats/game.cht", dir / "gameinfo/game.pal",
                                          dir / "zvs/game.zv0", dir / "zvs/game.0.zvm"};
  for (const std::string &p : pipes) ASSERT_EQ(mkfifo(p.c_str(), 0644), 0) << p;
  ASSERT_EQ(ZORVI_Initialize(), 1);
  ZORVI_SetBaseDirectory(dir.path().c_str());
  testhost::Clear();
  {
    PipeRelease release(pipes);
    const auto start = std::chrono::steady_clock::now();
    ASSERT_NE(ZORVI_LoadGame(game.c_str()), nullptr);
    EXPECT_LT(Seconds(start), 1.0);
    ZORVI_LoadMovie(nullptr);  // slot 0's file is a pipe: nothing to play
    EXPECT_LT(Seconds(start), 1.0);
  }
  for (const char *p : {".ips\"", "game.cht\"", "game.pal\""})
    EXPECT_NE(testhost::messages.find(std::string(p) + " is not a regular file; it was ignored.\n"),
              std::string::npos)
        << p;
  ZORVI_CloseGame();  // the battery save is not written over the pipe
  struct stat st;
  ASSERT_EQ(lstat((dir / "sav/game.sav").c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));

  // The game itself a pipe: a clear error, at once.
  const std::string pipegame = dir / "pipe.nes";
  ASSERT_EQ(mkfifo(pipegame.c_str(), 0644), 0);
  testhost::Clear();
  {
    PipeRelease release({pipegame});
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(ZORVI_LoadGame(pipegame.c_str()), nullptr);
    EXPECT_LT(Seconds(start), 1.0);
  }
  ASSERT_EQ(testhost::errors.size(), 1u);
  EXPECT_NE(testhost::errors[0].find("is not a regular file"), std::string::npos);
  ZORVI_Kill();
}
