// Bus accesses, cycles and results of the instructions, in both processor cores.
#include <gtest/gtest.h>
#include <cstring>
#include <vector>
#include "bus.h"
#include "cpubus.h"
#include "state.h"
#include "x6502.h"
#include "zorv.h"

using namespace cpubus;

namespace {

struct Regs {
  uint8 a = 0, x = 0, y = 0, p = I_FLAG, s = 0xFD;
};

// One byte of memory, either placed before the instruction runs or expected after it.
struct Poked {
  uint16 addr;
  uint8 val;
};

// One instruction with its starting state, the accesses it must make, its cycle count and the PC
// it leaves. Register results are not listed here; the tests only compare them between the cores,
// and kOpCases holds the expected values.
struct AccessCase {
  const char *name;
  uint16 org;
  std::vector<uint8> code;
  Regs in;
  std::vector<Poked> pokes;
  std::vector<Access> expect;  // in bus order, direct accesses included
  uint32 cycles;
  uint16 pc;  // after the instruction
};

Regs RA(uint8 a) { Regs r; r.a = a; return r; }
Regs RX(uint8 x) { Regs r; r.x = x; return r; }
Regs RY(uint8 y) { Regs r; r.y = y; return r; }
// The whole status byte is replaced, so RP(0) also clears I.
Regs RP(uint8 p) { Regs r; r.p = p; return r; }
Regs RS(uint8 s) { Regs r; r.s = s; return r; }
Regs RAXY(uint8 a, uint8 x, uint8 y) { Regs r; r.a = a; r.x = x; r.y = y; return r; }

// R and W are bus accesses, ZR and ZW direct ones to zero page or the stack. Indexed rows turn on
// the carry into the high byte: $45F0 + $20 is $4610, but the processor first reads $4510, which
// costs LDA a fifth cycle. A taken branch adds one cycle, and another if the page changes: BPL at
// $8000 with offset $FC goes from $8002 back 4 to $7FFE, so 2 + 1 + 1 = 4. SHA stores $FF AND $FF
// AND ($12 + 1) = $13.
const AccessCase kAccessCases[] = {
  {"LDA abs,X across a page reads the un-carried address first", 0x8000, {0xBD, 0xF0, 0x45},
   RX(0x20), {{0x4510, 0x11}, {0x4610, 0x22}},
   {R(0x8000, 0xBD), R(0x8001, 0xF0), R(0x8002, 0x45), R(0x4510, 0x11), R(0x4610, 0x22)}, 5, 0x8003},
  {"LDA abs,X within the page reads once", 0x8000, {0xBD, 0xF0, 0x45}, RX(0x05), {{0x45F5, 0x33}},
   {R(0x8000), R(0x8001), R(0x8002), R(0x45F5, 0x33)}, 4, 0x8003},
  {"LDA abs,X wraps within 64 KiB", 0x8000, {0xBD, 0xF0, 0xFF}, RX(0x20), {{0x0010, 0x44}},
   {R(0x8000), R(0x8001), R(0x8002), R(0xFF10), R(0x0010, 0x44)}, 5, 0x8003},
  {"LDA abs of page 0 goes through the bus", 0x8000, {0xAD, 0x10, 0x00}, {}, {{0x0010, 0x44}},
   {R(0x8000), R(0x8001), R(0x8002), R(0x0010, 0x44)}, 4, 0x8003},
  {"LAX abs,Y across a page", 0x8000, {0xBF, 0xF0, 0x45}, RY(0x20), {},
   {R(0x8000), R(0x8001), R(0x8002), R(0x4510), R(0x4610)}, 5, 0x8003},
  {"STA abs,Y reads the address before writing it", 0x8000, {0x99, 0x00, 0x40}, RAXY(0x5A, 0, 0), {},
   {R(0x8000), R(0x8001), R(0x8002), R(0x4000), W(0x4000, 0x5A)}, 5, 0x8003},
  {"STA abs,X across a page writes the carried address", 0x8000, {0x9D, 0xF0, 0x40},
   RAXY(0x5A, 0x20, 0), {}, {R(0x8000), R(0x8001), R(0x8002), R(0x4010), W(0x4110, 0x5A)}, 5, 0x8003},
  {"INC abs writes the old value, then the new", 0x8000, {0xEE, 0x07, 0x20}, {}, {{0x2007, 0x41}},
   {R(0x8000), R(0x8001), R(0x8002), R(0x2007, 0x41), W(0x2007, 0x41), W(0x2007, 0x42)}, 6, 0x8003},
  {"ASL abs,X reads un-carried, writes twice, no page cycle", 0x8000, {0x1E, 0xF0, 0x40}, RX(0x20),
   {{0x4110, 0x81}},
   {R(0x8000), R(0x8001), R(0x8002), R(0x4010), R(0x4110, 0x81), W(0x4110, 0x81), W(0x4110, 0x02)},
   7, 0x8003},
  {"SLO abs,Y within the page still reads twice", 0x8000, {0x1B, 0x00, 0x45}, RY(0x05),
   {{0x4505, 0x01}},
   {R(0x8000), R(0x8001), R(0x8002), R(0x4505), R(0x4505), W(0x4505, 0x01), W(0x4505, 0x02)}, 7,
   0x8003},
  {"LDA zp,X wraps within page 0", 0x8000, {0xB5, 0x00}, RX(0xFF), {{0x00FF, 0x77}},
   {R(0x8000), R(0x8001, 0x00), ZR(0x00FF, 0x77)}, 4, 0x8002},
  {"LDX zp,Y", 0x8000, {0xB6, 0xF0}, RY(0x20), {{0x0010, 0x66}},
   {R(0x8000), R(0x8001), ZR(0x0010, 0x66)}, 4, 0x8002},
  {"LDA (zp),Y takes the pointer's high byte from $00", 0x8000, {0xB1, 0xFF}, {},
   {{0x00FF, 0x34}, {0x0000, 0x42}, {0x4234, 0x99}},
   {R(0x8000), R(0x8001), ZR(0x00FF, 0x34), ZR(0x0000, 0x42), R(0x4234, 0x99)}, 5, 0x8002},
  {"LDA (zp),Y across a page", 0x8000, {0xB1, 0x10}, RY(0xFF),
   {{0x0010, 0x01}, {0x0011, 0x43}, {0x4400, 0x55}},
   {R(0x8000), R(0x8001), ZR(0x0010), ZR(0x0011), R(0x4300), R(0x4400, 0x55)}, 6, 0x8002},
  {"LAX (zp),Y across a page", 0x8000, {0xB3, 0x10}, RY(0xFF), {{0x0010, 0x01}, {0x0011, 0x43}},
   {R(0x8000), R(0x8001), ZR(0x0010), ZR(0x0011), R(0x4300), R(0x4400)}, 6, 0x8002},
  {"STA (zp),Y reads before writing", 0x8000, {0x91, 0x10}, RA(0x5A), {{0x0010, 0x01}, {0x0011, 0x43}},
   {R(0x8000), R(0x8001), ZR(0x0010), ZR(0x0011), R(0x4301), W(0x4301, 0x5A)}, 6, 0x8002},
  {"LDA (zp,X) pointer wraps within page 0", 0x8000, {0xA1, 0xFE}, RX(0x01),
   {{0x00FF, 0x34}, {0x0000, 0x42}, {0x4234, 0x99}},
   {R(0x8000), R(0x8001), ZR(0x00FF, 0x34), ZR(0x0000, 0x42), R(0x4234, 0x99)}, 6, 0x8002},
  {"STA (zp,X)", 0x8000, {0x81, 0x20}, RAXY(0x5A, 0x04, 0), {{0x0024, 0x00}, {0x0025, 0x45}},
   {R(0x8000), R(0x8001), ZR(0x0024), ZR(0x0025), W(0x4500, 0x5A)}, 6, 0x8002},
  {"DCP (zp),Y reads un-carried, then writes twice", 0x8000, {0xD3, 0x10}, RY(0x01),
   {{0x0010, 0xFF}, {0x0011, 0x43}, {0x4400, 0x80}},
   {R(0x8000), R(0x8001), ZR(0x0010), ZR(0x0011), R(0x4300), R(0x4400, 0x80), W(0x4400, 0x80),
    W(0x4400, 0x7F)}, 8, 0x8002},
  {"SLO (zp,X) writes twice", 0x8000, {0x03, 0x20}, {}, {{0x0020, 0x00}, {0x0021, 0x45}, {0x4500, 0x81}},
   {R(0x8000), R(0x8001), ZR(0x0020), ZR(0x0021), R(0x4500, 0x81), W(0x4500, 0x81), W(0x4500, 0x02)},
   8, 0x8002},
  {"INC zp reads once and writes once", 0x8000, {0xE6, 0x10}, {}, {{0x0010, 0x41}},
   {R(0x8000), R(0x8001), ZR(0x0010, 0x41), ZW(0x0010, 0x42)}, 5, 0x8002},
  {"STA zp", 0x8000, {0x85, 0x10}, RA(0x5A), {}, {R(0x8000), R(0x8001), ZW(0x0010, 0x5A)}, 3, 0x8002},
  {"SAX zp,Y", 0x8000, {0x97, 0xF0}, RAXY(0xF0, 0x3C, 0x20), {},
   {R(0x8000), R(0x8001), ZW(0x0010, 0x30)}, 4, 0x8002},
  {"JMP abs", 0x8000, {0x4C, 0x34, 0x12}, {}, {}, {R(0x8000), R(0x8001), R(0x8002)}, 3, 0x1234},
  {"JMP (ind) takes the high byte from the pointer's own page", 0x8000, {0x6C, 0xFF, 0x40}, {},
   {{0x40FF, 0x00}, {0x4000, 0x90}, {0x4100, 0x12}},
   {R(0x8000), R(0x8001), R(0x8002), R(0x40FF, 0x00), R(0x4000, 0x90)}, 5, 0x9000},
  {"JSR pushes the address of its last operand byte", 0x8000, {0x20, 0x00, 0x90}, {}, {},
   {R(0x8000), R(0x8001, 0x00), ZW(0x01FD, 0x80), ZW(0x01FC, 0x02), R(0x8002, 0x90)}, 6, 0x9000},
  {"RTS", 0x8000, {0x60}, RS(0xFB), {{0x01FC, 0x02}, {0x01FD, 0x80}},
   {R(0x8000), ZR(0x01FC, 0x02), ZR(0x01FD, 0x80)}, 6, 0x8003},
  {"RTI", 0x8000, {0x40}, RS(0xFA), {{0x01FB, 0xC3}, {0x01FC, 0x34}, {0x01FD, 0x12}},
   {R(0x8000), ZR(0x01FB, 0xC3), ZR(0x01FC, 0x34), ZR(0x01FD, 0x12)}, 6, 0x1234},
  {"BRK skips its padding byte and pushes P with B and bit 5", 0x8000, {0x00, 0xFF}, RP(0x00),
   {{0xFFFE, 0x00}, {0xFFFF, 0x90}},
   {R(0x8000), ZW(0x01FD, 0x80), ZW(0x01FC, 0x02), ZW(0x01FB, 0x30), R(0xFFFE, 0x00),
    R(0xFFFF, 0x90)}, 7, 0x9000},
  {"PHP with P = $04 pushes $34", 0x8000, {0x08}, RP(0x04), {}, {R(0x8000), ZW(0x01FD, 0x34)}, 3,
   0x8001},
  {"PLA", 0x8000, {0x68}, RS(0xFC), {{0x01FD, 0x80}}, {R(0x8000), ZR(0x01FD, 0x80)}, 4, 0x8001},
  {"BNE not taken skips its offset unread", 0x8000, {0xD0, 0x05}, RP(Z_FLAG), {}, {R(0x8000)}, 2,
   0x8002},
  {"BNE taken reads its offset", 0x8000, {0xD0, 0x05}, RP(0), {}, {R(0x8000), R(0x8001, 0x05)}, 3,
   0x8007},
  {"BNE taken into the next page", 0x80F0, {0xD0, 0x20}, RP(0), {}, {R(0x80F0), R(0x80F1)}, 4, 0x8112},
  {"BPL taken back into the previous page", 0x8000, {0x10, 0xFC}, RP(0), {}, {R(0x8000), R(0x8001)},
   4, 0x7FFE},
  {"TAX makes no dummy read", 0x8000, {0xAA}, {}, {}, {R(0x8000)}, 2, 0x8001},
  {"LDA immediate", 0x8000, {0xA9, 0x44}, {}, {}, {R(0x8000), R(0x8001, 0x44)}, 2, 0x8002},
  {"NOP immediate skips its operand", 0x8000, {0x80, 0x44}, {}, {}, {R(0x8000)}, 2, 0x8002},
  {"NOP zp skips its operand", 0x8000, {0x04, 0x44}, {}, {}, {R(0x8000)}, 3, 0x8002},
  {"NOP zp,X skips its operand", 0x8000, {0x14, 0x44}, {}, {}, {R(0x8000)}, 4, 0x8002},
  {"NOP implied", 0x8000, {0x1A}, {}, {}, {R(0x8000)}, 2, 0x8001},
  {"NOP abs reads its address", 0x8000, {0x0C, 0x34, 0x42}, {}, {},
   {R(0x8000), R(0x8001), R(0x8002), R(0x4234)}, 4, 0x8003},
  {"NOP abs,X across a page", 0x8000, {0x1C, 0xF0, 0x42}, RX(0x20), {},
   {R(0x8000), R(0x8001), R(0x8002), R(0x4210), R(0x4310)}, 5, 0x8003},
  {"SHA abs,Y writes A AND X AND (H + 1) to the carried address", 0x8000, {0x9F, 0xF0, 0x12},
   RAXY(0xFF, 0xFF, 0x20), {}, {R(0x8000), R(0x8001), R(0x8002), R(0x1210), W(0x1310, 0x13)}, 5, 0x8003},
  {"SHA (zp),Y", 0x8000, {0x93, 0x10}, RAXY(0xFF, 0xFF, 0x20), {{0x0010, 0xF0}, {0x0011, 0x12}},
   {R(0x8000), R(0x8001), ZR(0x0010), ZR(0x0011), R(0x1210), W(0x1310, 0x13)}, 6, 0x8002},
  {"SHX abs,Y", 0x8000, {0x9E, 0xF0, 0x12}, RAXY(0, 0xFF, 0x20), {},
   {R(0x8000), R(0x8001), R(0x8002), R(0x1210), W(0x1310, 0x13)}, 5, 0x8003},
  {"SHY abs,X", 0x8000, {0x9C, 0xF0, 0x12}, RAXY(0, 0x20, 0xFF), {},
   {R(0x8000), R(0x8001), R(0x8002), R(0x1210), W(0x1310, 0x13)}, 5, 0x8003},
  {"TAS abs,Y", 0x8000, {0x9B, 0xF0, 0x12}, RAXY(0xF0, 0x3F, 0x20), {},
   {R(0x8000), R(0x8001), R(0x8002), R(0x1210), W(0x1310, 0x10)}, 5, 0x8003},
  {"LAS abs,Y writes the byte read back twice", 0x8000, {0xBB, 0xF0, 0x80}, RY(0x20), {{0x8110, 0xF7}},
   {R(0x8000), R(0x8001), R(0x8002), R(0x8010), R(0x8110, 0xF7), W(0x8110, 0xF7), W(0x8110, 0xF7)},
   4, 0x8003},
  {"JAM stays on its opcode for 257 cycles", 0x8000, {0x02}, {}, {}, {R(0x8000)}, 257, 0x8000},
};

// Test access hooks: reads always happen, writes only in the real pass.
std::vector<int> readhook_preexec, writehook_preexec;
// With access hooks set, the debug core runs an instruction twice: a trial with preexec set, then
// the real pass. Recording preexec shows which pass made each call. The hook must do the read
// itself and return the byte, since the instruction works on that value.
uint8 TestReadHook(X6502 *x, uint32 A) {
  readhook_preexec.push_back(x->preexec);
  return ARead[A](A);
}
// The call is recorded before the test of preexec, so trial stores are counted although they never
// reach the bus. If they did, the real pass would start from changed memory: INC of $41 would
// store $42 in the trial and $43 in the real pass.
void TestWriteHook(X6502 *x, uint32 A, uint8 V) {
  writehook_preexec.push_back(x->preexec);
  if (!x->preexec) BWrite[A](A, V);
}
int cpuhook_calls;
uint16 cpuhook_pc;
// The hook runs before the opcode is fetched, so the PC it keeps is the address of the instruction
// about to run.
void CountingCPUHook(X6502 *x) {
  cpuhook_calls++;
  cpuhook_pc = x->PC;
}

// The values index kModeNames and the array of final states in the access test, and the loops
// there count from the first to the last, so the order of both lists must match.
enum CoreMode { kFast, kDebugCPUHook, kDebugAccessHooks };
const char *const kModeNames[] = {"fast core", "debug core, CPUHook only", "debug core, access hooks"};

}  // namespace

