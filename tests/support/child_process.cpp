/*
 * Starts a program with fork and execvpe and follows it until its status is collected. The
 * constructor prepares arguments and environment, then wires the child either to files or to a
 * pseudo-terminal whose controlling end the parent keeps. Later calls share pid_, status_ and
 * reaped_: whichever of them collects the child stores its status and sets reaped_, after which
 * nothing signals or waits for that pid again. Waiting on a terminal child also gathers its output
 * into terminal_output_, which await_terminal searches.
 */
#include "tests/support/child_process.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

extern char** environ;

namespace lmd_test {

namespace {

bool inherited(const std::string& entry) {
  // DISPLAY= and WAYLAND_DISPLAY= include the equals sign and so match one variable each; LMD_ and
  // SDL_ match whole families.
  for (const char* prefix : {"LMD_", "DISPLAY=", "WAYLAND_DISPLAY=", "SDL_"})
    if (entry.rfind(prefix, 0) == 0) return false;
  return true;
}

// A variable the test gives replaces the inherited one of that name.
bool given(const std::vector<std::string>& variables, const std::string& entry) {
  // The name keeps its equals sign, so a given TMPDIR=/x replaces TMPDIR=/tmp but leaves
  // TMPDIR2=/y alone.
  std::string name = entry.substr(0, entry.find('=') + 1);
  for (const std::string& variable : variables)
    if (variable.rfind(name, 0) == 0) return true;
  return false;
}

}  // namespace

// waitpid packs the code into the status, on Linux exit code 2 as 512, so it has to be unpacked.
// The initial -1 counts as neither an exit nor a signal.
bool ChildOutcome::exited(int code) const {
  return WIFEXITED(status) && WEXITSTATUS(status) == code;
}

bool ChildOutcome::signalled(int signal) const {
  return WIFSIGNALED(status) && WTERMSIG(status) == signal;
}

std::ostream& operator<<(std::ostream& out, const ChildOutcome& outcome) {
  if (WIFEXITED(outcome.status))
    out << "exit code " << WEXITSTATUS(outcome.status);
  else if (WIFSIGNALED(outcome.status))
    out << "signal " << WTERMSIG(outcome.status);
  return out << ", stderr: " << outcome.error_output;
}

ChildProcess::ChildProcess(ChildOptions options) : options_(std::move(options)) {
  std::vector<std::string> env;
  for (char** entry = environ; *entry; ++entry)
    if (inherited(*entry) && !given(options_.variables, *entry)) env.emplace_back(*entry);
  env.insert(env.end(), options_.variables.begin(), options_.variables.end());
  std::vector<std::string> args = options_.argv;
  // These pointers lead into args and env, so neither vector may change between here and the exec.
  std::vector<char*> argv, envp;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::string errors = (options_.errors.empty() ? options_.output : options_.errors).string();
  std::string output = options_.output.string();
  std::string directory = options_.directory.string();
  std::string input = options_.input.string();

  int terminal_child = -1;
  if (options_.terminal && openpty(&terminal_, &terminal_child, nullptr, nullptr, nullptr) != 0)
    ADD_FAILURE() << "no pseudo-terminal: " << std::strerror(errno);
  pid_ = fork();
  if (pid_ == 0 && options_.terminal) {
    int err = options_.errors.empty() ? terminal_child
                                      : open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // Order matters: only a session leader can take a controlling terminal, so setsid comes before
    // TIOCSCTTY. _exit skips the exit handlers and stream buffers copied from the test process.
    if (terminal_child < 0 || err < 0 || setsid() < 0 || ioctl(terminal_child, TIOCSCTTY, 0) != 0)
      _exit(127);
    if (!directory.empty() && chdir(directory.c_str()) != 0) _exit(127);
    dup2(terminal_child, 0);
    dup2(terminal_child, 1);
    dup2(err, 2);
    close(terminal_);
    execvpe(argv[0], argv.data(), envp.data());
    _exit(127);
  }
  // While the parent held this end open, reading the controlling end would never report that the
  // child is gone.
  if (terminal_child >= 0) close(terminal_child);
  if (pid_ == 0) {
    int in = open(input.c_str(), O_RDONLY);
    int out = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // Output and errors going to one file share a descriptor and thus one offset; two separate
    // opens would overwrite each other's text. Files are opened before chdir, so relative paths
    // start from the test's directory.
    int err = errors == output ? out : open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in < 0 || out < 0 || err < 0) _exit(127);
    if (!directory.empty() && chdir(directory.c_str()) != 0) _exit(127);
    dup2(in, 0);
    dup2(out, 1);
    dup2(err, 2);
    execvpe(argv[0], argv.data(), envp.data());
    _exit(127);
  }
}

