// The end of a frame. It sits above every module that draws over the picture, so that the frame
// buffer and the text drawing below them know none of them.
#include "overlays.h"
#include "git.h"
#include "input.h"
#include "movie.h"
#include "palette.h"
#include "savestate.h"
#include "video.h"
#include "vsuni.h"

void ZORV_PutImage(void) {
  if (!XBuf) return;
  const bool nsf = ZORVGameInfo && ZORVGameInfo->type == GIT_NSF;
  if (nsf && NSFDrawHook) NSFDrawHook(XBuf);  // an NSF file's picture is the player's screen
  // The snapshot is taken before anything is drawn over the game's picture.
  const int snap = ZORV_TakeRequestedSnapshot();
  if (!nsf) {
    if (ZORVGameInfo && ZORVGameInfo->type == GIT_VSUNI) ZORV_VSUniDraw(XBuf);
    ZORV_DrawSaveStates(XBuf);
    ZORV_DrawMovies(XBuf);
    ZORV_DrawNTSCControlBars(XBuf);
  }
  ZORV_DrawMessage();
  ZORV_DrawInput(XBuf);
  ZORV_SnapshotMessage(snap);
}
