// The 6502 processor of the console (no decimal mode): state, budget, interrupts, DMA and the two
// cores that run the instructions of ops/ops.inc.
//
// X6502_RunNormal  registers and PC in locals, zero page and stack straight in RAM
// X6502_RunDebug   every access through X.ReadHook / X.WriteHook (or the bus tables), and a
//                  trial pass of each instruction before the real one while an access hook is set
//
// Interrupt lines (X.IRQlow): $020 reset, $040 NMI one instruction later, $080 NMI, any other
// bit an IRQ (level-triggered; $800 is a one-shot the first check clears).
#include "x6502.h"
#include <cstring>
#include "bus.h"
#include "cart.h"
#include "sound.h"
#include "state.h"
#include "timing.h"

X6502 X;
X6502 XSave;
uint32 timestamp;
uint64 timestampbase = 0;
void (*MapIRQHook)(int cycles);
void (*X6502_Run)(int32 cycles) = X6502_RunNormal;

const uint8 CycTable[256] = {
  /*       0  1  2  3  4  5  6  7  8  9  A  B  C  D  E  F */
  /* 0 */ 7, 6, 2, 8, 3, 3, 5, 5, 3, 2, 2, 2, 4, 4, 6, 6,
  /* 1 */ 2, 5, 2, 8, 4, 4, 6, 6, 2, 4, 2, 7, 4, 4, 7, 7,
  /* 2 */ 6, 6, 2, 8, 3, 3, 5, 5, 4, 2, 2, 2, 4, 4, 6, 6,
  /* 3 */ 2, 5, 2, 8, 4, 4, 6, 6, 2, 4, 2, 7, 4, 4, 7, 7,
  /* 4 */ 6, 6, 2, 8, 3, 3, 5, 5, 3, 2, 2, 2, 3, 4, 6, 6,
  /* 5 */ 2, 5, 2, 8, 4, 4, 6, 6, 2, 4, 2, 7, 4, 4, 7, 7,
  /* 6 */ 6, 6, 2, 8, 3, 3, 5, 5, 4, 2, 2, 2, 5, 4, 6, 6,
  /* 7 */ 2, 5, 2, 8, 4, 4, 6, 6, 2, 4, 2, 7, 4, 4, 7, 7,
  /* 8 */ 2, 6, 2, 6, 3, 3, 3, 3, 2, 2, 2, 2, 4, 4, 4, 4,
  /* 9 */ 2, 6, 2, 6, 4, 4, 4, 4, 2, 5, 2, 5, 5, 5, 5, 5,
  /* A */ 2, 6, 2, 6, 3, 3, 3, 3, 2, 2, 2, 2, 4, 4, 4, 4,
  /* B */ 2, 5, 2, 5, 4, 4, 4, 4, 2, 4, 2, 4, 4, 4, 4, 4,
  /* C */ 2, 6, 2, 8, 3, 3, 5, 5, 2, 2, 2, 2, 4, 4, 6, 6,
  /* D */ 2, 5, 2, 8, 4, 4, 6, 6, 2, 4, 2, 7, 4, 4, 7, 7,
  /* E */ 2, 6, 2, 8, 3, 3, 5, 5, 2, 2, 2, 2, 4, 4, 6, 6,
  /* F */ 2, 5, 2, 8, 4, 4, 6, 6, 2, 4, 2, 7, 4, 4, 7, 7,
};

#define ZN_ROW(v) v, v, v, v, v, v, v, v, v, v, v, v, v, v, v, v
const uint8 ZNTable[256] = {
  Z_FLAG, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // $00-$0F
  ZN_ROW(0), ZN_ROW(0), ZN_ROW(0), ZN_ROW(0), ZN_ROW(0), ZN_ROW(0), ZN_ROW(0),
  ZN_ROW(N_FLAG), ZN_ROW(N_FLAG), ZN_ROW(N_FLAG), ZN_ROW(N_FLAG),
  ZN_ROW(N_FLAG), ZN_ROW(N_FLAG), ZN_ROW(N_FLAG), ZN_ROW(N_FLAG),
};
#undef ZN_ROW

SFORMAT SFCPU[] = {
  {&X.PC, 2 | SFMULTI, "PC"},
  {&X.A, 1, "A"},
  {&X.P, 1, "P"},
  {&X.X, 1, "X"},
  {&X.Y, 1, "Y"},
  {&X.S, 1, "S"},
  {RAM, 0x800, "RAM"},
  {nullptr, 0, nullptr},
};

SFORMAT SFCPUC[] = {
  {&X.jammed, 1, "JAMM"},
  {&X.IRQlow, 4 | SFMULTI, "IQLB"},
  {&X.tcount, 4 | SFMULTI, "ICoa"},
  {&X.count, 4 | SFMULTI, "ICou"},
  {&timestampbase, 8 | SFMULTI, "TSBS"},
  {nullptr, 0, nullptr},
};

// Cycles beyond the base count: DMA, and whatever is charged outside a run slice.
static inline void ChargeCycles(int32 n) {
  X.tcount += n;
  X.count -= kBudgetPerCycle * n;
  timestamp += (uint32)n;
}

