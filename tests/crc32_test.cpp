#include <gtest/gtest.h>
#include "crc32.h"
#include "driver.h"

TEST(Crc32, CheckValueAndEmptyInput) {
  uint8 check[] = {'1', '2', '3', '4', '5', '6', '7', '8', '9'};
  EXPECT_EQ(CalcCRC32(0, check, 9), 0xCBF43926u);
  EXPECT_EQ(ZORVI_CRC32(0, check, 9), 0xCBF43926u);
  EXPECT_EQ(CalcCRC32(0, check, 0), 0u);
  // Nothing to add leaves a running value as it was, even without a buffer.
  EXPECT_EQ(CalcCRC32(0x12345678u, nullptr, 0), 0x12345678u);
}

TEST(Crc32, ContinuationEqualsWhole) {
  uint8 data[300];
  for (int i = 0; i < 300; i++) data[i] = static_cast<uint8>(i * 7 + 3);
  const uint32 whole = CalcCRC32(0, data, 300);
  for (uint32 split : {0u, 1u, 16u, 255u, 299u, 300u})
    EXPECT_EQ(CalcCRC32(CalcCRC32(0, data, split), data + split, 300 - split), whole) << split;
}
