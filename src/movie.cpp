// Movies: no recorder yet, so nothing notes the commands.
#include "movie.h"

void ZORVMOV_AddCommand(int cmd) {}
void ZORVMOV_CheckMovies(void) {}
void ZORV_DrawMovies(uint8 *XBuf) {}
