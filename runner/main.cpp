/*
 * Hands the words after the program name to run_lmdbat and returns its exit code.
 */
#include "runner/lmdbat.h"

int main(int argc, char** argv) { return runner::run_lmdbat({argv + 1, argv + argc}); }
