// Speed of the fast processor core on a tight loop: zero-page and absolute RAM accesses,
// ROM fetches through the bus table, a jump back. One iteration is one NTSC frame of budget.
#include <benchmark/benchmark.h>
#include <cstring>
#include "bus.h"
#include "cart.h"
#include "x6502.h"
#include "zorv.h"

namespace {
// 10 instructions, 30 cycles per pass.
const uint8 kLoop[] = {
  0xB5, 0x00,        // LDA $00,X
  0x18,              // CLC
  0x69, 0x01,        // ADC #$01
  0x95, 0x00,        // STA $00,X
  0xE8,              // INX
  0xB9, 0x00, 0x02,  // LDA $0200,Y
  0x49, 0xFF,        // EOR #$FF
  0x99, 0x00, 0x03,  // STA $0300,Y
  0xC8,              // INY
  0x4C, 0x00, 0x80,  // JMP $8000
};
const double kCyclesPerInstruction = 3.0;

uint8 rom[0x8000];
uint8 RomRead(uint32 A) { return rom[A & 0x7FFF]; }

uint64 instructions;
void CountInstructions(int) { instructions++; }

void SetUpMachine(bool cartridge = false) {
  std::memset(rom, 0xEA, sizeof rom);
  std::memcpy(rom, kLoop, sizeof kLoop);
  rom[0x7FFC] = 0x00;
  rom[0x7FFD] = 0x80;
  X6502_Init();
  PAL = 0;
  ZORV_InstallDefaultHandlers();
  if (cartridge) {  // as every board maps its ROM
    ResetCartMapping();
    SetupCartPRGMapping(0, rom, sizeof rom, 0);
    setprg32(0x8000, 0);
    SetReadHandler(0x8000, 0xFFFF, CartBR);
  } else {
    SetReadHandler(0x8000, 0xFFFF, RomRead);
  }
  std::memset(RAM, 0, sizeof RAM);
  X6502_Power();
}

uint64 RunFrame() {
  uint32 t0 = timestamp;
  for (int line = 0; line < 262; line++) X6502_Run(341);
  uint64 cycles = timestamp - t0;
  timestamp = 0;  // as the frame end does
  return cycles;
}

void BM_CpuFastCore(benchmark::State &state) {
  SetUpMachine();
  MapIRQHook = nullptr;
  uint64 cycles = 0;
  for (auto _ : state) cycles += RunFrame();
  state.counters["cycles/s"] = benchmark::Counter((double)cycles, benchmark::Counter::kIsRate);
  state.counters["instr/s"] =
      benchmark::Counter((double)cycles / kCyclesPerInstruction, benchmark::Counter::kIsRate);
  state.counters["frames/s"] = benchmark::Counter((double)state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_CpuFastCore);

// The same program in a cartridge page, read through the cartridge layer as games are.
void BM_CpuFastCoreCartridgeRom(benchmark::State &state) {
  SetUpMachine(true);
  MapIRQHook = nullptr;
  uint64 cycles = 0;
  for (auto _ : state) cycles += RunFrame();
  state.counters["instr/s"] =
      benchmark::Counter((double)cycles / kCyclesPerInstruction, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_CpuFastCoreCartridgeRom);

// The same with a board's cycle hook installed, which also counts the instructions exactly.
void BM_CpuFastCoreWithCycleHook(benchmark::State &state) {
  SetUpMachine();
  MapIRQHook = CountInstructions;
  instructions = 0;
  uint64 cycles = 0;
  for (auto _ : state) cycles += RunFrame();
  MapIRQHook = nullptr;
  state.counters["cycles/s"] = benchmark::Counter((double)cycles, benchmark::Counter::kIsRate);
  state.counters["instr/s"] = benchmark::Counter((double)instructions, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_CpuFastCoreWithCycleHook);

// The debug core with only a per-instruction callback: no trial pass.
void NoteInstruction(X6502 *) { instructions++; }
void BM_CpuDebugCore(benchmark::State &state) {
  SetUpMachine();
  MapIRQHook = nullptr;
  X6502_Debug(NoteInstruction, nullptr, nullptr);
  instructions = 0;
  uint64 cycles = 0;
  for (auto _ : state) cycles += RunFrame();
  X6502_Debug(nullptr, nullptr, nullptr);
  state.counters["cycles/s"] = benchmark::Counter((double)cycles, benchmark::Counter::kIsRate);
  state.counters["instr/s"] = benchmark::Counter((double)instructions, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_CpuDebugCore);
}  // namespace
