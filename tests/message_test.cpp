#include <gtest/gtest.h>
#include <unistd.h>
#include <string>
#include "message.h"
#include "tempdir.h"
#include "testhost.h"

namespace {
// Runs each test in a folder of its own, so "stdout.txt" is only this test's.
class Messages : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(dir.path().empty());
    char buf[4096];
    ASSERT_NE(getcwd(buf, sizeof buf), nullptr);
    oldcwd = buf;
    ZORV_CloseLogFile();
    ASSERT_EQ(chdir(dir.path().c_str()), 0);
    testhost::Clear();
  }
  void TearDown() override {
    ZORV_CloseLogFile();
    ASSERT_EQ(chdir(oldcwd.c_str()), 0);
  }
  std::string Log() const { return testhost::ReadFile(dir / "stdout.txt"); }

  testhost::TempDir dir;
  std::string oldcwd;
};
}  // namespace

TEST_F(Messages, PrintfAppendsExactlyTheText) {
  testhost::WriteFile(dir / "stdout.txt", "old\n");
  ZORV_printf("x");
  EXPECT_EQ(Log(), "old\nx");  // written at once, no line end added
  ZORV_printf("%d-%s\n", 42, "y");
  EXPECT_EQ(Log(), "old\nx42-y\n");
  EXPECT_EQ(testhost::messages, "x42-y\n");
  EXPECT_TRUE(testhost::errors.empty());
}

TEST_F(Messages, LogReopensAfterClose) {
  ZORV_printf("a");
  ZORV_CloseLogFile();
  std::remove((dir / "stdout.txt").c_str());
  ZORV_printf("b");
  EXPECT_EQ(Log(), "b");
}

TEST_F(Messages, PrintErrorGoesToHostOnly) {
  ZORV_PrintError("Error opening \"%s\"!", "g.nes");
  ASSERT_EQ(testhost::errors.size(), 1u);
  EXPECT_EQ(testhost::errors[0], "Error opening \"g.nes\"!");
  EXPECT_EQ(testhost::messages, "");
  EXPECT_EQ(Log(), "");
}

// Text from outside (a file name) is an argument: its percent signs stay as they are, and an
// over-long text is cut at 2,047 characters in both channels.
TEST_F(Messages, OutsideTextIsBoundedAndNotInterpreted) {
  ZORV_printf("%s", "100% %n%s");
  EXPECT_EQ(testhost::messages, "100% %n%s");

  const std::string huge(5000, 'q');
  testhost::Clear();
  ZORV_printf("<%s>", huge.c_str());
  EXPECT_EQ(testhost::messages, "<" + std::string(2046, 'q'));
  EXPECT_EQ(Log(), "100% %n%s<" + std::string(2046, 'q'));
  ZORV_PrintError("%s", huge.c_str());
  ASSERT_EQ(testhost::errors.size(), 1u);
  EXPECT_EQ(testhost::errors[0], std::string(2047, 'q'));
}

// Board diagnostics: a repeated line collapses into a note of the count; past their limit the
// log says so once and takes no more of them, while other messages still go in.
TEST_F(Messages, BoardDiagnosticsCollapseAndStopAtTheirLimit) {
  for (int i = 0; i < 1000; i++) ZORV_BoardLog("bs %04x %02x\n", 0x8000, 0);
  ZORV_BoardLog("bs %04x %02x\n", 0x8001, 1);
  EXPECT_EQ(Log(), "bs 8000 00\n(the line above repeated 999 more times)\nbs 8001 01\n");
  EXPECT_EQ(testhost::messages, Log());

  for (uint32 i = 0; i < ZORV_DIAG_LIMIT; i++) ZORV_BoardLog("bs %04x %02x\n", i & 0xFFFF, i >> 16);
  const std::string log = Log();
  EXPECT_LT(log.size(), size_t(ZORV_DIAG_LIMIT) + 100);
  EXPECT_NE(log.find("no further ones are recorded.\n"), std::string::npos);
  ZORV_BoardLog("bs %04x %02x\n", 0x9000, 0);
  ZORV_printf("still here\n");
  EXPECT_EQ(Log(), log + "still here\n");
}