ChildProcess::~ChildProcess() {
  // The child is stopped first because waiting for it still reads the terminal.
  stop();
  if (terminal_ >= 0) close(terminal_);
}

void ChildProcess::read_terminal(std::chrono::milliseconds limit) {
  pollfd ready{terminal_, POLLIN, 0};
  if (poll(&ready, 1, static_cast<int>(limit.count())) <= 0) return;
  char buffer[4096];
  ssize_t got = read(terminal_, buffer, sizeof buffer);
  if (got > 0)
    terminal_output_.append(buffer, static_cast<size_t>(got));
  else  // the child has closed it: nothing more comes
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

bool ChildProcess::await_terminal(const std::string& text, size_t count,
                                  std::chrono::milliseconds limit) {
  auto deadline = std::chrono::steady_clock::now() + limit;
  for (;;) {
    // Counts from the start of all output so far, without overlaps, so count is a total and not
    // the number of new appearances.
    size_t seen = 0;
    for (size_t at = terminal_output_.find(text); at != std::string::npos;
         at = terminal_output_.find(text, at + text.size()))
      ++seen;
    if (seen >= count) return true;
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0 || terminal_ < 0) return false;
    read_terminal(std::min(left, std::chrono::milliseconds(100)));
  }
}

void ChildProcess::type(const std::string& keys) {
  ASSERT_GE(terminal_, 0) << "the child has no terminal";
  ASSERT_EQ(write(terminal_, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
}

std::optional<termios> ChildProcess::terminal_modes() const {
  termios modes{};
  // A pseudo-terminal's modes are its pair's: the controller reads what the child set.
  if (terminal_ < 0 || tcgetattr(terminal_, &modes) != 0) return std::nullopt;
  return modes;
}

void ChildProcess::stop() {
  // The guard matters: kill with pid -1 would signal every process it may reach, and a reaped pid
  // may belong to another process.
  if (pid_ <= 0 || reaped_) return;
  kill(pid_, SIGTERM);
  if (!wait_for(std::chrono::seconds(2))) kill_now();
}

std::optional<int> ChildProcess::wait_for(std::chrono::milliseconds limit) {
  auto deadline = std::chrono::steady_clock::now() + limit;
  while (running()) {
    if (std::chrono::steady_clock::now() > deadline) return std::nullopt;
    // A child on a terminal must not block writing to it while the test waits.
    if (terminal_ >= 0)
      read_terminal(std::chrono::milliseconds(5));
    else
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return status_;
}

void ChildProcess::kill_now() {
  if (pid_ <= 0 || reaped_) return;
  kill(pid_, SIGKILL);
  waitpid(pid_, &status_, 0);
  reaped_ = true;
}

bool ChildProcess::running() {
  if (reaped_) return false;
  if (waitpid(pid_, &status_, WNOHANG) != pid_) return true;
  reaped_ = true;
  return false;
}

bool ChildProcess::sleeping() const {
  std::ifstream stat("/proc/" + std::to_string(pid_) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  // The program name stands in parentheses and may itself contain some, hence the last one. In "41
  // (lmd) S 1" it is at 7 and the state at 9. An unreadable file gives false.
  size_t paren = text.rfind(')');
  return paren != std::string::npos && paren + 2 < text.size() && text[paren + 2] == 'S';
}

ChildOutcome ChildProcess::wait(std::chrono::milliseconds limit) {
  if (!wait_for(limit)) {
    ADD_FAILURE() << options_.argv[0] << " did not end; killed";
    kill_now();
  }
  ChildOutcome outcome;
  outcome.status = status_;
  outcome.error_output =
      read_file_bytes(options_.errors.empty() ? options_.output : options_.errors);
  return outcome;
}

std::string read_file_bytes(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  // A file that is missing or empty yields an empty string.
  text << file.rdbuf();
  return text.str();
}

std::string built_program(const std::string& name) {
  return std::string(LMD_BINARY_DIR) + "/" + name;
}

}  // namespace lmd_test
