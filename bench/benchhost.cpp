// The benchmark program takes the host services of the test program.
#include "../tests/testhost.cpp"
