#pragma once
// A real second render host for tests: an sshd of our own on a free port of 127.0.0.1 with
// a throwaway host key and user key made in a temporary directory, stopped (and the
// directory removed) when the object goes out of scope. LMD_RENDER_HOSTS takes no ssh
// options, so the key comes from an `ssh` of the test's own (ssh_directory(), put first on
// the adapter's PATH), which passes it to the real one.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include "tests/support/child_process.h"
#include "tests/support/temp_drive.h"

namespace lmd_test {

// A port of 127.0.0.1 that nothing listens on now.
inline int free_loopback_port() {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) return -1;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  int port = -1;
  if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
      getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
    port = ntohs(address.sin_port);
  close(fd);
  return port;
}

inline bool loopback_port_answers(int port) {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) return false;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<uint16_t>(port));
  bool answered = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  close(fd);
  return answered;
}

// BIN/ssh: the real ssh with the test's user KEY and no host key checks, for hosts that
// LMD_RENDER_HOSTS names without options.
inline void write_test_ssh(const std::filesystem::path& bin, const std::filesystem::path& key) {
  std::filesystem::create_directories(bin);
  std::ofstream(bin / "ssh") << "#!/bin/sh\nexec /usr/bin/ssh -i '" << key.string()
                             << "' -o StrictHostKeyChecking=no -o UserKnownHostsFile=/dev/null "
                                "-o LogLevel=ERROR \"$@\"\n";
  std::filesystem::permissions(bin / "ssh", std::filesystem::perms::owner_all);
}

// PATH=BIN:$PATH, for the adapter.
inline std::string path_with(const std::filesystem::path& bin) {
  const char* path = std::getenv("PATH");
  return "PATH=" + bin.string() + ":" + (path ? path : "/usr/bin:/bin");
}

class LocalSshd {
 public:
  // `extra_config`: more lines for its sshd_config.
  explicit LocalSshd(const std::string& extra_config = "") : dir_("sshd") {
    if (geteuid() != 0) {
      why_not_ = "sshd for a test host needs root (CI runs as root)";
      return;
    }
    for (const char* program : {"/usr/sbin/sshd", "/usr/bin/ssh-keygen", "/usr/bin/ssh"})
      if (!std::filesystem::exists(program)) {
        why_not_ = std::string(program) + " is missing (package openssh-server)";
        return;
      }
    const std::filesystem::path root = dir_.root();
    for (const char* key : {"host_key", "user_key"}) {
      ChildOptions keygen;
      keygen.argv = {"/usr/bin/ssh-keygen", "-q", "-t", "ed25519", "-N", "", "-f",
                     (root / key).string()};
      keygen.output = root / "keygen.txt";
      ChildProcess run(keygen);
      if (!run.wait(std::chrono::seconds(20)).exited(0)) {
        why_not_ = "ssh-keygen failed";
        return;
      }
    }
    std::filesystem::copy_file(root / "user_key.pub", root / "authorized_keys");
    write_test_ssh(root / "bin", root / "user_key");
    port_ = free_loopback_port();
    std::ofstream(root / "sshd_config") << "ListenAddress 127.0.0.1\n"
                                           "HostKey "
                                        << (root / "host_key").string()
                                        << "\n"
                                           "AuthorizedKeysFile "
                                        << (root / "authorized_keys").string()
                                        << "\n"
                                           "PermitRootLogin prohibit-password\n"
                                           "PasswordAuthentication no\n"
                                           "StrictModes no\n"
                                           "UsePAM no\n"
                                           "PidFile none\n"
                                        << extra_config;
    // sshd's privilege separation directory, as its service would make it.
    std::error_code ignored;
    std::filesystem::create_directories("/run/sshd", ignored);
    ChildOptions options;
    options.argv = {"/usr/sbin/sshd",     "-D", "-e", "-f", (root / "sshd_config").string(), "-p",
                    std::to_string(port_)};
    options.output = root / "sshd.log";
    sshd_ = std::make_unique<ChildProcess>(options);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!loopback_port_answers(port_)) {
      if (!sshd_->running() || std::chrono::steady_clock::now() > deadline) {
        why_not_ = "sshd did not start: " + read_bytes(root / "sshd.log");
        sshd_.reset();
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }

  // Empty when the host is up; else why not, for GTEST_SKIP.
  const std::string& why_not() const { return why_not_; }
  int port() const { return port_; }
  // This host as LMD_RENDER_HOSTS names it.
  std::string login() const { return login_to(port_); }
  std::string login_to(int port) const { return "root@127.0.0.1:" + std::to_string(port); }
  // Where the test's `ssh` is.
  std::filesystem::path ssh_directory() const { return dir_.root() / "bin"; }
  // PATH for the adapter: the test's `ssh` first.
  std::string path_variable() const { return path_with(ssh_directory()); }

 private:
  TempDrive dir_;
  int port_ = -1;
  std::unique_ptr<ChildProcess> sshd_;
  std::string why_not_;
};

}  // namespace lmd_test