// Adds to the common processor fixture a way to put the machine in the same starting state before
// each mode.
class CpuAccess : public CpuTest {
 protected:
  // Every mode must start from identical memory and registers, as the run before it may have
  // stored bytes, moved S or halted the processor. The pokes come after the code is loaded, so a
  // poke to the same address would win.
  void Prepare(const AccessCase &c) {
    std::memset(RAM, 0, sizeof RAM);
    std::memset(mem, 0, sizeof mem);
    Load(c.org, c.code);
    for (const Poked &p : c.pokes) Poke(p.addr, p.val);
    X.PC = c.org;
    X.A = c.in.a;
    X.X = c.in.x;
    X.Y = c.in.y;
    X.P = X.mooPI = c.in.p;
    X.S = c.in.s;
    X.IRQlow = 0;
    // The JAM row leaves the processor halted, and without this the next mode would not execute
    // its opcode at all.
    X.jammed = 0;
    timestamp = 0;
    // Accesses logged up to here belong to the previous mode or to the setup; the comparison must
    // see only those of the single step that follows.
    trace.clear();
  }
};

// Runs each row in the three modes and compares the logged accesses with the row, then compares
// the final registers of both debug modes with those of the fast core. The row's one list of
// accesses serves all modes: each derives from it what should show up in the trace.
TEST_F(CpuAccess, EachModeMakesItsBusAccesses) {
  for (const AccessCase &c : kAccessCases) {
    // visible is the list without direct accesses, and reads is the list without writes. For INC
    // $10 the full list is R, R, ZR, ZW: visible keeps the two fetches, reads the first three
    // entries.
    std::vector<Access> visible, reads;
    for (const Access &a : c.expect) {
      if (!a.direct) visible.push_back(a);
      if (a.kind == 'R') reads.push_back(a);
    }
    // Whole copies of the processor state, since the next mode overwrites X.
    X6502 after[3];
    for (int mode = kFast; mode <= kDebugAccessHooks; mode++) {
      SCOPED_TRACE(std::string(c.name) + " / " + kModeNames[mode]);
      // With all three hooks null the fast core is selected; a single hook is enough to select the
      // debug core.
      if (mode == kFast) X6502_Debug(nullptr, nullptr, nullptr);
      if (mode == kDebugCPUHook) X6502_Debug(CountingCPUHook, nullptr, nullptr);
      if (mode == kDebugAccessHooks) X6502_Debug(CountingCPUHook, TestReadHook, TestWriteHook);
      Prepare(c);
      cpuhook_calls = 0;
      // The same count holds in all modes, so the trial pass must not be charged: a 4-cycle load
      // stays at 4 cycles even though its accesses are made twice.
      EXPECT_EQ(Step(), c.cycles);
      EXPECT_EQ(X.PC, c.pc);
      if (mode == kFast) {
        // The fast core takes zero page operands and the stack straight from RAM, past the
        // handlers that log, so those accesses are missing from the trace.
        EXPECT_TRUE(SameAccesses(visible, trace));
      } else if (mode == kDebugCPUHook) {
        // One call per instruction, not one per access or cycle. This also holds for the JAM row,
        // whose step lasts 257 cycles.
        EXPECT_EQ(cpuhook_calls, 1);
        EXPECT_EQ(cpuhook_pc, c.org);
        EXPECT_TRUE(SameAccesses(c.expect, trace));
      } else {
        // The trial pass reads what the instruction reads and writes nothing.
        std::vector<Access> both = reads;
        // The trial finishes before the real pass starts, so its reads come first as a block. INC
        // abs has four reads and two writes, which makes 4 + 6 = 10 entries in the trace.
        both.insert(both.end(), c.expect.begin(), c.expect.end());
        EXPECT_TRUE(SameAccesses(both, trace));
      }
      after[mode] = X;
    }
    // The fast core's result is the reference, so the loop starts at the second mode.
    for (int mode = kDebugCPUHook; mode <= kDebugAccessHooks; mode++) {
      SCOPED_TRACE(std::string(c.name) + " / " + kModeNames[mode]);
      EXPECT_EQ(after[mode].A, after[kFast].A);
      EXPECT_EQ(after[mode].X, after[kFast].X);
      EXPECT_EQ(after[mode].Y, after[kFast].Y);
      EXPECT_EQ(after[mode].S, after[kFast].S);
      EXPECT_EQ(after[mode].P, after[kFast].P);
      // Each cycle takes 48 from the budget, so equal counts mean that both cores charged the same
      // time. An instruction of 5 cycles uses 240.
      EXPECT_EQ(after[mode].count, after[kFast].count);
    }
  }
}

