// The play-server connection's settings and host services. The connection itself and its
// console come with network play; until then no connection is ever open.
#pragma once
#include "config.h"

extern int remotetport;
extern int netlocalplayers;
extern char *netgamekey;
extern char *netplayhost;
extern char *netplaynick;
extern char *netpassword;  // stored sealed, never in clear text

extern CFGSTRUCT NetplayConfig[];
