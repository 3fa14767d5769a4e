#pragma once
// GNU parallel's job log (--joblog): one line for each job that ended, tab-separated
// "Seq Host Starttime JobRuntime Send Receive Exitval Signal Command" under a header line.
#include <string>
#include <string_view>
#include <vector>

namespace adapter {

struct JobRecord {
  int seq = 0;       // 1-based, the job's line in the job table
  std::string host;  // the login as in --sshlogin, less "N/"; ":" for this machine
  int exit_value = -1;
  int signal = 0;
  bool succeeded() const { return exit_value == 0 && signal == 0; }
};

// The records of the complete lines of `text`; a line still being written is left out.
std::vector<JobRecord> parse_job_log(std::string_view text);

// The record of job `seq` in `records`, the last if it ran more than once; null when none.
const JobRecord* record_of(const std::vector<JobRecord>& records, int seq);

// What ssh said when it failed, from the standard error of a job that ran over it: the last
// line in the form of ssh's own messages; empty when there is none.
std::string what_ssh_said(std::string_view errors);

}  // namespace adapter
