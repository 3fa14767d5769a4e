// The adapter's reading of POV-Ray's status stream, end to end with a stub POV-Ray: its
// bytes pass unchanged into a log, become a bar on a terminal (a pseudo-terminal here), and
// an interrupt ends the stub with its own exit code and takes the bar away.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/temp_drive.h"
#include "tests/support/terminal_replay.h"

namespace {

namespace fs = std::filesystem;
using lmd_test::read_bytes;

// A POV-Ray stand-in: writes its arguments one a line to ARGS, then the file STDERR to
// standard error. With STUB_WAIT set it then says so in the file WAITING and waits for
// SIGINT, which ends it with exit code 2 as it ends POV-Ray 3.7.
constexpr const char* STUB =
    "#!/bin/sh\n"
    "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > ARGS\n"
    "cat STDERR >&2\n"
    "if [ -n \"$STUB_WAIT\" ]; then\n"
    "  trap 'echo \"Render cancelled by user\" >&2; exit 2' INT\n"
    "  touch WAITING\n"
    "  while :; do sleep 0.05; done\n"
    "fi\n"
    "exit 0\n";

// What POV-Ray 3.7 writes, shortened: progress ends with CR, the rest with LF.
constexpr const char* STATUS_BYTES =
    "Persistence of Vision(tm) Ray Tracer Version 3.7\n"
    "==== [Parsing...] ==========================================================\n"
    "Parsing 2K tokens\r"
    "Parse Warning: assumed_gamma not specified\n"
    "==== [Rendering...] ========================================================\n"
    "Rendered 1024 of 19200 pixels (5%)\r"
    "Rendered 9600 of 19200 pixels (50%)\r"
    "Rendered 19200 of 19200 pixels (100%)\r"
    "\n"
    "Render Statistics\r\n"
    "POV-Ray finished\n"
    "an unended last line";

// Gives each test a stub in place of POV-Ray, the bytes the stub is to write and an option file.
// Tests that need another behaviour overwrite the stub or STDERR before they start the adapter.
class PovrayAdapterStatusTest : public ::testing::Test {
 protected:
  void SetUp() override {
    stub_ = drive.root() / "stub" / "povray";
    fs::create_directories(stub_.parent_path());
    std::ofstream(stub_) << STUB;
    // A newly written file is not executable, and the stub has to be started as a program.
    fs::permissions(stub_, fs::perms::owner_all);
    std::ofstream(drive.work() / "STDERR", std::ios::binary) << STATUS_BYTES;
    // The option file says -v, which lets the tests tell whether the adapter adds a +v of its own.
    std::ofstream(drive.work() / "LMD.CFG")
        << " +iCHESS.POV +oCHESS.TGA +w160 +h120 -a +q9 -f -v +d +b30 +c +p +x";
  }

  // Reads back what the stub was started with, one argument a line. The result is empty when the
  // stub never ran.
  std::vector<std::string> stub_arguments() const {
    std::vector<std::string> lines;
    std::ifstream file(drive.work() / "ARGS");
    for (std::string line; std::getline(file, line);) lines.push_back(line);
    return lines;
  }

