// How the debugging windows read a number typed into a field.
#pragma once
#include <string>
#include "types.h"

// The text read as hex: at most `digits` digits after leading blanks, at most 64 characters
// looked at, 0 when no digit comes first.
uint32 HexField(const std::string &text, int digits);
