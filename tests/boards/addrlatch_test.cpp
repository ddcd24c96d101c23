// Address-latch boards: CC-21, D1038 (60), GK-192 (58), 200, 190in1.
#include <gtest/gtest.h>

#include "boards/boards.h"
#include "boards/mmc3bench.h"
#include "testhost.h"
#include "zorv.h"

using namespace mmc3bench;

namespace {

// The latch is the written address, so each expected row can be worked out from its bits. D1038 at
// 0x80BD: the low three bits give CHR bank 5, bits 4-6 give 16 KiB bank 3, seen twice as 8 KiB
// banks 6 and 7, bit 7 selects the 16 KiB mode and bit 3 horizontal mirroring. At 0x8065 bit 7 is
// clear, so 16 KiB bank 6 is rounded to its 32 KiB pair, banks 12 to 15.
TEST(AddrLatch, BanksFromTheAddress) {
  RunTable({
      {"CC-21: CHR A&1, one-screen page from bit 1",
       U(UNLCC21_Init, 2, 2), {{0x8003, 0x00}}, V("-,0,1,2,3", Chr8(1), "1111")},
      {"CC-21 page 0", U(UNLCC21_Init, 2, 2), {{0x8001, 0xFF}}, V("-,0,1,2,3", Chr8(1), "0000")},
      {"D1038 16 KiB mode, horizontal",
       B(60, 16, 8), {{0x80BD, 0}}, V("-,6,7,6,7", Chr8(5), "0011")},
      {"D1038 32 KiB mode, vertical", B(60, 16, 8), {{0x8065, 0}}, V("-,12,13,14,15", Chr8(5))},
      {"GK-192 16 KiB mode, horizontal",
       B(58, 8, 8), {{0x80FD, 0}}, V("-,10,11,10,11", Chr8(7), "0011")},
      {"GK-192 32 KiB mode, vertical", B(58, 8, 8), {{0x802A, 0}}, V("-,4,5,6,7", Chr8(5))},
      {"200 powers on at $FF: bank 7, vertical", B(200, 8, 8), {}, V("-,14,15,14,15", Chr8(7))},
      {"200 bit 3 clear: horizontal", B(200, 8, 8), {{0x8002, 0}}, V("-,4,5,4,5", Chr8(2), "0011")},
      {"200: a reset reloads $FF", B(200, 8, 8), {{0x8002, 0}, RESET}, V("-,14,15,14,15", Chr8(7))},
      {"190in1", U(BMC190in1_Init, 8, 8), {{0x8015, 0}}, V("-,10,11,10,11", Chr8(5), "0011")},
      {"190in1 bit 0 clear: vertical", U(BMC190in1_Init, 8, 8), {{0x800C, 0}}, V("-,6,7,6,7", Chr8(3))},
  });
}

// The data byte is ignored and every write is traced.
TEST(AddrLatch, LatchesTheAddressAndTracesIt) {
  ASSERT_TRUE(Start(B(60, 16, 8)));
  // Messages from power-on are dropped, so the comparison below sees just the two writes.
  testhost::Clear();
  boardbench::Write(0x8123, 0x55);
  const uint8 *latch = StateRow("LATC");
  ASSERT_NE(latch, nullptr);
  // The state row holds the latch low byte first: 0x23, then 0x81.
  EXPECT_EQ(latch[0] | latch[1] << 8, 0x8123);
  boardbench::Write(0xFFFF, 0x00);
  EXPECT_EQ(testhost::messages, "8123:55\nffff:00\n");
  boardbench::Close();
}

// D1038: while latch bit 8 is set ROM reads return the menu switch; resets step it, the latch stays.
TEST(AddrLatch, D1038MenuSwitch) {
  ASSERT_TRUE(Start(B(60, 16, 8)));
  uint8 *dip = StateRow("DIPS");
  ASSERT_NE(dip, nullptr);
  *dip = 0;  // the switch keeps its position from program start
  // Each read comes before the next reset, so the trace shows the switch going 0, 1, 2, 3 and
  // wrapping to 0 at the fourth reset.
  EXPECT_EQ(mmc3bench::Run({{0x8180, 0}, R(0x8000), RESET, R(0x9000), RESET, R(0xFFFF), RESET, R(0x8000),
                 RESET, R(0x8000)}),
            "[00][01][02][03][00]");
  EXPECT_EQ(View(), V("-,0,1,0,1", Chr8(0)));
  EXPECT_EQ(mmc3bench::Run({{0x8080, 0}, RESET, R(0xA000)}), "[01]") << "bit 8 clear reads ROM";
  *dip = 0xFF;  // a crafted state
  // The pointer from StateRow reaches the board's own variable, so the write above stands in for a
  // loaded state. The restore hook must bring the value back into 0-3.
  GameStateRestore(0);
  EXPECT_EQ(*dip, 3);
  boardbench::Close();
}

// The two write lists of a row leave different latches, so a restore that did nothing would show.
// The D1038 row adds resets because they step its switch, which is state beyond the latch.
TEST(AddrLatch, StateRoundTrip) {
  RunRoundTrips({
      {"CC-21", U(UNLCC21_Init, 2, 2), {{0x8003, 0}}, {{0x8000, 0}}},
      {"D1038", B(60, 16, 8), {{0x8000, 0}, {kReset, 0}, {0x81BD, 0}}, {{0x8065, 0}, {kReset, 0}}, {0x8000}},
      {"GK-192", B(58, 8, 8), {{0x80FD, 0}}, {{0x802A, 0}}},
      {"200", B(200, 8, 8), {{0x8002, 0}}, {{0x800D, 0}}},
      {"190in1", U(BMC190in1_Init, 8, 8), {{0x8015, 0}}, {{0x800C, 0}}},
  });
}

}  // namespace
