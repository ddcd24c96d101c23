// The main window's creation and the handler every one of its events goes through.
#pragma once
#include "plat.h"

int CreateMainWindow(void);
void AppWndProc(const plat::Event &ev);