  lmd_test::TempDrive drive{"adapter_status"};
  fs::path stub_;
};

TEST_F(PovrayAdapterStatusTest, IntoALogEveryBytePassesUnchangedAndNoBarIsAdded) {
  lmd_test::ChildOptions options;
  options.argv = {lmd_test::built_program("adapter/povray"), "lmd.cfg"};
  options.variables = {"LMD_POVRAY=" + stub_.string()};
  options.directory = drive.work();
  // Standard error goes to a file here, so the adapter sees no terminal and must treat it as a
  // log.
  options.errors = drive.root() / "stderr.txt";
  lmd_test::ChildProcess adapter(options);
  lmd_test::ChildOutcome outcome = adapter.wait();
  ASSERT_TRUE(outcome.exited(0)) << outcome;
  // The adapter's own note (no DISPLAY) comes first, then POV-Ray's bytes as they were.
  const std::string note_end = "a key that nobody presses\n";
  size_t after_note = outcome.error_output.find(note_end);
  // Has to stop the test when the note is missing, as npos plus a length would give a meaningless
  // offset below.
  ASSERT_NE(after_note, std::string::npos) << outcome;
  // The whole remainder is compared, so the carriage returns, the CR LF pair and the last line
  // without an end must all arrive untouched.
  EXPECT_EQ(outcome.error_output.substr(after_note + note_end.size()), STATUS_BYTES);
  std::vector<std::string> args = stub_arguments();
  EXPECT_EQ(std::count(args.begin(), args.end(), "+v"), 0) << "no +v added for a log";
}

// The adapter on a pseudo-terminal, its output collected from the master side.
class OnATerminal {
 public:
  // Starts argv[0] in directory on a terminal of its own. execv does not search PATH, and the
  // directory is changed first, so argv[0] has to be a full path.
  OnATerminal(const std::vector<std::string>& argv, const std::vector<std::string>& variables,
              const fs::path& directory) {
    struct winsize size {};
    // A fixed size keeps the drawn bar independent of the terminal the tests are run from.
    size.ws_col = 100;
    size.ws_row = 30;
    // forkpty gives the child the other end as standard input, output and error and as its
    // controlling terminal. The last is what turns a typed Ctrl-C into SIGINT.
    pid_ = forkpty(&master_, nullptr, nullptr, &size);
    if (pid_ == 0) {
      if (chdir(directory.c_str()) != 0) _exit(127);
      int null = open("/dev/null", O_RDONLY);
      // Only standard input is moved away; output and error stay on the terminal, and so does the
      // controlling terminal.
      if (null >= 0) dup2(null, 0);
      // putenv keeps the pointer and makes no copy. That is enough here, as the strings live until
      // execv replaces the process.
      for (const std::string& variable : variables) putenv(const_cast<char*>(variable.c_str()));
      unsetenv("DISPLAY");
      std::vector<char*> args;
      for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
      // execv finds the end of the arguments by this null pointer.
      args.push_back(nullptr);
      execv(args[0], args.data());
      // Reached only when execv fails; 127 is the code a shell gives for a command it cannot find.
      _exit(127);
    }
    // Without this, the read loop in drain would block once the output so far had been taken.
    fcntl(master_, F_SETFL, O_NONBLOCK);
  }
  ~OnATerminal() {
    // After a successful wait the pid is free for the system to reuse, so a reaped child must not
    // be signalled. Otherwise it is killed and then waited for, so that no zombie remains.
    if (pid_ > 0 && !reaped_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, &status_, 0);
    }
    if (master_ >= 0) close(master_);
  }
  // A copy would kill the same child and close the same descriptor a second time.
  OnATerminal(const OnATerminal&) = delete;
  OnATerminal& operator=(const OnATerminal&) = delete;

  bool started() const { return pid_ > 0 && master_ >= 0; }
  int master() const { return master_; }

  // Collects output until the adapter ends; false if it does not within `limit`.
  bool wait(std::chrono::milliseconds limit = std::chrono::seconds(20)) {
    auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
      // Output has to be read while waiting: once the terminal's buffer is full the adapter blocks
      // in its write and would never end.
      drain(50);
      if (!reaped_ && waitpid(pid_, &status_, WNOHANG) == pid_) reaped_ = true;
      if (reaped_) {
        // Takes what was written between the last drain and the end of the child, such as the
        // bytes that remove the bar.
        drain(50);
        return true;
      }
    }
    return false;
  }
  // Waits up to wait_ms for output to begin, then takes all there is and returns, so it can come
  // back well before the time is up.
  void drain(int wait_ms) {
    struct pollfd wanted {
      master_, POLLIN, 0
    };
    if (poll(&wanted, 1, wait_ms) <= 0) return;
    char buffer[4096];
    ssize_t n;
    // The loop ends on the error that an empty non-blocking terminal gives, and equally on the one
    // that follows when the other end has been closed.
    while ((n = read(master_, buffer, sizeof buffer)) > 0)
      output_.append(buffer, static_cast<size_t>(n));
  }
  const std::string& output() const { return output_; }
  // The raw status from waitpid, to be taken apart with WIFEXITED and WEXITSTATUS; it means
  // something only after wait has returned true.
  int status() const { return status_; }

 private:
  pid_t pid_ = -1;
  int master_ = -1;
  int status_ = -1;
  bool reaped_ = false;
  std::string output_;
};

