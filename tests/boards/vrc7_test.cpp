// The VRC7 board (mapper 85): banks, mirroring, the scanline counter, the synthesiser's ports
// and its registers in a saved state.
#include "boards/vrc7.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

#include "boards/boardbench.h"
#include "git.h"
#include "mappers/opll/opll.h"
#include "savestate.h"
#include "sound.h"
#include "x6502.h"
#include "zorv.h"

using boardbench::Row;

namespace {

std::string V(const char *prg, const char *chr, const char *nt) {
  return std::string("P:0,") + prg + " " + chr + " N:" + nt;
}

// Feeds the board's cycle hook as the processor would.
void Cycles(uint32 n) {
  while (n) {
    const uint32 c = n > 8 ? 8 : n;
    MapIRQHook(static_cast<int>(c));
    n -= c;
  }
}

// CPU cycles that bring the counter `lines` scanlines on (3 dots a cycle, rounded up).
uint32 Lines(uint32 lines) { return (lines * 341 + 2) / 3; }

const boardbench::Rom k85{85, 16, 16, 0};  // 256 KiB PRG, 128 KiB CHR

TEST(Vrc7, BanksAfterWrites) {
  boardbench::RunTable({
      {"power: first 16 KiB, last 16 KiB", k85, {}, V("0,1,30,31", "C:0,1,2,3,4,5,6,7", "0011")},
      {"PRG at $8000, $A000, $C000; $E000 stays last",
       k85,
       {{0x8000, 5}, {0x8010, 6}, {0x9000, 7}},
       V("5,6,7,31", "C:0,1,2,3,4,5,6,7", "0011")},
      {"address line 3 acts as line 4: $8008 is $8010",
       k85,
       {{0x8008, 9}},
       V("0,9,30,31", "C:0,1,2,3,4,5,6,7", "0011")},
      {"CHR banks: two per $1000 group, $A008 as $A010",
       k85,
       {{0xA000, 10}, {0xA008, 11}, {0xB000, 12}, {0xB010, 13}, {0xC000, 14}, {0xC010, 15},
        {0xD000, 16}, {0xD018, 17}},
       V("0,1,30,31", "C:10,11,12,13,14,15,16,17", "0011")},
      {"CHR banks wrap by the chip's size", k85, {{0xA000, 0x85}}, V("0,1,30,31", "C:5,1,2,3,4,5,6,7", "0011")},
      {"mirroring 0: vertical", k85, {{0xE000, 4}}, V("0,1,30,31", "C:0,1,2,3,4,5,6,7", "0101")},
      {"mirroring 1: horizontal", k85, {{0xE000, 2}, {0xE000, 1}}, V("0,1,30,31", "C:0,1,2,3,4,5,6,7", "0011")},
      {"mirroring 2: one-screen page 0", k85, {{0xE000, 2}}, V("0,1,30,31", "C:0,1,2,3,4,5,6,7", "0000")},
      {"mirroring 3: one-screen page 1", k85, {{0xE000, 3}}, V("0,1,30,31", "C:0,1,2,3,4,5,6,7", "1111")},
      {"without CHR ROM the pattern banks are 1 KiB pages of CHR RAM",
       {85, 16, 0, 0},
       {{0xA000, 3}, {0xA010, 2}, {0xD010, 9}},
       V("0,1,30,31", "C:r3,r2,r2,r3,r4,r5,r6,r1", "0011")},
  });
}

// The counter counts scanlines of 341 dots (113 2/3 CPU cycles) and fires every 256 - latch.
TEST(Vrc7, ScanlineCounter) {
  ASSERT_TRUE(boardbench::Load(k85));
  ASSERT_NE(MapIRQHook, nullptr);
  X.IRQlow = 0;
  boardbench::Write(0xE010, 0xF0);  // latch: 16 lines
  boardbench::Write(0xF000, 0x03);  // enable, and again after an acknowledge
  for (int period = 0; period < 3; period++) {
    Cycles(Lines(16) - 8);
    EXPECT_EQ(X.IRQlow & ZORV_IQEXT, 0u) << period;
    Cycles(8);
    EXPECT_EQ(X.IRQlow & ZORV_IQEXT, ZORV_IQEXT) << period;
    boardbench::Write(0xF010, 0);  // acknowledge: bit 0 of $F000 keeps it enabled
    EXPECT_EQ(X.IRQlow & ZORV_IQEXT, 0u);
  }
  boardbench::Write(0xF000, 0x00);
  Cycles(100000);
  EXPECT_EQ(X.IRQlow & ZORV_IQEXT, 0u) << "stopped";
  boardbench::Write(0xF000, 0x02);  // enabled once: the acknowledge stops it
  Cycles(Lines(16));
  EXPECT_EQ(X.IRQlow & ZORV_IQEXT, ZORV_IQEXT);
  boardbench::Write(0xF010, 0);
  Cycles(100000);
  EXPECT_EQ(X.IRQlow & ZORV_IQEXT, 0u);
  boardbench::Close();
}

// Only $9030 itself is the data port; $9031 and $9038 set the index. The synthesiser takes the
// writes also while sound is off, so turning sound on later plays what was written.
TEST(Vrc7, SynthesiserPorts) {
  ZORVI_Sound(0);
  ASSERT_TRUE(boardbench::Load(k85));
  const OPLL *o = VRC7_Sound();
  ASSERT_NE(o, nullptr);
  boardbench::Write(0x9010, 0x10);
  boardbench::Write(0x9030, 0x55);
  EXPECT_EQ(o->LowFreq[0], 0x55);
  boardbench::Write(0x9038, 0x11);  // index
  boardbench::Write(0x9030, 0x66);
  EXPECT_EQ(o->LowFreq[1], 0x66);
  boardbench::Write(0x9031, 0x30);  // index, not data
  EXPECT_EQ(o->LowFreq[1], 0x66);
  EXPECT_EQ(o->InstVol[0], 0);
  boardbench::Write(0x9030, 0x7A);
  EXPECT_EQ(o->InstVol[0], 0x7A);
  EXPECT_EQ(GameExpSound.NeoFill, nullptr) << "nothing renders while sound is off";
  ZORVI_Sound(44100);
  boardbench::Write(0x9030, 0x7B);
  EXPECT_NE(GameExpSound.NeoFill, nullptr);
  EXPECT_NE(GameExpSound.Fill, nullptr);
  boardbench::Close();
  ZORVI_Sound(0);
}

// Registers, counter and the synthesiser's registers come back from a state file; the
// synthesiser is written again with them.
TEST(Vrc7, StateRoundTrip) {
  ZORVI_Sound(44100);
  ASSERT_TRUE(boardbench::Load(k85));
  const uint8 setup[][2] = {{0x00, 0x31}, {0x01, 0x22}, {0x07, 0x5A}, {0x10, 0x90},
                            {0x15, 0x21}, {0x32, 0x4C}, {0x20, 0x1B}, {0x25, 0x03}};
  auto play = [](const uint8 (*regs)[2], size_t n, uint8 bank) {
    for (size_t i = 0; i < n; i++) {
      boardbench::Write(0x9010, regs[i][0]);
      boardbench::Write(0x9030, regs[i][1]);
    }
    boardbench::Write(0x8000, bank);
    boardbench::Write(0xA010, bank);
    boardbench::Write(0xE000, bank & 3);
    boardbench::Write(0xE010, 0x80);
    boardbench::Write(0xF000, 0x02);
  };
  play(setup, 8, 3);
  X.IRQlow = 0;
  Cycles(Lines(100));  // 100 of the 128 lines to the interrupt
  const std::string view = boardbench::View();
  FILE *fp = std::tmpfile();
  ASSERT_NE(fp, nullptr);
  ASSERT_EQ(ZORVSS_SaveFP(fp), 1);

  const uint8 other[][2] = {{0x00, 0x00}, {0x01, 0x00}, {0x07, 0x00}, {0x10, 0x01},
                            {0x15, 0x02}, {0x32, 0x00}, {0x20, 0x00}, {0x25, 0x00}};
  play(other, 8, 6);
  ASSERT_NE(boardbench::View(), view);
  std::rewind(fp);
  ASSERT_EQ(ZORVSS_LoadFP(fp), 1);
  std::fclose(fp);
  EXPECT_EQ(boardbench::View(), view);
  const OPLL *o = VRC7_Sound();
  ASSERT_NE(o, nullptr);
  EXPECT_EQ(o->CustInst[0], 0x31);
  EXPECT_EQ(o->CustInst[1], 0x22);
  EXPECT_EQ(o->CustInst[7], 0x5A);
  EXPECT_EQ(o->LowFreq[0], 0x90);
  EXPECT_EQ(o->LowFreq[5], 0x21);
  EXPECT_EQ(o->InstVol[2], 0x4C);
  EXPECT_EQ(o->HiFreq[0], 0x1B);
  EXPECT_EQ(o->HiFreq[5], 0x03);
  EXPECT_EQ(o->patch_number[2], 4);
  EXPECT_EQ(o->slot[1].fnum, 0x190) << "the slots follow the registers written back";
  EXPECT_EQ(o->slot[1].block, 5);
  EXPECT_EQ(o->key_status[0], 1);
  EXPECT_EQ(o->key_status[5], 0);
  // The counter goes on from where it was saved: 28 more lines.
  X.IRQlow = 0;
  Cycles(Lines(27));
  EXPECT_EQ(X.IRQlow & ZORV_IQEXT, 0u);
  Cycles(Lines(1));
  EXPECT_EQ(X.IRQlow & ZORV_IQEXT, ZORV_IQEXT);
  boardbench::Close();
  ZORVI_Sound(0);
}

// Every power-on makes the synthesiser again from scratch: the last one's notes are gone.
TEST(Vrc7, PowerMakesAFreshSynthesiser) {
  ZORVI_Sound(44100);
  ASSERT_TRUE(boardbench::Load(k85));
  boardbench::Write(0x9010, 0x10);
  boardbench::Write(0x9030, 0x44);
  PowerNES();
  const OPLL *o = VRC7_Sound();
  ASSERT_NE(o, nullptr);
  EXPECT_EQ(o->LowFreq[0], 0);
  boardbench::Close();
  EXPECT_EQ(VRC7_Sound(), nullptr) << "closing the game frees it";
  ZORVI_Sound(0);
}

}  // namespace
