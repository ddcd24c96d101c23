/*
 * Checks that 16-bit and 32-bit numbers are stored lowest byte first, in buffers and in files, and
 * that short reads and refused writes report 0.
 */
#include <gtest/gtest.h>
#include <cstdio>
#include "byteorder.h"
#include "tempdir.h"

TEST(Endian, BufferRoundTrip) {
  uint8 b[4];
  ZORV_en32lsb(b, 0x12345678u);
  EXPECT_EQ(b[0], 0x78);
  EXPECT_EQ(b[1], 0x56);
  EXPECT_EQ(b[2], 0x34);
  EXPECT_EQ(b[3], 0x12);
  EXPECT_EQ(ZORV_de32lsb(b), 0x12345678u);
  // Bytes with the top bit set would expose a sign extension while the four are joined.
  const uint8 high[4] = {0xFF, 0x00, 0x80, 0xF0};
  EXPECT_EQ(ZORV_de32lsb(high), 0xF08000FFu);
}

TEST(Endian, FileNumbersAndShortReads) {
  FILE *fp = std::tmpfile();
  ASSERT_NE(fp, nullptr);
  EXPECT_EQ(write32le(0xDEADBEEFu, fp), 4);
  EXPECT_EQ(write16le(0x1234, fp), 2);
  EXPECT_EQ(std::fputc(0xAB, fp), 0xAB);  // one lone byte at the end
  std::rewind(fp);

  uint8 raw[7];
  ASSERT_EQ(std::fread(raw, 1, 7, fp), 7u);
  const uint8 want[7] = {0xEF, 0xBE, 0xAD, 0xDE, 0x34, 0x12, 0xAB};
  for (int i = 0; i < 7; i++) EXPECT_EQ(raw[i], want[i]) << i;

  std::rewind(fp);
  uint32 v = 0;
  EXPECT_EQ(read32le(&v, fp), 1);
  EXPECT_EQ(v, 0xDEADBEEFu);
  char d[2] = {0, 0};
  // The two readers report success differently: read32le returns 1, read16le returns 2. The target
  // here is a byte array, so the file's own order is checked.
  EXPECT_EQ(read16le(d, fp), 2);
  EXPECT_EQ(static_cast<uint8>(d[0]), 0x34);
  EXPECT_EQ(static_cast<uint8>(d[1]), 0x12);
  // One byte left: both reads fail and leave their targets alone.
  d[0] = d[1] = 0x55;
  EXPECT_EQ(read16le(d, fp), 0);
  EXPECT_EQ(d[0], 0x55);
  EXPECT_EQ(d[1], 0x55);

  std::fseek(fp, 4, SEEK_SET);  // three bytes left
  v = 0xCAFEF00Du;
  EXPECT_EQ(read32le(&v, fp), 0);
  EXPECT_EQ(v, 0xCAFEF00Du);
  std::fclose(fp);
}

TEST(Endian, WritesToReadOnlyStreamFail) {
  testhost::TempDir dir;
  const std::string name = dir / "ro.bin";
  testhost::WriteFile(name, "abcd");
  // A stream opened only for reading must make both writers return 0 instead of 4 and 2.
  FILE *fp = std::fopen(name.c_str(), "rb");
  ASSERT_NE(fp, nullptr);
  EXPECT_EQ(write32le(1, fp), 0);
  EXPECT_EQ(write16le(1, fp), 0);
  std::fclose(fp);
}
