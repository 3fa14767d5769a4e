/*
 * Builds one list of ssh options per host and uses it both for the text handed to GNU parallel and
 * rsync and for the ssh runs started here. Because the control path is the same in each, they
 * share one connection. Callers pick the socket directory first, construct the transport with it,
 * and close each host at the end.
 */
#include "adapter/spread/spread_transport.h"

#include "adapter/child_run.h"
#include "adapter/program_on_path.h"

namespace adapter {

namespace {

// Divides SILENT_HOST_SECONDS into probes: 8 / 2 gives a ServerAliveCountMax of 4.
constexpr int ALIVE_INTERVAL_SECONDS = 2;

// Adds no quotes, so a word holding a blank would be split again by whoever reads the line.
std::string joined(const std::vector<std::string>& words) {
  std::string text;
  for (const std::string& word : words) text += (text.empty() ? "" : " ") + word;
  return text;
}

}  // namespace

// An allowlist, so commas, colons, quotes and non-ASCII bytes are refused along with blanks; so is
// an empty path.
bool plain_path(const std::string& path) {
  if (path.empty()) return false;
  for (char c : path)
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '/' ||
          c == '.' || c == '_' || c == '-' || c == '+'))
      return false;
  return true;
}

SpreadTransport::SpreadTransport(std::string ssh, std::string control_directory)
    : ssh_(std::move(ssh)), control_directory_(std::move(control_directory)) {}

std::vector<std::string> SpreadTransport::ssh_words(const RenderHost& host) const {
  std::vector<std::string> words{
      ssh_,
      "-o",
      "BatchMode=yes",
      "-o",
      "ConnectTimeout=" + std::to_string(SILENT_HOST_SECONDS),
      "-o",
      "ServerAliveInterval=" + std::to_string(ALIVE_INTERVAL_SECONDS),
      "-o",
      "ServerAliveCountMax=" + std::to_string(SILENT_HOST_SECONDS / ALIVE_INTERVAL_SECONDS),
      "-o",
      "ControlMaster=auto",
      "-o",
      "ControlPersist=60",
      "-o",
      "ControlPath=" + control_directory_ + "/%C"};
  // Without a port, ssh's own configuration decides.
  if (host.port > 0) {
    words.push_back("-p");
    words.push_back(std::to_string(host.port));
  }
  return words;
}

std::string SpreadTransport::job_log_name(const RenderHost& host) const {
  // ":" is GNU parallel's name for this machine, reached without ssh.
  if (host.login == ":") return ":";
  return ssh_command(host) + " " + host.login;
}

std::string SpreadTransport::sshlogin(const RenderHost& host) const {
  return (host.slots > 0 ? std::to_string(host.slots) + "/" : "") + job_log_name(host);
}

std::string SpreadTransport::ssh_command(const RenderHost& host) const {
  return joined(ssh_words(host));
}

bool SpreadTransport::run(const RenderHost& host, const std::string& command) const {
  return ssh(host, {"--", host.login, command});
}

std::vector<std::string> SpreadTransport::run_words(const RenderHost& host,
                                                    const std::string& command) const {
  std::vector<std::string> words = ssh_words(host);
  words.insert(words.end(), {"--", host.login, command});
  return words;
}

bool SpreadTransport::connected(const RenderHost& host) const {
  // "-O check" asks the master process through its socket and opens no connection.
  return host.login != ":" && ssh(host, {"-O", "check", "--", host.login});
}

void SpreadTransport::close(const RenderHost& host) const {
  if (host.login != ":") ssh(host, {"-O", "exit", "--", host.login});
}

bool SpreadTransport::ssh(const RenderHost& host, const std::vector<std::string>& tail) const {
  std::vector<std::string> words = ssh_words(host);
  // The program is passed separately below, so it must not also be the first argument.
  words.erase(words.begin());
  words.insert(words.end(), tail.begin(), tail.end());
  StatusFilter quiet(StatusOutput::passthrough);
  return run_with_status({ssh_, words, "ssh", "", true}, quiet) == 0;
}

std::string find_ssh(const std::string& search_path) {
  const std::string ssh = find_host_program("ssh", search_path);
  return ssh.empty() ? "ssh" : ssh;
}

std::string ssh_socket_directory(const std::filesystem::path& staging,
                                 std::unique_ptr<TempDirectory>& own) {
  if (plain_path(staging.string()) && staging.string().size() <= 60) return staging.string();
  // The caller must keep `own` until the connections are closed: its destructor removes the
  // directory with the sockets.
  own = std::make_unique<TempDirectory>("/tmp");
  return own->path().string();
}

}  // namespace adapter
