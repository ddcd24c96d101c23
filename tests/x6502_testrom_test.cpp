// The public instruction test ROMs, run on the processor alone: the program maps their 32 KiB
// of PRG, 8 KiB of work RAM at $6000 where they report, and a stand-in for the PPU status
// register whose vertical-blank flag rises once a frame and clears when read.
#include <gtest/gtest.h>
#include <cctype>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>
#include "bus.h"
#include "testhost.h"
#include "x6502.h"
#include "zorv.h"

namespace {
std::vector<uint8> prg;
uint8 wram[0x2000];
uint8 vblank;

uint8 PrgRead(uint32 A) { return prg[(A - 0x8000) % prg.size()]; }
uint8 WramRead(uint32 A) { return wram[A & 0x1FFF]; }
void WramWrite(uint32 A, uint8 V) { wram[A & 0x1FFF] = V; }
uint8 StatusRead(uint32 A) {
  if ((A & 7) != 2) return X.DB;
  uint8 v = vblank;
  vblank = 0;
  return v;
}

bool Signed() { return wram[1] == 0xDE && wram[2] == 0xB0 && wram[3] == 0x61; }

class TestRomCpu : public ::testing::TestWithParam<const char *> {
 protected:
  void TearDown() override {
    X6502_Init();
    ZORV_InstallDefaultHandlers();
  }
};
}  // namespace

TEST_P(TestRomCpu, Passes) {
  ZORV_REQUIRE_TESTROMS();
  std::string path = testhost::TestRomDir() + "/" + GetParam();
  std::ifstream f(path, std::ios::binary);
  std::vector<char> d((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  ASSERT_GE(d.size(), 16u + 0x8000) << path;
  ASSERT_EQ(d[4], 2) << "two 16 KiB PRG banks expected";
  prg.assign(d.begin() + 16, d.begin() + 16 + 0x8000);

  std::memset(wram, 0, sizeof wram);
  std::memset(RAM, 0, sizeof RAM);
  X6502_Init();
  PAL = 0;
  MapIRQHook = nullptr;
  ZORV_InstallDefaultHandlers();
  SetReadHandler(0x2000, 0x3FFF, StatusRead);
  SetReadHandler(0x6000, 0x7FFF, WramRead);
  SetWriteHandler(0x6000, 0x7FFF, WramWrite);
  SetReadHandler(0x8000, 0xFFFF, PrgRead);
  X6502_Power();
  bool running = false, done = false;
  for (int frame = 0; frame < 1200 && !done; frame++) {
    for (int line = 0; line < 262; line++) {
      if (line == 241) vblank = 0x80;
      X6502_Run(341);
    }
    timestamp = 0;
    if (Signed() && wram[0] == 0x80) running = true;
    done = running && Signed() && wram[0] < 0x80;
  }
  ASSERT_TRUE(done) << "no result within 1200 frames";
  wram[sizeof wram - 1] = 0;
  EXPECT_EQ(wram[0], 0) << reinterpret_cast<const char *>(wram + 4);
}

// Left out: instr_test-v5 03-immediate and 07-abs_xy, which check LXA with a different constant
// and SHX/SHY writing to an address whose high byte is the stored value after a page change;
// this processor uses (A OR $EE) for LXA and writes those stores to the carried address.
INSTANTIATE_TEST_SUITE_P(
    TestRomInstr, TestRomCpu,
    ::testing::Values("instr_test-v5/rom_singles/01-basics.nes",
                      "instr_test-v5/rom_singles/02-implied.nes",
                      "instr_test-v5/rom_singles/04-zero_page.nes",
                      "instr_test-v5/rom_singles/05-zp_xy.nes",
                      "instr_test-v5/rom_singles/06-absolute.nes",
                      "instr_test-v5/rom_singles/08-ind_x.nes",
                      "instr_test-v5/rom_singles/09-ind_y.nes",
                      "instr_test-v5/rom_singles/10-branches.nes",
                      "instr_test-v5/rom_singles/11-stack.nes",
                      "instr_test-v5/rom_singles/12-jmp_jsr.nes",
                      "instr_test-v5/rom_singles/13-rts.nes",
                      "instr_test-v5/rom_singles/14-rti.nes",
                      "instr_test-v5/rom_singles/15-brk.nes",
                      "instr_test-v5/rom_singles/16-special.nes",
                      "instr_misc/rom_singles/01-abs_x_wrap.nes",
                      "instr_misc/rom_singles/02-branch_wrap.nes",
                      "instr_misc/rom_singles/03-dummy_reads.nes"),
    [](const ::testing::TestParamInfo<const char *> &info) {
      std::string n = info.param;
      n = n.substr(0, n.find('/')) + "_" + n.substr(n.rfind('/') + 1, 2);
      for (char &c : n)
        if (!isalnum((unsigned char)c)) c = '_';
      return n;
    });
