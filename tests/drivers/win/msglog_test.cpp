// The message log ring and its joined view.
#include <gtest/gtest.h>

#include "driver.h"
#include "fronttest.h"
#include "msglog.h"

namespace {

// Each case empties the ring with ClearLog, fills it through AddLogText or the message calls, and
// reads it back with LogView and LogCount.
TEST(FrontLog, LineBreaksAsTheWindowShowsThem) {
  ClearLog();
  ZORVD_Message("two\nwords");
  AddLogText("more", 0);
  EXPECT_EQ(LogView(), "two\r\nwordsmore");
  fronttest::HookDialogs();
  ZORVD_PrintError("oops");
  EXPECT_EQ(LogView(), "two\r\nwordsmoreoops\r\n");
  ASSERT_EQ(fronttest::boxes.size(), 1u);
  EXPECT_EQ(fronttest::boxes[0].caption, "Zorvane Error");
  EXPECT_EQ(fronttest::boxes[0].text, "oops");
  EXPECT_EQ(fronttest::boxes[0].kind, plat::BoxKind::Error);
}

TEST(FrontLog, RingKeepsTheLast1024) {
  ClearLog();
  for (int i = 0; i < 1025; i++) AddLogText(std::to_string(i).c_str(), 1);
  // The count goes on past the ring's size: 1025 entries were added, numbered 0 to 1024, and the
  // view has lost only entry 0.
  EXPECT_EQ(LogCount(), 1025u);
  std::string v = LogView();
  EXPECT_EQ(v.rfind("1\r\n2\r\n", 0), 0u);  // starts with the second entry
  EXPECT_EQ(v.size() >= 6 ? v.substr(v.size() - 6) : v, "1024\r\n");
  EXPECT_EQ(v.find("0\r\n1\r\n"), std::string::npos);
}

TEST(FrontLog, ViewKeepsTheNewestThatFit) {
  ClearLog();
  AddLogText(std::string(40000, 'a').c_str(), 0);
  AddLogText(std::string(30000, 'b').c_str(), 0);
  AddLogText(std::string(20000, 'c').c_str(), 0);
  std::string v = LogView();
  EXPECT_EQ(v, std::string(30000, 'b') + std::string(20000, 'c'));
  // An entry is never cut to fit: the newest has 20000 characters, so a limit of 10 leaves
  // nothing.
  EXPECT_EQ(LogView(10), "");
  EXPECT_EQ(LogView(0), "");
  ClearLog();
  EXPECT_EQ(LogView(), "");
}

}  // namespace
