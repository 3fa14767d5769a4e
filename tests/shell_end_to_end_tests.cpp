// The built lmd as the start batch runs it: headless, driven by input scripts, with C:
// mapped to a temporary directory and the working directory inside it. What crosses the
// process boundary is checked: the exit code, LMD.CFG and standard error.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "temp_drive.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using lmd_test::read_bytes;

constexpr const char* DEFAULT_LINE = " +i*.POV +o*.TGA +w160 +h100 -a +q2 -f -v +d +b30 +c +p +x";
constexpr auto RUN_LIMIT = std::chrono::seconds(20);

struct Outcome {
  int status = -1;  // as waitpid gives it
  std::string error_output;
  bool exited(int code) const { return WIFEXITED(status) && WEXITSTATUS(status) == code; }
};

std::ostream& operator<<(std::ostream& out, const Outcome& run) {
  if (WIFEXITED(run.status))
    out << "exit code " << WEXITSTATUS(run.status);
  else if (WIFSIGNALED(run.status))
    out << "signal " << WTERMSIG(run.status);
  return out << ", stderr: " << run.error_output;
}

class ShellProcess {
 public:
  // `variables` replace the LMD_* and display variables of this process's environment.
  ShellProcess(const fs::path& dir, const std::vector<std::string>& args,
               const std::vector<std::string>& variables)
      : stderr_path_(dir.parent_path() / "stderr.txt") {
    std::vector<std::string> env;
    for (char** entry = environ; *entry; ++entry) {
      std::string text = *entry;
      if (text.rfind("LMD_", 0) == 0 || text.rfind("DISPLAY=", 0) == 0 ||
          text.rfind("WAYLAND_DISPLAY=", 0) == 0 || text.rfind("SDL_", 0) == 0)
        continue;
      env.push_back(text);
    }
    env.insert(env.end(), variables.begin(), variables.end());
    std::string binary = std::string(LMD_BINARY_DIR) + "/lmd";
    std::vector<std::string> argv_text = {binary};
    argv_text.insert(argv_text.end(), args.begin(), args.end());

    std::vector<char*> argv, envp;
    for (std::string& a : argv_text) argv.push_back(a.data());
    argv.push_back(nullptr);
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    pid_ = fork();
    if (pid_ == 0) {
      int err = open(stderr_path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      int null = open("/dev/null", O_RDWR);
      if (err < 0 || null < 0 || chdir(dir.c_str()) != 0) _exit(127);
      dup2(null, 0);
      dup2(null, 1);
      dup2(err, 2);
      execve(argv[0], argv.data(), envp.data());
      _exit(127);
    }
  }
  ~ShellProcess() {
    if (pid_ > 0 && !reaped_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }

  pid_t pid() const { return pid_; }
  // The end of the run, or a kill when it takes longer than any run should.
  Outcome wait() {
    Outcome run;
    auto deadline = std::chrono::steady_clock::now() + RUN_LIMIT;
    while (!reaped_) {
      pid_t done = waitpid(pid_, &run.status, WNOHANG);
      if (done == pid_) {
        reaped_ = true;
      } else if (std::chrono::steady_clock::now() > deadline) {
        ADD_FAILURE() << "lmd did not end; killed";
        kill(pid_, SIGKILL);
        waitpid(pid_, &run.status, 0);
        reaped_ = true;
      } else {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      }
    }
    run.error_output = read_bytes(stderr_path_);
    return run;
  }
  bool running() {
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) != pid_) return true;
    reaped_ = true;
    return false;
  }
  // Waiting in the event loop: asleep in the idle call.
  bool sleeping() {
    std::ifstream stat("/proc/" + std::to_string(pid_) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    size_t paren = text.rfind(')');
    return paren != std::string::npos && paren + 2 < text.size() && text[paren + 2] == 'S';
  }

 private:
  fs::path stderr_path_;
  pid_t pid_ = -1;
  bool reaped_ = false;
};

class ShellEndToEndTest : public ::testing::Test {
 protected:
  // Runs lmd headless with `script` as its input.
  Outcome run_script(const std::string& script, const std::vector<std::string>& args = {}) {
    fs::path script_path = drive.root() / "input.txt";
    std::ofstream(script_path) << script;
    ShellProcess shell(drive.work(), args,
                       {"LMD_VIDEO=headless", "LMD_INPUT=" + script_path.string(),
                        "LMD_DRIVES=C=" + drive.root().string()});
    return shell.wait();
  }

