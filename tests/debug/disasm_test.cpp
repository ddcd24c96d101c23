// The disassembler on instruction bytes placed in console RAM, and on live registers.
#include "debug/disasm.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "bus.h"
#include "driver.h"
#include "ppu.h"
#include "testhost.h"
#include "x6502.h"

namespace {

struct Line {
  std::vector<uint8> bytes;  // at $0400
  uint8 x, y;
  const char *text;
  uint16 next;
};

class Disasm : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(ZORVI_Initialize(), 1);
    ASSERT_NE(ZORVI_LoadGame((std::string(ZORV_FIXTURE_DIR) + "/debug_target.nes").c_str()), nullptr);
  }
  void TearDown() override {
    ZORVI_CloseGame();
    ZORVI_Kill();
  }
  std::string At(uint16 a, const X6502 &regs, uint16 *next = nullptr) {
    char s[64];
    std::memset(s, '#', sizeof s);
    X6502 r = regs;
    const uint16 n = ZORVI_Disassemble(&r, a, s);
    if (next) *next = n;
    EXPECT_LE(std::strlen(s), 35u);
    return s;
  }
};

TEST_F(Disasm, EveryMode) {
  // Memory the annotations read: $10-$11 and $20-$21 pointers, bytes at their targets.
  RAM[0x0013] = 0x77;
  RAM[0x0010] = 0x00, RAM[0x0011] = 0x03;  // ($10) -> $0300
  RAM[0x0025] = 0x10, RAM[0x0026] = 0x03;  // ($20,X) with X 5 -> $0310
  RAM[0x0300] = 0xAB, RAM[0x0302] = 0xCD, RAM[0x0310] = 0xEF, RAM[0x0305] = 0x99;
  RAM[0x06FF] = 0x34, RAM[0x0600] = 0x12, RAM[0x0700] = 0x56;
  const Line lines[] = {
      {{0xA9, 0x05}, 0, 0, "A9 05    LDA #$05", 0x0402},
      {{0xAD, 0x00, 0x03}, 0, 0, "AD 00 03 LDA $0300  @ $0300 = $AB", 0x0403},
      {{0x95, 0x10}, 3, 0, "95 10    STA $10,X    @ $0013", 0x0402},
      {{0xB5, 0x10}, 3, 0, "B5 10    LDA $10,X    @ $0013 = $77", 0x0402},
      {{0xB6, 0x10}, 0, 3, "B6 10    LDX $10,Y    @ $0013 = $77", 0x0402},
      {{0xA5, 0x13}, 0, 0, "A5 13    LDA $13    @ $0013 = $77", 0x0402},
      {{0x85, 0x13}, 0, 0, "85 13    STA $13", 0x0402},
      {{0x8D, 0x00, 0x03}, 0, 0, "8D 00 03 STA $0300", 0x0403},
      {{0x9D, 0x00, 0x03}, 2, 0, "9D 00 03 STA $0300,X  @ $0302", 0x0403},
      {{0xBD, 0x00, 0x03}, 2, 0, "BD 00 03 LDA $0300,X  @ $0302 = $CD", 0x0403},
      {{0xB9, 0xFF, 0xFF}, 0, 3, "B9 FF FF LDA $FFFF,Y  @ $0002 = $00", 0x0403},
      {{0xA1, 0x20}, 5, 0, "A1 20    LDA ($20,X)  @ $0310 = $EF", 0x0402},
      {{0xB1, 0x10}, 0, 5, "B1 10    LDA ($10),Y  @ $0305 = $99", 0x0402},
      {{0x91, 0x10}, 0, 5, "91 10    STA ($10),Y  @ $0305", 0x0402},
      // JMP ($06FF): the processor takes the high byte from $0600, not $0700.
      {{0x6C, 0xFF, 0x06}, 0, 0, "6C FF 06 JMP ($06FF) $1234", 0x0403},
      {{0x4C, 0x34, 0x12}, 0, 0, "4C 34 12 JMP $1234", 0x0403},
      {{0xEA}, 0, 0, "EA       NOP", 0x0401},
      {{0x0A}, 0, 0, "0A       ASL", 0x0401},
      {{0x00}, 0, 0, "00       BRK", 0x0401},
      {{0xD0, 0xFC}, 0, 0, "D0 FC    BNE $03FE", 0x0402},
      {{0xEB, 0x07}, 0, 0, "EB 07    SBC #$07", 0x0402},
      {{0x02}, 0, 0, "02       .db $02", 0x0401},
      {{0x1A}, 0, 0, "1A       .db $1A", 0x0401},
      {{0x80}, 0, 0, "80       .db $80", 0x0401},
      {{0xFF}, 0, 0, "FF       .db $FF", 0x0401},
  };
  for (const Line &l : lines) {
    SCOPED_TRACE(l.text);
    for (size_t i = 0; i < l.bytes.size(); i++) RAM[0x400 + i] = l.bytes[i];
    X6502 regs = X;
    regs.X = l.x;
    regs.Y = l.y;
    uint16 next = 0;
    EXPECT_EQ(At(0x0400, regs, &next), l.text);
    EXPECT_EQ(next, l.next);
  }
}

// Branch targets and the next address wrap at $FFFF; code in the cartridge reads through its
// banks.
TEST_F(Disasm, WrapsAndCartridgeCode) {
  uint16 next;
  EXPECT_EQ(At(0x8005, X, &next), "A9 12    LDA #$12");
  EXPECT_EQ(At(next, X), "A2 34    LDX #$34");
  RAM[0x07FE] = 0xF0, RAM[0x07FF] = 0x7F;  // mirrored at $1FFE
  EXPECT_EQ(At(0x1FFE, X, &next), "F0 7F    BEQ $207F");
  EXPECT_EQ(next, 0x2000);
}

// A status read shown in the listing leaves the vertical-blank flag for the program.
TEST_F(Disasm, StatusReadHasNoSideEffect) {
  PPU[2] |= 0x80;
  const std::string line = At(0x8011, X);
  EXPECT_EQ(line.substr(0, 22), "AD 02 20 LDA $2002  @ ");
  EXPECT_EQ(PPU[2] & 0x80, 0x80);
  EXPECT_EQ(zorvindbg, 0);
  // Nested inside another tool access, the outer one stays side-effect free.
  zorvindbg = 1;
  At(0x8011, X);
  EXPECT_EQ(zorvindbg, 1);
  zorvindbg = 0;
}

}  // namespace
