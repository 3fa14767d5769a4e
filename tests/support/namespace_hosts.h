#pragma once
// Real separate render hosts for tests and benchmarks: each a network namespace of its own
// reached over a veth pair (addresses in 198.18.0.0/15, the range set aside for benchmarks),
// with its own sshd and its own home (a tmpfs over /root in sshd's mount namespace, so a
// host sees only what was sent to it), optionally pinned to cores. Programs given for a host
// go into its /usr/local/bin (a tmpfs too), which comes first on its sessions' PATH: a test
// makes a host fail at a chosen moment with them. A host may also have its own directory in
// place of one of this machine (a bind mount seen by its sshd alone), as a real host has its
// own files at the paths of ours. Everything is removed with the object.
// Where namespaces cannot be made (no root, no `ip`, a container without the rights),
// why_not() says so and the test skips.
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/local_sshd.h"
#include "tests/support/temp_drive.h"

namespace lmd_test {

struct NamespaceHostSetup {
  std::map<std::string, std::string> programs;  // name in /usr/local/bin -> script text
  std::string cores;                            // taskset's list ("0-4"); empty: any
  // A directory of this machine, seen by the host as its own one holding these files.
  std::string own_directory;
  std::map<std::string, std::string> own_files;  // name -> content
};

class NamespaceHosts {
 public:
  explicit NamespaceHosts(const std::vector<NamespaceHostSetup>& setups) : dir_("nshosts") {
    if (geteuid() != 0) {
      why_not_ = "network namespaces need root (CI runs as root)";
      return;
    }
    for (const char* program : {"/usr/sbin/sshd", "/usr/bin/ssh-keygen", "/usr/bin/ssh",
                                "/usr/sbin/ip", "/usr/bin/taskset", "/usr/bin/rsync"})
      if (!std::filesystem::exists(program)) {
        why_not_ = std::string(program) + " is missing";
        return;
      }
    const std::filesystem::path root = dir_.root();
    for (const char* key : {"host_key", "user_key"})
      if (!run({"/usr/bin/ssh-keygen", "-q", "-t", "ed25519", "-N", "", "-f",
                (root / key).string()})) {
        why_not_ = "ssh-keygen failed";
        return;
      }
    std::filesystem::copy_file(root / "user_key.pub", root / "authorized_keys");
    std::ofstream(root / "sshd_config")
        << "HostKey " << (root / "host_key").string() << "\nAuthorizedKeysFile "
        << (root / "authorized_keys").string()
        << "\nPermitRootLogin prohibit-password\nPasswordAuthentication no\nStrictModes no\n"
           "UsePAM no\nPidFile none\nMaxStartups 100\nMaxSessions 100\n";
    write_test_ssh(root / "bin", root / "user_key");
    std::error_code ignored;
    std::filesystem::create_directories("/run/sshd", ignored);
    for (size_t i = 0; i < setups.size() && why_not_.empty(); ++i) add_host(i, setups[i]);
  }

  ~NamespaceHosts() {
    for (size_t i = 0; i < hosts_.size(); ++i) {
      kill_host(i);
      hosts_[i].sshd.reset();
      run({"/usr/sbin/ip", "netns", "del", hosts_[i].name});
      run({"/usr/sbin/ip", "link", "del", hosts_[i].veth});
    }
  }
  NamespaceHosts(const NamespaceHosts&) = delete;
  NamespaceHosts& operator=(const NamespaceHosts&) = delete;

  // Empty when every host is up; else why not, for GTEST_SKIP.
  const std::string& why_not() const { return why_not_; }
  size_t size() const { return hosts_.size(); }
  std::string login(size_t i) const { return "root@" + hosts_[i].address; }
  // The test's `ssh` first, which gives the real one the key.
  std::string path_variable() const { return path_with(dir_.root() / "bin"); }
  // The host's home as its sshd sees it.
  std::filesystem::path home(size_t i) const {
    return "/proc/" + std::to_string(hosts_[i].sshd->pid()) + "/root/root";
  }
  // Every process of the host ends at once, its sshd and its sessions among them.
  void kill_host(size_t i) {
    std::string pids = output_of({"/usr/sbin/ip", "netns", "pids", hosts_[i].name});
    std::istringstream words(pids);
    for (pid_t pid; words >> pid;) kill(pid, SIGKILL);
  }
  const std::string& namespace_name(size_t i) const { return hosts_[i].name; }

 private:
  struct Host {
    std::string name, veth, address;
    std::shared_ptr<ChildProcess> sshd;
  };

