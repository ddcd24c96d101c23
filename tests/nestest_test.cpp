// nestest run from $C000 in automatic mode, compared line by line with its golden trace.
#include <gtest/gtest.h>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>
#include "bus.h"
#include "driver.h"
#include "testhost.h"
#include "x6502.h"
#include "zorv.h"

namespace {
struct LogLine {
  uint16 pc;
  uint8 a, x, y, p, sp;
  uint32 cyc;
  std::string text;
};

std::vector<LogLine> expected;
size_t line;
bool started;
std::string mismatch;

// The trace prints P with bit 5 set and B clear whatever the register holds.
uint8 AsLogged(uint8 p) { return (uint8)((p | U_FLAG) & ~B_FLAG); }

bool Check(uint16 pc, const uint8 *regs, uint32 cyc) {
  const LogLine &e = expected[line];
  char got[96];
  bool ok = pc == e.pc && cyc == e.cyc;
  if (regs)
    ok = ok && regs[0] == e.a && regs[1] == e.x && regs[2] == e.y && AsLogged(regs[3]) == e.p &&
         regs[4] == e.sp;
  if (regs)
    std::snprintf(got, sizeof got, "%04X A:%02X X:%02X Y:%02X P:%02X SP:%02X CYC:%u", pc, regs[0],
                  regs[1], regs[2], AsLogged(regs[3]), regs[4], cyc);
  else
    std::snprintf(got, sizeof got, "%04X CYC:%u", pc, cyc);
  if (!ok)
    mismatch = "line " + std::to_string(line + 1) + "\n  log: " + e.text + "\n  got: " + got;
  line++;
  return ok;
}

void DebugHook(X6502 *x) {
  if (!mismatch.empty() || line >= expected.size()) return;
  if (!started) {  // the reset has been taken: enter the automatic mode
    started = true;
    x->PC = 0xC000;
    x->S = 0xFD;
    x->P = 0x24;
  }
  const uint8 regs[5] = {x->A, x->X, x->Y, x->P, x->S};
  Check(x->PC, regs, 7 + timestamp);
}

// In the fast core only PC and the cycle count are visible between instructions. The hook runs
// after the opcode fetch (X.DB) and the charge of its base cycles.
void FastHook(int cycles) {
  if (!mismatch.empty() || line >= expected.size()) return;
  Check(X.PC, nullptr, 7 + timestamp - CycTable[X.DB]);
}

class Nestest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!testhost::TestRomsPresent()) return;
    std::string dir = testhost::TestRomDir() + "/nestest/";
    expected.clear();
    std::ifstream log(dir + "nestest.log");
    std::string s;
    while (std::getline(log, s)) {
      if (!s.empty() && s.back() == '\r') s.pop_back();
      LogLine l;
      unsigned pc, a, x, y, p, sp, cyc;
      const char *c = std::strstr(s.c_str(), "CYC:");
      ASSERT_TRUE(s.size() > 72 && c) << s;
      ASSERT_EQ(std::sscanf(s.c_str(), "%4x", &pc), 1) << s;
      ASSERT_EQ(std::sscanf(s.c_str() + 48, "A:%2x X:%2x Y:%2x P:%2x SP:%2x", &a, &x, &y, &p, &sp), 5)
          << s;
      ASSERT_EQ(std::sscanf(c, "CYC:%u", &cyc), 1) << s;
      l.pc = (uint16)pc;
      l.a = (uint8)a;
      l.x = (uint8)x;
      l.y = (uint8)y;
      l.p = (uint8)p;
      l.sp = (uint8)sp;
      l.cyc = cyc;
      l.text = s;
      expected.push_back(l);
    }
    ASSERT_EQ(expected.size(), 8991u);

    // The real road: the iNES loader and NROM map the 16 KiB of PRG at $8000 and $C000.
    ASSERT_EQ(ZORVI_Initialize(), 1);
    FSettings.PAL = 0;
    ASSERT_NE(ZORVI_LoadGame((dir + "nestest.nes").c_str()), nullptr);
    ASSERT_EQ(PAL, 0);
    line = 0;
    started = false;
    mismatch.clear();
  }
  void TearDown() override {
    X6502_Debug(nullptr, nullptr, nullptr);
    ZORVI_CloseGame();
    ZORVI_Kill();
  }
  // One CPU cycle of budget per call: at most one instruction each time.
  void RunToTheEnd() {
    for (long guard = 0; line < expected.size() && mismatch.empty() && guard < 100000; guard++)
      X6502_Run(3);
    EXPECT_EQ(mismatch, "");
    EXPECT_EQ(line, expected.size());
    EXPECT_EQ(RAM[0x02], 0) << "official opcode test failed";
    EXPECT_EQ(RAM[0x03], 0) << "unofficial opcode test failed";
  }
};
}  // namespace

TEST_F(Nestest, DebugCoreMatchesEveryLine) {
  ZORV_REQUIRE_TESTROMS();
  X6502_Debug(DebugHook, nullptr, nullptr);
  RunToTheEnd();
}

TEST_F(Nestest, FastCoreMatchesEveryPcAndCycle) {
  ZORV_REQUIRE_TESTROMS();
  X.IRQlow = 0;  // the reset taken by hand: straight into the automatic mode
  X.PC = 0xC000;
  X.S = 0xFD;
  X.P = X.mooPI = 0x24;
  MapIRQHook = FastHook;
  RunToTheEnd();
}
