#include "testhost.h"
#include <sys/stat.h>
#include <cstdlib>
#include <cstring>
#include "driver.h"

namespace testhost {
std::vector<std::string> errors;
std::string messages;
uint8 palette[256][3];

void Clear() {
  errors.clear();
  messages.clear();
}

std::string TestRomDir() {
  const char *e = std::getenv("ZORV_TESTROMS");
  if (e && *e) return e;
  return ZORV_TESTROMS_DEFAULT;
}

bool TestRomsPresent() {
  struct stat st;
  return stat(TestRomDir().c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}
}  // namespace testhost

FILE *ZORVD_UTF8fopen(const char *name, const char *mode) { return std::fopen(name, mode); }
void ZORVD_PrintError(const char *text) { testhost::errors.emplace_back(text); }
void ZORVD_Message(const char *text) { testhost::messages += text; }
void ZORVD_SetPalette(uint8 index, uint8 r, uint8 g, uint8 b) {
  testhost::palette[index][0] = r;
  testhost::palette[index][1] = g;
  testhost::palette[index][2] = b;
}
void ZORVD_GetPalette(uint8 index, uint8 *r, uint8 *g, uint8 *b) {
  *r = testhost::palette[index][0];
  *g = testhost::palette[index][1];
  *b = testhost::palette[index][2];
}
void ZORVD_NetworkClose(void) {}
int ZORVD_SendData(void *, uint32) { return 0; }
int ZORVD_RecvData(void *, uint32) { return 0; }
void ZORVD_NetplayText(uint8 *) {}
