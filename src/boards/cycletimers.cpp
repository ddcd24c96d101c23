// Boards with ROM below $8000 and CPU-cycle timers (MapIRQHook gets each instruction's cycles).
// None switches CHR: 8 KiB bank 0.
//
//   board        writes (exact addresses)                 mapping                          timer
//   43           A&$F1FF $4022: reg = table[V&7]          $5000 4K 16; 8K 2, 1, 0, reg, 9  8-bit count, no IRQ
//                A&$F1FF $8122: enable, count = 0          at $6000-$E000
//   108          $8FFF reg                                $6000 8K reg; last 32K           -
//   142, KS7032  $8000/$9000/$A000/$B000 count nibbles,    $6000 r4, r1, r2, r3, last       counts up, fires past $FFFE
//                $C000 enable, $E000 cmd, $F000 r[cmd]
//   SMB2J        $4022 PRG 32K (V&1), $4122 enable         chip 1: $5000 4K 1, $6000 8K 1   +3 per cycle, fires at
//                                                                                          count>>12 = enable value
//   3D-BLOCK     $4800-$4A00 r0-r2, $4E00 r3 and start     32K 0                            counts down from Count, then
//                                                                                          holds the line ~16 cycles
#include <cstring>
#include "boards/boards.h"
#include "bus.h"
#include "message.h"
#include "state.h"
#include "x6502.h"
#include "zorv.h"

// ---- 43 ----

static uint8 reg43, IRQa43, IRQCount43;

// Of the six windows only $C000 follows reg43; the rest are constants, yet every call maps them
// all, so power and state load need nothing else.
static void Sync43(void) {
  setprg4(0x5000, 16);
  setprg8(0x6000, 2);
  setprg8(0x8000, 1);
  setprg8(0xA000, 0);
  setprg8(0xC000, reg43);
  setprg8(0xE000, 9);
  setchr8(0);
}
static void M43Write(uint32 A, uint8 V) {
  // The low three bits of the written value index this table: V = $0D gives index 5 and bank 7,
  // while 0, 2, 3 and 4 all give bank 4.
  static constexpr uint8 kBank[8] = {4, 3, 4, 4, 4, 7, 5, 6};
  // The mask drops address bits 9-11, so mirrors hit the same register: $4E22 & $F1FF = $4022.
  switch (A & 0xF1FF) {
    case 0x4022:
      reg43 = kBank[V & 7];
      Sync43();
      break;
    case 0x8122:
      IRQa43 = V & 1;
      IRQCount43 = 0;
      break;
  }
}
// The board counts but never raises the line.
static void M43IRQHook(int a) { IRQCount43 = static_cast<uint8>(IRQCount43 + a); }
static void M43Power(void) {
  reg43 = 0;
  Sync43();
  SetReadHandler(0x5000, 0xFFFF, CartBR);
  SetWriteHandler(0x4020, 0xFFFF, M43Write);
}
static void M43Reset(void) {}
// A loaded state brings back reg43 but not the bank mapping, so the banks are mapped again from
// it.
static void M43Restore(int version) { Sync43(); }

void Mapper43_Init(CartInfo *info) {
  info->Power = M43Power;
  info->Reset = M43Reset;
  MapIRQHook = M43IRQHook;
  GameStateRestore = M43Restore;
  IRQa43 = IRQCount43 = 0;
  AddExState(&IRQCount43, 1, 0, "IRQC");
  AddExState(&IRQa43, 1, 0, "IRQA");
  AddExState(&reg43, 1, 0, "REG");
}

// ---- 108 ----

static uint8 reg108;

static void Sync108(void) {
  setprg8(0x6000, reg108);
  setprg32(0x8000, ~0u);
  setchr8(0);
}
static void M108Write(uint32 A, uint8 V) {
  reg108 = V;
  Sync108();
}
// Power maps whatever reg108 holds; the register is zeroed at init, not here.
static void M108Power(void) {
  Sync108();
  SetReadHandler(0x6000, 0xFFFF, CartBR);
  SetWriteHandler(0x8FFF, 0x8FFF, M108Write);
}
static void M108Restore(int version) { Sync108(); }

void Mapper108_Init(CartInfo *info) {
  info->Power = M108Power;
  GameStateRestore = M108Restore;
  reg108 = 0;
  AddExState(&reg108, 1, 0, "REG");
}

// ---- 142, KS7032 ----

static uint8 cmd7032, reg7032[8], IRQa7032;
static int32 IRQCount7032;

