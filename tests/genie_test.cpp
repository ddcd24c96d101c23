// The Game Genie in front of a small NROM cartridge: its code screen, the code registers, the
// hand-over to the cartridge with the codes applied, power-on, close and bad ROM images.
#include "genie.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "boards/boardbench.h"
#include "bus.h"
#include "cart.h"
#include "driver.h"
#include "tempdir.h"
#include "testhost.h"
#include "zorv.h"

namespace {

// Distinct bytes for the fake Game Genie program and its pattern data.
uint8 ProgramByte(uint32 i) { return static_cast<uint8>(i * 7 + 3 + (i >> 8)); }
uint8 PatternByte(uint32 i) { return static_cast<uint8>(0xA5 ^ i); }

std::string RawGenieROM(size_t size = 4352) {
  std::string s;
  for (uint32 i = 0; i < 4096; i++) s += static_cast<char>(ProgramByte(i));
  for (uint32 i = 0; i < 256; i++) s += static_cast<char>(PatternByte(i));
  s.resize(size, '\0');
  return s;
}

// An iNES image: header, 16 KiB of PRG starting with the program, CHR starting with the patterns.
std::string InesGenieROM(size_t size = 16 + 0x4000 + 256) {
  std::string s = "NES\x1a";
  s.resize(16, '\0');
  s[4] = 1;
  s[5] = 1;
  for (uint32 i = 0; i < 0x4000; i++) s += static_cast<char>(i < 4096 ? ProgramByte(i) : 0xEE);
  for (uint32 i = 0; i < 256; i++) s += static_cast<char>(PatternByte(i));
  s.resize(size, '\0');
  return s;
}

uint8 CPURead(uint32 A) { return ARead[A](A); }
void CPUWrite(uint32 A, uint8 V) { BWrite[A](A, V); }
uint8 PPURead(uint32 A) { return VPage[A >> 10][A]; }

// The value written to $8000 for a control value whose set bits are `bits`.
uint8 Control(uint8 bits) { return static_cast<uint8>(bits ^ 0xFF); }

struct Code {
  int slot;
  uint16 addr;
  uint8 compare, value;
};

void EnterCode(const Code &c) {
  const uint32 base = 0x8001 + 4 * c.slot;
  CPUWrite(base, static_cast<uint8>(c.addr >> 8));
  CPUWrite(base + 1, static_cast<uint8>(c.addr));
  CPUWrite(base + 2, c.compare);
  CPUWrite(base + 3, c.value);
}

class GameGenie : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(ZORVI_Initialize(), 1);
    ZORVI_CloseGame();
    ZORV_KillGenie();  // the image is kept across games: start each test from the file
    testhost::Clear();
    ZORVI_SetBaseDirectory(dir_.path().c_str());
    ZORVI_SetGameGenie(1);
    // NROM-128: $8000-$9FFF and $C000-$DFFF read 0, $A000-$BFFF and $E000-$FFFF read 1;
    // pattern page n reads n.
    const std::vector<uint8> img = boardbench::MakeImage({0, 1, 1, 0});
    testhost::WriteFile(dir_ / "game.nes", std::string(img.begin(), img.end()));
  }
  void TearDown() override {
    ZORVI_CloseGame();
    ZORVI_SetGameGenie(0);
    ZORVI_Kill();
  }
  bool Load(const std::string &genierom) {
    testhost::WriteFile(dir_ / "gg.rom", genierom);
    return ZORVI_LoadGame((dir_ / "game.nes").c_str()) != nullptr;
  }
  testhost::TempDir dir_;
};

void ExpectCartridge() {
  for (uint32 A : {0x8000u, 0x9FFFu, 0xA000u, 0xC123u, 0xFFFFu})
    EXPECT_EQ(CPURead(A), (A >> 13) & 1) << std::hex << A;
  for (uint32 p = 0; p < 8; p++) EXPECT_EQ(PPURead(p * 0x400 + 0x123), p) << "page " << p;
}

void ExpectCodeScreen() {
  EXPECT_EQ(geniestage, 1);
  EXPECT_EQ(RWWrap, 1);
  for (uint32 A : {0x8000u, 0x8FFFu, 0x9005u, 0xC7ABu, 0xFFFCu})
    EXPECT_EQ(CPURead(A), ProgramByte(A & 0xFFF)) << std::hex << A;
  for (uint32 A : {0x0000u, 0x0105u, 0x0CFFu, 0x1FFEu}) EXPECT_EQ(PPURead(A), PatternByte(A & 0xFF));
  // The rest of the system sees the cartridge behind the screen.
  EXPECT_EQ(GetReadHandler(0x8000)(0x8000), 0);
  EXPECT_EQ(GetReadHandler(0xA000)(0xA000), 1);
}

TEST_F(GameGenie, CodeScreenRunsInFrontOfTheCartridge) {
  ASSERT_TRUE(Load(RawGenieROM()));
  EXPECT_TRUE(testhost::errors.empty());
  ExpectCodeScreen();
  CPUWrite(0x8000, 0x00);  // leave without codes
  EXPECT_EQ(geniestage, 2);
  EXPECT_EQ(RWWrap, 0);
  EXPECT_EQ(VPageR, VPage);
  ExpectCartridge();
}

TEST_F(GameGenie, InesImageLoads) {
  ASSERT_TRUE(Load(InesGenieROM()));
  EXPECT_TRUE(testhost::errors.empty());
  ExpectCodeScreen();
}

