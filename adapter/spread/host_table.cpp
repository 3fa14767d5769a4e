/*
 * Tracks which hosts of one render may still get work. A host's index is the same in the host list
 * and both flag lists and never shifts, because hosts are flagged rather than removed. A lost host
 * is also failed, but a failed one need not be lost.
 */
#include "adapter/spread/host_table.h"

#include <algorithm>

#include "adapter/adapter_messages.h"

namespace adapter {

// hosts_ is declared before the flag lists, so its size is already set when they are built. The
// transport is held by reference and must outlive the table.
HostTable::HostTable(std::vector<RenderHost> hosts, const SpreadTransport& transport)
    : hosts_(std::move(hosts)),
      transport_(transport),
      failed_(hosts_.size(), false),
      lost_(hosts_.size(), false) {}

void HostTable::lose(size_t i, const std::string& what_ssh_said) {
  if (i >= hosts_.size()) return;
  failed_[i] = true;
  if (lost_[i]) return;
  lost_[i] = true;
  say(label(i) + " is left out of this render: ssh failed (" +
      (what_ssh_said.empty() ? std::string("without a word") : what_ssh_said) + ")");
}

bool HostTable::any_left() const {
  return std::find(failed_.begin(), failed_.end(), false) != failed_.end();
}

bool HostTable::all_lost() const {
  return std::find(lost_.begin(), lost_.end(), false) == lost_.end();
}

bool HostTable::any_remote() const {
  for (size_t i = 0; i < hosts_.size(); ++i)
    if (remote(i)) return true;
  return false;
}

// Groups keep the original index: with host 1 of three failed, the list names @h0 and @h2.
std::string HostTable::sshlogins(bool groups) const {
  std::string list;
  for (size_t i = 0; i < hosts_.size(); ++i)
    if (!failed_[i]) {
      if (!list.empty()) list += ',';
      if (groups) list.append("@").append(host_group(i)).append("/");
      list += transport_.sshlogin(hosts_[i]);
    }
  return list;
}

// Failed hosts are searched too, since their records may still need a name. Both lose and label
// accept the size() returned for no match.
size_t HostTable::index_of(const std::string& job_log_host) const {
  for (size_t i = 0; i < hosts_.size(); ++i)
    if (transport_.job_log_name(hosts_[i]) == job_log_host) return i;
  return hosts_.size();
}

std::string HostTable::label(size_t i) const {
  if (i >= hosts_.size()) return "an unknown host";
  const RenderHost& host = hosts_[i];
  if (host.login == ":") return "local";
  return host.port > 0 ? host.login + ":" + std::to_string(host.port) : host.login;
}

}  // namespace adapter
