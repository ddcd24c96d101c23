/*
 * Gives CPU tests a flat 64 KiB bus that can log each read and write, and a fixture that runs the
 * emulated 6502 on it. SetUp routes all addresses to Read and Write, which go through Peek and
 * Poke and append to trace while logging is on. Step and RunInstructions then advance the CPU, and
 * SameAccesses can compare the accesses made with those expected. The state is global, so SetUp
 * resets it for each test.
 */
#include "cpubus.h"
#include "sound.h"
#include <cstdio>
#include <cstring>
#include "bus.h"
#include "x6502.h"
#include "zorv.h"

namespace cpubus {
std::vector<Access> trace;
bool logging = true;
uint8 mem[0x10000];

// Addresses below 0x2000 mirror the 2 KiB of RAM: 0x1803 reads RAM[3].
uint8 Peek(uint16 a) { return a < 0x2000 ? RAM[a & 0x7FF] : mem[a]; }

void Poke(uint16 a, uint8 v) {
  if (a < 0x2000)
    RAM[a & 0x7FF] = v;
  else
    mem[a] = v;
}

uint8 Read(uint32 A) {
  uint8 v = Peek((uint16)A);
  if (logging) trace.push_back({'R', (uint16)A, v, false});
  return v;
}

void Write(uint32 A, uint8 V) {
  if (logging) trace.push_back({'W', (uint16)A, V, false});
  Poke((uint16)A, V);
}

void Load(uint16 a, std::initializer_list<uint8> bytes) {
  for (uint8 b : bytes) Poke(a++, b);
}

void Load(uint16 a, const std::vector<uint8> &bytes) {
  for (uint8 b : bytes) Poke(a++, b);
}

std::string Describe(const std::vector<Access> &list) {
  std::string s;
  char buf[32];
  for (const Access &e : list) {
    if (e.val < 0)
      std::snprintf(buf, sizeof buf, " %c%s:%04X", e.kind, e.direct ? "z" : "", e.addr);
    else
      std::snprintf(buf, sizeof buf, " %c%s:%04X=%02X", e.kind, e.direct ? "z" : "", e.addr, e.val);
    s += buf;
  }
  return s;
}

::testing::AssertionResult SameAccesses(const std::vector<Access> &want,
                                        const std::vector<Access> &got) {
  // A negative value on either side matches any value, and the direct mark is not compared.
  bool same = want.size() == got.size();
  for (size_t i = 0; same && i < want.size(); i++) {
    same = want[i].kind == got[i].kind && want[i].addr == got[i].addr &&
           (want[i].val < 0 || got[i].val < 0 || want[i].val == got[i].val);
  }
  if (same) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "\n  want" << Describe(want) << "\n  got " << Describe(got);
}
}  // namespace cpubus

std::vector<uint16> CpuTest::pcs;
std::vector<int> CpuTest::hookcycles;

void CpuTest::RecordHook(int cycles) {
  hookcycles.push_back(cycles);
  pcs.push_back(X.PC);
}

// The sound unit follows every instruction: keep it powered, with its frame interrupt
// inhibited and the sample channel off, so it neither raises lines nor steals cycles here.
void QuietSoundUnit() {
  ZORVSND_Power();
  BWrite[0x4017](0x4017, 0x40);
  BWrite[0x4015](0x4015, 0x00);
  X6502_IRQEnd(ZORV_IQFCOUNT | ZORV_IQDPCM);
}

void CpuTest::SetUp() {
  X6502_Init();
  PAL = 0;
  MapIRQHook = nullptr;
  // This has to precede the handler changes below, or its register writes would land in the test
  // memory.
  QuietSoundUnit();
  SetReadHandler(0x0000, 0xFFFF, cpubus::Read);
  SetWriteHandler(0x0000, 0xFFFF, cpubus::Write);
  std::memset(RAM, 0, sizeof RAM);
  std::memset(cpubus::mem, 0, sizeof cpubus::mem);
  X6502_Power();
  X.IRQlow = 0;
  X.PC = 0x8000;
  X.S = 0xFD;
  X.P = X.mooPI = I_FLAG;
  cpubus::trace.clear();
  cpubus::logging = true;
  pcs.clear();
  hookcycles.clear();
}

void CpuTest::TearDown() {
  X6502_Init();
  MapIRQHook = nullptr;
  PAL = 0;
  ZORV_InstallDefaultHandlers();
  cpubus::trace.clear();
}

uint32 CpuTest::Step() {
  uint32 t0 = timestamp;
  // A budget of one cycle runs a single instruction, since no 6502 instruction takes less than
  // two.
  X.count = 1;
  X6502_Run(0);
  return timestamp - t0;
}

void CpuTest::RunInstructions(size_t n) {
  MapIRQHook = RecordHook;
  // pcs is cleared in SetUp, not here, so n is a total and not an addition: asking for 3 twice
  // runs 3. The guard ends the loop if the CPU stops reporting instructions.
  for (int guard = 0; pcs.size() < n && guard < 10000; guard++) {
    X.count = 1;
    X6502_Run(0);
  }
  ASSERT_GE(pcs.size(), n);
}
