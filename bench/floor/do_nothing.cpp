// The floor of a start to exit: a C++ program that does nothing, linked to libstdc++
// alone (bench/headless_start.sh builds it with the system compiler and runs it beside lmd).
#include <iostream>

int main() { return std::cout.good() ? 0 : 1; }
