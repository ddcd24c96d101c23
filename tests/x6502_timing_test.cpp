// Interrupt latency, the cycle budget, the cycle hooks and DMA.
#include <gtest/gtest.h>
#include <cstring>
#include <vector>
#include "bus.h"
#include "cpubus.h"
#include "ppu.h"
#include "x6502.h"
#include "zorv.h"

using namespace cpubus;

namespace {
const uint16 kIrqHandler = 0x9000;
const uint16 kNmiHandler = 0xA000;
const uint16 kResetHandler = 0xB000;

using PcList = std::vector<uint16>;
}  // namespace

// Vectors point at handlers full of NOPs; the test program sits at $8000.
class CpuInterrupt : public CpuTest {
 protected:
  // The six vector bytes are low byte first, in the order NMI $A000, reset $B000, IRQ $9000. Each
  // handler holds only 16 NOPs, so a test must not run further than that into one.
  void SetUp() override {
    CpuTest::SetUp();
    for (uint16 a : {kIrqHandler, kNmiHandler, kResetHandler})
      for (int i = 0; i < 16; i++) Poke((uint16)(a + i), 0xEA);
    Load(0xFFFA, {0x00, 0xA0, 0x00, 0xB0, 0x00, 0x90});
  }
  // Raises `lines` (or triggers `nmi`) in the cycle hook of the instruction at `pc`, that is
  // while that instruction runs.
  static inline uint16 raise_at;
  // These are static because MapIRQHook takes a plain function, which has no fixture object to
  // read them from.
  static inline uint32 raise_lines;
  // Compares X.PC while it still holds the address of the instruction being run, so the line is
  // raised before that instruction finishes and the next interrupt check is the first that can see
  // it.
  static void RaiseHook(int cycles) {
    RecordHook(cycles);
    if (X.PC == raise_at) X.IRQlow |= raise_lines;
  }
  void RaiseDuring(uint16 pc, uint32 lines) {
    raise_at = pc;
    raise_lines = lines;
  }
  // n is the total length of the pcs log, not a number of further instructions: Run(3) followed by
  // Run(5) adds two. The loop watches the log because a call can spend its budget on an interrupt
  // entry, which logs no instruction. The guard ends the loop if the log stops growing.
  void Run(size_t n) {
    MapIRQHook = RaiseHook;
    for (int guard = 0; pcs.size() < n && guard < 1000; guard++) {
      X.count = 1;
      X6502_Run(0);
    }
    ASSERT_GE(pcs.size(), n);
  }
};

TEST_F(CpuInterrupt, PowerTakesTheResetWithoutCycles) {
  Load(kResetHandler, {0x20, 0x00, 0x90});  // JSR $9000
  X.S = 0x33;
  X6502_Power();
  X.count = 1;
  X6502_Run(0);
  EXPECT_EQ(X.P, I_FLAG);
  EXPECT_EQ(timestamp, 6u);  // only the JSR
  EXPECT_EQ(X.PC, 0x9000);
  // S was cleared by power: the pushes land at $0100 and $01FF.
  EXPECT_EQ(RAM[0x100], 0xB0);
  // JSR pushes the address of its own last byte, $B002. The high byte goes to $0100, S wraps from
  // $00 to $FF inside the stack page, and the low byte goes to $01FF, leaving S at $FE.
  EXPECT_EQ(RAM[0x1FF], 0x02);
  EXPECT_EQ(X.S, 0xFE);
  EXPECT_EQ(X.IRQlow, 0u);
}

TEST_F(CpuInterrupt, ResetKeepsSAndDropsOtherLines) {
  X.S = 0x42;
  X.P = 0xC3;
  X.jammed = 1;
  // Makes other lines pending first, so the exact compare after the reset shows that it replaces
  // the whole set instead of adding its own bit.
  X6502_IRQBegin(ZORV_IQEXT | ZORV_IQFCOUNT);
  TriggerNMI();
  X6502_Reset();
  EXPECT_EQ(X.IRQlow, (uint32)ZORV_IQRESET);
  RunInstructions(1);
  EXPECT_EQ(pcs, PcList{kResetHandler});
  EXPECT_EQ(X.S, 0x42);
  EXPECT_EQ(X.jammed, 0);
  EXPECT_EQ(X.P, I_FLAG);
  EXPECT_EQ(hookcycles, std::vector<int>{2});  // the reset charged nothing
}

