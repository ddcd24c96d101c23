#include <gtest/gtest.h>
#include <cstring>
#include "bus.h"
#include "cart.h"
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

// The processor reads and writes plain memory in place: a handler installed over part of a
// window, a bank switch, PRG RAM mapped or unmapped and the Game Genie's flush must all be seen
// by the very next access.
namespace {
uint8 prg[0x10000];
uint8 wram[0x2000];

void RunFromReset() {
  X6502_Power();
  X6502_Run(341 * 4);  // a few hundred cycles: the program ends in a loop
}
}  // namespace

TEST(Bus, ProcessorSeesEveryHandlerAndPageChange) {
  X6502_Init();
  ZORV_InstallDefaultHandlers();
  ResetCartMapping();
  for (uint32 i = 0; i < sizeof prg; i++) prg[i] = uint8(i >> 11) | 0x80;
  std::memset(wram, 0, sizeof wram);
  // At $8000: LDA $8800 / STA $10 / STA $6001 / STA $0812 / LDA $9000 / STA $11 / JMP *.
  const uint8 code[] = {0xAD, 0x00, 0x88, 0x85, 0x10, 0x8D, 0x01, 0x60, 0x8D, 0x12,
                        0x08, 0xAD, 0x00, 0x90, 0x85, 0x11, 0x4C, 0x10, 0x80};
  for (uint32 bank : {0u, 0x8000u}) {
    std::memcpy(prg + bank, code, sizeof code);
    prg[bank + 0x7FFC] = 0x00;
    prg[bank + 0x7FFD] = 0x80;
  }
  SetupCartPRGMapping(0, prg, sizeof prg, 0);
  SetupCartPRGMapping(16, wram, sizeof wram, 1);
  SetReadHandler(0x6000, 0xFFFF, CartBR);
  SetWriteHandler(0x6000, 0xFFFF, CartBW);
  setprg32(0x8000, 0);
  setprg8r(16, 0x6000, 0);

  RunFromReset();
  EXPECT_EQ(RAM[0x10], 0x81);  // bank 0's 2 KiB piece 1
  EXPECT_EQ(wram[1], 0x81);
  EXPECT_EQ(RAM[0x12], 0x81);  // through the mirror at $0800
  EXPECT_EQ(RAM[0x11], 0x82);

  setprg32(0x8000, 1);                       // another bank
  SetReadHandler(0x9000, 0x9000, Marker);    // one address of a window gets a handler
  setprg8(0x6000, 0);                        // ROM over $6000: writes there are dropped
  RunFromReset();
  EXPECT_EQ(RAM[0x10], 0x91);
  EXPECT_EQ(RAM[0x11], 0xA5);
  EXPECT_EQ(wram[1], 0x81);
  EXPECT_EQ(prg[0x0001], code[1]);

  SetReadHandler(0x9000, 0x9000, CartBR);    // the window is plain again
  setprg8r(16, 0x6000, 0);
  RunFromReset();
  EXPECT_EQ(RAM[0x11], 0x92);
  EXPECT_EQ(wram[1], 0x91);

  ASSERT_EQ(AllocGenieRW(), 1);              // the Game Genie wraps the cartridge handlers
  SetReadHandler(0x8000, 0xFFFF, CartBR);
  SetReadHandler(0x9000, 0x9FFF, Other);
  FlushGenieRW();                            // and hands them to the bus when it leaves
  RunFromReset();
  EXPECT_EQ(RAM[0x11], 0x5A);
}