// Inside a run slice the budget is not counted down per instruction: it falls with the
// timestamp, 48 units a cycle, so the slice ends at the first instruction boundary where the
// timestamp reaches the stop worked out when it began, and the budget is worked out once at its
// end. Cycles DMA charges meanwhile move the timestamp too.
struct Slice {
  uint32 start;
  int32 budget;
  uint32 stop;
  explicit Slice(int32 b)
      : start(timestamp), budget(b), stop(timestamp + uint32((b + kBudgetPerCycle - 1) / kBudgetPerCycle)) {}
  bool Over() const { return int32(timestamp - stop) >= 0; }
  int32 Left() const { return budget - kBudgetPerCycle * int32(timestamp - start); }
};

// Page crossings, branches, interrupt entry and jams inside a slice.
static inline void ChargeExtra(int32 n) {
  X.tcount += n;
  timestamp += (uint32)n;
}

static inline int32 DotsToBudget(int32 dots) { return dots * (PAL ? kBudgetPerDotPAL : kBudgetPerDotNTSC); }

// Base cycles of the opcode just fetched, then the boards' and the sound unit's cycle hooks
// with everything counted since their last call.
static inline void ChargeOpcode(uint8 op) {
  int32 base = CycTable[op];
  timestamp += (uint32)base;
  int32 t = X.tcount + base;
  X.tcount = 0;
  if (MapIRQHook) MapIRQHook(t);
  ZORV_SoundCPUHook(t);
}

#include "ops/modes.inc"

#define ADDCYC(n) ChargeExtra(n)
#define SLICE_OVER() slice.Over()

// ---- The fast core.

// Plain memory (console RAM, mapped cartridge pages, PRG RAM) is read and written in place:
// most accesses are of it, and this saves the handler call.
static inline uint8 BusRead(uint32 A) {
  const uint8 *p = FastRead[A >> 11];
  const uint8 v = p ? p[A] : ARead[A](A);
  X.DB = v;
  return v;
}

static inline void BusWrite(uint32 A, uint8 V) {
  uint8 *p = FastWrite[A >> 11];
  if (p)
    p[A] = V;
  else
    BWrite[A](A, V);
}

#define RD(a) BusRead(a)
#define WR(a, v) BusWrite((a), (v))
#define RDZ(z) RAM[(uint8)(z)]
#define WRZ(z, v) (RAM[(uint8)(z)] = (uint8)(v))
#define PUSH(v) (RAM[0x100 + cS--] = (uint8)(v))
#define POP() RAM[0x100 + ++cS]
#define JSR_PUSH_FIRST 0

void X6502_RunNormal(int32 cycles) {
  X.count += DotsToBudget(cycles);
  if (X.count <= 0) return;
  const Slice slice(X.count);

  uint16 cPC = X.PC;
  uint8 cA = X.A, cX = X.X, cY = X.Y, cS = X.S, cP = X.P;
  do {
    if (ZORV_UNLIKELY(X.IRQlow)) {
      X.PC = cPC;
#include "ops/interrupt.inc"
      if (SLICE_OVER()) {
        X.mooPI = cP;
        break;
      }
    }
    X.mooPI = cP;
    X.PC = cPC;  // handlers and hooks see the address of the running instruction
    uint8 op = RD(cPC);
    ChargeOpcode(op);
    cPC++;
    switch (op) {
#include "ops/ops.inc"
    }
  } while (!SLICE_OVER());
  X.count = slice.Left();

  X.PC = cPC;
  X.A = cA;
  X.X = cX;
  X.Y = cY;
  X.S = cS;
  X.P = cP;
}

#undef RD
#undef WR
#undef RDZ
#undef WRZ
#undef PUSH
#undef POP
#undef JSR_PUSH_FIRST

// ---- The debug core: registers live in X, where the hooks can see and change them.

static int debugmode;

static inline uint8 HookRead(uint32 A) {
  uint8 v = X.ReadHook ? X.ReadHook(&X, A) : ARead[A](A);
  X.DB = v;
  return v;
}

// The trial pass never writes, even when a stop inside it has taken the hooks away.
static inline void HookWrite(uint32 A, uint8 V) {
  if (X.WriteHook)
    X.WriteHook(&X, A, V);
  else if (!X.preexec)
    BWrite[A](A, V);
}

#define RD(a) HookRead(a)
#define WR(a, v) HookWrite((a), (v))
#define RDZ(z) HookRead((uint8)(z))
#define WRZ(z, v) HookWrite((uint8)(z), (uint8)(v))
#define PUSH(v) HookWrite(0x100 + cS--, (uint8)(v))
#define POP() HookRead(0x100 + ++cS)
#define JSR_PUSH_FIRST 1

#define DEBUG_REGS                                                           \
  uint16 &cPC = X.PC;                                                        \
  uint8 &cA = X.A, &cX = X.X, &cY = X.Y, &cS = X.S, &cP = X.P;               \
  (void)cA, (void)cX, (void)cY

// One instruction whose opcode has been fetched; X.PC is past the opcode.
static void DebugExecute(uint8 op) {
  DEBUG_REGS;
  switch (op) {
#include "ops/ops.inc"
  }
}

