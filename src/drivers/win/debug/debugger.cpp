// The debugger window and its pause loop.
#include "debug/debugger.h"

#include <cstdio>
#include <cstring>

#include "debug/breakpoints.h"
#include "debug/disasm.h"
#include "debug/hexfield.h"
#include "debug/memview.h"
#include "driver.h"
#include "frontstate.h"
#include "input.h"
#include "plat.h"
#include "ppu.h"
#include "ppuview/ppuview.h"
#include "soundout.h"
#include "toolwin.h"
#include "x6502.h"

// Stops the game by not returning: while the window is open, the processor core calls cpucb ahead
// of an instruction and BPointHandler on a breakpoint hit, and both hand their register record to
// MultiCB, which loops while instep is 0. The loop runs blockingcheck, so window events reach
// DebugCon, whose handlers edit that record through Xsave or change instep, and the loop acts on
// the new value at its next turn. Breakpoints live in the core, and the window's list mirrors them
// row by row. BeginDSeq installs the callback and CloseDebugger removes it.
void (*debug_pausehook)(void);

static int dwin;
// Step sets 1, a breakpoint 0, Run and closing -1; the counting down happens in MultiCB.
static int instep = -1;
// Set by a breakpoint stop and cleared by cpucb at the next instruction, so further hits within
// one instruction do not stop again.
static int multistep;
static int pausedepth;     // nested waits (a breakpoint hit while stepping out of another)
static X6502 *Xsave;
static uint16 asavers[27];

int DebugWindow(void) { return dwin; }
int DebugInStep(void) { return instep; }
X6502 *DebugRecord(void) { return Xsave; }
bool DebuggerHoldsGame(void) { return pausedepth > 0; }

// Each address follows from the length of the instruction before it, so a PC that falls inside a
// listed instruction matches no line: starting at $8000 with a three-byte instruction, a PC of
// $8001 leaves *sel at -1.
std::vector<std::string> DebugListing(X6502 *X, uint16 a, uint16 addrs[kListingLines], int *sel) {
  std::vector<std::string> lines;
  *sel = -1;
  for (int i = 0; i < kListingLines; i++) {
    char head[8], body[64];
    addrs[i] = a;
    snprintf(head, sizeof head, "%04x: ", a);
    uint16 next = ZORVI_Disassemble(X, a, body);
    lines.push_back(std::string(head) + body);
    if (a == X->PC && *sel < 0) *sel = i;
    a = next;
  }
  return lines;
}

std::string BreakpointLine(int type, uint32 a1, uint32 a2) {
  char line[40];
  snprintf(line, sizeof line, "%s%s%s $%04x - $%04x", (type & BPT_READ) ? "R" : " ",
           (type & BPT_WRITE) ? "W" : " ", (type & BPT_PC) ? "P" : " ", a1, a2);
  return line;
}

static std::string Hex(unsigned v, int digits) {
  char t[8];
  snprintf(t, sizeof t, "%0*X", digits, v);
  return t;
}

// Refills asavers along with the list; a double click turns a row into an address through it, so
// the two must change together.
static void ShowListing(uint16 a) {
  int sel;
  std::vector<std::string> lines = DebugListing(Xsave, a, asavers, &sel);
  plat::ListClear(dwin, DBG_LISTING);
  for (const std::string &l : lines) plat::ListAdd(dwin, DBG_LISTING, l);
  plat::ListSelect(dwin, DBG_LISTING, sel);
}

// The bar is signed, so addresses are stored less 32768: $0000 is -32768, $8000 is 0 and $FFFF is
// 32767.
static uint16 ScrollAddress(void) {
  return static_cast<uint16>(plat::ScrollPos(dwin, DBG_SCROLL) + 32768);
}

static void RRegs(void) {
  plat::SetControlText(dwin, DBG_PC, Hex(Xsave->PC, 4));
  plat::SetControlText(dwin, DBG_SP, Hex(Xsave->S, 2));
  plat::SetControlText(dwin, DBG_A, Hex(Xsave->A, 2));
  plat::SetControlText(dwin, DBG_X, Hex(Xsave->X, 2));
  plat::SetControlText(dwin, DBG_Y, Hex(Xsave->Y, 2));
}

// Bits 4 and 5 are masked out: a P of $34 shows as 04, with only the box of bit 2 ticked.
static void ShowFlags(void) {
  plat::SetControlText(dwin, DBG_P, Hex(Xsave->P & 0xCF, 2));
  for (int b : {0, 1, 2, 3, 6, 7}) plat::SetChecked(dwin, DBG_FLAG0 + b, (Xsave->P >> b) & 1);
}

