#include "runner/host_program.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "runner/batch_signals.h"

namespace runner {

namespace {

class Pipe {
 public:
  Pipe() {
    if (::pipe2(fds_, O_CLOEXEC) != 0) fds_[0] = fds_[1] = -1;
  }
  ~Pipe() {
    close_read();
    close_write();
  }
  Pipe(const Pipe&) = delete;
  Pipe& operator=(const Pipe&) = delete;
  bool ok() const { return fds_[0] >= 0; }
  int read_end() const { return fds_[0]; }
  int write_end() const { return fds_[1]; }
  void close_read() {
    if (fds_[0] >= 0) ::close(fds_[0]);
    fds_[0] = -1;
  }
  void close_write() {
    if (fds_[1] >= 0) ::close(fds_[1]);
    fds_[1] = -1;
  }

 private:
  int fds_[2] = {-1, -1};
};

}  // namespace

HostRun run_host_program(const std::string& program, const std::vector<std::string>& arguments,
                         const std::string& directory,
                         const std::vector<std::string>& environment) {
  HostRun run;
  std::vector<std::string> args{program};
  args.insert(args.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv, envp;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  std::vector<std::string> env = environment;
  for (std::string& entry : env) envp.push_back(entry.data());
  envp.push_back(nullptr);

  // The child reports a failed chdir or exec through the pipe; a successful exec closes it.
  Pipe report;
  if (!report.ok()) {
    run.error = std::strerror(errno);
    return run;
  }
  ProgramStart start;
  pid_t runner = ::getpid();
  // vfork: the child borrows the runner's memory until its exec instead of copying it, which
  // a fork pays for twice (the copy, then its undoing at the exec). Until the exec the child
  // makes system calls only and writes nothing but its own stack.
  pid_t pid = ::vfork();
  if (pid < 0) {
    run.error = std::strerror(errno);
    return run;
  }
  if (pid == 0) {
    start.prepare_child(runner);
    int failure = 0;
    if (::chdir(directory.c_str()) != 0)
      failure = errno;
    else
      ::execve(program.c_str(), argv.data(), envp.data());
    if (failure == 0) failure = errno;
    ssize_t ignored_result = ::write(report.write_end(), &failure, sizeof failure);
    (void)ignored_result;
    ::_exit(127);
  }
  start.started(pid);
  report.close_write();
  int failure = 0;
  ssize_t got;
  do {
    got = ::read(report.read_end(), &failure, sizeof failure);
  } while (got < 0 && errno == EINTR);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (got == static_cast<ssize_t>(sizeof failure)) {
    run.error = std::strerror(failure);
    return run;
  }
  run.started = true;
  if (WIFEXITED(status)) {
    run.exit_code = WEXITSTATUS(status);
  } else if (WIFSIGNALED(status)) {
    run.signal = WTERMSIG(status);
    run.exit_code = 128 + run.signal;
  }
  return run;
}

}  // namespace runner
