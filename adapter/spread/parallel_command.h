#pragma once
// The GNU parallel runs of a spread render, every name an argument of its own or a column of
// a job table, which GNU parallel quotes for the shell of the host that runs the job:
// - a round of strips: one POV-Ray job a strip on the hosts left, its picture on its standard
//   output (+o-), kept with its standard error in a file of its own (--results);
// - the sending of the scene's files: one job a remote host, run here, that sweeps the stale
//   staging directories there, makes the job directory and fills it in one ssh session.
#include <string>
#include <vector>

#include "adapter/child_run.h"
#include "adapter/spread/host_table.h"
#include "adapter/spread/staging_directory.h"

namespace adapter {

// GNU parallel run in the staging directory with `arguments` (the program first).
ChildCommand parallel_command(const Staging& staging, std::vector<std::string> arguments,
                              bool quiet = false);

// Round `round_dir`: the job table ROUND.jobs, the job log ROUND.log and each job's output as
// ROUND/SEQ, its standard error as ROUND/SEQ.err, all in the staging directory. The table is
// one job a line, its switches tab-separated, or with `words`, `words` switches a job, one a
// line: then, with `host_groups`, a job whose switches all end in "@" and a host's group
// runs on that host (GNU parallel 20221122 gives a job of columns to any host).
std::vector<std::string> strip_round_arguments(const Staging& staging, const HostTable& hosts,
                                               const std::string& round_dir, size_t words = 0,
                                               bool host_groups = false);

// The sending: job table `table` (one line a host, as sending_table_line gives), its log
// `log`, each job's standard error as SENT/SEQ.err.
std::vector<std::string> sending_arguments(const Staging& staging, const std::string& table,
                                           const std::string& log);
std::string sending_table_line(const std::string& ssh_command, const std::string& login,
                               const Staging& staging, const std::vector<StagedFile>& files);

// Where sending_arguments keeps each job's standard error, in the staging directory.
inline constexpr const char* SENT_DIR = "sent";

// Seconds the sending may take on a host before the host is given up.
int sending_seconds();

}  // namespace adapter
