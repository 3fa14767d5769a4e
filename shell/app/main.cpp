#include "shell/app/lifecycle.h"

// The shell takes no arguments; any that are given are ignored.
int main() { lmd::main_program(); }
