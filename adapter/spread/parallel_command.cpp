#include "adapter/spread/parallel_command.h"

#include "adapter/spread/spread_transport.h"

namespace adapter {

namespace {

// A strip that runs STRIP_TIME_LIMIT of the median time of the round's strips already done
// is stopped (a host that answers but never ends a strip; strips of one round differ by a
// third at most). No --retries: a strip that fails goes to another host in the next round.
constexpr const char* STRIP_TIME_LIMIT = "500%";

std::vector<std::string> common_arguments(const Staging& staging, const std::string& log) {
  return {staging.parallel_program, "--will-cite", "--joblog", (staging.here / log).string(),
          // not TMPDIR: it may be relative
          "--tmpdir", staging.here.string()};
}

}  // namespace

ChildCommand parallel_command(const Staging& staging, std::vector<std::string> arguments,
                              bool quiet) {
  std::vector<std::string> words = staging.parallel_head;
  words.insert(words.end(), arguments.begin(), arguments.end());
  const std::string program = words.front();
  words.erase(words.begin());
  return {program, words, "parallel", staging.here.string(), quiet};
}

std::vector<std::string> strip_round_arguments(const Staging& staging, const HostTable& hosts,
                                               const std::string& round_dir, size_t words,
                                               bool host_groups) {
  std::vector<std::string> args = common_arguments(staging, round_dir + ".log");
  if (host_groups) args.push_back("--hgrp");
  const std::vector<std::string> rest{
      "-S", hosts.sshlogins(host_groups), "-j", "1", "--timeout", STRIP_TIME_LIMIT,
      // Relative: here inside the staging directory, on another host in the login's home.
      "--wd", staging.job_dir, "--results", (staging.here / round_dir / "{#}").string(), "-a",
      (staging.here / (round_dir + ".jobs")).string()};
  args.insert(args.end(), rest.begin(), rest.end());
  const std::vector<std::string> split = words > 0
                                             ? std::vector<std::string>{"-N", std::to_string(words)}
                                             : std::vector<std::string>{"--colsep", "\\t"};
  args.insert(args.end(), split.begin(), split.end());
  args.insert(args.end(), {"exec", "povray"});
  return args;
}

std::vector<std::string> sending_arguments(const Staging& staging, const std::string& table,
                                           const std::string& log) {
  std::vector<std::string> args = common_arguments(staging, log);
  // The sweep runs in the same ssh session as rsync's server, before it.
  const std::string remote_rsync =
      "find . -maxdepth 1 -type d -name 'lmd-spread-" + std::string(6, '?') + "' -mmin +" +
      std::to_string(STALE_STAGING_MINUTES) + " -print0 | xargs -0r rm -rf --; rsync";
  const std::vector<std::string> rest{"-j",        "0",
                                      "--timeout", std::to_string(sending_seconds()),
                                      "--results", (staging.here / SENT_DIR / "{#}").string(),
                                      "-a",        (staging.here / table).string(),
                                      "--colsep",  "\\t",
                                      "exec",      "rsync",
                                      "-rlDzR",    shell_quoted("--rsync-path=" + remote_rsync),
                                      "-e"};
  args.insert(args.end(), rest.begin(), rest.end());
  return args;
}

std::string sending_table_line(const std::string& ssh_command, const std::string& login,
                               const Staging& staging, const std::vector<StagedFile>& files) {
  std::string line = ssh_command;
  for (const StagedFile& file : files) line += '\t' + file.relative_source();
  // rsync makes the job directory, the last part of its destination.
  return line + '\t' + login + ":" + staging.job_dir + "/\n";
}

int sending_seconds() { return 2 * SILENT_HOST_SECONDS; }

}  // namespace adapter
