// Until the windowed front end lands: loads the game named on the command line through the
// core, runs it for a few seconds of frames and reports.
#include <cstdio>
#include "driver.h"

FILE *ZORVD_UTF8fopen(const char *name, const char *mode) { return std::fopen(name, mode); }
void ZORVD_PrintError(const char *text) { std::fprintf(stderr, "Zorvane Error: %s\n", text); }
void ZORVD_Message(const char *text) { std::fputs(text, stdout); }
void ZORVD_SetPalette(uint8, uint8, uint8, uint8) {}
void ZORVD_GetPalette(uint8, uint8 *r, uint8 *g, uint8 *b) { *r = *g = *b = 0; }
void ZORVD_NetworkClose(void) {}
int ZORVD_SendData(void *, uint32) { return 0; }
int ZORVD_RecvData(void *, uint32) { return 0; }
void ZORVD_NetplayText(uint8 *) {}

int main(int argc, char **argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: zorvane GAME\n");
    return 2;
  }
  if (!ZORVI_Initialize()) return 1;
  ZORVGI *gi = ZORVI_LoadGame(argv[argc - 1]);
  if (!gi) {
    ZORVI_Kill();
    return 1;
  }
  for (int f = 0; f < 300; f++) {
    uint8 *gfx;
    int32 *snd, ssize;
    ZORVI_Emulate(&gfx, &snd, &ssize, 0);
  }
  std::printf("Ran 300 frames.\n");
  ZORVI_CloseGame();
  ZORVI_Kill();
  return 0;
}