// Registers 1-4 feed the four switchable windows; a write to register 0, 5, 6 or 7 is stored and
// saved but moves no bank.
static void Sync7032(void) {
  setprg8(0x6000, reg7032[4]);
  setprg8(0x8000, reg7032[1]);
  setprg8(0xA000, reg7032[2]);
  setprg8(0xC000, reg7032[3]);
  setprg8(0xE000, ~0u);
  setchr8(0);
}
static void UNLKS7032Write(uint32 A, uint8 V) {
  switch (A) {
    case 0x8000: case 0x9000: case 0xA000: case 0xB000: {
      // The address picks the nibble: $8000 gives shift 0, $9000 4, $A000 8 and $B000 12.
      const int shift = ((A >> 12) - 8) * 4;
      // Only the chosen nibble changes: with count $1234, writing 5 to $9000 gives $1254. The
      // write also drops the line but leaves the enable flag as it was.
      IRQCount7032 = (IRQCount7032 & ~(0xF << shift)) | ((V & 0xF) << shift);
      X6502_IRQEnd(ZORV_IQEXT);
      break;
    }
    case 0xC000:
      X6502_IRQEnd(ZORV_IQEXT);
      // The written value is ignored: any write here starts the counter from its present value,
      // and no write stops it.
      IRQa7032 = 1;
      break;
    case 0xE000: cmd7032 = V & 7; break;
    case 0xF000:
      reg7032[cmd7032 & 7] = V;
      Sync7032();
      break;
  }
}
// One-shot: firing clears both the enable and the count, so the program must write $C000 again for
// another interrupt. The line stays up until a write to $C000 or to a count nibble drops it.
static void UNLKS7032IRQHook(int a) {
  if (!IRQa7032) return;
  IRQCount7032 += a;
  // The count is 32 bits wide so that a step over the top is seen instead of wrapping: $FFFD + 4 =
  // $10001 fires, and the excess is discarded.
  if (IRQCount7032 > 0xFFFE) {
    IRQa7032 = 0;
    IRQCount7032 = 0;
    X6502_IRQBegin(ZORV_IQEXT);
  }
}
static void UNLKS7032Power(void) {
  Sync7032();
  SetReadHandler(0x6000, 0xFFFF, CartBR);
  SetWriteHandler(0x4020, 0xFFFF, UNLKS7032Write);
}
static void KS7032Restore(int version) {
  cmd7032 &= 7;
  Sync7032();
}

void UNLKS7032_Init(CartInfo *info) {
  info->Power = UNLKS7032Power;
  MapIRQHook = UNLKS7032IRQHook;
  GameStateRestore = KS7032Restore;
  cmd7032 = IRQa7032 = 0;
  IRQCount7032 = 0;
  std::memset(reg7032, 0, sizeof reg7032);
  AddExState(&cmd7032, 1, 0, "CMD");
  AddExState(reg7032, 8, 0, "REGS");
  AddExState(&IRQa7032, 1, 0, "IRQA");
  AddExState(&IRQCount7032, 4, 1, "IRQC");
}

// ---- SMB2J ----

static uint8 prgsmb, IRQasmb;
static uint16 IRQCountsmb;

static void SyncSMB2J(void) {
  setprg4r(1, 0x5000, 1);  // chip 1 absent: open bus there
  setprg8r(1, 0x6000, 1);
  setprg32r(0, 0x8000, prgsmb);
  setchr8(0);
}
// Both addresses are compared in full, so no mirrors respond. A $4122 write stores the whole byte,
// where 0 stops the counter, and always restarts the count and drops the line.
static void UNLSMB2JWrite(uint32 A, uint8 V) {
  if (A == 0x4022) {
    prgsmb = V & 1;
    SyncSMB2J();
  } else if (A == 0x4122) {
    IRQasmb = V;
    IRQCountsmb = 0;
    X6502_IRQEnd(ZORV_IQEXT);
  }
}
// The counter keeps running after it fires and wraps at 16 bits. With enable value 1 it matches
// from $1000 to $1FFF, first reached after 1366 cycles (3 * 1366 = 4098), and each instruction
// inside that range raises the line again. A value above 15 can never match the four-bit result.
static void UNLSMB2JIRQHook(int a) {
  if (!IRQasmb) return;
  IRQCountsmb = static_cast<uint16>(IRQCountsmb + 3 * a);
  if ((IRQCountsmb >> 12) == IRQasmb) X6502_IRQBegin(ZORV_IQEXT);
}
static void UNLSMB2JReset(void) {
  // No register write can produce this value, since $4022 keeps one bit; it stays in force until
  // the first such write. Power relies on this routine for its starting bank.
  prgsmb = 0xFF;
  SyncSMB2J();
}
static void UNLSMB2JPower(void) {
  UNLSMB2JReset();
  SetReadHandler(0x5000, 0xFFFF, CartBR);
  SetWriteHandler(0x4020, 0xFFFF, UNLSMB2JWrite);
}
static void SMB2JRestore(int version) { SyncSMB2J(); }