TEST_F(PovrayAdapterStatusTest, OnATerminalProgressIsABarAndTheOtherLinesPass) {
  std::vector<std::string> variables = {"LMD_POVRAY=" + stub_.string()};
  OnATerminal adapter({lmd_test::built_program("adapter/povray"), "lmd.cfg"}, variables,
                      drive.work());
  ASSERT_TRUE(adapter.started());
  ASSERT_TRUE(adapter.wait()) << adapter.output();
  EXPECT_TRUE(WIFEXITED(adapter.status()) && WEXITSTATUS(adapter.status()) == 0)
      << adapter.output();

  std::vector<std::string> args = stub_arguments();
  ASSERT_FALSE(args.empty());
  // POV-Ray lets the later of two options win, so the added +v must be the very last argument.
  EXPECT_EQ(args.back(), "+v") << "a later +v wins over the option file's -v";

  const std::string& out = adapter.output();
  EXPECT_EQ(out.find("Rendered "), std::string::npos) << "raw progress shows: " << out;
  // The bar has 30 cells, and 9600 of 19200 pixels is half, so 15 of them are filled.
  EXPECT_NE(out.find("rendering [###############---------------]  50%  9600/19200 px"),
            std::string::npos)
      << out;
  // The raw output still holds text that was later drawn over. Replaying it shows what a user
  // would see, so a line overwritten by the bar is reported missing.
  lmd_test::TerminalScreen screen = lmd_test::play_on_terminal(out);
  for (const char* line : {"Persistence of Vision(tm) Ray Tracer Version 3.7",
                           "Parse Warning: assumed_gamma not specified", "Render Statistics",
                           "POV-Ray finished", "an unended last line"})
    EXPECT_NE(std::find(screen.lines.begin(), screen.lines.end(), line), screen.lines.end())
        << line << " is missing from: " << out;
  EXPECT_EQ(screen.current, "") << "the bar is left behind";
}