// Follows one store through both passes: the write hook must hear of it twice, while memory and
// the bus see it once.
TEST_F(CpuAccess, StoreReachesWriteHookInTrialThenRealPass) {
  Load(0x8000, {0x8D, 0x00, 0x20});  // STA $2000
  X.A = 0x80;
  readhook_preexec.clear();
  writehook_preexec.clear();
  X6502_Debug(nullptr, TestReadHook, TestWriteHook);
  Step();
  // STA abs reads its opcode and two address bytes, three reads in each pass. There is no read of
  // $2000 itself, as an unindexed store only writes its target.
  EXPECT_EQ(readhook_preexec, (std::vector<int>{1, 1, 1, 0, 0, 0}));
  EXPECT_EQ(writehook_preexec, (std::vector<int>{1, 0}));
  int writes = 0;
  for (const Access &a : trace) writes += a.kind == 'W';
  EXPECT_EQ(writes, 1);
  EXPECT_EQ(mem[0x2000], 0x80);
  // Left set, the flag would make the hooks treat the next instruction's real stores as trial ones
  // and drop them.
  EXPECT_EQ(X.preexec, 0);
}

// ---- Results and flags.

namespace {
// One instruction with its registers and flags before and after. Cycles and bus accesses are left
// to AccessCase; memory is checked only at the addresses listed in after.
struct OpCase {
  const char *name;
  std::vector<uint8> code;
  Regs in;
  std::vector<Poked> pokes;
  Regs out;
  std::vector<Poked> after;  // memory expected afterwards
};

Regs Rg(uint8 a, uint8 x, uint8 y, uint8 p, uint8 s = 0xFD) {
  Regs r;
  r.a = a; r.x = x; r.y = y; r.p = p; r.s = s;
  return r;
}

// Flags are exact, so a row also fails on a flag that should have stayed as it was. ADC of $50 +
// $50 gives $A0: two positives make a negative, hence N and V, and no carry. ARR ANDs $80 with
// $80, rotates to $40, then takes C from bit 6 (1) and V from bit 6 XOR bit 5 (1). RRA rotates $01
// to $00 with carry 1, then adds 0 + 0 + 1 = 1. TAS sets S to $F0 AND $3F = $30 and stores $30 AND
// $13 = $10.
const OpCase kOpCases[] = {
  {"ADC ignores D", {0x69, 0x01}, Rg(0x09, 0, 0, D_FLAG), {}, Rg(0x0A, 0, 0, D_FLAG), {}},
  {"ADC sets V on signed overflow", {0x69, 0x50}, Rg(0x50, 0, 0, 0), {}, Rg(0xA0, 0, 0, N_FLAG | V_FLAG), {}},
  {"ADC carries out to zero", {0x69, 0x01}, Rg(0xFF, 0, 0, 0), {}, Rg(0x00, 0, 0, C_FLAG | Z_FLAG), {}},
  {"ADC adds the carry", {0x69, 0x00}, Rg(0x01, 0, 0, C_FLAG), {}, Rg(0x02, 0, 0, 0), {}},
  {"SBC with C clear borrows", {0xE9, 0x00}, Rg(0x00, 0, 0, 0), {}, Rg(0xFF, 0, 0, N_FLAG), {}},
  {"SBC sets V on signed overflow", {0xE9, 0x01}, Rg(0x80, 0, 0, C_FLAG), {}, Rg(0x7F, 0, 0, C_FLAG | V_FLAG), {}},
  {"SBC $EB is SBC immediate", {0xEB, 0x01}, Rg(0x03, 0, 0, C_FLAG), {}, Rg(0x02, 0, 0, C_FLAG), {}},
  {"CMP below clears C", {0xC9, 0x41}, Rg(0x40, 0, 0, V_FLAG), {}, Rg(0x40, 0, 0, N_FLAG | V_FLAG), {}},
  {"CMP equal", {0xC9, 0x40}, Rg(0x40, 0, 0, 0), {}, Rg(0x40, 0, 0, Z_FLAG | C_FLAG), {}},
  {"CPX above", {0xE0, 0x10}, Rg(0, 0x20, 0, 0), {}, Rg(0, 0x20, 0, C_FLAG), {}},
  {"CPY zp", {0xC4, 0x10}, Rg(0, 0, 0x7F, 0), {{0x10, 0x80}}, Rg(0, 0, 0x7F, N_FLAG), {}},
  {"BIT copies bits 7 and 6 and tests A AND M", {0x24, 0x10}, Rg(0x3F, 0, 0, 0), {{0x10, 0xC0}},
   Rg(0x3F, 0, 0, N_FLAG | V_FLAG | Z_FLAG), {}},
  {"PLP of $00 clears bit 5 too", {0x28}, Rg(0, 0, 0, 0xFF, 0xFC), {{0x1FD, 0x00}}, Rg(0, 0, 0, 0x00, 0xFD), {}},
  {"PLP keeps B as pulled", {0x28}, Rg(0, 0, 0, 0, 0xFC), {{0x1FD, 0x30}}, Rg(0, 0, 0, 0x30, 0xFD), {}},
  {"PHA", {0x48}, Rg(0x5A, 0, 0, 0), {}, Rg(0x5A, 0, 0, 0, 0xFC), {{0x1FD, 0x5A}}},
  {"PLA sets NZ", {0x68}, Rg(0x01, 0, 0, 0, 0xFC), {{0x1FD, 0x00}}, Rg(0x00, 0, 0, Z_FLAG, 0xFD), {}},
  {"TXS sets no flags", {0x9A}, Rg(0, 0x00, 0, 0), {}, Rg(0, 0x00, 0, 0, 0x00), {}},
  {"TSX sets NZ", {0xBA}, Rg(0, 0, 0, 0, 0x80), {}, Rg(0, 0x80, 0, N_FLAG, 0x80), {}},
  {"DEY", {0x88}, Rg(0, 0, 0x00, 0), {}, Rg(0, 0, 0xFF, N_FLAG), {}},
  {"ROR A shifts the carry in", {0x6A}, Rg(0x01, 0, 0, C_FLAG), {}, Rg(0x80, 0, 0, N_FLAG | C_FLAG), {}},
  {"ROL zp", {0x26, 0x10}, Rg(0, 0, 0, 0), {{0x10, 0x80}}, Rg(0, 0, 0, C_FLAG | Z_FLAG), {{0x10, 0x00}}},
  {"LSR abs", {0x4E, 0x00, 0x45}, Rg(0, 0, 0, 0), {{0x4500, 0x01}}, Rg(0, 0, 0, C_FLAG | Z_FLAG), {{0x4500, 0x00}}},
  {"INC wraps to zero", {0xE6, 0x10}, Rg(0, 0, 0, 0), {{0x10, 0xFF}}, Rg(0, 0, 0, Z_FLAG), {{0x10, 0x00}}},
  {"SED and CLD keep D", {0xF8}, Rg(0, 0, 0, 0), {}, Rg(0, 0, 0, D_FLAG), {}},
  {"ANE #$FF with A = 0, X = $FF", {0x8B, 0xFF}, Rg(0x00, 0xFF, 0, 0), {}, Rg(0xEE, 0xFF, 0, N_FLAG), {}},
  {"LXA #$0F with A = 0", {0xAB, 0x0F}, Rg(0x00, 0x55, 0, 0), {}, Rg(0x0E, 0x0E, 0, 0), {}},
  {"ANC takes C from bit 7", {0x0B, 0xFF}, Rg(0x80, 0, 0, 0), {}, Rg(0x80, 0, 0, N_FLAG | C_FLAG), {}},
  {"ANC $2B", {0x2B, 0x7F}, Rg(0xFF, 0, 0, C_FLAG), {}, Rg(0x7F, 0, 0, 0), {}},
  {"ALR", {0x4B, 0x03}, Rg(0x03, 0, 0, 0), {}, Rg(0x01, 0, 0, C_FLAG), {}},
  {"ARR takes C from bit 6 and V from bits 6 and 5", {0x6B, 0x80}, Rg(0x80, 0, 0, 0), {},
   Rg(0x40, 0, 0, C_FLAG | V_FLAG), {}},
  {"ARR rotates the carry in", {0x6B, 0xFF}, Rg(0xFF, 0, 0, C_FLAG), {}, Rg(0xFF, 0, 0, N_FLAG | C_FLAG), {}},
  {"SBX borrows", {0xCB, 0x01}, Rg(0x0F, 0xF0, 0, V_FLAG), {}, Rg(0x0F, 0xFF, 0, N_FLAG | V_FLAG), {}},
  {"SBX without borrow", {0xCB, 0x05}, Rg(0xFF, 0x0F, 0, 0), {}, Rg(0xFF, 0x0A, 0, C_FLAG), {}},
  {"SLO", {0x07, 0x10}, Rg(0x01, 0, 0, 0), {{0x10, 0x81}}, Rg(0x03, 0, 0, C_FLAG), {{0x10, 0x02}}},
  {"RLA", {0x27, 0x10}, Rg(0xFF, 0, 0, C_FLAG), {{0x10, 0x80}}, Rg(0x01, 0, 0, C_FLAG), {{0x10, 0x01}}},
  {"SRE", {0x47, 0x10}, Rg(0x00, 0, 0, 0), {{0x10, 0x03}}, Rg(0x01, 0, 0, C_FLAG), {{0x10, 0x01}}},
  {"RRA adds with the carry the rotation left", {0x67, 0x10}, Rg(0x00, 0, 0, 0), {{0x10, 0x01}},
   Rg(0x01, 0, 0, 0), {{0x10, 0x00}}},
  {"DCP", {0xC7, 0x10}, Rg(0x40, 0, 0, 0), {{0x10, 0x41}}, Rg(0x40, 0, 0, Z_FLAG | C_FLAG), {{0x10, 0x40}}},
  {"ISC", {0xE7, 0x10}, Rg(0x00, 0, 0, C_FLAG), {{0x10, 0xFF}}, Rg(0x00, 0, 0, Z_FLAG | C_FLAG), {{0x10, 0x00}}},
  {"LAX", {0xA7, 0x10}, Rg(0, 0, 0, 0), {{0x10, 0x80}}, Rg(0x80, 0x80, 0, N_FLAG), {}},
  {"LAS", {0xBB, 0x00, 0x45}, Rg(0, 0, 0, 0, 0xF3), {{0x4500, 0x5F}}, Rg(0x53, 0x53, 0, 0, 0x53), {{0x4500, 0x5F}}},
  {"SAX abs", {0x8F, 0x00, 0x45}, Rg(0xF0, 0x3C, 0, 0), {}, Rg(0xF0, 0x3C, 0, 0), {{0x4500, 0x30}}},
  {"TAS sets S to A AND X", {0x9B, 0x00, 0x12}, Rg(0xF0, 0x3F, 0, 0), {}, Rg(0xF0, 0x3F, 0, 0, 0x30), {{0x1200, 0x10}}},
};
}  // namespace