  lmd_test::TempDrive drive{"end_to_end"};
};

struct ScriptCase {
  const char* name;
  const char* script;
  std::vector<std::string> args;
  int exit_code;
  const char* line;  // LMD.CFG afterwards; null: no file
};

TEST_F(ShellEndToEndTest, KeyBindingsEndWithTheirCodeAndFile) {
  const ScriptCase cases[] = {
      {"F10", "key F10\n", {}, 1, DEFAULT_LINE},
      {"Alt-R", "key Alt+R\n", {}, 1, DEFAULT_LINE},
      {"F9", "key F9\n", {}, 2, DEFAULT_LINE},
      {"Alt-P", "key Alt+P\n", {}, 2, DEFAULT_LINE},
      {"Esc", "key Esc\n", {}, 0, nullptr},
      {"Alt-E", "key Alt+E\n", {}, 0, nullptr},
      {"Ctrl-Break does not end it", "key Ctrl+Break\nkey F10\n", {}, 1, DEFAULT_LINE},
      {"Ctrl-C is a key without a binding", "key Ctrl+C\nkey F9\n", {}, 2, DEFAULT_LINE},
      {"other keys do nothing",
       "type hello 1\nkey Enter\nkey F1\nkey Up\nkey Esc\n",
       {},
       0,
       nullptr},
      {"arguments change nothing",
       "key F10\n",
       {"F9", "--preview", "/x", "lmd.cfg"},
       1,
       DEFAULT_LINE},
      {"a key without a binding leaves it waiting", "key a\n", {}, 124, nullptr},
  };
  for (const ScriptCase& c : cases) {
    fs::remove(drive.option_file());
    Outcome run = run_script(c.script, c.args);
    EXPECT_TRUE(run.exited(c.exit_code)) << c.name << ": " << run;
    if (c.line)
      EXPECT_EQ(read_bytes(drive.option_file()), c.line) << c.name;
    else
      EXPECT_FALSE(fs::exists(drive.option_file())) << c.name;
  }
}

TEST_F(ShellEndToEndTest, AnExistingOptionFileIsReplaced) {
  std::ofstream(drive.option_file()) << std::string(500, 'X') << "\r\n";
  Outcome run = run_script("key F10\n");
  EXPECT_TRUE(run.exited(1)) << run;
  EXPECT_EQ(read_bytes(drive.option_file()), DEFAULT_LINE);
}

TEST_F(ShellEndToEndTest, AnUnwritableOptionFileKeepsTheShellRunning) {
  fs::create_directory(drive.option_file());
  Outcome run = run_script("key F10\nkey F9\nkey Esc\n");
  EXPECT_TRUE(run.exited(0)) << run;
  EXPECT_EQ(run.error_output.rfind("lmd: cannot write LMD.CFG: ", 0), 0u) << run;
  EXPECT_EQ(std::count(run.error_output.begin(), run.error_output.end(), '\n'), 2) << run;
}

TEST_F(ShellEndToEndTest, WithoutGraphicsItSaysSoAndEndsWithZero) {
  ShellProcess shell(drive.work(), {}, {"LMD_DRIVES=C=" + drive.root().string()});
  Outcome run = shell.wait();
  EXPECT_TRUE(run.exited(0)) << run;
  EXPECT_EQ(run.error_output.rfind("lmd: cannot start the graphics: ", 0), 0u) << run;
  EXPECT_EQ(std::count(run.error_output.begin(), run.error_output.end(), '\n'), 1) << run;
}

TEST_F(ShellEndToEndTest, SigintDoesNotEndIt) {
  // No script: headless on real time, waiting until it is ended.
  ShellProcess shell(drive.work(), {},
                     {"LMD_VIDEO=headless", "LMD_DRIVES=C=" + drive.root().string()});
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (shell.running() && !shell.sleeping() && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  // Let it settle in its loop before the signals.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  ASSERT_TRUE(shell.running());
  for (int i = 0; i < 3; ++i) {
    kill(shell.pid(), SIGINT);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  EXPECT_TRUE(shell.running()) << "SIGINT ended the shell";
  kill(shell.pid(), SIGTERM);
  Outcome run = shell.wait();
  EXPECT_TRUE(WIFSIGNALED(run.status) && WTERMSIG(run.status) == SIGTERM) << run;
}

}  // namespace
