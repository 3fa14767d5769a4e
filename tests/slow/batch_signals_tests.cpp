// The built lmdbat and the signals of a batch run: Ctrl-C asks DOS's question on a
// terminal and ends the batch without one; SIGTERM reaches the running program and ends
// the batch; a killed lmdbat takes its programs with it; a program a signal ended ends the
// batch. Processes are watched in the process table, never waited for by a fixed sleep.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/batch_programs_fixture.h"

namespace {

namespace fs = std::filesystem;
using lmd_test::BatchProgramsTest;
using lmd_test::read_bytes;
using lmd_test::START_BAT;
using std::chrono::seconds;

constexpr const char* QUESTION = "Terminate batch job (Y/N)? ";

// The state letter of /proc/PID/stat; none once the process is gone.
std::optional<char> process_state(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  size_t paren = text.rfind(')');
  if (paren == std::string::npos || paren + 2 >= text.size()) return std::nullopt;
  return text[paren + 2];
}

// Gone from the process table, or dead and waiting for whoever reaps it.
bool ended_within(pid_t pid, std::chrono::milliseconds limit) {
  auto deadline = std::chrono::steady_clock::now() + limit;
  for (;;) {
    std::optional<char> state = process_state(pid);
    if (!state || *state == 'Z' || *state == 'X') return true;
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

std::string command_name(pid_t pid) {
  std::ifstream comm("/proc/" + std::to_string(pid) + "/comm");
  std::string name;
  std::getline(comm, name);
  return name;
}

// The child of `parent` named `name`, once it runs; 0 if none came within the limit.
pid_t child_named(pid_t parent, const std::string& name, std::chrono::milliseconds limit) {
  auto deadline = std::chrono::steady_clock::now() + limit;
  do {
    std::ifstream children("/proc/" + std::to_string(parent) + "/task/" + std::to_string(parent) +
                           "/children");
    pid_t child = 0;
    while (children >> child)
      if (command_name(child) == name) return child;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  } while (std::chrono::steady_clock::now() < deadline);
  return 0;
}

// Its handler for SIGINT is in place (SigCgt of /proc/PID/status).
bool catches_sigint(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("SigCgt:", 0) == 0)
      return (std::stoull(line.substr(7), nullptr, 16) & (1ull << (SIGINT - 1))) != 0;
  return false;
}

size_t lines_of(const fs::path& file) { return lmd_test::lines_in(read_bytes(file)); }

class BatchSignalsTest : public BatchProgramsTest {
 protected:
  lmd_test::ChildOptions on_terminal(const std::string& batch,
                                     const std::vector<std::string>& variables = {}) {
    std::ofstream(drive.root() / "START.BAT", std::ios::binary) << batch;
    lmd_test::ChildOptions opts = options({"START.BAT"}, variables);
    opts.terminal = true;
    opts.errors.clear();
    return opts;
  }
  // Ctrl-C until the question has been asked `count` times in all: one that comes just
  // as a program ends is that program's and asks nothing.
  static bool interrupt_and_ask(lmd_test::ChildProcess& child, size_t count) {
    for (int attempt = 0; attempt < 5; ++attempt) {
      child.type("\x03");
      if (child.await_terminal(QUESTION, count, seconds(3))) return true;
    }
    return false;
  }
  // A batch that loops on a failing program, interrupted until DOS's question waits.
  void ask_in_a_loop(std::optional<lmd_test::ChildProcess>& child) {
    fs::remove(drive.root() / "COUNT");
    stub("fails", "echo round >> " + host("COUNT") + "\nexit 127\n");
    child.emplace(on_terminal("@echo off\r\n:AGAIN\r\nfails\r\ngoto AGAIN\r\n"));
    auto deadline = std::chrono::steady_clock::now() + seconds(20);
    while (lines_of(drive.root() / "COUNT") == 0 && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::optional<termios> modes = child->terminal_modes();
    ASSERT_TRUE(modes);
    modes_before_question = *modes;
    ASSERT_TRUE(interrupt_and_ask(*child, 1)) << child->terminal_output();
  }
  termios modes_before_question{};
  void link_built(const std::string& program, const std::string& as) {
    fs::create_symlink(lmd_test::built_program(program), drive.root() / as);
  }
  // The real adapter in C:\POVRAY and a scene that takes POV-Ray a minute at the size
  // the option line asks for.
  void adapter_with_a_slow_scene() {
    fs::remove(drive.root() / "POVRAY" / "povray");
    link_built("adapter/povray", "POVRAY/povray");
    std::ofstream(drive.root() / "LUMIDESK" / "SLOW.POV")
        << "camera { location <0, 2, -6> look_at 0 }\nlight_source { <4, 8, -6> rgb 1 }\n"
           "#for (I, 0, 400) sphere { <mod(I, 20) - 10, div(I, 20) - 10, 4>, 0.6 "
           "pigment { rgb 1 } finish { reflection 0.9 } } #end\n";
  }
  // A round of the shell's stand-in: the first writes an option file and asks for a
  // render, the second quits; each notes itself in the log.
  void shell_that_renders_once(const std::string& option_line) {
    std::ofstream(drive.root() / "LUMIDESK" / "OPTIONS") << option_line;
    stub("LUMIDESK/lmd", "echo lmd >> " + log_path().string() +
                             "\n"
                             "if [ -e OPTIONS ]; then mv OPTIONS LMD.CFG; exit 1; fi\n"
                             "exit 0\n");
  }
};

// The modes that decide how the terminal reads: by lines or by keys, with echo, with the
// keys that signal.
constexpr tcflag_t READING_MODES = ICANON | ECHO | ISIG;

TEST_F(BatchSignalsTest, OnATerminalOneKeyAloneAnswersTheQuestion) {
  enum class Then { Ends, GoesOn, AsksAgain };
  struct Case {
    const char* key;
    Then then;
    const char* echoed;  // what stands after the question once the key is read
  };
  // Ctrl-D is the terminal's end of input; Ctrl-C comes as a key while the question waits.
  const Case cases[] = {
      {"y", Then::Ends, "y\r\n"},   {"Y", Then::Ends, "Y\r\n"}, {"n", Then::GoesOn, "n\r\n"},
      {"N", Then::GoesOn, "N\r\n"}, {"\x04", Then::Ends, ""},   {"\x03", Then::AsksAgain, "\r\n"},
  };

  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::string(c.key)));
    std::optional<lmd_test::ChildProcess> child;
    ASSERT_NO_FATAL_FAILURE(ask_in_a_loop(child));
    const size_t asked = child->terminal_output().rfind(QUESTION) + std::strlen(QUESTION);
    child->type(c.key);
    if (c.then == Then::Ends) {
      lmd_test::ChildOutcome outcome = child->wait();
      EXPECT_TRUE(outcome.exited(130)) << outcome << child->terminal_output();
      EXPECT_EQ(child->terminal_output().substr(asked), c.echoed);
      EXPECT_FALSE(temporary_files_left());
      continue;
    }
    if (c.then == Then::AsksAgain) {
      ASSERT_TRUE(child->await_terminal(QUESTION, 2, seconds(10))) << child->terminal_output();
      EXPECT_EQ(child->terminal_output().substr(asked, 2), c.echoed);
      child->type("y");
      EXPECT_TRUE(child->wait().exited(130)) << child->terminal_output();
      continue;
    }
    const size_t rounds = lines_of(drive.root() / "COUNT");
    auto deadline = std::chrono::steady_clock::now() + seconds(20);
    while (lines_of(drive.root() / "COUNT") <= rounds &&
           std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_GT(lines_of(drive.root() / "COUNT"), rounds) << "the loop goes on";
    EXPECT_TRUE(child->await_terminal(std::string(QUESTION) + c.echoed, 1, seconds(10)))
        << child->terminal_output();
    std::optional<termios> modes = child->terminal_modes();
    ASSERT_TRUE(modes);
    EXPECT_EQ(modes->c_lflag & READING_MODES, READING_MODES) << "the terminal reads lines again";
    ASSERT_TRUE(interrupt_and_ask(*child, 2)) << child->terminal_output();
    child->type("y");
    EXPECT_TRUE(child->wait().exited(130)) << child->terminal_output();
  }
}

// A key that does not answer neither asks again nor goes on: the question waits for Y or N,
// and the keys that would signal (Ctrl-Z, Ctrl-\) are keys like any other while it waits.
TEST_F(BatchSignalsTest, OnATerminalOtherKeysAreIgnored) {
  for (const char* key : {"x", "\r", " ", "1", "\x1b", "\x1a", "\x1c"}) {
    SCOPED_TRACE(testing::PrintToString(std::string(key)));
    std::optional<lmd_test::ChildProcess> child;
    ASSERT_NO_FATAL_FAILURE(ask_in_a_loop(child));
    const size_t asked = child->terminal_output().rfind(QUESTION) + std::strlen(QUESTION);
    const size_t rounds = lines_of(drive.root() / "COUNT");
    child->type(key);
    // Taken for N, the key would let the loop run on with the Y unread: the wait fails.
    child->type("Y");
    lmd_test::ChildOutcome outcome = child->wait();
    EXPECT_TRUE(outcome.exited(130)) << outcome << child->terminal_output();
    EXPECT_EQ(child->terminal_output().substr(asked), "Y\r\n") << "Y answered the one question";
    EXPECT_EQ(lines_of(drive.root() / "COUNT"), rounds) << "no round ran while it asked";
  }
}

// While the question waits the terminal reads keys alone; a signal that ends the batch
// then puts it back as it was.
TEST_F(BatchSignalsTest, OnATerminalASignalWhileItAsksPutsTheTerminalBack) {
  std::optional<lmd_test::ChildProcess> child;
  ASSERT_NO_FATAL_FAILURE(ask_in_a_loop(child));
  const termios before = modes_before_question;
  ASSERT_EQ(before.c_lflag & READING_MODES, READING_MODES);
  std::optional<termios> asking = child->terminal_modes();
  ASSERT_TRUE(asking);
  EXPECT_EQ(asking->c_lflag & READING_MODES, 0u) << "keys alone, no echo, no signals";
  ASSERT_EQ(kill(child->pid(), SIGTERM), 0);
  lmd_test::ChildOutcome outcome = child->wait();
  EXPECT_TRUE(outcome.signalled(SIGTERM)) << outcome << child->terminal_output();
  std::optional<termios> after = child->terminal_modes();
  ASSERT_TRUE(after);
  EXPECT_EQ(after->c_lflag, before.c_lflag);
  EXPECT_EQ(after->c_cc[VMIN], before.c_cc[VMIN]);
  EXPECT_EQ(after->c_cc[VTIME], before.c_cc[VTIME]);
}

TEST_F(BatchSignalsTest, OnATerminalAProgramEndedByCtrlCAndNGoesOnToTheNextLine) {
  stub("sleeper", "touch " + host("started") + "\nexec sleep 30\n");
  lmd_test::ChildProcess child(on_terminal("@echo off\r\nsleeper\r\necho next line\r\n"));
  auto deadline = std::chrono::steady_clock::now() + seconds(20);
  while (!fs::exists(drive.root() / "started") && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_TRUE(interrupt_and_ask(child, 1)) << child.terminal_output();
  child.type("N");
  lmd_test::ChildOutcome outcome = child.wait();
  EXPECT_TRUE(outcome.exited(0)) << outcome;
  EXPECT_TRUE(child.await_terminal("next line", 1, seconds(5))) << child.terminal_output();
  EXPECT_FALSE(child.await_terminal(QUESTION, 2, seconds(0))) << child.terminal_output();
}

// The shell takes Ctrl-C itself and stays. Headless without a script it runs on real time
// until it is ended; SIGTERM then ends it, and with it the batch.
TEST_F(BatchSignalsTest, CtrlCWhileTheShellRunsAsksNothingAndTheShellStays) {
  link_built("lmd", "LUMIDESK/lmd");
  lmd_test::ChildProcess child(on_terminal(START_BAT, {"LMD_VIDEO=headless"}));
  pid_t lmd = child_named(child.pid(), "lmd", seconds(20));
  ASSERT_NE(lmd, 0) << child.terminal_output();
  auto deadline = std::chrono::steady_clock::now() + seconds(20);
  while (!catches_sigint(lmd) && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_TRUE(catches_sigint(lmd)) << "the shell never took Ctrl-C for itself";
  child.type("\x03");
  EXPECT_FALSE(child.await_terminal(QUESTION, 1, seconds(2))) << child.terminal_output();
  EXPECT_NE(process_state(lmd).value_or('Z'), 'Z') << "Ctrl-C ended the shell";
  kill(lmd, SIGTERM);
  lmd_test::ChildOutcome outcome = child.wait(seconds(30));
  EXPECT_TRUE(outcome.exited(128 + SIGTERM)) << outcome << child.terminal_output();
  EXPECT_EQ(child.terminal_output().find(QUESTION), std::string::npos) << child.terminal_output();
  EXPECT_EQ(log(), "") << "POV-Ray never ran";
}

// POV-Ray stops its render at Ctrl-C and the adapter ends with its own code: the batch goes
// on to the shell, and nothing asks.
TEST_F(BatchSignalsTest, PovRayInterruptedInTheStartBatchAsksNothing) {
  adapter_with_a_slow_scene();
  shell_that_renders_once(" +iSLOW.POV -f -d +w1600 +h1200 +a0.0 +r9");
  lmd_test::ChildProcess child(on_terminal(START_BAT));
  ASSERT_TRUE(child.await_terminal("rendering", 1, seconds(60))) << child.terminal_output();
  pid_t adapter = child_named(child.pid(), "povray", seconds(5));
  ASSERT_NE(adapter, 0);
  pid_t povray = child_named(adapter, "povray", seconds(5));
  ASSERT_NE(povray, 0);
  child.type("\x03");
  lmd_test::ChildOutcome outcome = child.wait(seconds(60));
  EXPECT_TRUE(outcome.exited(0)) << outcome << child.terminal_output();
  EXPECT_EQ(child.terminal_output().find(QUESTION), std::string::npos) << child.terminal_output();
  EXPECT_EQ(log(), "lmd\nlmd\n") << "the shell came back after the render";
  EXPECT_TRUE(ended_within(povray, seconds(10)));
}

TEST_F(BatchSignalsTest, WithoutATerminalCtrlCBetweenProgramsEndsTheBatchAtOnce) {
  std::ofstream(drive.root() / "START.BAT") << "@echo off\n:AGAIN\necho a line\ngoto AGAIN\n";
  lmd_test::ChildOptions opts = options({"START.BAT"}, {});
  opts.argv.insert(opts.argv.begin(), "setsid");
  lmd_test::ChildProcess child(opts);
  // Its first output comes after its signals are set up.
  auto deadline = std::chrono::steady_clock::now() + seconds(20);
  while (read_bytes(opts.output).empty() && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_FALSE(read_bytes(opts.output).empty());
  // As the terminal would: to the whole process group, while lmdbat loops on its own.
  ASSERT_EQ(kill(-child.pid(), SIGINT), 0);
  std::optional<int> status = child.wait_for(seconds(10));
  if (!status) kill(-child.pid(), SIGKILL);
  ASSERT_TRUE(status) << "the batch did not end";
  lmd_test::ChildOutcome outcome = child.wait();
  EXPECT_TRUE(outcome.exited(130)) << outcome;
  EXPECT_FALSE(temporary_files_left());
}

// SIGTERM to lmdbat alone reaches the adapter, which stops POV-Ray; a SIGKILL of lmdbat
// leaves the adapter the parent-death signal. Either way nothing of the render is left.
TEST_F(BatchSignalsTest, AnEndedRunnerLeavesNoAdapterOrPovRayRunning) {
  adapter_with_a_slow_scene();
  for (int signal : {SIGTERM, SIGKILL}) {
    shell_that_renders_once(" +iSLOW.POV -f -d +w1600 +h1200 +a0.0 +r9");
    std::ofstream(drive.root() / "START.BAT", std::ios::binary) << START_BAT;
    lmd_test::ChildProcess child(options({"START.BAT"}, {}));
    pid_t adapter = child_named(child.pid(), "povray", seconds(20));
    ASSERT_NE(adapter, 0) << strsignal(signal);
    pid_t povray = child_named(adapter, "povray", seconds(20));
    ASSERT_NE(povray, 0) << strsignal(signal);
    ASSERT_EQ(kill(child.pid(), signal), 0);
    lmd_test::ChildOutcome outcome = child.wait(seconds(30));
    EXPECT_TRUE(outcome.signalled(signal)) << strsignal(signal) << ": " << outcome;
    EXPECT_TRUE(ended_within(adapter, seconds(20))) << strsignal(signal) << ": the adapter runs";
    EXPECT_TRUE(ended_within(povray, seconds(20))) << strsignal(signal) << ": POV-Ray runs";
    EXPECT_EQ(log(), "lmd\n") << strsignal(signal) << ": the shell was not started again";
    fs::remove(log_path());
    fs::remove(drive.root() / "LUMIDESK" / "LMD.CFG");
  }
}

// A crash of the shell is no errorlevel: the start batch must not take it for "render".
// Headless without a script the shell runs on real time and waits for input until the
// signal comes, however fast the build is.
TEST_F(BatchSignalsTest, AShellEndedByASignalEndsTheBatch) {
  link_built("lmd", "LUMIDESK/lmd");
  std::ofstream(drive.root() / "LUMIDESK" / "LMD.CFG") << " +iOLD.POV +w1024 +h768";
  const std::pair<int, const char*> cases[] = {{SIGSEGV, "SIGSEGV"}, {SIGKILL, "SIGKILL"}};
  for (auto [signal, name] : cases) {
    std::ofstream(drive.root() / "START.BAT", std::ios::binary) << START_BAT;
    // The sanitizers would turn a SIGSEGV into an exit code of their own.
    lmd_test::ChildProcess child(options(
        {"START.BAT"},
        {"LMD_VIDEO=headless", "ASAN_OPTIONS=handle_segv=0", "UBSAN_OPTIONS=handle_segv=0"}));
    pid_t lmd = child_named(child.pid(), "lmd", seconds(20));
    ASSERT_NE(lmd, 0) << name;
    ASSERT_TRUE(child.running()) << name << ": the batch ended before the signal";
    ASSERT_EQ(kill(lmd, signal), 0) << name;
    lmd_test::ChildOutcome outcome = child.wait(seconds(30));
    EXPECT_TRUE(outcome.exited(128 + signal)) << name << ": " << outcome;
    EXPECT_EQ(log(), "") << name << ": POV-Ray was started";
    EXPECT_EQ(lmd_test::lines_in(outcome.error_output), 1u) << name << ": " << outcome;
    EXPECT_NE(outcome.error_output.find("lmd.exe was ended by signal " + std::to_string(signal) +
                                        " (" + name + ")"),
              std::string::npos)
        << outcome;
  }
}

}  // namespace
