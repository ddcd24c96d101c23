// Bandai FCG boards 16 and 153, and the Datach board 157 with its barcode reader.
#include <gtest/gtest.h>
#include <string>
#include "boards/mmc3bench.h"
#include "bus.h"
#include "driver.h"
#include "git.h"
#include "x6502.h"
#include "zorv.h"

using namespace mmc3bench;

namespace {


// The expected banks follow from the writes. On board 16, $8008 = 3 puts 16 KiB bank 3, 8 KiB
// banks 6 and 7, at $8000, while the last bank, 30 and 31, stays at $C000. On board 153 the outer
// bit adds 16: bank 16 + 2 = 18 shows as 36 and 37. In the latch row the line stays low for 256
// cycles, rises on the next, drops at the write to $800A, stays low for 2000 more and rises again
// once re-armed.
TEST(Bandai, BanksAndIrq) {
  RunTable({
      {"16: registers at $6000-$FFFF by A & 15",
       B(16, 16, 32),
       {{0x6000, 5}, {0x7FF7, 9}, {0x8008, 3}, {0xE009, 1}, {0x600D, 0x55}},
       V("-,6,7,30,31", "5,0,0,0,0,0,0,9", "0011")},
      {"16: mirroring 2 and 3 one-screen, 4 changes nothing",
       B(16, 16, 32),
       {{0x6009, 3}, {0x6009, 4}},
       V("-,0,1,30,31", "0,0,0,0,0,0,0,0", "1111")},
      {"16: latch 0x0100 raises the line 257 cycles later, once; $xxxA re-arms",
       B(16, 16, 32),
       {{0x800B, 0x00}, {0x800C, 0x01}, {0x800A, 1}, Cy(256), Cy(1), {0x800A, 0}, S, Cy(2000),
        {0x800A, 1}, Cy(257)},
       V("-,0,1,30,31", "0,0,0,0,0,0,0,0", "0101"),
       "01001"},
      {"153: bit 0 of register 0 picks the upper 256 KiB for both windows",
       B(153, 32, 0),
       {{0x8000, 1}, {0x8008, 2}},
       V("0,36,37,62,63", kRAM, "0101")},
      {"153: registers only from $8000; work RAM at $6000",
       B(153, 32, 0),
       {{0x6008, 5}, {0x8008, 3}, {0x6000, 0x42}},
       V("66,6,7,30,31", kRAM, "0101")},
      {"157: older-board banks, vertical through MIRROR_SET2",
       B(157, 16, 32),
       {{0x6001, 7}, {0x8008, 2}, {0x8009, 0}},
       V("0,4,5,30,31", "0,7,2,3,4,5,6,7", "0101")},
      {"157: counter runs down with cycles",
       B(157, 16, 32),
       {{0x800B, 0x10}, {0x800C, 0x00}, {0x800A, 1}, Cy(16), Cy(1)},
       V("0,0,1,30,31", kChr0, "0011"),
       "01"},
  });
}

// The bars the game reads: one module per 1000 cycles, '1' for a bar (reads 0), '0' for a space.
std::string Stream(int modules) {
  std::string s;
  for (int m = 0; m < modules; m++) {
    for (int c = 0; c < 1000; c++) MapIRQHook(1);
    // An empty reader and a finished stream also read 0 and so count as '1'. That is why the full
    // comparison below ends in an extra "1".
    s += ARead[0x6000](0x6000) == 0 ? '1' : '0';
  }
  return s;
}

// Every test gets a freshly powered board 157. A failed start in SetUp skips the test body, but
// TearDown still closes the board.
class Datach : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(Start(B(157, 16, 32))); }
  void TearDown() override { boardbench::Close(); }
};

