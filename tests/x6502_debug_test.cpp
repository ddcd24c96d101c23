// The debug core: hook contract, trial pass, and agreement with the fast core.
#include <gtest/gtest.h>
#include <cstring>
#include <random>
#include <vector>
#include "bus.h"
#include "cpubus.h"
#include "ppu.h"
#include "x6502.h"
#include "zorv.h"

using namespace cpubus;

namespace {
std::vector<uint16> hook_pcs;
void PcHook(X6502 *x) { hook_pcs.push_back(x->PC); }
uint8 PassRead(X6502 *x, uint32 A) { return ARead[A](A); }
void PassWrite(X6502 *x, uint32 A, uint8 V) {
  if (!x->preexec) BWrite[A](A, V);
}

// A status register that clears bit 7 when read, unless a tool is peeking.
uint8 status_reg;
std::vector<int> status_dbg;
uint8 StatusRead(uint32 A) {
  status_dbg.push_back(zorvindbg);
  uint8 v = status_reg;
  if (!zorvindbg) status_reg &= 0x7F;
  return v;
}

// A register that raises and drops lines only during the trial pass (it ignores zorvindbg).
uint8 TrialLineRead(uint32 A) {
  if (X.preexec) {
    X6502_IRQBegin(ZORV_IQEXT);
    X6502_IRQEnd(ZORV_IQFCOUNT);
  }
  return 0x42;
}
}  // namespace

class CpuDebug : public CpuTest {};

TEST_F(CpuDebug, CpuHookAloneRunsEachInstructionOnce) {
  Load(0x8000, {0xA5, 0x10, 0xE6, 0x10, 0xEA});  // LDA $10; INC $10; NOP
  RAM[0x10] = 0x41;
  hook_pcs.clear();
  X6502_Debug(PcHook, nullptr, nullptr);
  EXPECT_EQ(X6502_Run, X6502_RunDebug);
  for (int i = 0; i < 3; i++) Step();
  EXPECT_EQ(hook_pcs, (std::vector<uint16>{0x8000, 0x8002, 0x8004}));
  EXPECT_TRUE(SameAccesses({R(0x8000), R(0x8001), R(0x0010, 0x41), R(0x8002), R(0x8003),
                            R(0x0010, 0x41), W(0x0010, 0x42), R(0x8004)},
                           trace));
  EXPECT_EQ(timestamp, 3u + 5 + 2);
}

TEST_F(CpuDebug, TrialReadsSkipSideEffects) {
  Load(0x8000, {0xAD, 0x02, 0x20});  // LDA $2002
  SetReadHandler(0x2002, 0x2002, StatusRead);
  status_reg = 0x80;
  status_dbg.clear();
  X6502_Debug(nullptr, PassRead, PassWrite);
  Step();
  EXPECT_EQ(status_dbg, (std::vector<int>{1, 0}));
  EXPECT_EQ(X.A, 0x80);
  EXPECT_EQ(status_reg, 0x00);
  EXPECT_EQ(zorvindbg, 0);
}

TEST_F(CpuDebug, TrialKeepsLinesButRestoresTheRest) {
  Load(0x8000, {0xBD, 0xF0, 0x44});  // LDA $44F0,X: crosses into $4530
  SetReadHandler(0x4530, 0x4530, TrialLineRead);
  X.X = 0x40;
  X.IRQlow = ZORV_IQFCOUNT;  // I is set: no interrupt is taken
  X6502_Debug(nullptr, PassRead, PassWrite);
  EXPECT_EQ(Step(), 5u);
  EXPECT_EQ(X.IRQlow, (uint32)ZORV_IQEXT);
  EXPECT_EQ(X.A, 0x42);
  EXPECT_EQ(X.PC, 0x8003);
  EXPECT_EQ(X.count, 1 - 5 * 48);
  EXPECT_EQ(X.tcount, 1);  // the real pass's page cycle only
  EXPECT_EQ(X.preexec, 0);
}

namespace {
uint8 EditingRead(X6502 *x, uint32 A) {
  if (x->preexec && A == 0x8000) XSave.A = 0x77;  // a debugger editing A at a breakpoint
  return ARead[A](A);
}
int dropping_calls;
uint8 DroppingRead(X6502 *x, uint32 A) {
  dropping_calls++;
  x->ReadHook = nullptr;
  return ARead[A](A);
}
}  // namespace

TEST_F(CpuDebug, EditsOfXSaveDuringTheTrialReachTheRealPass) {
  Load(0x8000, {0xAA});  // TAX
  X.A = 0x11;
  X6502_Debug(nullptr, EditingRead, PassWrite);
  Step();
  EXPECT_EQ(X.X, 0x77);
  EXPECT_EQ(X.A, 0x77);
}

TEST_F(CpuDebug, HooksChangedDuringTheTrialStayChanged) {
  Load(0x8000, {0xAD, 0x00, 0x45});
  dropping_calls = 0;
  X6502_Debug(nullptr, DroppingRead, PassWrite);
  Step();
  EXPECT_EQ(dropping_calls, 1);
  EXPECT_EQ(X.ReadHook, nullptr);
  EXPECT_EQ(X.WriteHook, PassWrite);
  EXPECT_EQ(trace.size(), 4u + 4u);  // the rest of the trial and the real pass went to the bus
}