  bool run(std::vector<std::string> argv) {
    ChildOptions options;
    options.argv = std::move(argv);
    options.output = dir_.root() / "run.txt";
    ChildProcess child(options);
    return child.wait(std::chrono::seconds(20)).exited(0);
  }

  std::string output_of(std::vector<std::string> argv) {
    ChildOptions options;
    options.argv = std::move(argv);
    options.output = dir_.root() / "output.txt";
    ChildProcess child(options);
    child.wait(std::chrono::seconds(20));
    return read_file_bytes(dir_.root() / "output.txt");
  }

  // 198.18.0.0/16 cut into /30s, one for each host of each test process (198.19.0.0/16 is
  // bench/spread_hosts.sh's).
  static std::string address(uint32_t net, int last) {
    const uint32_t a = (198u << 24 | 18u << 16) + net * 4 + uint32_t(last);
    return std::to_string(a >> 24) + "." + std::to_string(a >> 16 & 255) + "." +
           std::to_string(a >> 8 & 255) + "." + std::to_string(a & 255);
  }

  void add_host(size_t i, const NamespaceHostSetup& setup) {
    Host host;
    const std::string tag = std::to_string(getpid()) + "h" + std::to_string(i);
    host.name = "lmd" + tag;
    host.veth = "lv" + tag;
    const uint32_t net = (uint32_t(getpid()) % 4096u) * 4u + uint32_t(i);
    host.address = address(net, 2);
    const std::string ns = host.name;
    if (!run({"/usr/sbin/ip", "netns", "add", ns})) {
      why_not_ = "cannot make a network namespace (ip netns add)";
      return;
    }
    hosts_.push_back(host);
    if (!run({"/usr/sbin/ip", "link", "add", host.veth, "type", "veth", "peer", "name", "eth0",
              "netns", ns}) ||
        !run({"/usr/sbin/ip", "addr", "add", address(net, 1) + "/30", "dev", host.veth}) ||
        !run({"/usr/sbin/ip", "link", "set", host.veth, "up"}) ||
        !run({"/usr/sbin/ip", "netns", "exec", ns, "ip", "addr", "add", host.address + "/30", "dev",
              "eth0"}) ||
        !run({"/usr/sbin/ip", "netns", "exec", ns, "ip", "link", "set", "eth0", "up"}) ||
        !run({"/usr/sbin/ip", "netns", "exec", ns, "ip", "link", "set", "lo", "up"})) {
      why_not_ = "cannot link a network namespace to this one (veth): " +
                 read_file_bytes(dir_.root() / "run.txt");
      return;
    }
    const std::filesystem::path programs = dir_.root() / ("programs" + std::to_string(i));
    std::filesystem::create_directories(programs);
    for (const auto& [name, text] : setup.programs) {
      std::ofstream(programs / name) << text;
      std::filesystem::permissions(programs / name, std::filesystem::perms::owner_all);
    }
    std::string own_mount;
    if (!setup.own_directory.empty()) {
      const std::filesystem::path own = dir_.root() / ("own" + std::to_string(i));
      std::filesystem::create_directories(own);
      for (const auto& [name, text] : setup.own_files) std::ofstream(own / name) << text;
      own_mount = "mount --bind '" + own.string() + "' '" + setup.own_directory + "' && ";
    }
    // ip netns exec gives the command a mount namespace of its own: the mounts are seen by
    // this sshd and its sessions only.
    const std::string start =
        "mount -t tmpfs -o mode=0700 lmdhome /root && mount -t tmpfs lmdbin /usr/local/bin && "
        "cp -p '" +
        programs.string() + "'/. /usr/local/bin/ -r && " + own_mount +
        "exec /usr/sbin/sshd -D -e -f '" + (dir_.root() / "sshd_config").string() + "'";
    ChildOptions options;
    options.argv = {"/usr/sbin/ip", "netns", "exec", ns};
    if (!setup.cores.empty())
      options.argv.insert(options.argv.end(), {"/usr/bin/taskset", "-c", setup.cores});
    options.argv.insert(options.argv.end(), {"/bin/sh", "-c", start});
    options.output = dir_.root() / ("sshd" + std::to_string(i) + ".log");
    hosts_.back().sshd = std::make_shared<ChildProcess>(options);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (
        !run({"/usr/sbin/ip", "netns", "exec", ns, "/bin/sh", "-c", "ss -ltn | grep -q ':22 '"})) {
      if (!hosts_.back().sshd->running() || std::chrono::steady_clock::now() > deadline) {
        why_not_ = "sshd did not start in " + ns + ": " + read_file_bytes(options.output);
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }

  TempDrive dir_;
  std::vector<Host> hosts_;
  std::string why_not_;
};

}  // namespace lmd_test