TEST_F(GameGenie, CodesReplaceReads) {
  struct Case {
    const char *what;
    uint8 control;  // control bits: 4+i enables code i, 1+i drops its compare
    std::vector<Code> codes;
    uint16 addr;
    uint8 expect;
  };
  const Case cases[] = {
      {"compare matches", 0x10, {{0, 0x2123, 1, 0x42}}, 0xA123, 0x42},
      {"compare mismatch passes the cartridge byte", 0x10, {{0, 0x2123, 7, 0x42}}, 0xA123, 1},
      {"without compare every read is replaced", 0x24, {{1, 0x0456, 7, 0x99}}, 0x8456, 0x99},
      {"a disabled code does nothing", 0x02, {{0, 0x2123, 1, 0x42}}, 0xA123, 1},
      {"0x71 enables nothing", static_cast<uint8>(0x71 ^ 0xFF), {{0, 0x2123, 1, 0x42}}, 0xA123, 1},
      {"the third code", 0x40, {{2, 0x7FFF, 1, 0x33}}, 0xFFFF, 0x33},
      {"two codes on one address chain", 0x30,
       {{0, 0x2123, 1, 0x55}, {1, 0x2123, 0x55, 0x66}}, 0xA123, 0x66},
      {"the later code sees the earlier one's value", 0x30,
       {{0, 0x2123, 1, 0x55}, {1, 0x2123, 1, 0x66}}, 0xA123, 0x55},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(Load(RawGenieROM()));
    for (const Code &code : c.codes) EnterCode(code);
    CPUWrite(0x8000, Control(c.control));
    CPUWrite(0x800D, 0x00);  // past the registers: ignored
    EXPECT_EQ(geniestage, 1) << "a nonzero control value keeps the screen";
    CPUWrite(0x8000, 0x00);
    EXPECT_EQ(geniestage, 2);
    EXPECT_EQ(CPURead(c.addr), c.expect);
    EXPECT_EQ(CPURead(c.addr ^ 0x0001), (c.addr >> 13) & 1) << "the neighbour is untouched";
    for (uint32 p = 0; p < 8; p++) EXPECT_EQ(PPURead(p * 0x400), p);
    ResetNES();
    EXPECT_EQ(CPURead(c.addr), c.expect) << "a soft reset keeps the codes";
    ZORVI_CloseGame();
  }
}

TEST_F(GameGenie, PowerOnReturnsToTheCodeScreen) {
  ASSERT_TRUE(Load(RawGenieROM()));
  EnterCode({0, 0x0000, 0, 0x77});
  CPUWrite(0x8000, Control(0x14));
  CPUWrite(0x8000, 0x00);
  ASSERT_EQ(CPURead(0x8000), 0x77);
  PowerNES();
  ExpectCodeScreen();
  PowerNES();  // again while the screen runs: the cartridge stays behind it
  ExpectCodeScreen();
  CPUWrite(0x8000, 0x00);
  ExpectCartridge();  // the codes of the last hand-over are gone
}

TEST_F(GameGenie, CloseEndsTheWrap) {
  ASSERT_TRUE(Load(RawGenieROM()));
  ZORVI_CloseGame();
  EXPECT_EQ(geniestage, 0);
  EXPECT_EQ(RWWrap, 0);
  EXPECT_EQ(VPageR, VPage);
  // The kept image serves the next game even when the file is gone.
  std::remove((dir_ / "gg.rom").c_str());
  ASSERT_NE(ZORVI_LoadGame((dir_ / "game.nes").c_str()), nullptr);
  ExpectCodeScreen();
  ZORVI_CloseGame();
  ZORVI_SetGameGenie(0);
  ASSERT_NE(ZORVI_LoadGame((dir_ / "game.nes").c_str()), nullptr);
  EXPECT_EQ(geniestage, 0);
  ExpectCartridge();
}

TEST_F(GameGenie, BadImageLeavesTheGenieOff) {
  struct Case {
    const char *what;
    bool present;
    std::string bytes;
    const char *error;
  };
  const Case cases[] = {
      {"missing", false, "", "Error opening Game Genie ROM image!"},
      {"empty", true, "", "Error reading from Game Genie ROM image!"},
      {"shorter than a header", true, RawGenieROM(10), "Error reading from Game Genie ROM image!"},
      {"raw one byte short", true, RawGenieROM(4351), "Error reading from Game Genie ROM image!"},
      {"iNES without its patterns", true, InesGenieROM(16 + 0x4000 + 255),
       "Error reading from Game Genie ROM image!"},
      {"iNES cut in its PRG", true, InesGenieROM(2000), "Error reading from Game Genie ROM image!"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    testhost::Clear();
    std::remove((dir_ / "gg.rom").c_str());
    bool loaded;
    if (c.present)
      loaded = Load(c.bytes);
    else
      loaded = ZORVI_LoadGame((dir_ / "game.nes").c_str()) != nullptr;
    ASSERT_TRUE(loaded) << "the game loads without the Game Genie";
    ASSERT_EQ(testhost::errors.size(), 1u);
    EXPECT_EQ(testhost::errors[0], c.error);
    EXPECT_EQ(geniestage, 0);
    EXPECT_EQ(RWWrap, 0);
    ExpectCartridge();
    ZORVI_Emulate(nullptr, nullptr, nullptr, 0);
    PowerNES();
    EXPECT_EQ(geniestage, 0);
    ExpectCartridge();
    ZORVI_CloseGame();
  }
  // A good image after bad ones loads.
  ASSERT_TRUE(Load(RawGenieROM()));
  ExpectCodeScreen();
}

}  // namespace
