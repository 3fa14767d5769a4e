// povray: the start batch's POV-Ray. Reads the option file the shell wrote and runs the
// host's POV-Ray 3.7 with its switches in the form 3.7 takes them.
#include "adapter/adapter_program.h"

int main(int argc, char** argv) { return adapter::run_adapter(argc, argv); }
