// The chain of game loaders, offered an opened file in this order; the first that accepts wins.
#include "loaders.h"

const GameLoader ZORV_Loaders[] = {
    nullptr,  // end of the chain
};
