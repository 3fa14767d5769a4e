#pragma once
// A built program run as a child process for end-to-end tests: the test's environment less
// the LMD_, display and SDL variables, plus the ones a test gives; standard input from a
// file (/dev/null unless a test names one); standard output and error into files. A child
// still running when its object goes out of scope is killed, so no test leaves one behind.
// With `terminal` the child leads a session of its own on a pseudo-terminal instead, which
// the test reads and types into as a user at that terminal would.
#include <sys/types.h>
#include <termios.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace lmd_test {

struct ChildOptions {
  std::vector<std::string> argv;               // argv[0] is looked up on PATH if it has no slash
  std::vector<std::string> variables;          // NAME=VALUE, added to the cleaned environment
                                               // in place of an inherited NAME
  std::filesystem::path directory;             // working directory; empty: the test's
  std::filesystem::path input = "/dev/null";   // standard input
  std::filesystem::path output = "/dev/null";  // standard output
  std::filesystem::path errors;                // standard error; empty: same as output
  bool terminal = false;  // input, output and error (unless `errors` names a file) on a
                          // pseudo-terminal that is the child's controlling terminal
};

struct ChildOutcome {
  int status = -1;  // as waitpid gives it
  std::string error_output;
  bool exited(int code) const;
  bool signalled(int signal) const;
};

std::ostream& operator<<(std::ostream& out, const ChildOutcome& outcome);

class ChildProcess {
 public:
  explicit ChildProcess(ChildOptions options);
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  pid_t pid() const { return pid_; }
  bool running();
  // Asleep in the kernel (state S): a waiting program.
  bool sleeping() const;
  // Waits for the end; after `limit` the child is killed and the test fails.
  ChildOutcome wait(std::chrono::milliseconds limit = std::chrono::seconds(20));
  // The exit status as waitpid gives it, or none when `limit` passed first.
  std::optional<int> wait_for(std::chrono::milliseconds limit);
  // SIGTERM, then SIGKILL if it has not ended within two seconds.
  void stop();
  void kill_now();

  // With a terminal: what the child wrote to it so far, waiting up to `limit` until `text`
  // shows `count` times; false if it did not.
  bool await_terminal(const std::string& text, size_t count, std::chrono::milliseconds limit);
  const std::string& terminal_output() const { return terminal_output_; }
  // Keys typed at the terminal: "\x03" is Ctrl-C, which the terminal turns into SIGINT for
  // its foreground process group.
  void type(const std::string& keys);
  // With a terminal: its modes as the child has set them; none without one.
  std::optional<termios> terminal_modes() const;

 private:
  void read_terminal(std::chrono::milliseconds limit);

  ChildOptions options_;
  pid_t pid_ = -1;
  bool reaped_ = false;
  int status_ = -1;
  int terminal_ = -1;
  std::string terminal_output_;
};

std::string read_file_bytes(const std::filesystem::path& path);
// The path of a program built beside the tests.
std::string built_program(const std::string& name);

}  // namespace lmd_test
