/*
 * Implements the host callbacks on plain globals, so a test can read what the core reported or
 * sent and queue the bytes it will receive. Clear puts these back to their start between tests,
 * except the palette.
 */
#include "testhost.h"
#include <sys/stat.h>
#include <cstdlib>
#include <cstring>
#include "driver.h"
#include "netplay.h"

namespace testhost {
FakeServer net;
std::vector<std::string> errors;
std::string messages;
uint8 palette[256][3];

// Leaves the fake server closed, so a test that needs a connection sets net.open afterwards.
void Clear() {
  errors.clear();
  messages.clear();
  net = FakeServer();
}

// An empty variable counts as unset.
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
// Marked closed before the core stops netplay, so anything it sends while stopping fails.
void ZORVD_NetworkClose(void) {
  testhost::net.open = false;
  testhost::net.closes++;
  if (ZORVnetplay) ZORVI_NetplayStop();
}
int ZORVD_SendData(void *data, uint32 len) {
  if (!testhost::net.open) return 0;
  testhost::net.sent.append(static_cast<const char *>(data), len);
  return 1;
}
// All or nothing: with 3 bytes queued, a request for 4 returns 0 and leaves the 3 in place.
int ZORVD_RecvData(void *data, uint32 len) {
  std::string &r = testhost::net.replies;
  if (!testhost::net.open || r.size() < len) return 0;
  std::memcpy(data, r.data(), len);
  r.erase(0, len);
  return 1;
}
void ZORVD_NetplayText(uint8 *text) { testhost::net.texts.emplace_back(reinterpret_cast<char *>(text)); }
