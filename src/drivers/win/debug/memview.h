// The memory viewer: 256 bytes of the CPU address space as hex, scrolled over all 64 KiB; pokes
// by bus write or straight into the mapped memory; CPU ranges dumped to and loaded from files,
// pattern memory dumped to a file. Every access goes through the core's tool calls, without
// side effects except the pokes and loads the user asks for.
#pragma once
#include <string>

enum MemViewId {
  MEM_VIEW = 100, MEM_SCROLL = 103,
  MEM_POKEADDR = 200, MEM_POKEVAL = 201, MEM_POKE = 202, MEM_HLSTORE = 203,
  MEM_DUMPFIRST = 210, MEM_DUMPLAST = 211, MEM_DUMP = 212,
  MEM_LOADADDR = 220, MEM_LOAD = 222,
  MEM_VIDFIRST = 230, MEM_VIDLAST = 231, MEM_VIDDUMP = 232,
  MEM_CLOSE = 1,
};

// Opens the window at row 0, or brings it to the front.
void DoMemmo(void);
void KillMemView(void);
// The view rebuilt from its row, when open.
void MemViewRefresh(void);
int MemViewWindow(void);
int MemViewRow(void);
// Called after a poke or a load changed memory (the debugger rebuilds its listing).
extern void (*MemViewChanged)(void);

// The view's text from row (16 lines of 16 bytes from row * 16, wrapping past $FFFF), each line
// "xxxx: " (three digits and a literal x), 16 values, "\r\n".
std::string MemViewText(int row);
