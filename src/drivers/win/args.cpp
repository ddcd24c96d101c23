// Command-line options. Every position is tried as an option name, values included; the last
// argument is never offered, it is always the game.
#include "args.h"

#include <cstdlib>
#include <cstring>
#include "frontstate.h"

static int ParseTable(int x, int argc, char *argv[], const ARGPSTRUCT *t) {
  for (; t->var || t->subs; t++) {
    if (!t->name) {
      // A nesting row: its table may end the walk of this one too.
      if (!ParseTable(x, argc, argv, reinterpret_cast<const ARGPSTRUCT *>(t->var))) return 0;
      continue;
    }
    if (strcmp(argv[x], t->name) != 0) continue;
    if (t->subs) {
      if (x + 1 >= argc) return 0;
      char *v = argv[x + 1];
      if (t->substype & ARG_FUNC) {
        reinterpret_cast<void (*)(char *)>(t->subs)(v);
      } else if (t->substype & ARG_BITS) {
        uint32 mask = static_cast<uint32>(t->substype & ~ARG_BITS);
        uint32 *bits = static_cast<uint32 *>(t->subs);
        *bits &= ~mask;
        if (atoi(v)) *bits |= mask;
      } else {
        switch (t->substype & ~ARG_NEWSTR) {
          case ARG_INT: *static_cast<int *>(t->subs) = atoi(v); break;
          case ARG_STRING: {
            // Copying into the old buffer could overrun it: the value always gets a new one.
            char **s = static_cast<char **>(t->subs);
            char *n = static_cast<char *>(malloc(strlen(v) + 1));
            if (!n) break;
            strcpy(n, v);
            free(*s);
            *s = n;
            break;
          }
          case ARG_DOUBLE: *static_cast<double *>(t->subs) = atof(v); break;
        }
      }
    }
    if (t->var) *t->var = 1;
  }
  return 1;
}

void ParseEA(int x, int argc, char *argv[], const ARGPSTRUCT *table) {
  ParseTable(x, argc, argv, table);
}

void ParseArguments(int argc, char *argv[], const ARGPSTRUCT *table) {
  for (int x = 0; x < argc; x++) ParseEA(x, argc, argv, table);
}

const ARGPSTRUCT ZORVArgs[] = {
    {"-pal", nullptr, &palyo, ARG_INT},
    {"-gg", nullptr, &genie, ARG_INT},
    {"-no8lim", nullptr, &eoptions, ARG_BITS | int(EO_NOSPRLIM)},
    {"-clipsides", nullptr, &eoptions, ARG_BITS | int(EO_CLIPSIDES)},
    {"-nothrottle", nullptr, &eoptions, ARG_BITS | int(EO_NOTHROTTLE)},
    {nullptr, nullptr, nullptr, 0},
};

char *ParseArgies(int argc, char *argv[]) {
  if (argc < 2) return nullptr;
  ParseArguments(argc - 2, argv + 1, ZORVArgs);
  return argv[argc - 1];
}
