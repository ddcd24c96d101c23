// The chain of game loaders, offered an opened file in this order; the first that accepts wins.
#include "loaders.h"
#include "ines.h"

const GameLoader ZORV_Loaders[] = {
    iNESLoad,
    nullptr,  // end of the chain
};
