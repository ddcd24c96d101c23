// A game that writes to ROM space in a loop leaves a bounded log however long it runs.
#include <gtest/gtest.h>
#include <unistd.h>
#include <string>
#include "driver.h"
#include "message.h"
#include "tempdir.h"
#include "testhost.h"
#include "zorv.h"

// The bound alone would pass for a log that stayed empty, so the test also looks for the traced
// write and for the closing notice that recording has stopped.
TEST(BoardLog, RomWriteLoopForAMinuteStaysUnderTheLimit) {
  testhost::TempDir dir;
  char buf[4096];
  ASSERT_NE(getcwd(buf, sizeof buf), nullptr);
  const std::string oldcwd = buf;
  // Any log left open by an earlier test is closed before the folder changes, so this run's output
  // lands in the stdout.txt that is read back.
  ZORV_CloseLogFile();
  ASSERT_EQ(chdir(dir.path().c_str()), 0);
  ASSERT_EQ(ZORVI_Initialize(), 1);
  ZORVI_SetBaseDirectory(dir.path().c_str());
  ASSERT_NE(ZORVI_LoadGame(ZORV_FIXTURE_DIR "/rom_writes.nes"), nullptr);
  // At about 60 frames a second, 3600 frames make one minute.
  for (int i = 0; i < 3600; i++) {
    uint8 *pic;
    int32 *snd, count;
    ZORVI_Emulate(&pic, &snd, &count, 0);
  }
  ZORVI_CloseGame();
  ZORVI_Kill();
  ZORV_CloseLogFile();
  const std::string log = testhost::ReadFile(dir / "stdout.txt");
  EXPECT_LT(log.size(), size_t(ZORV_LOG_LIMIT));
  EXPECT_NE(log.find("bs 8001 "), std::string::npos);
  EXPECT_NE(log.find("no further ones are recorded.\n"), std::string::npos);
  EXPECT_EQ(chdir(oldcwd.c_str()), 0);
  testhost::Clear();
}
