// povray: the start batch's POV-Ray. Reads the option file the shell wrote and runs the
// host's POV-Ray 3.7 with its switches in the form 3.7 takes them; how the run ended is
// kept in the batch runner's session for the shell's next start.
#include "adapter/adapter_program.h"
#include "adapter/render_record.h"

int main(int argc, char** argv) {
  int code = adapter::run_adapter(argc, argv);
  adapter::record_render_end(code);
  return code;
}