class CpuOps : public CpuTest {};

// Runs each row in the fast core and in the debug core, both against the same expected values, so
// an error common to the two cores is caught as well.
TEST_F(CpuOps, ResultsAndFlags) {
  for (const OpCase &c : kOpCases) {
    for (bool debug : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (debug ? " / debug core" : " / fast core"));
      // The counting hook serves here only to select the debug core; its count is not looked at.
      X6502_Debug(debug ? CountingCPUHook : nullptr, nullptr, nullptr);
      // Instructions that modify memory change their operand, so it has to be set up again for the
      // second core: DCP would otherwise start from $40 instead of $41.
      std::memset(RAM, 0, sizeof RAM);
      std::memset(mem, 0, sizeof mem);
      Load(0x8000, c.code);
      for (const Poked &p : c.pokes) Poke(p.addr, p.val);
      X.PC = 0x8000;
      X.A = c.in.a;
      X.X = c.in.x;
      X.Y = c.in.y;
      X.P = X.mooPI = c.in.p;
      X.S = c.in.s;
      X.IRQlow = 0;
      Step();
      // All five registers are compared in every row, which also catches an instruction that
      // changes one it should leave alone.
      EXPECT_EQ(X.A, c.out.a);
      EXPECT_EQ(X.X, c.out.x);
      EXPECT_EQ(X.Y, c.out.y);
      EXPECT_EQ(X.P, c.out.p);
      EXPECT_EQ(X.S, c.out.s);
      for (const Poked &p : c.after) EXPECT_EQ(Peek(p.addr), p.val) << std::hex << p.addr;
    }
  }
}

