#include "netplay.h"

int ZORVnetplay = 0;
