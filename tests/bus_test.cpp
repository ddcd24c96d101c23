#include <gtest/gtest.h>
#include "bus.h"
#include "x6502.h"

namespace {
uint8 Marker(uint32 A) { return 0xA5; }
uint8 Other(uint32 A) { return 0x5A; }
}  // namespace

TEST(Bus, DefaultsMirrorRamAndReadOpenBus) {
  ZORV_InstallDefaultHandlers();
  X.DB = 0x50;
  EXPECT_EQ(ARead[0x5000](0x5000), 0x50);
  BWrite[0x0805](0x0805, 0x33);
  for (uint32 a : {0x0005u, 0x0805u, 0x1005u, 0x1805u}) EXPECT_EQ(ARead[a](a), 0x33) << a;
}

TEST(Bus, RangesAndNullHandler) {
  ZORV_InstallDefaultHandlers();
  SetReadHandler(0x4018, 0x4017, Marker);  // start above end: nothing
  EXPECT_EQ(GetReadHandler(0x4017), ANull);
  EXPECT_EQ(GetReadHandler(0x4018), ANull);
  SetReadHandler(0x6000, 0x6001, Marker);
  EXPECT_EQ(GetReadHandler(0x5FFF), ANull);
  EXPECT_EQ(GetReadHandler(0x6000), Marker);
  EXPECT_EQ(GetReadHandler(0x6001), Marker);
  EXPECT_EQ(GetReadHandler(0x6002), ANull);
  SetReadHandler(0x6000, 0x6000, nullptr);
  EXPECT_EQ(GetReadHandler(0x6000), ANull);
  SetWriteHandler(0x6000, 0x6000, nullptr);
  EXPECT_EQ(GetWriteHandler(0x6000), BNull);
}

TEST(Bus, GenieShadowTables) {
  ZORV_InstallDefaultHandlers();
  FlushGenieRW();  // without a wrap: nothing
  EXPECT_EQ(RWWrap, 0);
  SetReadHandler(0x8000, 0xFFFF, Marker);  // the Game Genie's own handler
  ASSERT_EQ(AllocGenieRW(), 1);
  SetReadHandler(0x7000, 0x8FFF, Other);
  EXPECT_EQ(ARead[0x7000], Other);
  EXPECT_EQ(ARead[0x8000], Marker);        // the CPU still reaches the Game Genie
  EXPECT_EQ(GetReadHandler(0x8000), Other); // everyone else sees the cartridge
  EXPECT_EQ(GetReadHandler(0x9000), ANull);
  FlushGenieRW();
  EXPECT_EQ(RWWrap, 0);
  EXPECT_EQ(ARead[0x8000], Other);
  EXPECT_EQ(ARead[0x9000], ANull);
  EXPECT_EQ(AReadG, nullptr);
}