TEST_F(PovrayAdapterStatusTest, CtrlCEndsPovRayWithItsCodeAndTakesTheBarAway) {
  std::vector<std::string> variables = {"LMD_POVRAY=" + stub_.string(), "STUB_WAIT=1"};
  // Replaces the usual bytes with a single progress line that has no line feed, so the bar is
  // still showing when the interrupt comes.
  std::ofstream(drive.work() / "STDERR", std::ios::binary)
      << "Rendered 1024 of 19200 pixels (5%)\r";
  OnATerminal adapter({lmd_test::built_program("adapter/povray"), "lmd.cfg"}, variables,
                      drive.work());
  ASSERT_TRUE(adapter.started());
  struct termios before {};
  // On Linux the master side reports the settings of the terminal the adapter runs on.
  ASSERT_EQ(tcgetattr(adapter.master(), &before), 0);
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  // The stub creates WAITING only after it has written its bytes and set its trap. A Ctrl-C sent
  // earlier could end the shell before it can answer with code 2.
  while (!fs::exists(drive.work() / "WAITING") && std::chrono::steady_clock::now() < deadline)
    adapter.drain(20);
  ASSERT_TRUE(fs::exists(drive.work() / "WAITING")) << adapter.output();
  // WAITING can appear before the adapter has drawn the bar, so a little more time is allowed for
  // the 5% to arrive.
  adapter.drain(300);
  ASSERT_NE(adapter.output().find("5%"), std::string::npos) << adapter.output();

  const char ctrl_c = 0x03;
  // Typed at the master side, this byte is turned by the terminal into SIGINT for the foreground
  // process group, as with a real keyboard.
  ASSERT_EQ(write(adapter.master(), &ctrl_c, 1), 1);
  ASSERT_TRUE(adapter.wait()) << "the adapter did not end: " << adapter.output();
  // The adapter has to exit with the stub's code 2. Dying from the signal itself would fail the
  // WIFEXITED part.
  EXPECT_TRUE(WIFEXITED(adapter.status()) && WEXITSTATUS(adapter.status()) == 2)
      << "status " << adapter.status() << ": " << adapter.output();
  lmd_test::TerminalScreen screen = lmd_test::play_on_terminal(adapter.output());
  EXPECT_NE(std::find(screen.lines.begin(), screen.lines.end(), "Render cancelled by user"),
            screen.lines.end())
      << adapter.output();
  // Nothing may be left on the cursor's line, neither the bar nor an echoed ^C.
  EXPECT_EQ(screen.current, "") << adapter.output();
  struct termios after {};
  // The master is still open after the adapter has ended, so the terminal can be asked whether it
  // was left as it was found.
  ASSERT_EQ(tcgetattr(adapter.master(), &after), 0);
  EXPECT_EQ(before.c_lflag, after.c_lflag);
  EXPECT_EQ(before.c_iflag, after.c_iflag);
  EXPECT_EQ(before.c_oflag, after.c_oflag);
}

// Running, not ended (a zombie whose parent is gone counts as ended).
bool alive(pid_t pid) {
  std::string stat = read_bytes("/proc/" + std::to_string(pid) + "/stat");
  // The last parenthesis ends the command name, which may contain others; the state letter stands
  // two places after it.
  size_t paren = stat.rfind(')');
  return paren != std::string::npos && paren + 2 < stat.size() && stat[paren + 2] != 'Z';
}

TEST_F(PovrayAdapterStatusTest, CtrlCStopsASpreadRenderAndWritesNoPicture) {
  if (!fs::exists("/usr/bin/parallel")) GTEST_SKIP() << "GNU parallel is not installed";
  // The strips on this machine run the POV-Ray the adapter found: this stand-in, which
  // writes its pid and waits for the interrupt.
  std::ofstream(stub_) << "#!/bin/sh\n"
                          "trap 'exit 2' INT TERM\n"
                          "echo $$ >> \"$STUB_MARK\"\n"
                          "while :; do sleep 0.05; done\n";
  const fs::path mark = drive.root() / "strips_running";
  // Must exist before the start, because TMPDIR points to it, and its emptiness is checked at the
  // end.
  fs::create_directories(drive.root() / "tmp");
  std::ofstream(drive.work() / "LMD.CFG")
      << " +iCHESS.POV +oCHESS.TGA +w160 +h120 -a +q9 +ft -v -d +b30 +c +p +x";
  OnATerminal adapter({lmd_test::built_program("adapter/povray"), "lmd.cfg"},
                      {"LMD_POVRAY=" + stub_.string(), "LMD_RENDER_HOSTS=2/:", "LMD_SPREAD=always",
                       "STUB_MARK=" + mark.string(), "TMPDIR=" + (drive.root() / "tmp").string()},
                      drive.work());
  ASSERT_TRUE(adapter.started());
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (read_bytes(mark).empty() && std::chrono::steady_clock::now() < deadline) adapter.drain(20);
  ASSERT_TRUE(fs::exists(mark)) << adapter.output();
  // One strip has reported by now; this leaves a little time for another to start, so that the
  // interrupt meets a render well under way.
  adapter.drain(300);

  const char ctrl_c = 0x03;
  ASSERT_EQ(write(adapter.master(), &ctrl_c, 1), 1);
  ASSERT_TRUE(adapter.wait()) << "the adapter did not end: " << adapter.output();
  EXPECT_TRUE(WIFEXITED(adapter.status()) && WEXITSTATUS(adapter.status()) == 2)
      << "status " << adapter.status() << ": " << adapter.output();
  EXPECT_NE(adapter.output().find("interrupted: no picture was written"), std::string::npos)
      << adapter.output();
  EXPECT_EQ(lmd_test::play_on_terminal(adapter.output()).current, "") << adapter.output();
  // The options name CHESS.TGA, so a picture put together from unfinished strips would turn up
  // here.
  EXPECT_FALSE(fs::exists(drive.work() / "CHESS.TGA"));
  std::ifstream pids(mark);
  for (pid_t pid; pids >> pid;) EXPECT_FALSE(alive(pid)) << "strip " << pid << " still runs";
  // Checked after the adapter has ended, so clearing up must be finished before it exits.
  EXPECT_TRUE(fs::is_empty(drive.root() / "tmp")) << "the strips' directory is left behind";
}