void UNLSMB2J_Init(CartInfo *info) {
  info->Power = UNLSMB2JPower;
  info->Reset = UNLSMB2JReset;
  MapIRQHook = UNLSMB2JIRQHook;
  GameStateRestore = SMB2JRestore;
  IRQasmb = 0;
  IRQCountsmb = 0;
  AddExState(&prgsmb, 1, 0, "PRG");
  AddExState(&IRQasmb, 1, 0, "IRQA");
  AddExState(&IRQCountsmb, 2, 1, "IRQC");
}

// ---- 3D-BLOCK ----

static uint8 reg3d[4], IRQa3d;
static int16 IRQCount3d, IRQPause3d, Count3d;

static void UNL3DBlockWrite(uint32 A, uint8 V) {
  switch (A) {
    case 0x4800: reg3d[0] = V; break;
    case 0x4900: reg3d[1] = V; break;
    case 0x4A00: reg3d[2] = V; break;
    case 0x4E00:
      reg3d[3] = V;
      // Any value written here restarts the cycle: full delay, full hold time, line down. Count3d
      // is read at this moment, so a reset changes the delay from the next start or reload on.
      IRQCount3d = Count3d;
      IRQPause3d = 16;
      IRQa3d = 1;
      X6502_IRQEnd(ZORV_IQEXT);
      break;
  }
}
// Each call handles one phase, and cycles beyond a phase's end are not carried over. With Count3d
// = 16 and 4-cycle instructions, calls 1-4 bring the delay to 0, calls 5-8 hold the line while the
// pause runs out, and call 9 drops it and reloads both counters. The cycle then repeats by itself.
static void UNL3DBlockIRQHook(int a) {
  if (!IRQa3d) return;
  if (IRQCount3d > 0) {
    IRQCount3d = static_cast<int16>(IRQCount3d - a);
  } else if (IRQPause3d > 0) {
    IRQPause3d = static_cast<int16>(IRQPause3d - a);
    X6502_IRQBegin(ZORV_IQEXT);
  } else {
    IRQCount3d = Count3d;
    IRQPause3d = 16;
    X6502_IRQEnd(ZORV_IQEXT);
  }
}
static void Map3DBlock(void) {
  setprg32(0x8000, 0);
  setchr8(0);
}
static void UNL3DBlockPower(void) {
  Map3DBlock();
  SetReadHandler(0x8000, 0xFFFF, CartBR);
  SetWriteHandler(0x4800, 0x4E00, UNL3DBlockWrite);
}
// Each reset lengthens the delay by 16 cycles, starting from 0 at init, and prints the new value.
// Before the first reset the delay is 0, so the line rises on the first hook call after a start.
static void UNL3DBlockReset(void) {
  Count3d = static_cast<int16>(Count3d + 16);
  ZORV_printf("Count=%04x\n", static_cast<uint16>(Count3d));
}
static void Restore3DBlock(int version) { Map3DBlock(); }

void UNL3DBlock_Init(CartInfo *info) {
  info->Power = UNL3DBlockPower;
  info->Reset = UNL3DBlockReset;
  MapIRQHook = UNL3DBlockIRQHook;
  GameStateRestore = Restore3DBlock;
  std::memset(reg3d, 0, sizeof reg3d);
  IRQa3d = 0;
  // Count3d is cleared here and not at power, so a delay built up by resets survives a power
  // cycle; it is also saved with the state.
  IRQCount3d = IRQPause3d = Count3d = 0;
  AddExState(reg3d, 4, 0, "REGS");
  AddExState(&IRQa3d, 1, 0, "IRQA");
  AddExState(&IRQCount3d, 2, 1, "IRQC");
  AddExState(&IRQPause3d, 2, 1, "IRQP");
  AddExState(&Count3d, 2, 1, "COUNT");
}