TEST_F(CpuDebug, SwitchingTheHooksOffSelectsTheFastCore) {
  Load(0x8000, {0xA5, 0x10});
  X6502_Debug(PcHook, PassRead, PassWrite);
  EXPECT_EQ(X6502_Run, X6502_RunDebug);
  X6502_Debug(nullptr, nullptr, nullptr);
  EXPECT_EQ(X6502_Run, X6502_RunNormal);
  Step();
  EXPECT_TRUE(SameAccesses({R(0x8000), R(0x8001)}, trace));  // zero page straight in RAM
}

// ---- The fast and debug cores agree on random programs, interrupts included.

namespace {
uint64 hook_hash;
uint32 hook_calls, hook_clock;
void MixingHook(int cycles) {
  hook_hash = (hook_hash ^ (uint64)cycles ^ ((uint64)X.PC << 16)) * 0x100000001B3ull;
  hook_calls++;
  uint32 before = hook_clock;
  hook_clock += (uint32)cycles;
  if (before / 1000 != hook_clock / 1000) X6502_IRQBegin(ZORV_IQEXT);
  if ((before + 300) / 1000 != (hook_clock + 300) / 1000) X6502_IRQEnd(ZORV_IQEXT);
  if (before / 7000 != hook_clock / 7000) TriggerNMI();
  if (before / 5000 != hook_clock / 5000) TriggerNMI2();
}

struct Outcome {
  X6502 x;
  uint32 ts;
  uint64 hash;
  uint32 calls;
  std::vector<uint8> ram, mem;
};
}  // namespace

class CpuCores : public CpuTest {
 protected:
  Outcome RunRandom(uint32 seed, int mode) {
    SetUp();
    logging = false;
    std::mt19937 rng(seed);
    for (int a = 0; a < 0x800; a++) RAM[a] = (uint8)rng();
    for (int a = 0x2000; a < 0x10000; a++) mem[a] = (uint8)rng();
    // No jam opcodes to start with, or most runs would halt within a few dozen instructions.
    for (uint8 &b : RAM)
      if ((b & 0x0F) == 0x02 && b != 0x82 && b != 0xA2 && b != 0xC2 && b != 0xE2) b = 0xEA;
    for (int a = 0x2000; a < 0x10000; a++) {
      uint8 &b = mem[a];
      if ((b & 0x0F) == 0x02 && b != 0x82 && b != 0xA2 && b != 0xC2 && b != 0xE2) b = 0xEA;
    }
    X.PC = (uint16)rng();
    X.A = (uint8)rng();
    X.X = (uint8)rng();
    X.Y = (uint8)rng();
    X.S = (uint8)rng();
    X.P = X.mooPI = (uint8)rng();
    PAL = seed & 1;
    hook_hash = 1469598103934665603ull;
    hook_calls = hook_clock = 0;
    MapIRQHook = MixingHook;
    if (mode == 1) X6502_Debug(PcHook, nullptr, nullptr);
    if (mode == 2) X6502_Debug(nullptr, PassRead, PassWrite);
    hook_pcs.clear();
    for (int line = 0; line < 120; line++) X6502_Run(341);
    Outcome o{X, timestamp, hook_hash, hook_calls,
              std::vector<uint8>(RAM, RAM + 0x800), std::vector<uint8>(mem, mem + 0x10000)};
    return o;
  }
};

TEST_F(CpuCores, FastAndDebugCoresAgree) {
  int lively = 0;
  for (uint32 seed = 1; seed <= 6; seed++) {
    Outcome fast = RunRandom(seed, 0);
    lively += fast.calls > 2000 && !fast.x.jammed;
    for (int mode = 1; mode <= 2; mode++) {
      SCOPED_TRACE(testing::Message() << "seed " << seed << (mode == 1 ? " CPUHook" : " access hooks"));
      Outcome dbg = RunRandom(seed, mode);
      EXPECT_EQ(dbg.calls, fast.calls);
      EXPECT_EQ(dbg.hash, fast.hash);
      EXPECT_EQ(dbg.ts, fast.ts);
      EXPECT_EQ(dbg.x.PC, fast.x.PC);
      EXPECT_EQ(dbg.x.A, fast.x.A);
      EXPECT_EQ(dbg.x.X, fast.x.X);
      EXPECT_EQ(dbg.x.Y, fast.x.Y);
      EXPECT_EQ(dbg.x.S, fast.x.S);
      EXPECT_EQ(dbg.x.P, fast.x.P);
      EXPECT_EQ(dbg.x.mooPI, fast.x.mooPI);
      EXPECT_EQ(dbg.x.jammed, fast.x.jammed);
      EXPECT_EQ(dbg.x.count, fast.x.count);
      EXPECT_EQ(dbg.x.tcount, fast.x.tcount);
      EXPECT_EQ(dbg.x.IRQlow, fast.x.IRQlow);
      EXPECT_TRUE(dbg.ram == fast.ram);
      EXPECT_TRUE(dbg.mem == fast.mem);
    }
  }
  EXPECT_GE(lively, 4);  // most programs ran the whole span without halting
}