TEST_F(Datach, BarcodeStreams) {
  EXPECT_EQ(ZORVGameInfo->cspecial, SIS_DATACH);
  EXPECT_EQ(ARead[0x6000](0x6000), 0) << "the reader starts empty";
  ASSERT_EQ(ZORVI_DatachSet("0000000000000"), 1);
  EXPECT_EQ(ARead[0x7123](0x7123), 8) << "leading space right after the code is set";
  for (int c = 0; c < 999; c++) MapIRQHook(1);
  EXPECT_EQ(ARead[0x6000](0x6000), 8);
  // Module i shows after i + 1 steps: the quiet zone, the guards and digits, the quiet zone.
  const std::string zeros = Stream(32 + 95 + 32 + 1);
  // Digit 0 in the L code, and its complement, the R code. A first digit of 0 puts all six left
  // digits in L, and the symbol is 3 + 6 * 7 + 5 + 6 * 7 + 3 = 95 modules long.
  const std::string L0 = "0001101", R0 = "1110010";
  std::string left, right;
  for (int x = 0; x < 6; x++) left += L0, right += R0;
  EXPECT_EQ(zeros, std::string(32, '0') + "101" + left + "01010" + right + "101" +
                       std::string(32, '0') + "1")
      << "after the stream the output stays 0";

  // The check digit is recomputed: 4006381333931 ends in the R code of 1.
  ASSERT_EQ(ZORVI_DatachSet("400638133393"), 1);
  // For 400638133393 the odd places add up to 20 and the even ones to 23. 20 + 3 * 23 = 89, so the
  // check digit is 1, which completes 90.
  const std::string twelve = Stream(32 + 95 + 32);
  ASSERT_EQ(ZORVI_DatachSet("4006381333930"), 1);
  EXPECT_EQ(Stream(32 + 95 + 32), twelve) << "a 13th digit given is ignored";
  // The last digit's 7 modules stand before the 3 of the end guard, hence 10 back from the end of
  // the symbol.
  EXPECT_EQ(twelve.substr(32 + 95 - 10, 7), "1100110");
  // First digit 4: the left digits take L G L L G G.
  EXPECT_EQ(twelve.substr(32 + 3, 7), "0001101") << "0 in L";
  EXPECT_EQ(twelve.substr(32 + 10, 7), "0100111") << "0 in G";

  // EAN-8: 9638507 and its check digit 4.
  ASSERT_EQ(ZORVI_DatachSet("9638507"), 1);
  // An EAN-8 symbol is 3 + 4 * 7 + 5 + 4 * 7 + 3 = 67 modules, so its centre guard starts at
  // module 31. The weights begin with 3 here: 27 + 6 + 9 + 8 + 15 + 0 + 21 = 86, which leaves 4 as
  // the check digit.
  const std::string eight = Stream(32 + 67 + 32);
  EXPECT_EQ(eight.substr(32, 3), "101");
  EXPECT_EQ(eight.substr(32 + 3, 7), "0001011") << "9 in L";
  EXPECT_EQ(eight.substr(32 + 31, 5), "01010");
  EXPECT_EQ(eight.substr(32 + 64 - 7, 7), "1011100") << "the check digit 4 in R";
  EXPECT_EQ(eight.substr(32 + 64, 3), "101");
  ASSERT_EQ(ZORVI_DatachSet("96385074"), 1);
  EXPECT_EQ(Stream(32 + 67 + 32), eight);
  ASSERT_EQ(ZORVI_DatachSet("40063813339315"), 1) << "14 digits: the first 13 taken";
  EXPECT_EQ(Stream(32 + 95 + 32).substr(0, 32 + 95), twelve.substr(0, 32 + 95));
}

// The refused codes cover lengths between the accepted ones and a letter at a place that is still
// read, the 13th included.
TEST_F(Datach, RefusedCodesLeaveTheReader) {
  ASSERT_EQ(ZORVI_DatachSet("9638507"), 1);
  const std::string before = Stream(40);
  for (const char *bad : {"", "1", "123456", "123456789", "12345678901", "12345a7", "96385O7",
                          "123456789012x"}) {
    SCOPED_TRACE(bad);
    // Setting a good code again restarts the stream, so every refused code meets the reader in the
    // same position, 40 modules in.
    ASSERT_EQ(ZORVI_DatachSet("9638507"), 1);
    Stream(40);
    EXPECT_EQ(ZORVI_DatachSet(bad), 0);
    // A restart would repeat the first 40 modules, 32 of them quiet zone. Modules 40 to 79 differ
    // from those.
    EXPECT_NE(Stream(40), before) << "the stream went on where it was";
  }
  EXPECT_EQ(ZORVI_DatachSet("1234567890123x"), 1) << "a letter after the 13th is not read";
}

}  // namespace
