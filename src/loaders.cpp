// The chain of game loaders, offered an opened file in this order; the first that accepts wins.
#include "loaders.h"
#include "fds.h"
#include "ines.h"
#include "nsf.h"
#include "unif.h"

const GameLoader ZORV_Loaders[] = {
    iNESLoad,
    NSFLoad,
    UNIFLoad,
    FDSLoad,
    nullptr,  // end of the chain
};
