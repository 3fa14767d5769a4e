#include "adapter/spread/remote_staging.h"

#include <filesystem>
#include <fstream>

#include "adapter/adapter_messages.h"
#include "adapter/spread/job_log.h"
#include "adapter/spread/parallel_command.h"
#include "adapter/spread/spread_progress.h"

namespace adapter {

namespace fs = std::filesystem;

namespace {

void add_failure(std::string& failures, const std::string& host, const std::string& why) {
  failures += (failures.empty() ? "on " : "; on ") + host + " (" + why + ")";
}

}  // namespace

bool send_scene_files(const Staging& staging, HostTable& hosts, const SpreadTransport& transport,
                      const std::vector<StagedFile>& files, std::string& failures) {
  std::vector<size_t> sent_to;
  {
    std::ofstream table(staging.here / "sent.jobs", std::ios::binary);
    for (size_t i = 0; i < hosts.size(); ++i)
      if (hosts.remote(i) && !hosts.failed(i)) {
        sent_to.push_back(i);
        table << sending_table_line(transport.ssh_command(hosts.at(i)), hosts.at(i).login, staging,
                                    files);
      }
    if (!table.flush()) {
      say("cannot prepare the sending of the scene's files in " + staging.here.string());
      return false;
    }
  }
  if (sent_to.empty()) return true;
  std::error_code error;
  fs::create_directories(staging.here / SENT_DIR, error);
  StatusFilter quiet(StatusOutput::passthrough);
  run_with_status(
      parallel_command(staging, sending_arguments(staging, "sent.jobs", "sent.log"), true), quiet);
  if (interrupted() || stopping_signal() != 0) return false;
  const std::vector<JobRecord> records = parse_job_log(read_all(staging.here / "sent.log"));
  for (size_t seq = 1; seq <= sent_to.size(); ++seq) {
    const JobRecord* record = record_of(records, static_cast<int>(seq));
    if (record && record->succeeded()) continue;
    const size_t host = sent_to[seq - 1];
    const std::string said =
        what_ssh_said(read_all(staging.here / SENT_DIR / (std::to_string(seq) + ".err")));
    // rsync ends with 255 or 12 (its stream broken) when its ssh failed; ssh says why. A job
    // killed at the time limit has a signal.
    if (!record || record->signal || record->exit_value == 255 || !said.empty()) {
      hosts.lose(host, record && record->signal
                           ? "no answer in " + std::to_string(sending_seconds()) + " s"
                           : said);
      add_failure(failures, hosts.label(host), "ssh failed or the host went silent");
    } else {
      hosts.fail(host);
      say("cannot send the scene's files to " + hosts.label(host) + " (" + said +
          "): it gets no strips");
      add_failure(failures, hosts.label(host), "the scene's files could not be sent");
    }
  }
  return true;
}

void remove_remote_staging(const Staging& staging, const HostTable& hosts,
                           const SpreadTransport& transport) {
  // On every host at once, each ssh a round trip or two over its shared connection: one
  // after the other they would add up behind a slow network. /bin/sh starts them; every word
  // is quoted for it, and the name is mkdtemp's letters and digits.
  std::string script;
  for (size_t i = 0; i < hosts.size(); ++i) {
    if (!hosts.remote(i)) continue;
    // A host that failed otherwise may have fallen silent too (its strip stopped at the time
    // limit): asked only while its connection lives, or the removal waits for ssh's limit.
    if (hosts.lost(i) || (hosts.failed(i) && !transport.connected(hosts.at(i)))) continue;
    for (const std::string& word : transport.run_words(hosts.at(i), "rm -rf -- " + staging.job_dir))
      script += shell_quoted(word) + " ";
    script += "</dev/null >/dev/null 2>&1 &\n";
  }
  if (!script.empty()) {
    StatusFilter quiet(StatusOutput::passthrough);
    run_with_status({"/bin/sh", {"-c", script + "wait\n"}, "sh", "", true}, quiet);
  }
  for (size_t i = 0; i < hosts.size(); ++i)
    if (hosts.remote(i)) transport.close(hosts.at(i));
}

}  // namespace adapter
