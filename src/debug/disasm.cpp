// The disassembler: the opcode table, the operand formats and the annotations.
#include "debug/disasm.h"
#include <cstdio>
#include <cstring>
#include "bus.h"
#include "ppu.h"

namespace {

// Addressing modes, by number.
enum Mode {
  // These numbers index fstrings and flengths, so a mode added or moved here must be added or
  // moved there too.
  IMM = 0, REL, ZP, ZPX, ZPY, ABS, ABSX, ABSY, IND, INDX, INDY, IMP,
};

// Memory-access kinds of a mnemonic; only the read bit changes the text.
enum Kind { NONE = 0, READ = 1, WRITE = 2, RMW = 3 };

struct Op {
  uint8 code;
  Mode mode;
};

// Unused slots of modes are zero-filled and look like opcode $00, so count, not an end marker,
// says how many are real.
struct OPS {
  const char *name;
  int type;
  Op modes[10];
  int count;
};

// Indexed by Mode. REL has a four-digit format although its operand is one byte, because the
// branch target is printed instead of the raw offset.
constexpr const char *fstrings[12] = {"#$%02X", "$%04X",   "$%02X",     "$%02X,X",
                                      "$%02X,Y", "$%04X",  "$%04X,X",   "$%04X,Y",
                                      "($%04X)", "($%02X,X)", "($%02X),Y", ""};
// Operand bytes after the opcode, indexed by Mode; the 0 of IMP also selects the branch that
// prints the bare mnemonic.
constexpr int flengths[12] = {1, 1, 1, 1, 1, 2, 2, 2, 2, 1, 1, 0};

// The official opcodes and SBC #$EB, in table order: the first row holding an opcode wins.
constexpr OPS optable[] = {
    {"BRK", NONE, {{0x00, IMP}}, 1},
    {"RTI", NONE, {{0x40, IMP}}, 1},
    {"RTS", NONE, {{0x60, IMP}}, 1},
    {"PHA", WRITE, {{0x48, IMP}}, 1},
    {"PHP", WRITE, {{0x08, IMP}}, 1},
    {"PLA", READ, {{0x68, IMP}}, 1},
    {"PLP", READ, {{0x28, IMP}}, 1},
    {"JMP", NONE, {{0x4C, ABS}, {0x6C, IND}}, 2},
    {"JSR", NONE, {{0x20, ABS}}, 1},
    {"TAX", NONE, {{0xAA, IMP}}, 1},
    {"TXA", NONE, {{0x8A, IMP}}, 1},
    {"TAY", NONE, {{0xA8, IMP}}, 1},
    {"TYA", NONE, {{0x98, IMP}}, 1},
    {"TSX", NONE, {{0xBA, IMP}}, 1},
    {"TXS", NONE, {{0x9A, IMP}}, 1},
    {"DEX", NONE, {{0xCA, IMP}}, 1},
    {"DEY", NONE, {{0x88, IMP}}, 1},
    {"INX", NONE, {{0xE8, IMP}}, 1},
    {"INY", NONE, {{0xC8, IMP}}, 1},
    {"CLC", NONE, {{0x18, IMP}}, 1},
    {"CLD", NONE, {{0xD8, IMP}}, 1},
    {"CLI", NONE, {{0x58, IMP}}, 1},
    {"CLV", NONE, {{0xB8, IMP}}, 1},
    {"SEC", NONE, {{0x38, IMP}}, 1},
    {"SED", NONE, {{0xF8, IMP}}, 1},
    {"SEI", NONE, {{0x78, IMP}}, 1},
    {"NOP", NONE, {{0xEA, IMP}}, 1},
    {"ASL", READ, {{0x0A, IMP}, {0x06, ZP}, {0x16, ZPX}, {0x0E, ABS}, {0x1E, ABSX}}, 5},
    {"DEC", RMW, {{0xC6, ZP}, {0xD6, ZPX}, {0xCE, ABS}, {0xDE, ABSX}}, 4},
    {"INC", RMW, {{0xE6, ZP}, {0xF6, ZPX}, {0xEE, ABS}, {0xFE, ABSX}}, 4},
    {"LSR", RMW, {{0x4A, IMP}, {0x46, ZP}, {0x56, ZPX}, {0x4E, ABS}, {0x5E, ABSX}}, 5},
    {"ROL", RMW, {{0x2A, IMP}, {0x26, ZP}, {0x36, ZPX}, {0x2E, ABS}, {0x3E, ABSX}}, 5},
    {"ROR", RMW, {{0x6A, IMP}, {0x66, ZP}, {0x76, ZPX}, {0x6E, ABS}, {0x7E, ABSX}}, 5},
    {"ADC", READ, {{0x69, IMM}, {0x65, ZP}, {0x75, ZPX}, {0x6D, ABS}, {0x7D, ABSX}, {0x79, ABSY},
                   {0x61, INDX}, {0x71, INDY}}, 8},
    {"AND", READ, {{0x29, IMM}, {0x25, ZP}, {0x35, ZPX}, {0x2D, ABS}, {0x3D, ABSX}, {0x39, ABSY},
                   {0x21, INDX}, {0x31, INDY}}, 8},
    {"BIT", READ, {{0x24, ZP}, {0x2C, ABS}}, 2},
    {"CMP", READ, {{0xC9, IMM}, {0xC5, ZP}, {0xD5, ZPX}, {0xCD, ABS}, {0xDD, ABSX}, {0xD9, ABSY},
                   {0xC1, INDX}, {0xD1, INDY}}, 8},
    {"CPX", READ, {{0xE0, IMM}, {0xE4, ZP}, {0xEC, ABS}}, 3},
    {"CPY", READ, {{0xC0, IMM}, {0xC4, ZP}, {0xCC, ABS}}, 3},
    {"EOR", READ, {{0x49, IMM}, {0x45, ZP}, {0x55, ZPX}, {0x4D, ABS}, {0x5D, ABSX}, {0x59, ABSY},
                   {0x41, INDX}, {0x51, INDY}}, 8},
    {"LDA", READ, {{0xA9, IMM}, {0xA5, ZP}, {0xB5, ZPX}, {0xAD, ABS}, {0xBD, ABSX}, {0xB9, ABSY},
                   {0xA1, INDX}, {0xB1, INDY}}, 8},
    {"LDX", READ, {{0xA2, IMM}, {0xA6, ZP}, {0xB6, ZPY}, {0xAE, ABS}, {0xBE, ABSY}}, 5},
    {"LDY", READ, {{0xA0, IMM}, {0xA4, ZP}, {0xB4, ZPX}, {0xAC, ABS}, {0xBC, ABSX}}, 5},
    {"ORA", READ, {{0x09, IMM}, {0x05, ZP}, {0x15, ZPX}, {0x0D, ABS}, {0x1D, ABSX}, {0x19, ABSY},
                   {0x01, INDX}, {0x11, INDY}}, 8},
    {"SBC", READ, {{0xEB, IMM}, {0xE9, IMM}, {0xE5, ZP}, {0xF5, ZPX}, {0xED, ABS}, {0xFD, ABSX},
                   {0xF9, ABSY}, {0xE1, INDX}, {0xF1, INDY}}, 9},
    {"STA", WRITE, {{0x85, ZP}, {0x95, ZPX}, {0x8D, ABS}, {0x9D, ABSX}, {0x99, ABSY}, {0x81, INDX},
                    {0x91, INDY}}, 7},
    {"STX", WRITE, {{0x86, ZP}, {0x96, ZPY}, {0x8E, ABS}}, 3},
    {"STY", WRITE, {{0x84, ZP}, {0x94, ZPX}, {0x8C, ABS}}, 3},
    {"BCC", READ, {{0x90, REL}}, 1},
    {"BCS", READ, {{0xB0, REL}}, 1},
    {"BEQ", READ, {{0xF0, REL}}, 1},
    {"BNE", READ, {{0xD0, REL}}, 1},
    {"BMI", READ, {{0x30, REL}}, 1},
    {"BPL", READ, {{0x10, REL}}, 1},
    {"BVC", READ, {{0x50, REL}}, 1},
    {"BVS", READ, {{0x70, REL}}, 1},
};
// Adding or removing a table row must change this count as well.
static_assert(sizeof optable / sizeof optable[0] == 56);

// Reads through the bus handlers, so it relies on the caller having set zorvindbg to keep side
// effects off.
uint8 Peek(uint32 a) { return ARead[a & 0xFFFF](a & 0xFFFF); }

}  // namespace

