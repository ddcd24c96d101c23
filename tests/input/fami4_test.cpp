// The Famicom four-player adapter on the expansion port: pads 3 and 4 on bit 1 of the ports.
#include <gtest/gtest.h>
#include <string>
#include "input/ports.h"

class Fami4 : public PortsTest {};

TEST_F(Fami4, Layout) {
  ZORVI_DisableFourScore(1);  // a Famicom: pads 3 and 4 come in on the expansion port
  pads = 0xA55A3C81;
  Plug(1, 1, 3);
  ZORV_UpdateInput();
  X.DB = 0xC0;
  Strobe();
  std::string b0, b1;
  for (int i = 0; i < 10; i++) {
    uint8 v = Read(0x4016);
    EXPECT_EQ(v & 0xFC, 0xC0) << i;  // only bits 0-1 and open bus 6-7
    b0 += (v & 1) ? '1' : '0';
    b1 += (v & 2) ? '1' : '0';
  }
  EXPECT_EQ(b0, "1000000111");  // pad 1, then a plain pad's 1s
  EXPECT_EQ(b1, "0101101011");  // pad 3, then 1
  Strobe();
  EXPECT_EQ(Bits(0x4017, 10, 0), "00111100 11");
  Strobe();
  EXPECT_EQ(Bits(0x4017, 10, 1), "10100101 11");
}

TEST_F(Fami4, StrobeAndPeek) {
  ZORVI_DisableFourScore(1);
  pads = 0x00020000;  // pad 3: B
  Plug(1, 1, 3);
  ZORV_UpdateInput();
  Write(1);
  EXPECT_EQ(Bits(0x4016, 3, 1), "000");  // strobe high: pad 3's A again and again
  Write(0);
  zorvindbg = 1;
  EXPECT_EQ(Bits(0x4016, 3, 1), "000");  // a tool's peek does not shift
  zorvindbg = 0;
  EXPECT_EQ(Bits(0x4016, 3, 1), "010");
  Strobe();
  EXPECT_EQ(Bits(0x4016, 2, 1), "01");
}