// Runs the instruction at X.PC with its effects thrown away, so that the access hooks learn
// its addresses first. Interrupt lines and hooks changed meanwhile stay changed, and edits a
// hook makes to XSave are what the real pass starts from.
static void TrialPass(void) {
  uint32 ts = timestamp;
  const int tool = zorvindbg;
  XSave = X;
  zorvindbg = 1;
  X.preexec = 1;
  uint8 op = HookRead(X.PC);
  X.PC++;
  DebugExecute(op);
  XSave.IRQlow = X.IRQlow;
  XSave.CPUHook = X.CPUHook;
  XSave.ReadHook = X.ReadHook;
  XSave.WriteHook = X.WriteHook;
  X = XSave;
  X.preexec = 0;
  timestamp = ts;
  zorvindbg = tool;
}

void X6502_RunDebug(int32 cycles) {
  X.count += DotsToBudget(cycles);
  if (X.count <= 0) return;
  const Slice slice(X.count);

  DEBUG_REGS;
  do {
    if (X.IRQlow) {
#include "ops/interrupt.inc"
      if (SLICE_OVER()) {
        X.mooPI = cP;
        break;
      }
    }
    if (X.CPUHook) X.CPUHook(&X);
    if (X.ReadHook || X.WriteHook) TrialPass();
    X.mooPI = cP;
    uint8 op = RD(cPC);
    ChargeOpcode(op);
    cPC++;
    DebugExecute(op);
  } while (!SLICE_OVER());
  X.count = slice.Left();
}

#undef RD
#undef WR
#undef RDZ
#undef WRZ
#undef PUSH
#undef POP
#undef JSR_PUSH_FIRST
#undef DEBUG_REGS
#undef ADDCYC
#undef SLICE_OVER

// ---- State, lines, DMA.

void X6502_Init(void) {
  std::memset(&X, 0, sizeof(X));
  X6502_Debug(nullptr, nullptr, nullptr);
}

void X6502_Power(void) {
  X.A = X.X = X.Y = X.S = X.P = 0;
  X.mooPI = 0;
  X.jammed = 0;
  X.DB = 0;
  X.PC = 0;
  X.tcount = 0;
  X.count = 0;
  timestamp = 0;
  X.IRQlow = ZORV_IQRESET;
}

void X6502_Reset(void) { X.IRQlow = ZORV_IQRESET; }

void X6502_Debug(void (*CPUHook)(X6502 *), uint8 (*ReadHook)(X6502 *, uint32),
                 void (*WriteHook)(X6502 *, uint32, uint8)) {
  X.CPUHook = CPUHook;
  X.ReadHook = ReadHook;
  X.WriteHook = WriteHook;
  debugmode = (CPUHook || ReadHook || WriteHook) ? 1 : 0;
  X6502_Run = debugmode ? X6502_RunDebug : X6502_RunNormal;
}

// A state may come from a file or a peer: keep the budget and the extra cycles within what one
// slice can leave behind (a DMA plus a jam and an interrupt), so the next slice stays short.
void X6502_StateRestored(void) {
  X.mooPI = X.P;
  if (X.count > kBudgetPerCycle * 1024) X.count = kBudgetPerCycle * 1024;
  if (X.count < -kBudgetPerCycle * 1024) X.count = -kBudgetPerCycle * 1024;
  if (X.tcount < 0) X.tcount = 0;
  if (X.tcount > 1024) X.tcount = 1024;
}

void X6502_IRQBegin(int w) { X.IRQlow |= (uint32)w; }
void X6502_IRQEnd(int w) { X.IRQlow &= ~(uint32)w; }
void TriggerNMI(void) { X.IRQlow |= ZORV_IQNMI; }
void TriggerNMI2(void) { X.IRQlow |= ZORV_IQNMI2; }

uint8 X6502_DMR(uint32 A) {
  ChargeCycles(1);
  uint8 v = ARead[A](A);
  X.DB = v;
  return v;
}

void X6502_DMW(uint32 A, uint8 V) {
  ChargeCycles(1);
  BWrite[A](A, V);
}

void ZORVI_NMI(void) { X.IRQlow |= ZORV_IQNMI; }
void ZORVI_IRQ(void) { X.IRQlow |= ZORV_IQTEMP; }

// Peeks at the three vectors the way a tool does: register handlers skip their side effects.
void ZORVI_GetIVectors(uint16 *reset, uint16 *irq, uint16 *nmi) {
  const int tool = zorvindbg;
  zorvindbg = 1;
  uint16 v[6];
  static const uint16 order[6] = {0xFFFC, 0xFFFD, 0xFFFA, 0xFFFB, 0xFFFE, 0xFFFF};
  for (int i = 0; i < 6; i++) {
    X.DB = ARead[order[i]](order[i]);
    v[i] = X.DB;
  }
  *reset = (uint16)(v[0] | v[1] << 8);
  *nmi = (uint16)(v[2] | v[3] << 8);
  *irq = (uint16)(v[4] | v[5] << 8);
  zorvindbg = tool;
}
