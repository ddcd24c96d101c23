// The host services the core calls, as the tests provide them: messages and errors are kept
// so tests can look at them; the palette is a plain table.
#pragma once
#include <string>
#include <vector>
#include "types.h"

namespace testhost {
// A play server played by a test: what the core sent, and the bytes it will receive. A receive
// that finds too few bytes fails, as a closed connection does.
struct FakeServer {
  bool open = false;
  std::string sent, replies;
  int closes = 0;                  // ZORVD_NetworkClose calls
  std::vector<std::string> texts;  // chat shown in the console
};
extern FakeServer net;
extern std::vector<std::string> errors;    // every ZORVD_PrintError text
extern std::string messages;               // everything ZORVD_Message received
extern uint8 palette[256][3];
void Clear();  // also resets the fake server
// The folder of the public test ROMs: $ZORV_TESTROMS, else the configured default.
std::string TestRomDir();
}  // namespace testhost

// Skips the current test with a clear message when the test ROM folder is absent.
#define ZORV_REQUIRE_TESTROMS()                                                        \
  do {                                                                                 \
    if (!testhost::TestRomsPresent())                                                  \
      GTEST_SKIP() << "test ROM folder " << testhost::TestRomDir()                     \
                   << " is absent; set ZORV_TESTROMS to run this test";                \
  } while (0)

namespace testhost {
bool TestRomsPresent();
}
