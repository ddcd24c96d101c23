// Breakpoints on a running fixture program, and memory access for tools.
#include "debug/breakpoints.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "bus.h"
#include "cart.h"
#include "driver.h"
#include "ppu.h"
#include "savestate.h"
#include "tempdir.h"
#include "testhost.h"
#include "x6502.h"

namespace {

// One stop as the handler saw it. The values are copied at once, since the program runs on
// afterwards and the live registers and RAM have moved on by the time a test looks.
struct Hit {
  int type;
  uint32 addr;
  uint16 pc;
  uint8 a, x, y;
  uint8 ram300;   // $0300 when the handler ran
  uint8 status;   // the picture unit's status register then
};
std::vector<Hit> hits;
// Takes RAM and PPU as plain arrays instead of through the bus handlers, so that recording a stop
// does not itself count as an access or clear a status flag.
void Record(X6502 *x, int type, uint32 A) {
  hits.push_back({type, A, x->PC, x->A, x->X, x->Y, RAM[0x300], PPU[2]});
}

class Breakpoints : public ::testing::Test {
 protected:
  void SetUp() override {
    hits.clear();
    ASSERT_EQ(ZORVI_Initialize(), 1);
    ASSERT_NE(ZORVI_LoadGame((std::string(ZORV_FIXTURE_DIR) + "/debug_target.nes").c_str()), nullptr);
  }
  void TearDown() override {
    // Deleting number 0 moves the rest down, so repeating it until the call returns 0 empties the
    // list however many a test left.
    while (ZORVI_DeleteBreakPoint(0)) {
    }
    ZORVI_SetCPUCallback(nullptr);
    ZORVI_CloseGame();
    ZORVI_Kill();
  }
  void Frames(int n) {
    for (int i = 0; i < n; i++) {
      uint8 *gfx;
      int32 *sound, count;
      ZORVI_Emulate(&gfx, &sound, &count, 0);
    }
  }
};

TEST_F(Breakpoints, ExecutionStopsAtItsAddressWithTheProgramsRegisters) {
  ASSERT_EQ(ZORVI_AddBreakPoint(BPT_EXEC, 0x800B, 0x800B, Record), 1);
  Frames(1);
  ASSERT_EQ(hits.size(), 1u) << "once: the loop never comes back to $800B";
  EXPECT_EQ(hits[0].pc, 0x800B);
  EXPECT_EQ(hits[0].a, 0x12);
  EXPECT_EQ(hits[0].x, 0x34);
  EXPECT_EQ(hits[0].y, 0x56);
  EXPECT_EQ(hits[0].ram300, 0x00) << "before the instruction ran";
  EXPECT_EQ(RAM[0x300], 0x12);
}

// Reading $800B as data would not fire an execution breakpoint; a read breakpoint does.
TEST_F(Breakpoints, WriteBreakpointStopsBeforeTheWrite) {
  ASSERT_EQ(ZORVI_AddBreakPoint(BPT_WRITE, 0x0300, 0x0300, Record), 1);
  Frames(1);
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_EQ(hits[0].type, BPT_WRITE);
  // PC still names the start of the storing instruction, the same $800B as in the execution test,
  // although the write comes after its operand bytes have been fetched.
  EXPECT_EQ(hits[0].pc, 0x800B);
  EXPECT_EQ(hits[0].ram300, 0x00) << "the trial pass does not write";
  EXPECT_EQ(RAM[0x300], 0x12) << "the real pass writes, once";
}

// A stop that removes the last breakpoint (and with it the access hooks) half way through the
// trial pass: the rest of the trial still writes nothing, so INC adds one, not two.
uint8 at301;
int afterinc;
void DeleteAll(X6502 *, int, uint32) {
  at301 = RAM[0x301];
  while (ZORVI_DeleteBreakPoint(0)) {
  }
}
// $8011 is the instruction after the three-byte INC at $800E. The negative afterinc means no
// sample yet and keeps the first one, as the program comes round again with a higher count.
void AfterInc(X6502 *x) {
  if (x->PC == 0x8011 && afterinc < 0) afterinc = RAM[0x301];
}

TEST_F(Breakpoints, HooksRemovedInTheTrialPassWriteNothing) {
  afterinc = -1;
  ASSERT_EQ(ZORVI_AddBreakPoint(BPT_WRITE, 0x0301, 0x0301, DeleteAll), 1);
  ZORVI_SetCPUCallback(AfterInc);
  Frames(1);  // the first INC $0301: its first write stops, its second goes on without hooks
  int type;
  uint32 a1, a2;
  BPHandler h;
  EXPECT_EQ(ZORVI_GetBreakPoint(0, &type, &a1, &a2, &h), 0);
  ASSERT_GE(afterinc, 0);
  // The cast wraps the sum to a byte, as the memory cell does: from $FF the right answer is $00,
  // not 256.
  EXPECT_EQ(afterinc, uint8(at301 + 1));
}

TEST_F(Breakpoints, ReadOfStatusHasNoSideEffectInTheTrial) {
  // The hit is recorded before the handler deletes its own breakpoint, which is why two frames of
  // a looping program give just one.
  ASSERT_EQ(ZORVI_AddBreakPoint(BPT_READ, 0x2002, 0x2002, [](X6502 *x, int t, uint32 A) {
              Record(x, t, A);
              ZORVI_DeleteBreakPoint(0);  // handlers may change the list
            }),
            1);
  Frames(2);
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_EQ(hits[0].pc, 0x8011);
  EXPECT_EQ(X.ReadHook, nullptr) << "the last breakpoint gone: the normal core again";
}

TEST_F(Breakpoints, FirstMatchOnlyAndRenumbering) {
  // Static because a lambda can be passed as a plain function pointer only when it captures
  // nothing.
  static int which[3];
  which[0] = which[1] = which[2] = 0;
  // This range covers $0301 as well, so it hides number 1 until it is deleted; after that the same
  // writes to $0301 count in which[1].
  ZORVI_AddBreakPoint(BPT_READ | BPT_WRITE, 0x0300, 0x0301, [](X6502 *, int, uint32) { which[0]++; });
  ZORVI_AddBreakPoint(BPT_WRITE, 0x0301, 0x0301, [](X6502 *, int, uint32) { which[1]++; });
  ZORVI_AddBreakPoint(BPT_WRITE, 0x0200, 0x01FF, [](X6502 *, int, uint32) { which[2]++; });  // never
  Frames(1);
  EXPECT_GT(which[0], 10);
  EXPECT_EQ(which[1], 0) << "only the first in list order fires for an access";
  EXPECT_EQ(which[2], 0);
  ASSERT_EQ(ZORVI_DeleteBreakPoint(0), 1);
  int type;
  uint32 a1, a2;
  BPHandler h;
  ASSERT_EQ(ZORVI_GetBreakPoint(0, &type, &a1, &a2, &h), 1);
  EXPECT_EQ(a1, 0x0301u) << "the former number 1";
  ASSERT_EQ(ZORVI_GetBreakPoint(1, &type, &a1, &a2, &h), 1);
  EXPECT_EQ(a1, 0x0200u);
  EXPECT_EQ(ZORVI_GetBreakPoint(2, &type, &a1, &a2, &h), 0);
  EXPECT_EQ(ZORVI_DeleteBreakPoint(2), 0);
  EXPECT_EQ(ZORVI_SetBreakPoint(5, 1, 0, 0, nullptr), 0);
  Frames(1);
  EXPECT_GT(which[1], 10);
  int n = 0;
  // The third range is empty and has left which[2] at 0, so two listed breakpoints give 2 times
  // 100 = 200.
  ZORVI_ListBreakPoints([](int, uint32, uint32, BPHandler) { which[2] += 100; });
  n = which[2];
  EXPECT_EQ(n, 200);
}

// A state saved while stopped at a breakpoint, and loaded, keeps the registers.
TEST_F(Breakpoints, StateAtAStop) {
  static std::string state;
  state.clear();
  ZORVI_AddBreakPoint(BPT_EXEC, 0x800E, 0x800E, [](X6502 *x, int, uint32) {
    // Later stops here are ignored: the first is the one to keep, with A, X and Y still as the
    // program loaded them.
    if (!state.empty()) return;
    FILE *fp = std::tmpfile();
    ZORVSS_SaveFP(fp);
    std::rewind(fp);
    for (int c; (c = std::fgetc(fp)) != EOF;) state.push_back(static_cast<char>(c));
    std::fclose(fp);
  });
  Frames(1);
  ASSERT_FALSE(state.empty());
  ZORVI_DeleteBreakPoint(0);
  Frames(3);
  FILE *fp = std::tmpfile();
  std::fwrite(state.data(), 1, state.size(), fp);
  std::rewind(fp);
  ASSERT_EQ(ZORVSS_LoadFP(fp), 1);
  std::fclose(fp);
  EXPECT_EQ(X.A, 0x12);
  EXPECT_EQ(X.X, 0x34);
  EXPECT_EQ(X.Y, 0x56);
  EXPECT_EQ(X.PC, 0x800E);
}

TEST_F(Breakpoints, MemoryAccessForTools) {
  static std::vector<uint16> seen;
  seen.clear();
  // $FFF8 + 7 is $FFFF and the next address wraps to $0000, so entries 7 and 8 sit on either side
  // of the wrap.
  ZORVI_MemDump(0xFFF8, 16, [](uint16 a, uint8) { seen.push_back(a); });
  ASSERT_EQ(seen.size(), 16u);
  EXPECT_EQ(seen[7], 0xFFFF);
  EXPECT_EQ(seen[8], 0x0000);
  ZORVI_MemDump(0, 0, [](uint16 a, uint8) { seen.push_back(a); });
  EXPECT_EQ(seen.size(), 16u);

  PPU[2] |= 0x80;
  ZORVI_MemSafePeek(0x2002);
  EXPECT_EQ(PPU[2] & 0x80, 0x80);

  // A store into the mapped page changes the ROM byte the program sees; none at $0000.
  ZORVI_MemPoke(0x8005, 0xEA, 1);
  EXPECT_EQ(ARead[0x8005](0x8005), 0xEA);
  RAM[0] = 0x11;
  ZORVI_MemPoke(0x0000, 0x22, 1);
  EXPECT_EQ(RAM[0], 0x11);
  ZORVI_MemPoke(0x0000, 0x22, 0);
  EXPECT_EQ(RAM[0], 0x22) << "a bus write";

  testhost::TempDir dir;
  const std::string dmp = dir / "ram.dmp";
  for (int i = 0; i < 16; i++) RAM[0x100 + i] = static_cast<uint8>(i * 3);
  // The end address is included: $0100 to $010F is 16 bytes, and byte 5 holds 5 times 3 = 15.
  ZORVI_DumpMem(dmp.c_str(), 0x100, 0x10F);
  std::string bytes = testhost::ReadFile(dmp);
  ASSERT_EQ(bytes.size(), 16u);
  EXPECT_EQ(uint8(bytes[5]), 15);
  for (int i = 0; i < 16; i++) RAM[0x100 + i] = 0;
  ZORVI_LoadMem(dmp.c_str(), 0x100, 0);
  EXPECT_EQ(RAM[0x105], 15) << "dump then load round-trips";
  // An end below the start dumps nothing, yet the file is still rewritten: its earlier 16 bytes
  // are gone.
  ZORVI_DumpMem(dmp.c_str(), 0x10, 0x0F);
  EXPECT_TRUE(testhost::ReadFile(dmp).empty());

  // A file larger than what is left below $10000 writes only up to $FFFF.
  testhost::WriteFile(dir / "big.bin", std::string(32, '\x5A'));
  for (int i = 0; i < 16; i++) RAM[i] = 0;
  // 16 of the 32 bytes fit from $FFF0 up. Wrapping would put the last one at $000F, which is why
  // that cell is checked.
  ZORVI_LoadMem((dir / "big.bin").c_str(), 0xFFF0, 1);
  EXPECT_EQ(ARead[0xFFF0](0xFFF0), 0x5A);
  EXPECT_EQ(ARead[0xFFFF](0xFFFF), 0x5A);
  EXPECT_EQ(RAM[0x000F], 0) << "nothing wrapped around";

  const std::string chr = dir / "pat.chr";
  ZORVI_DumpVid(chr.c_str(), 0x2000, 0x2FFF);
  EXPECT_EQ(testhost::ReadFile(chr).size(), 0x1000u) << "pattern addresses $0000-$0FFF";
  ZORVI_DumpMem((dir / "no/such/dir.dmp").c_str(), 0, 10);
  ZORVI_LoadMem((dir / "missing.bin").c_str(), 0, 0);
}

}  // namespace
