// The end of a frame: a requested snapshot of the game's picture, then everything drawn over it
// (arcade DIP panel, slot rows, palette bars, the message, device cursors). Called by the frame
// step once the picture unit has finished the frame.
#pragma once

// End of frame: a requested snapshot first, then the overlays.
void ZORV_PutImage(void);
