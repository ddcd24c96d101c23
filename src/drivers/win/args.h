// The command line: options matched against a table, each setting one variable from the
// argument that follows it.
#pragma once

// One option row. A null name nests the table in var; var and subs both null end the table.
struct ARGPSTRUCT {
  const char *name;
  int *var;    // set to 1 whenever the option is met with a value; may be null
  void *subs;  // where the value goes (or the function it is given to); null: no value
  int substype;
};

constexpr int ARG_INT = 0;         // subs: int, the value read as a decimal integer
constexpr int ARG_STRING = 1;      // subs: char*, the text copied into the buffer it points to
constexpr int ARG_DOUBLE = 2;      // subs: double
constexpr int ARG_NEWSTR = 0x4000; // with ARG_STRING: a new buffer replaces the old one (always)
constexpr int ARG_FUNC = 0x2000;   // subs: void (*)(char *value)
constexpr int ARG_BITS = 0x8000;   // subs: uint32 bit set; the other bits of substype are the mask

void ParseArguments(int argc, char *argv[], const ARGPSTRUCT *table);
void ParseEA(int x, int argc, char *argv[], const ARGPSTRUCT *table);
// Applies the front end's options to argv[1] ... argv[argc-2]; returns argv[argc-1], the game,
// or null with fewer than two arguments.
char *ParseArgies(int argc, char *argv[]);

extern const ARGPSTRUCT ZORVArgs[];
