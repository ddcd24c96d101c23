// The configuration file: a flat run of records (key and NUL, 32-bit little-endian length, the
// value's bytes) written from and read into tables of rows that bind keys to variables.
#pragma once
#include <string>
#include "types.h"

// One row: a key bound to a variable of len bytes. len 0: the variable is a char* text (or
// null); CFG_PROTECTED: a char* text stored sealed (never in clear). A null name nests the table
// in ptr; a null ptr ends the table.
struct CFGSTRUCT {
  const char *name;
  void *ptr;
  int len;
};

enum { CFG_PROTECTED = -1 };
// Longest text value accepted from a file, its NUL included.
enum { CFG_MAXTEXT = 4096 };
// Longest key, its NUL included.
enum { CFG_MAXKEY = 256 };

#define AC(x) {#x, &(x), sizeof(x)}
#define ACS(x) {#x, &(x), 0}
#define NAC(name, x) {name, &(x), sizeof(x)}
#define NACS(name, x) {name, &(x), 0}
#define ADDCFGSTRUCT(t) {nullptr, (t), 0}
#define ENDCFGSTRUCT {nullptr, nullptr, 0}

// The bytes the table is written as.
std::string SaveParse(const CFGSTRUCT *table);
// Reads every row's value out of the bytes of a configuration file.
void LoadParse(const CFGSTRUCT *table, const std::string &file);

// Writes the file (mode 0600, through a temporary name renamed over the old file). Returns 1
// when written; a failure writes nothing and reports nothing.
int SaveZORVConfig(const char *filename, const CFGSTRUCT *table);
// Reads the file into the table's variables; a missing file changes nothing. Returns 1 when a
// file was read.
int LoadZORVConfig(const char *filename, const CFGSTRUCT *table);

// Frees every text of the table and sets it null.
void FreeConfigTexts(const CFGSTRUCT *table);
// A new copy of s in memory from malloc (null when s is null or memory runs out).
char *CfgStrDup(const char *s);
