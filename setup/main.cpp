// setup: asks for the drives and directories of LUMIDESK and POV-Ray and writes start.bat
// into the current directory.
#include <cstdio>

#include "setup/setup_dialog.h"

int main() { return setup::run_setup(stdin, stdout, stderr, ".", setup::console_charset()); }