// ---- Saved-state rows.

namespace {
// Walks the list to the row whose v is null, which ends it, and returns the first row whose whole
// description equals the tag, or null if there is none.
const SFORMAT *FindRow(const SFORMAT *list, const char *tag) {
  for (; list->v; list++)
    if (std::string(list->desc) == tag) return list;
  return nullptr;
}
}  // namespace

// Fixes the layout of the processor's saved state: every tag must exist in its list, point at the
// live variable and have the given size. A changed tag or size would break the match with states
// already saved.
TEST(CpuState, RowsPointAtTheProcessor) {
  struct Row {
    const SFORMAT *list;
    const char *tag;
    void *v;
    uint32 s;
  };
  // The size field carries SFMULTI for numbers of several bytes. Single registers go without it,
  // and so does RAM, which is a plain run of bytes.
  const Row rows[] = {
    {SFCPU, "PC", &X.PC, 2 | SFMULTI},       {SFCPU, "A", &X.A, 1},
    {SFCPU, "P", &X.P, 1},                   {SFCPU, "X", &X.X, 1},
    {SFCPU, "Y", &X.Y, 1},                   {SFCPU, "S", &X.S, 1},
    {SFCPU, "RAM", RAM, 0x800},              {SFCPUC, "JAMM", &X.jammed, 1},
    {SFCPUC, "IQLB", &X.IRQlow, 4 | SFMULTI}, {SFCPUC, "ICoa", &X.tcount, 4 | SFMULTI},
    {SFCPUC, "ICou", &X.count, 4 | SFMULTI},  {SFCPUC, "TSBS", &timestampbase, 8 | SFMULTI},
  };
  for (const Row &r : rows) {
    const SFORMAT *f = FindRow(r.list, r.tag);
    // Stops the test before a missing row is dereferenced below.
    ASSERT_NE(f, nullptr) << r.tag;
    EXPECT_EQ(f->v, r.v) << r.tag;
    EXPECT_EQ(f->s, r.s) << r.tag;
  }
  // Counting both lists, 7 rows and 5 rows, catches an added row that the table above does not
  // know.
  int n = 0;
  for (const SFORMAT *f = SFCPU; f->v; f++) n++;
  for (const SFORMAT *f = SFCPUC; f->v; f++) n++;
  EXPECT_EQ(n, 12);  // mooPI, DB and timestamp are not saved
}

