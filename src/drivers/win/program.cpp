// The program's entry.
#include "main.h"

int main(int argc, char *argv[]) { return ZorvMain(argc, argv); }