TEST_F(CpuInterrupt, LatencyTable) {
  struct Poked { uint16 a; uint8 v; };
  struct Case {
    const char *name;
    std::vector<uint8> code;
    uint8 p;
    uint8 s;
    std::vector<Poked> pokes;
    uint32 initial_lines;  // pending before the first instruction
    uint16 raise_pc;       // raise raise_lines while this instruction runs
    uint32 raise_lines;
    PcList expect;         // instruction addresses, in order
  };
  const Case cases[] = {
    {"an IRQ waits one instruction after CLI", {0x58, 0xEA, 0xEA}, I_FLAG, 0xFD, {},
     ZORV_IQFCOUNT, 0, 0, {0x8000, 0x8001, kIrqHandler}},
    {"an IRQ waits one instruction after PLP clears I", {0x28, 0xEA, 0xEA}, I_FLAG, 0xFC,
     {{0x1FD, 0x00}}, ZORV_IQFCOUNT, 0, 0, {0x8000, 0x8001, kIrqHandler}},
    {"an IRQ raised during SEI is still taken once", {0x78, 0xEA, 0xEA}, 0x00, 0xFD, {}, 0,
     0x8000, ZORV_IQEXT, {0x8000, kIrqHandler, kIrqHandler + 1, kIrqHandler + 2}},
    {"RTI clearing I lets the IRQ in at once", {0x40}, I_FLAG, 0xFA,
     {{0x1FB, 0x00}, {0x1FC, 0x00}, {0x1FD, 0x81}}, ZORV_IQFCOUNT, 0, 0, {0x8000, kIrqHandler}},
    {"the IRQ stays out while I is set", {0xEA, 0xEA, 0xEA}, I_FLAG, 0xFD, {}, ZORV_IQFCOUNT, 0, 0,
     {0x8000, 0x8001, 0x8002}},
    {"TriggerNMI: taken after the instruction that raised it", {0xEA, 0xEA, 0xEA}, I_FLAG, 0xFD, {},
     0, 0x8000, ZORV_IQNMI, {0x8000, kNmiHandler, kNmiHandler + 1}},
    {"TriggerNMI2: one instruction later", {0xEA, 0xEA, 0xEA}, I_FLAG, 0xFD, {}, 0, 0x8000,
     ZORV_IQNMI2, {0x8000, 0x8001, kNmiHandler}},
    {"NMI before IRQ, and then I keeps the IRQ out", {0xEA}, 0x00, 0xFD, {},
     ZORV_IQNMI | ZORV_IQEXT, 0, 0, {kNmiHandler, kNmiHandler + 1, kNmiHandler + 2}},
    {"the one-shot line while I is set is lost", {0xEA, 0x58, 0xEA, 0xEA}, I_FLAG, 0xFD, {},
     ZORV_IQTEMP, 0, 0, {0x8000, 0x8001, 0x8002, 0x8003}},
    {"the one-shot line with I clear is taken once", {0xEA}, 0x00, 0xFD, {}, ZORV_IQTEMP, 0, 0,
     {kIrqHandler, kIrqHandler + 1}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    // Every row needs a fresh machine and an empty log, since Run counts from the start of pcs.
    SetUp();
    Load(0x8000, c.code);
    for (const Poked &p : c.pokes) Poke(p.a, p.v);
    X.P = X.mooPI = c.p;
    X.S = c.s;
    X.IRQlow = c.initial_lines;
    // A raise_pc of 0 means nothing is raised; $FFFF stands in as an address that no row runs.
    RaiseDuring(c.raise_pc ? c.raise_pc : 0xFFFF, c.raise_lines);
    Run(c.expect.size());
    EXPECT_EQ(pcs, c.expect);
  }
}

TEST_F(CpuInterrupt, BrkSetsIForTheNextCheck) {
  Load(0x8000, {0x00});
  X.P = X.mooPI = 0x00;
  RaiseDuring(0x8000, ZORV_IQEXT);
  Run(3);
  // BRK and its handler, no IRQ on top: three bytes pushed, not six.
  EXPECT_EQ(pcs, (PcList{0x8000, kIrqHandler, kIrqHandler + 1}));
  EXPECT_EQ(X.S, 0xFA);
  // The pushed status has B and bit 5 set although P was $00.
  EXPECT_EQ(RAM[0x1FB], 0x30);
}

TEST_F(CpuInterrupt, EntryPushesPcAndStatusWithBClear) {
  Load(0x8000, {0xEA});
  X.P = X.mooPI = 0x34;  // B and bit 5 set
  TriggerNMI();
  EXPECT_EQ(Step(), 7u);
  EXPECT_EQ(X.PC, kNmiHandler);
  EXPECT_EQ(RAM[0x1FD], 0x80);
  EXPECT_EQ(RAM[0x1FC], 0x00);
  // The pushed copy is $34 with B ($10) removed, giving $24. P itself keeps B, as the next check
  // shows.
  EXPECT_EQ(RAM[0x1FB], 0x24);
  EXPECT_EQ(X.P, 0x34);
  EXPECT_EQ(X.IRQlow, 0u);
  // An IRQ keeps its line: the source drops it.
  X.PC = 0x8000;
  X.P = X.mooPI = 0x00;
  X.S = 0xFD;
  X6502_IRQBegin(ZORV_IQDPCM);
  EXPECT_EQ(Step(), 7u);
  EXPECT_EQ(X.PC, kIrqHandler);
  EXPECT_EQ(RAM[0x1FB], 0x20);
  EXPECT_EQ(X.P, I_FLAG);
  EXPECT_EQ(X.IRQlow, (uint32)ZORV_IQDPCM);
  X6502_IRQEnd(ZORV_IQDPCM);
  EXPECT_EQ(X.IRQlow, 0u);
}

TEST_F(CpuInterrupt, DebuggerNmiAndIrqCommands) {
  ZORVI_NMI();
  EXPECT_EQ(X.IRQlow, (uint32)ZORV_IQNMI);
  ZORVI_IRQ();
  EXPECT_EQ(X.IRQlow, (uint32)(ZORV_IQNMI | ZORV_IQTEMP));
}

TEST_F(CpuInterrupt, JamHoldsUntilReset) {
  Load(0x8000, {0x02});
  X.P = X.mooPI = 0x00;
  Run(3);
  EXPECT_EQ(pcs, (PcList{0x8000, 0x8000, 0x8000}));
  // The first pass reports its 2 base cycles. Each later pass fetches the same opcode again and
  // reports 2 plus the 255 extra cycles left by the pass before.
  EXPECT_EQ(hookcycles, (std::vector<int>{2, 257, 257}));
  EXPECT_EQ(X.jammed, 1);
  // NMI and IRQ are ignored; the NMI stays pending.
  TriggerNMI();
  X6502_IRQBegin(ZORV_IQEXT);
  Run(5);
  EXPECT_EQ(pcs.back(), 0x8000);
  EXPECT_EQ(X.IRQlow, (uint32)(ZORV_IQNMI | ZORV_IQEXT));
  X6502_Reset();
  Run(6);
  EXPECT_EQ(pcs.back(), kResetHandler);
  EXPECT_EQ(X.jammed, 0);
}

// ---- The budget.

class CpuTiming : public CpuTest {};

TEST_F(CpuTiming, BudgetAtOrBelowZeroRunsNothing) {
  Load(0x8000, {0xEA});
  X.count = -10000;
  X6502_Run(100);
  EXPECT_EQ(X.count, -10000 + 1600);
  EXPECT_TRUE(trace.empty());
  EXPECT_EQ(X.PC, 0x8000);
  // One dot adds 16 units, which brings the budget to exactly 0; an instruction needs at least 1.
  X.count = -16;
  X6502_Run(1);
  EXPECT_TRUE(trace.empty());
  EXPECT_EQ(timestamp, 0u);
}

TEST_F(CpuTiming, OneUnitOfBudgetRunsOneInstruction) {
  Load(0x8000, {0xAD, 0x00, 0x45, 0xEA});  // LDA $4500 (4 cycles)
  X.count = 1;
  X6502_Run(0);
  EXPECT_EQ(X.PC, 0x8003);
  // A CPU cycle costs 48 units. The instruction is never cut short, so the overrun stays in
  // X.count as a debt of 191 that later calls pay off.
  EXPECT_EQ(X.count, 1 - 4 * 48);
  EXPECT_EQ(timestamp, 4u);
  EXPECT_EQ(X.tcount, 0);
}

TEST_F(CpuTiming, DotsPerCycleNtscAndPal) {
  // Starts far below zero so that no instruction runs and the change in X.count is purely what the
  // call added.
  X.count = -100000;
  X6502_Run(341);
  EXPECT_EQ(X.count, -100000 + 341 * 16);  // 113.666... cycles
  PAL = 1;
  X.count = -100000;
  X6502_Run(341);
  EXPECT_EQ(X.count, -100000 + 5115);  // 106.5625 cycles
}

TEST_F(CpuTiming, FrameBudgetCarriesTheRemainder) {
  struct Case {
    uint8 pal;
    int lines;
    uint32 cycles;  // 2-cycle instructions: the first whole count that reaches the budget
    int32 left;
  };
  // NTSC: 262 * 341 * 16 = 1,429,472 units = 14,890.33 NOPs -> 14,891 run, 64 units over.
  // PAL:  312 * 341 * 15 = 1,595,880 units = 16,623.75 NOPs -> 16,624 run, 24 units over.
  const Case cases[] = {{0, 262, 29782, -64}, {1, 312, 33248, -24}};
  for (const Case &c : cases) {
    SetUp();
    SCOPED_TRACE(c.pal ? "PAL" : "NTSC");
    logging = false;
    std::memset(mem, 0xEA, sizeof mem);
    std::memset(RAM, 0xEA, sizeof RAM);
    PAL = c.pal;
    X.count = 0;
    for (int line = 0; line < c.lines; line++) {
      X6502_Run(341);
      ASSERT_LE(X.count, 0);
      // A NOP costs 96 units and starts only with at least 1 left, so the lowest possible end is
      // -95.
      ASSERT_GT(X.count, -96);
    }
    EXPECT_EQ(timestamp, c.cycles);
    EXPECT_EQ(X.count, c.left);
    // No unit is lost between calls: for NTSC, 29,782 * 48 - 64 = 1,429,472.
    EXPECT_EQ((int64)timestamp * 48 + X.count, (int64)c.lines * 341 * (c.pal ? 15 : 16));
  }
}

// The hook is called before the instruction's extra cycles are known, so these show up in the next
// call. LDA $45F0,X with X = $20 reads $4610 and crosses a page: it reports 4, and the NOP after
// it reports 2 + 1.
TEST_F(CpuTiming, MapIrqHookGetsBasePlusExtraCycles) {
  struct Case {
    const char *name;
    uint16 org;
    std::vector<uint8> code;
    uint8 x;
    uint32 lines;
    std::vector<int> expect;
  };
  const Case cases[] = {
    {"page crossing reaches the next instruction", 0x8000, {0xBD, 0xF0, 0x45, 0xEA}, 0x20, 0, {4, 3}},
    {"no crossing, no extra", 0x8000, {0xBD, 0x00, 0x45, 0xEA}, 0x20, 0, {4, 2}},
    {"taken branch into the next page", 0x80F0, {0xD0, 0x20}, 0, 0, {2, 4}},
    {"taken branch in its page", 0x8000, {0xD0, 0x00, 0xEA}, 0, 0, {2, 3}},
    {"interrupt entry", 0x8000, {0xEA}, 0, ZORV_IQEXT, {2 + 7, 2}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    Load(c.org, c.code);
    // Puts a NOP at the target of the page-crossing branch: $80F0 + 2 + $20 = $8112, which is org
    // + $22.
    Load(c.org + 0x22, {0xEA});
    Load(0x9000, {0xEA, 0xEA});
    Load(0xFFFE, {0x00, 0x90});
    X.PC = c.org;
    X.X = c.x;
    X.P = X.mooPI = 0x00;  // Z clear: BNE taken
    X.IRQlow = c.lines;
    RunInstructions(c.expect.size());
    EXPECT_EQ(hookcycles, c.expect);
  }
}

// ---- DMA.

namespace {
// Copies page V to $2004 in 256 read and write pairs. At one cycle per access that is 512 cycles.
void SpriteDma(uint32 A, uint8 V) {
  for (int i = 0; i < 256; i++) X6502_DMW(0x2004, X6502_DMR((uint32)(V << 8) + i));
}
}  // namespace

TEST_F(CpuTiming, DmaCyclesReachTheNextInstructionsHook) {
  Load(0x8000, {0x8D, 0x14, 0x40, 0xEA});  // STA $4014
  SetWriteHandler(0x4014, 0x4014, SpriteDma);
  X.A = 0x02;
  RunInstructions(2);
  // The store triggers the copy after its own hook call, so the 512 cycles are added to the NOP's
  // 2.
  EXPECT_EQ(hookcycles, (std::vector<int>{4, 2 + 512}));
  EXPECT_EQ(timestamp, 4u + 512 + 2);
}

class CpuDma : public CpuTest {};

TEST_F(CpuDma, ReadAndWriteChargeOneCycleEach) {
  ZORV_InstallDefaultHandlers();
  X.DB = 0x5A;
  X.count = 1000;
  EXPECT_EQ(X6502_DMR(0x5000), 0x5A);  // open bus: the previous data byte
  EXPECT_EQ(X.tcount, 1);
  // DMA draws on the same budget as instructions, 48 units per access. The cycles wait in tcount
  // until the next hook call collects them.
  EXPECT_EQ(X.count, 1000 - 48);
  EXPECT_EQ(timestamp, 1u);
  RAM[0x10] = 0x77;
  EXPECT_EQ(X6502_DMR(0x0010), 0x77);
  EXPECT_EQ(X.DB, 0x77);
  X6502_DMW(0x0011, 0x33);
  EXPECT_EQ(RAM[0x11], 0x33);
  EXPECT_EQ(X.DB, 0x77);  // writes leave the data bus alone
  EXPECT_EQ(X.tcount, 3);
  EXPECT_EQ(timestamp, 3u);
}

namespace {
std::vector<int> vector_dbg;
// Notes the value of zorvindbg at the moment of each read, so the test can tell that it was 1 for
// all six and not just at some point in the call.
uint8 VectorRead(uint32 A) {
  vector_dbg.push_back(zorvindbg);
  return cpubus::Read(A);
}
}  // namespace

TEST_F(CpuDma, VectorPeekReadsInOrderWithSideEffectsOff) {
  Load(0xFFFA, {0x11, 0x22, 0x33, 0x44, 0x55, 0x66});
  SetReadHandler(0xFFFA, 0xFFFF, VectorRead);
  vector_dbg.clear();
  uint16 reset = 0, irq = 0, nmi = 0;
  ZORVI_GetIVectors(&reset, &irq, &nmi);
  EXPECT_EQ(reset, 0x4433);
  EXPECT_EQ(nmi, 0x2211);
  EXPECT_EQ(irq, 0x6655);
  EXPECT_TRUE(SameAccesses({R(0xFFFC), R(0xFFFD), R(0xFFFA), R(0xFFFB), R(0xFFFE), R(0xFFFF)}, trace));
  EXPECT_EQ(vector_dbg, (std::vector<int>(6, 1)));
  EXPECT_EQ(zorvindbg, 0);
  EXPECT_EQ(X.DB, 0x66);
}