TEST(CpuState, RestoredStatusDrivesTheIrqTest) {
  X6502_Init();
  X.P = 0x00;
  X.mooPI = I_FLAG;
  X6502_StateRestored();
  EXPECT_EQ(X.mooPI, 0x00);
  X.P = 0x24;
  X6502_StateRestored();
  EXPECT_EQ(X.mooPI, 0x24);
}

// A state from a file or a peer may carry any budget: restoring it keeps the next slice short.
TEST(CpuStateRestore, BudgetFromAStateIsBounded) {
  // The values found in a state, then those that must remain after the restore.
  struct Row { int32 count, tcount, want_count, want_tcount; };
  // count is held within 48 * 1024 = 49152 either way, which is 1024 cycles at 48 a cycle, and
  // tcount within 0 to 1024. Values already in range, as in the first row, pass unchanged, and a
  // negative tcount such as -5 becomes 0.
  const Row rows[] = {
      {100, 3, 100, 3},
      {0x7FFFFFF0, 0x7FFFFFF0, 48 * 1024, 1024},
      {-0x7FFFFFF0, -5, -48 * 1024, 0},
  };
  for (const Row &r : rows) {
    X.count = r.count;
    X.tcount = r.tcount;
    X.P = 0x24;
    X6502_StateRestored();
    EXPECT_EQ(X.count, r.want_count);
    EXPECT_EQ(X.tcount, r.want_tcount);
    // Bounding the budget must not replace the other work of the restore, so the status copy is
    // checked for each row too.
    EXPECT_EQ(X.mooPI, 0x24);
  }
}