static void ShowVectors(void) {
  uint16 reset, irq, nmi;
  ZORVI_GetIVectors(&reset, &irq, &nmi);
  plat::SetControlText(dwin, DBG_IRQV, Hex(irq, 4));
  plat::SetControlText(dwin, DBG_NMIV, Hex(nmi, 4));
  plat::SetControlText(dwin, DBG_RESETV, Hex(reset, 4));
  plat::SetControlText(dwin, DBG_CYCLES, Hex(timestamp & 0xFFFF, 4));
}

static void Redrawsy(void) {
  if (!dwin) return;
  plat::SetScroll(dwin, DBG_SCROLL, -32768, 32767, 27, Xsave->PC - 32768);
  ShowFlags();
  RRegs();
  ShowListing(Xsave->PC);
  ShowVectors();
}

static X6502 liveX;
static bool swapped;

void DebugStateBegin(void) {
  // There is nothing to exchange when the stop already shows the global X. The decision is kept in
  // swapped so that DebugStateEnd undoes exactly what was done here.
  swapped = pausedepth > 0 && Xsave && Xsave != &X;
  if (!swapped) return;
  liveX = X;
  X = *Xsave;
}

void DebugStateEnd(void) {
  if (!swapped) return;
  swapped = false;
  *Xsave = X;
  liveX.IRQlow = X.IRQlow;  // the lines of a loaded state outlast the trial pass
  X = liveX;
}

bool DebugRefuseAtStop(void) {
  if (!DebuggerHoldsGame()) return false;
  ZORVD_PrintError("The debugger has the game stopped: press Run or close the debugger first.");
  return true;
}

void DebugRelist(void) {
  if (dwin && instep == 0 && Xsave) ShowListing(ScrollAddress());
}

// A stop lasts as long as this call. An instep of 1 drops to 0 and the call returns, so one
// instruction runs and the next call from cpucb finds 0 and waits. The window is redrawn once on
// entry, which is why the edit handlers refresh what they change.
static void MultiCB(X6502 *X) {
  Xsave = X;
  if (instep >= 0) {
    Redrawsy();
    MemViewRefresh();
  }
  while (instep >= 0) {
    if (instep > 0) {
      instep--;
      return;
    }
    pausedepth++;
    StopSound();
    if (debug_pausehook) debug_pausehook();
    int alive = maincalls.blockingcheck();
    pausedepth--;
    // Zero from blockingcheck ends the waiting for good: the callback goes too, so cpucb cannot
    // stop the game again.
    if (!alive) {
      instep = -1;
      ZORVI_SetCPUCallback(nullptr);
      return;
    }
    if (instep < 0) break;
    plat::SleepMs(50);
  }
}

static void cpucb(X6502 *X) {
  multistep = 0;
  MultiCB(X);
}

static void BPointHandler(X6502 *X, int, uint32) {
  if (multistep || !dwin) return;
  multistep = 1;
  instep = 0;
  plat::EnableControl(dwin, DBG_RUN, true);
  MultiCB(X);
}

static void AddBreakLine(int type, uint32 a1, uint32 a2, BPHandler) {
  plat::ListAdd(dwin, DBG_BPLIST, BreakpointLine(type, a1, a2));
}

static void CloseDebugger(void) {
  // This may run inside blockingcheck, and a negative instep is what makes MultiCB leave its loop.
  // Breakpoints are not deleted; BeginDSeq lists them again.
  instep = -1;
  ZORVI_SetCPUCallback(nullptr);
  plat::CloseToolWindow(dwin);
  dwin = 0;
}

static void EditRegister(int id) {
  uint32 v = HexField(plat::ControlText(dwin, id), id == DBG_PC ? 4 : 2);
  switch (id) {
    case DBG_PC:
      // Leaving the field unchanged must not pull a scrolled listing back to the PC.
      if (v == Xsave->PC) return;
      Xsave->PC = static_cast<uint16>(v);
      ShowListing(Xsave->PC);
      RRegs();
      return;
    case DBG_P:
      // Bits 4 and 5 keep their old value: typing 00 over a P of $34 leaves $30.
      Xsave->P = static_cast<uint8>((Xsave->P & 0x30) | (v & 0xCF));
      ShowFlags();
      break;
    case DBG_SP: Xsave->S = static_cast<uint8>(v); break;
    case DBG_A: Xsave->A = static_cast<uint8>(v); break;
    case DBG_X: Xsave->X = static_cast<uint8>(v); break;
    case DBG_Y: Xsave->Y = static_cast<uint8>(v); break;
    default: return;
  }
  if (id != DBG_P) RRegs();
  ShowListing(ScrollAddress());
}

