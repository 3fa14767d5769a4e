// The adapter's reading of POV-Ray's status stream, end to end with a stub POV-Ray: its
// bytes pass unchanged into a log, become a bar on a terminal (a pseudo-terminal here), and
// an interrupt ends the stub with its own exit code and takes the bar away
// (tests/slow/povray_adapter_spread_interrupt_tests.cpp has Ctrl-C during a spread render).
#include <gtest/gtest.h>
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
#include "tests/support/on_a_terminal.h"
#include "tests/support/povray_adapter_status_fixture.h"
#include "tests/support/terminal_replay.h"

namespace {

namespace fs = std::filesystem;
using lmd_test::OnATerminal;
using lmd_test::PovrayAdapterStatusTest;
using lmd_test::read_bytes;
using lmd_test::STATUS_BYTES;

TEST_F(PovrayAdapterStatusTest, IntoALogEveryBytePassesUnchangedAndNoBarIsAdded) {
  lmd_test::ChildOptions options;
  options.argv = {lmd_test::built_program("adapter/povray"), "lmd.cfg"};
  options.variables = {"LMD_POVRAY=" + stub_.string()};
  options.directory = drive.work();
  // Standard error goes into a file, so the adapter finds no terminal there and has to act as for
  // a log.
  options.errors = drive.root() / "stderr.txt";
  lmd_test::ChildProcess adapter(options);
  lmd_test::ChildOutcome outcome = adapter.wait();
  ASSERT_TRUE(outcome.exited(0)) << outcome;
  // The adapter's own note (no DISPLAY) comes first, then POV-Ray's bytes as they were.
  const std::string note_end = "a key that nobody presses\n";
  // Everything behind the note is compared as one piece, so a changed carriage return, a missing
  // byte or an added bar would each fail the test.
  size_t after_note = outcome.error_output.find(note_end);
  ASSERT_NE(after_note, std::string::npos) << outcome;
  EXPECT_EQ(outcome.error_output.substr(after_note + note_end.size()), STATUS_BYTES);
  std::vector<std::string> args = stub_arguments();
  // The option file's own -v has to stand: a log gets no progress that the user didn't ask for.
  EXPECT_EQ(std::count(args.begin(), args.end(), "+v"), 0) << "no +v added for a log";
}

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
  // Being last matters, not just being present: placed before the option file's -v it would be
  // overruled.
  EXPECT_EQ(args.back(), "+v") << "a later +v wins over the option file's -v";

  const std::string& out = adapter.output();
  EXPECT_EQ(out.find("Rendered "), std::string::npos) << "raw progress shows: " << out;
  // 9600 of 19200 pixels are 50%, which fills 15 of the 30 cells.
  EXPECT_NE(out.find("rendering [###############---------------]  50%  9600/19200 px"),
            std::string::npos)
      << out;
  // The raw bytes still contain every bar that was drawn and wiped; replaying them shows what is
  // left to see at the end. The last line has no line end of its own and must still stand apart
  // from the bar.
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
  // Gives the stub a single progress report, closed by a carriage return and not a line end, so a
  // bar is on the screen when the interrupt comes.
  std::ofstream(drive.work() / "STDERR", std::ios::binary)
      << "Rendered 1024 of 19200 pixels (5%)\r";
  OnATerminal adapter({lmd_test::built_program("adapter/povray"), "lmd.cfg"}, variables,
                      drive.work());
  ASSERT_TRUE(adapter.started());
  struct termios before {};
  ASSERT_EQ(tcgetattr(adapter.master(), &before), 0);
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  // Draining while waiting keeps the pseudo-terminal's buffer from filling up, which would block
  // the adapter's writes.
  while (!fs::exists(drive.work() / "WAITING") && std::chrono::steady_clock::now() < deadline)
    adapter.drain(20);
  ASSERT_TRUE(fs::exists(drive.work() / "WAITING")) << adapter.output();
  adapter.drain(300);
  // Without a bar on the screen first, the later check that it is gone would prove nothing.
  ASSERT_NE(adapter.output().find("5%"), std::string::npos) << adapter.output();

  const char ctrl_c = 0x03;
  // The terminal turns this byte into SIGINT for its foreground process group, so no process is
  // signalled by number here.
  ASSERT_EQ(write(adapter.master(), &ctrl_c, 1), 1);
  ASSERT_TRUE(adapter.wait()) << "the adapter did not end: " << adapter.output();
  // 2 is the stub's exit code after an interrupt; the adapter hands it on and doesn't die of the
  // signal itself, as WIFEXITED shows.
  EXPECT_TRUE(WIFEXITED(adapter.status()) && WEXITSTATUS(adapter.status()) == 2)
      << "status " << adapter.status() << ": " << adapter.output();
  lmd_test::TerminalScreen screen = lmd_test::play_on_terminal(adapter.output());
  EXPECT_NE(std::find(screen.lines.begin(), screen.lines.end(), "Render cancelled by user"),
            screen.lines.end())
      << adapter.output();
  EXPECT_EQ(screen.current, "") << adapter.output();
  struct termios after {};
  ASSERT_EQ(tcgetattr(adapter.master(), &after), 0);
  // Echo and line editing live in these flags; left changed, they would disturb whatever uses the
  // terminal next.
  EXPECT_EQ(before.c_lflag, after.c_lflag);
  EXPECT_EQ(before.c_iflag, after.c_iflag);
  EXPECT_EQ(before.c_oflag, after.c_oflag);
}

// The stub's file is rewritten in place, which keeps its mode, so it can still be executed.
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
  // Shorter than the child's 30 seconds: an adapter that waited for the end of the stream, and not
  // for POV-Ray's own end, would miss this limit.
  lmd_test::ChildOutcome outcome = adapter.wait(std::chrono::seconds(10));
  pid_t holder = 0;
  std::ifstream(drive.work() / "HOLDER") >> holder;
  // holder is 0 when the file could not be read, and kill(0, ...) would hit the test's own process
  // group.
  if (holder > 0) kill(holder, SIGKILL);
  // The stub's exit code arrives although its standard error is still held open.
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
  // The interrupt must wait until the stub runs; sent earlier, it could find an adapter that has
  // no POV-Ray to pass it to.
  while (!fs::exists(drive.work() / "WAITING") && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_TRUE(fs::exists(drive.work() / "WAITING"));
  // Unlike Ctrl-C on a terminal this reaches one process, so the stub ends with its message just
  // if the adapter passes the signal on.
  kill(adapter.pid(), SIGINT);
  lmd_test::ChildOutcome outcome = adapter.wait();
  EXPECT_TRUE(outcome.exited(2)) << outcome;
  EXPECT_NE(outcome.error_output.find("Render cancelled by user\n"), std::string::npos) << outcome;
}

}  // namespace
