// The iNES loader: header, header fix-ups, hand-over to a board by mapper number, else to the
// older boards' framework (oldboards.h).
#pragma once
#include "cart.h"
#include "inescart.h"
#include "oldboards.h"
#include "types.h"

struct ZORVFILE;

int iNESLoad(const char *name, ZORVFILE *fp);
void iNESGI(int h);
int NewiNES_Init(int number);
void CheckHInfo(void);
