#pragma once
// The hosts of one spread render: how GNU parallel's -S and its job log name each, which
// have failed in this render (they get no more strips), and which ssh could not reach (said
// once, in one line; nothing more is run there, not even the removal of the staging
// directory, which would only wait for ssh's time limit again).
#include <string>
#include <vector>

#include "adapter/spread/render_hosts.h"
#include "adapter/spread/spread_transport.h"

namespace adapter {

// The name of host `i`'s group for GNU parallel's --hgrp.
inline std::string host_group(size_t i) {
  std::string group = "h";
  return group.append(std::to_string(i));
}

class HostTable {
 public:
  HostTable(std::vector<RenderHost> hosts, const SpreadTransport& transport);

  size_t size() const { return hosts_.size(); }
  const RenderHost& at(size_t i) const { return hosts_[i]; }
  bool failed(size_t i) const { return failed_[i]; }
  void fail(size_t i) { failed_[i] = true; }
  // Fails host `i` as one ssh cannot reach, saying so the first time with `what_ssh_said`.
  void lose(size_t i, const std::string& what_ssh_said);
  bool lost(size_t i) const { return lost_[i]; }
  bool any_left() const;
  // Whether ssh reached none of the hosts (this machine, ":", is always reached).
  bool all_lost() const;
  bool any_remote() const;
  bool remote(size_t i) const { return hosts_[i].login != ":"; }

  // The hosts not failed as one -S list; with `groups`, each in a host group of its own
  // ("@hI/", I its index), to which a job can be given (GNU parallel's --hgrp).
  std::string sshlogins(bool groups = false) const;
  // Which host a job log record names; size() when none.
  size_t index_of(const std::string& job_log_host) const;
  // The host as the user wrote it, less "N/"; "local" for this machine.
  std::string label(size_t i) const;

 private:
  std::vector<RenderHost> hosts_;
  const SpreadTransport& transport_;
  std::vector<bool> failed_;
  std::vector<bool> lost_;
};

}  // namespace adapter