// Writes one instruction as text: raw bytes, mnemonic, operand and, for some modes, the effective
// address with the byte there. Returns the address of the next instruction, wrapping past $FFFF to
// 0; an unknown opcode counts as one byte. XA supplies only X and Y, so indexed annotations
// reflect the registers as they are now, not as they will be when execution gets to a. stringo
// must have room for 36 bytes.
uint16 ZORVI_Disassemble(X6502 *XA, uint16 a, char *stringo) {
  const int saved = zorvindbg;  // a tool may already be peeking (a redraw inside a stop)
  zorvindbg = 1;
  const uint8 op = Peek(a);
  a++;
  const OPS *row = nullptr;
  Mode mode = IMP;
  for (const OPS &r : optable) {
    for (int i = 0; i < r.count && !row; i++)
      if (r.modes[i].code == op) {
        row = &r;
        mode = r.modes[i].mode;
      }
    if (row) break;
  }
  // The longest text just fits: 9 characters of bytes, 4 of mnemonic, 7 of operand such as
  // $1234,X, 9 of address and 6 of value make 35, plus the terminator.
  constexpr size_t kLen = 36;
  char *out = stringo;
  std::snprintf(out, kLen, "%02X ", op);
  // Continues at the current terminator and gives snprintf only the space left, so text that is
  // too long would be cut rather than overrun the buffer.
  auto append = [&](const char *fmt, auto... v) {
    const size_t used = std::strlen(out);
    if (used < kLen - 1) std::snprintf(out + used, kLen - used, fmt, v...);
  };
  if (!row) {
    // Six spaces stand in for the two missing operand bytes, so this column lines up with the
    // mnemonics of longer instructions.
    append("      .db $%02X", op);
  } else if (flengths[mode] == 0) {
    append("      %s", row->name);
  } else {
    uint32 value = Peek(a);
    append("%02X ", value);
    a++;
    if (flengths[mode] == 2) {
      const uint8 hi = Peek(a);
      append("%02X ", hi);
      a++;
      // The low byte comes first in memory: operand bytes 34 12 give $1234.
      value |= hi << 8;
    } else {
      append("   ");
    }
    // The offset is signed and counts from the next instruction, which a already points to. D0 FE
    // at $C000 has a = $C002 and offset -2, so the target is $C000.
    if (mode == REL) value = static_cast<uint16>(a + static_cast<int8>(value));
    append("%s ", row->name);
    append(fstrings[mode], value);

    const bool reads = (row->type & READ) != 0;
    uint32 ea = 0;
    bool annotate = true;
    switch (mode) {
      // For a plain address the annotation would only repeat the operand, so it appears just where
      // there is a value to show: LDA $10 gets one, STA $10 does not.
      case ZP: ea = value; annotate = reads; break;
      // Indexing stays inside the zero page: $F0 with X = $20 gives $10, not $110.
      case ZPX: ea = (value + XA->X) & 0xFF; break;
      case ZPY: ea = (value + XA->Y) & 0xFF; break;
      case ABS: ea = value; annotate = reads; break;
      case ABSX: ea = (value + XA->X) & 0xFFFF; break;
      case ABSY: ea = (value + XA->Y) & 0xFFFF; break;
      case IND: {
        // The processor takes the high byte from the same page: JMP ($10FF) reads $1000.
        const uint32 hiaddr = (value & 0xFF00) | ((value + 1) & 0xFF);
        ea = Peek(value) | (Peek(hiaddr) << 8);
        break;
      }
      case INDX: {
        // X is added before the pointer is fetched, and both pointer bytes come from the zero
        // page: with p = $FF the high byte is read from $00.
        const uint32 p = (value + XA->X) & 0xFF;
        ea = Peek(p) | (Peek((p + 1) & 0xFF) << 8);
        break;
      }
      case INDY:
        // Here the pointer is fetched first and Y added afterwards: a pointer holding $12F0 with Y
        // = $20 gives $1310.
        ea = ((Peek(value) | (Peek((value + 1) & 0xFF) << 8)) + XA->Y) & 0xFFFF;
        break;
      default: annotate = false; break;
    }
    if (annotate) {
      // For an indirect jump the address found is itself the destination, so it is shown without a
      // byte value.
      if (mode == IND) {
        append(" $%04X", ea);
      } else {
        append(mode == ZP || mode == ZPX || mode == ZPY ? "    @ $%04X" : "  @ $%04X", ea);
        // Stores in indexed or indirect modes show the address alone, since the byte there is
        // about to be replaced, not used.
        if (reads) append(" = $%02X", Peek(ea));
      }
    }
  }
  // The function must leave through here: a return added further up would keep side effects
  // switched off for the running program.
  zorvindbg = saved;
  return a;
}
