// Sealing of the stored password: a round trip under the user's key, the key file's form, and
// stored values that must not open (another key, a changed byte, damaged text).
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "fronttest.h"
#include "secret.h"

namespace {

class FrontSecret : public ::testing::Test {
 protected:
  std::string dir;
  void SetUp() override { dir = fronttest::ScratchDir(); }
};

TEST_F(FrontSecret, SealedTextOpensAndNeverShowsTheClearText) {
  std::string a, b, clear;
  ASSERT_TRUE(SealSecret("correct horse", &a));
  ASSERT_TRUE(SealSecret("correct horse", &b));
  EXPECT_TRUE(IsSealed(a));
  EXPECT_EQ(a.find("correct"), std::string::npos);
  EXPECT_NE(a, b);  // a fresh nonce every time
  ASSERT_TRUE(OpenSecret(a, &clear));
  EXPECT_EQ(clear, "correct horse");
  ASSERT_TRUE(OpenSecret(b, &clear));
  EXPECT_EQ(clear, "correct horse");
}

TEST_F(FrontSecret, KeyFileIsPrivateAndKept) {
  std::string sealed;
  ASSERT_TRUE(SealSecret("x", &sealed));
  EXPECT_EQ(SecretKeyFile(), dir + "/config/zorvane/key");
  struct stat st;
  ASSERT_EQ(stat(SecretKeyFile().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(st.st_size, 32);
  std::string key = fronttest::ReadFile(SecretKeyFile());
  ASSERT_TRUE(SealSecret("y", &sealed));
  EXPECT_EQ(fronttest::ReadFile(SecretKeyFile()), key);  // made once, then reused
}

TEST_F(FrontSecret, ClearTextOfAnOlderFileTakenAsItIs) {
  std::string clear;
  EXPECT_FALSE(IsSealed("letmein"));
  ASSERT_TRUE(OpenSecret("letmein", &clear));
  EXPECT_EQ(clear, "letmein");
}

TEST_F(FrontSecret, DamagedOrForeignValuesDoNotOpen) {
  std::string sealed, clear = "unchanged";
  ASSERT_TRUE(SealSecret("hunter2", &sealed));
  std::string flipped = sealed;
  flipped.back() = flipped.back() == '0' ? '1' : '0';
  const std::string marker = sealed.substr(0, sealed.find(':') + 1);
  const std::string bad[] = {
      flipped,                                 // a changed byte of the box
      sealed.substr(0, sealed.size() - 1),     // odd number of digits
      sealed.substr(0, sealed.size() - 2),     // cut short
      marker,                                  // nothing after the marker
      marker + std::string(40, 'z'),           // not hex
  };
  for (const std::string &s : bad) {
    EXPECT_FALSE(OpenSecret(s, &clear)) << s;
    EXPECT_EQ(clear, "unchanged");
  }
  fronttest::ScratchDir();  // another user's key folder: no key there
  EXPECT_FALSE(OpenSecret(sealed, &clear));
  EXPECT_EQ(clear, "unchanged");
}

TEST_F(FrontSecret, KeyFileOfTheWrongSizeRefused) {
  std::string sealed, clear;
  ASSERT_TRUE(SealSecret("hunter2", &sealed));
  fronttest::WriteFile(SecretKeyFile(), "short");
  EXPECT_FALSE(OpenSecret(sealed, &clear));
}

}  // namespace