TEST_F(PovrayAdapterStatusTest, APovRayThatLeavesAChildHoldingItsOutputStillEnds) {
  // The child keeps POV-Ray's standard error open long after POV-Ray itself has ended.
  std::ofstream(stub_) << "#!/bin/sh\n"
                          "echo 'POV-Ray finished' >&2\n"
                          "sleep 30 &\n"
                          "echo $! > HOLDER\n"
                          "exit 3\n";
  lmd_test::ChildOptions options;
  options.argv = {lmd_test::built_program("adapter/povray"), "lmd.cfg"};
  options.variables = {"LMD_POVRAY=" + stub_.string()};
  options.directory = drive.work();
  options.errors = drive.root() / "stderr.txt";
  lmd_test::ChildProcess adapter(options);
  // The limit is well below the 30 seconds of the sleep. An adapter that read standard error to
  // its end, instead of watching for POV-Ray to exit, would run into it.
  lmd_test::ChildOutcome outcome = adapter.wait(std::chrono::seconds(10));
  pid_t holder = 0;
  std::ifstream(drive.work() / "HOLDER") >> holder;
  // Done before the checks, so the sleep is ended even when they fail. The test for a positive pid
  // matters: kill with 0 would hit the test program's own process group.
  if (holder > 0) kill(holder, SIGKILL);
  // Code 3 is used by no other stub here, so it shows that the code is passed on and not made up
  // by the adapter.
  EXPECT_TRUE(outcome.exited(3)) << outcome;
  EXPECT_NE(outcome.error_output.find("POV-Ray finished\n"), std::string::npos) << outcome;
}

TEST_F(PovrayAdapterStatusTest, AnInterruptSentToTheAdapterAloneReachesPovRay) {
  lmd_test::ChildOptions options;
  options.argv = {lmd_test::built_program("adapter/povray"), "lmd.cfg"};
  options.variables = {"LMD_POVRAY=" + stub_.string(), "STUB_WAIT=1"};
  options.directory = drive.work();
  options.errors = drive.root() / "stderr.txt";
  lmd_test::ChildProcess adapter(options);
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  // Waits for the trap to be in place, as the stub sets it before it creates WAITING.
  while (!fs::exists(drive.work() / "WAITING") && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_TRUE(fs::exists(drive.work() / "WAITING"));
  // Unlike Ctrl-C on a terminal, this reaches one process only, so the stub hears of it only if
  // the adapter passes it on.
  kill(adapter.pid(), SIGINT);
  lmd_test::ChildOutcome outcome = adapter.wait();
  // Code 2 and the message below come from the stub's trap, which shows that it was interrupted
  // and could finish in its own way.
  EXPECT_TRUE(outcome.exited(2)) << outcome;
  EXPECT_NE(outcome.error_output.find("Render cancelled by user\n"), std::string::npos) << outcome;
}

}  // namespace
