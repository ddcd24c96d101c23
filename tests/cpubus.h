// A recording CPU bus for the processor tests: handlers over the whole address space record every
// access in order. $0000-$1FFF reach the console RAM and its mirrors, everything else a 64 KiB
// array. The fast core reads and writes zero page and the stack in RAM without the bus, so those
// accesses are marked `direct`: only the debug core shows them.
#pragma once
#include <gtest/gtest.h>
#include <initializer_list>
#include <string>
#include <vector>
#include "types.h"

namespace cpubus {
struct Access {
  char kind;    // 'R' or 'W'
  uint16 addr;
  int val;      // -1: any value
  bool direct;  // zero page or stack
};
inline Access R(uint16 a, int v = -1) { return {'R', a, v, false}; }
inline Access W(uint16 a, int v) { return {'W', a, v, false}; }
inline Access ZR(uint16 a, int v = -1) { return {'R', a, v, true}; }
inline Access ZW(uint16 a, int v) { return {'W', a, v, true}; }

extern std::vector<Access> trace;
extern bool logging;
extern uint8 mem[0x10000];

uint8 Read(uint32 A);
void Write(uint32 A, uint8 V);
uint8 Peek(uint16 a);
void Poke(uint16 a, uint8 v);
void Load(uint16 a, std::initializer_list<uint8> bytes);
void Load(uint16 a, const std::vector<uint8> &bytes);

std::string Describe(const std::vector<Access> &list);
// Compares a recorded list with an expectation (values of -1 match anything).
::testing::AssertionResult SameAccesses(const std::vector<Access> &want,
                                        const std::vector<Access> &got);
}  // namespace cpubus

// Fresh processor on the recording bus: registers 0, S = $FD, P = $04, PC = $8000, no pending
// line, fast core, no hooks, NTSC.
class CpuTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Runs one instruction, or only the interrupt entry when one is taken; returns its cycles.
  uint32 Step();
  // Runs until `n` instructions have started (counted through MapIRQHook).
  void RunInstructions(size_t n);
  static std::vector<uint16> pcs;  // X.PC at each instruction start, filled by RunInstructions
  static std::vector<int> hookcycles;  // arguments MapIRQHook received
  static void RecordHook(int cycles);
};

// Powers the sound unit with its frame interrupt inhibited and the sample channel off.
void QuietSoundUnit();