static void AddBreakpoint(void) {
  std::string lasttext = plat::ControlText(dwin, DBG_BPLAST);
  uint32 first = HexField(plat::ControlText(dwin, DBG_BPFIRST), 4) & 0xFFFF;
  // An empty end field means a single address: 10 alone gives $0010 - $0010.
  uint32 last = lasttext.empty() ? first : HexField(lasttext, 4) & 0xFFFF;
  int type = (plat::Checked(dwin, DBG_BPREAD) ? BPT_READ : 0) |
             (plat::Checked(dwin, DBG_BPWRITE) ? BPT_WRITE : 0) |
             (plat::Checked(dwin, DBG_BPPC) ? BPT_PC : 0);
  ZORVI_AddBreakPoint(type, first, last, BPointHandler);
  AddBreakLine(type, first, last, BPointHandler);
}

static void DebugCon(const plat::ToolEvent &ev) {
  using plat::ToolEv;
  bool stopped = instep == 0 && Xsave;
  switch (ev.type) {
    case ToolEv::Closed: CloseDebugger(); return;
    case ToolEv::EditDone:
      if (stopped) EditRegister(ev.id);
      return;
    case ToolEv::Scrolled:
      if (ev.id == DBG_SCROLL && stopped) ShowListing(static_cast<uint16>(ev.value + 32768));
      return;
    case ToolEv::DoubleClick:
      if (ev.id != DBG_LISTING || !stopped || ev.value < 0 || ev.value >= kListingLines) return;
      ZORVI_AddBreakPoint(BPT_EXEC, asavers[ev.value], asavers[ev.value], BPointHandler);
      AddBreakLine(BPT_EXEC, asavers[ev.value], asavers[ev.value], BPointHandler);
      return;
    case ToolEv::Toggle:
      if (ev.id >= DBG_FLAG0 && ev.id <= DBG_FLAG0 + 7) {
        if (!stopped) {
          plat::SetChecked(dwin, ev.id, !ev.value);  // nothing to edit while running
          return;
        }
        Xsave->P ^= static_cast<uint8>(1 << (ev.id - DBG_FLAG0));
        ShowFlags();
      }
      return;
    case ToolEv::Click: break;
    default: return;
  }
  switch (ev.id) {
    case DBG_STEP:
      instep = 1;
      plat::EnableControl(dwin, DBG_RUN, true);
      if (PPUViewOpen() && scanline == PPUViewScanline) UpdatePPUView(1);
      break;
    case DBG_RUN:
      instep = -1;
      plat::EnableControl(dwin, DBG_RUN, false);
      break;
    case DBG_NMI: ZORVI_NMI(); break;
    case DBG_IRQ: ZORVI_IRQ(); break;
    case DBG_RESET:
      ZORVI_ResetNES();
      // A stopped game is given one step, so the wait ends and the window is redrawn at the next
      // call of cpucb; a running one keeps running.
      if (instep >= 0) instep = 1;
      plat::EnableControl(dwin, DBG_RUN, instep >= 0);
      break;
    case DBG_MEMORY: DoMemmo(); break;
    case DBG_BPADD: AddBreakpoint(); break;
    case DBG_BPDELETE: {
      int n = plat::ListSelection(dwin, DBG_BPLIST);
      // The row number is also the breakpoint's number in the core, so the row goes only once the
      // core has deleted its entry.
      if (n >= 0 && ZORVI_DeleteBreakPoint(n)) plat::ListRemove(dwin, DBG_BPLIST, n);
      break;
    }
    case DBG_CLOSE: CloseDebugger(); break;
    default: break;
  }
}

