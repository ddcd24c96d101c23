// The command line: options with their values, then the game as the last argument.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "args.h"
#include "fronttest.h"
#include "main.h"

namespace {

struct ArgCase {
  std::vector<const char *> argv;
  int palyo, genie;
  uint32 eoptions;
  const char *game;  // null: no game
};

TEST(FrontArgs, Table) {
  const uint32 d = 0x4001;  // the default eoptions
  const ArgCase cases[] = {
      {{"zorvane"}, 0, 0, d, nullptr},
      {{"zorvane", "game.nes"}, 0, 0, d, "game.nes"},
      {{"zorvane", "-pal", "1", "game.nes"}, 1, 0, d, "game.nes"},
      // The game is never offered to the parser: "-pal" has no value.
      {{"zorvane", "-pal", "game.nes"}, 0, 0, d, "game.nes"},
      {{"zorvane", "-pal", "1"}, 0, 0, d, "1"},
      {{"zorvane", "-gg", "1", "-nothrottle", "1", "g.nes"}, 0, 1, d | 0x80, "g.nes"},
      {{"zorvane", "-no8lim", "1", "-clipsides", "1", "g.nes"}, 0, 0, d | 0x108, "g.nes"},
      {{"zorvane", "-clipsides", "7"}, 0, 0, d, "7"},
      // An unknown option is skipped with its value.
      {{"zorvane", "-fast", "1", "-gg", "1", "g.nes"}, 0, 1, d, "g.nes"},
      // A value equal to an option name is applied as an option too.
      {{"zorvane", "-pal", "-gg", "1", "g.nes"}, 0, 1, d, "g.nes"},
      {{"zorvane", "-pal", "x", "g.nes"}, 0, 0, d, "g.nes"},
  };
  for (const ArgCase &c : cases) {
    fronttest::ResetFront();
    std::vector<char *> argv;
    for (const char *a : c.argv) argv.push_back(const_cast<char *>(a));
    argv.push_back(nullptr);
    char *game = ParseArgies(static_cast<int>(c.argv.size()), argv.data());
    std::string where = c.argv.size() > 1 ? c.argv[1] : "(none)";
    EXPECT_EQ(palyo, c.palyo) << where;
    EXPECT_EQ(genie, c.genie) << where;
    EXPECT_EQ(eoptions, c.eoptions) << where;
    if (c.game) {
      ASSERT_NE(game, nullptr) << where;
      EXPECT_STREQ(game, c.game);
    } else {
      EXPECT_EQ(game, nullptr);
    }
  }
}

TEST(FrontArgs, ZeroClearsABitTheFileSet) {
  fronttest::ResetFront();
  eoptions |= EO_NOSPRLIM;
  const char *a[] = {"zorvane", "-no8lim", "0", "g.nes", nullptr};
  ParseArgies(4, const_cast<char **>(a));
  EXPECT_EQ(eoptions & EO_NOSPRLIM, 0u);
}

TEST(FrontArgs, TextValuesGetTheirOwnBuffer) {
  char *s = nullptr;
  double dv = 0;
  int iv = 0, seen = 0;
  ARGPSTRUCT t[] = {
      {"-name", &seen, &s, ARG_STRING},
      {"-rate", nullptr, &dv, ARG_DOUBLE},
      {"-n", nullptr, &iv, ARG_INT},
      {nullptr, nullptr, nullptr, 0},
  };
  std::string longvalue(5000, 'x');
  const char *a[] = {"-name", longvalue.c_str(), "-rate", "2.5", "-n", "42", nullptr};
  ParseArguments(6, const_cast<char **>(a), t);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(strlen(s), 5000u);
  EXPECT_EQ(seen, 1);
  EXPECT_EQ(dv, 2.5);
  EXPECT_EQ(iv, 42);
  free(s);
}

}  // namespace
