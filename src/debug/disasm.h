// The disassembler of the debugging tools: one line of text for the instruction at a CPU
// address, read through the bus with side effects suppressed.
//
// Line layout: the bytes in hex (opcode, then operands), the mnemonic from column 9 with its
// operand, and for instructions that address memory the effective address ("@ $xxxx") and, for
// those that read it, the value there ("= $xx"). Opcodes the table does not know show as
// ".db $xx" of one byte.
#pragma once
#include "x6502struct.h"

// Writes the line (at most 35 characters and the terminator) into stringo and returns the
// address of the next instruction. XA supplies X and Y for the effective addresses.
uint16 ZORVI_Disassemble(X6502 *XA, uint16 a, char *stringo);