// The box of bit b stands at x = 466 + (7 - b) * 16: bit 7 at 466, bit 0 at 578, with gaps at 498
// and 514 for bits 5 and 4. Id 0 marks controls this code does not address later.
static std::vector<plat::Control> DebugControls(void) {
  using plat::Ctl;
  std::vector<plat::Control> c = {
      {Ctl::List, DBG_LISTING, "", 8, 8, 420, 446},
      {Ctl::VScroll, DBG_SCROLL, "", 430, 8, 18, 446},
      {Ctl::Group, 0, "Registers", 456, 4, 298, 112},
      {Ctl::Label, 0, "PC:", 464, 26, 30, 20},
      {Ctl::Edit, DBG_PC, "", 494, 24, 56, 22},
      {Ctl::Label, 0, "SP:", 560, 26, 30, 20},
      {Ctl::Edit, DBG_SP, "", 590, 24, 40, 22},
      {Ctl::Label, 0, "P:", 642, 26, 24, 20},
      {Ctl::Edit, DBG_P, "", 666, 24, 40, 22},
      {Ctl::Label, 0, "A:", 464, 56, 24, 20},
      {Ctl::Edit, DBG_A, "", 494, 54, 40, 22},
      {Ctl::Label, 0, "X:", 560, 56, 24, 20},
      {Ctl::Edit, DBG_X, "", 590, 54, 40, 22},
      {Ctl::Label, 0, "Y:", 642, 56, 24, 20},
      {Ctl::Edit, DBG_Y, "", 666, 54, 40, 22},
      {Ctl::Label, 0, "IRQ:", 464, 86, 40, 20},
      {Ctl::Label, DBG_IRQV, "", 504, 86, 48, 20},
      {Ctl::Label, 0, "NMI:", 560, 86, 40, 20},
      {Ctl::Label, DBG_NMIV, "", 600, 86, 48, 20},
      {Ctl::Label, 0, "Reset:", 652, 86, 56, 20},
      {Ctl::Label, DBG_RESETV, "", 706, 86, 48, 20},
      {Ctl::Group, 0, "Flags:", 456, 120, 298, 74},
      {Ctl::Label, 0, "N V - - D I Z C", 466, 138, 200, 18},
      {Ctl::Label, DBG_CYCLES, "", 466, 172, 80, 18},
      {Ctl::Button, DBG_STEP, "&Step", 456, 200, 70, 26},
      {Ctl::Button, DBG_RUN, "&Run", 532, 200, 70, 26},
      {Ctl::Button, DBG_NMI, "&NMI", 608, 200, 70, 26},
      {Ctl::Button, DBG_IRQ, "&IRQ", 684, 200, 70, 26},
      {Ctl::Button, DBG_RESET, "R&eset", 456, 230, 70, 26},
      {Ctl::Button, DBG_MEMORY, "&Memory...", 532, 230, 100, 26},
      {Ctl::Group, 0, "BreakPoints", 456, 262, 298, 160},
      {Ctl::List, DBG_BPLIST, "", 464, 282, 196, 104},
      {Ctl::Edit, DBG_BPFIRST, "", 464, 392, 56, 22},
      {Ctl::Label, 0, "-", 526, 394, 10, 20},
      {Ctl::Edit, DBG_BPLAST, "", 540, 392, 56, 22},
      {Ctl::Check, DBG_BPREAD, "Read", 668, 282, 84, 20},
      {Ctl::Check, DBG_BPWRITE, "Write", 668, 304, 84, 20},
      {Ctl::Check, DBG_BPPC, "PC Same", 668, 326, 84, 20},
      {Ctl::Button, DBG_BPDELETE, "Delete", 668, 354, 78, 26},
      {Ctl::Button, DBG_BPADD, "Add", 668, 388, 78, 26},
      {Ctl::Button, DBG_CLOSE, "Close", 676, 428, 78, 26},
  };
  // The flag boxes under their letters N V - - D I Z C.
  for (int b : {7, 6, 3, 2, 1, 0})
    c.push_back({Ctl::Check, DBG_FLAG0 + b, "", 466 + (7 - b) * 16, 154, 16, 18});
  return c;
}

void BeginDSeq(void) {
  if (dwin) {
    plat::RaiseToolWindow(dwin);
    return;
  }
  if (!GI) {
    ZORVD_PrintError("You must have a game loaded before you can screw up a game.");
    return;
  }
  dwin = plat::OpenToolWindow("Debugger", 762, 462, DebugControls(), DebugCon, true);
  if (!dwin) return;
  plat::EnableControl(dwin, DBG_RUN, instep >= 0);
  ShowVectors();
  // Installed only once there is a window to end a stop with. Opening does not stop the game, as
  // instep is still -1.
  ZORVI_SetCPUCallback(cpucb);
  MemViewChanged = DebugRelist;
  // Emptied first so that row n is breakpoint n, as Delete requires.
  plat::ListClear(dwin, DBG_BPLIST);
  ZORVI_ListBreakPoints(AddBreakLine);
}

void KillDebugger(void) {
  KillMemView();
  if (dwin) CloseDebugger();
}

void UpdateDebugger(void) { MemViewRefresh(); }
