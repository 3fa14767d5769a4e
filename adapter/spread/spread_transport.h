#pragma once
// How GNU parallel reaches the hosts of a spread render: one ssh connection per host for the
// whole render (ssh's ControlMaster, its socket in a private directory of the render's), with
// keep-alives so that a host that falls silent is given up within seconds, not minutes.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "adapter/spread/render_hosts.h"
#include "adapter/spread/staging_directory.h"

namespace adapter {

class SpreadTransport {
 public:
  // `ssh`: the ssh program, a path; `control_directory`: private, short, without blanks.
  SpreadTransport(std::string ssh, std::string control_directory);

  // The host as GNU parallel's -S takes it, "N/" first when the user gave one.
  std::string sshlogin(const RenderHost& host) const;
  // The same less "N/": what GNU parallel's job log names the host by.
  std::string job_log_name(const RenderHost& host) const;
  // The ssh command with its options as one line, as rsync's -e takes it.
  std::string ssh_command(const RenderHost& host) const;
  // Runs `command` on the host through its shared connection (a new one if none is open),
  // its output dropped; true when it ended with 0.
  bool run(const RenderHost& host, const std::string& command) const;
  // The words of that ssh command, the program first.
  std::vector<std::string> run_words(const RenderHost& host, const std::string& command) const;
  // Whether the host's shared connection is open.
  bool connected(const RenderHost& host) const;
  // Ends the host's shared connection, if one is open.
  void close(const RenderHost& host) const;

 private:
  std::vector<std::string> ssh_words(const RenderHost& host) const;
  bool ssh(const RenderHost& host, const std::vector<std::string>& tail) const;

  std::string ssh_;
  std::string control_directory_;
};

// A path GNU parallel can take inside an -S entry, which it splits at blanks.
bool plain_path(const std::string& path);

// ssh as the transport runs it: the one on `search_path`, else the name alone.
std::string find_ssh(const std::string& search_path);

// Where ssh's sockets go: `staging` when its path is short and without blanks, as they need;
// else a private directory of /tmp, made into `own`. Empty when that cannot be made.
std::string ssh_socket_directory(const std::filesystem::path& staging,
                                 std::unique_ptr<TempDirectory>& own);

// Seconds of silence after which ssh gives a host up.
constexpr int SILENT_HOST_SECONDS = 8;

}  // namespace adapter
