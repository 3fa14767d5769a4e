/*
 * Looks up the POV-Ray program and runs it as a child whose output passes through one
 * StatusFilter. What the filter gathered is read only once the run has returned.
 */
#include "adapter/host_povray.h"

#include <unistd.h>

#include "adapter/child_run.h"
#include "adapter/program_on_path.h"
#include "adapter/render_record.h"

namespace adapter {

std::string find_host_povray(const std::string& chosen, const std::string& search_path,
                             const std::string& self) {
  // `self` goes along only with the default name, so a program the user chose is not compared with
  // this adapter.
  return chosen.empty() ? find_host_program("povray", search_path, self)
                        : find_host_program(chosen, search_path);
}

int run_host_povray(const std::string& program, const std::vector<std::string>& arguments,
                    StatusOutput output, PovrayTimes* times, PovrayEnd* ending) {
  StatusFilter filter(output, terminal_width(STDERR_FILENO));
  int code = run_with_status(ChildCommand{program, arguments, "povray", ""}, filter);
  note_povray_ended(filter.first_error());
  if (times) *times = filter.times();
  if (ending) *ending = filter.ending();
  return code;
}

}  // namespace adapter
