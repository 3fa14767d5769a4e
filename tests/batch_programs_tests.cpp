// The built lmdbat end to end: its exit codes, the start batch as setup writes it looping
// over a stub shell and a stub POV-Ray, the real lmd in that loop driven by one input
// script a round, and Ctrl-C while a program runs without a terminal.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/batch_programs_fixture.h"

namespace {

namespace fs = std::filesystem;
using lmd_test::BatchProgramsTest;
using lmd_test::BatchRun;
using lmd_test::DEFAULT_LINE;
using lmd_test::lines_in;
using lmd_test::read_bytes;
using lmd_test::START_BAT;

TEST_F(BatchProgramsTest, ExitCodesOfTheRunnerItself) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    int code;
    const char* said;  // in the one line on standard error
  };
  fs::create_directory(drive.root() / "FOLDER.BAT");
  std::ofstream(drive.root() / "EMPTY.BAT");
  ASSERT_EQ(mkfifo((drive.root() / "FIFO.BAT").c_str(), 0644), 0);
  const Case cases[] = {
      {"a missing file", {"MISSING.BAT"}, 1, "cannot read the batch file MISSING.BAT"},
      {"a directory", {"FOLDER.BAT"}, 1, "cannot read the batch file FOLDER.BAT"},
      {"a FIFO, not waited for", {"FIFO.BAT"}, 1, "cannot read the batch file FIFO.BAT"},
      {"no file named", {}, 2, "usage: lmdbat FILE.BAT"},
      {"a name that holds control codes",
       {"\x1b]0;x\x07.BAT"},
       1,
       "cannot read the batch file \\x1b]0;x\\x07.BAT"},
      {"an empty file", {"EMPTY.BAT"}, 0, nullptr},
  };
  for (const Case& c : cases) {
    lmd_test::ChildProcess child(options(c.args, {}));
    lmd_test::ChildOutcome outcome = child.wait();
    EXPECT_TRUE(outcome.exited(c.code)) << c.name << ": " << outcome;
    if (c.said) {
      EXPECT_EQ(lines_in(outcome.error_output), 1u) << c.name << ": " << outcome;
      EXPECT_NE(outcome.error_output.find(c.said), std::string::npos) << c.name << ": " << outcome;
      EXPECT_EQ(outcome.error_output.find('\x1b'), std::string::npos) << c.name;
    } else {
      EXPECT_EQ(outcome.error_output, "") << c.name;
    }
    EXPECT_FALSE(temporary_files_left()) << c.name << ": the session file was left behind";
  }
}

// A TMPDIR that takes no directory: the session goes into the next place of the rule, said in
// one line, and the programs get that place as their TMPDIR, so their temporary files work.
TEST_F(BatchProgramsTest, AnUnusableTmpdirFallsBackToTheRuntimeDirectory) {
  fs::create_directories(drive.root() / "RUNTIME");
  stub("SEES", "echo \"$TMPDIR\" > SEEN; [ -f \"$LMD_SESSION\" ] && echo session >> SEEN\n");
  std::ofstream(drive.root() / "START.BAT", std::ios::binary) << "@echo off\r\nSEES\r\n";
  lmd_test::ChildOptions batch = options({"START.BAT"}, {"XDG_RUNTIME_DIR=" + host("RUNTIME")});
  for (std::string& variable : batch.variables)
    if (variable.rfind("TMPDIR=", 0) == 0) variable = "TMPDIR=/nonexistent/tmp";
  lmd_test::ChildOutcome ran = lmd_test::ChildProcess(batch).wait(std::chrono::seconds(60));
  EXPECT_TRUE(ran.exited(0)) << ran;
  EXPECT_EQ(lines_in(ran.error_output), 1u) << ran;
  EXPECT_NE(ran.error_output.find("TMPDIR=/nonexistent/tmp"), std::string::npos) << ran;
  EXPECT_NE(ran.error_output.find(host("RUNTIME")), std::string::npos) << ran;
  EXPECT_EQ(read_bytes(drive.root() / "SEEN"), host("RUNTIME") + "\nsession\n");
  EXPECT_TRUE(fs::is_empty(drive.root() / "RUNTIME")) << "the session went with the batch";
}

// No place takes a directory (TMPDIR and XDG_RUNTIME_DIR not there, and the system's made
// read-only in a mount namespace of the test's own): the batch ends before its first line,
// with one line.
TEST_F(BatchProgramsTest, WithoutAnyPrivatePlaceTheBatchIsNotRun) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root for a mount namespace with a read-only /tmp";
  const fs::path seen = drive.root().parent_path() / ("SEEN-" + drive.root().filename().string());
  stub("SEES", "echo ran > " + seen.string() + "\n");
  std::ofstream(drive.root() / "START.BAT", std::ios::binary) << "@echo off\r\nSEES\r\n";
  lmd_test::ChildOptions bare = options({"START.BAT"}, {"XDG_RUNTIME_DIR=/nonexistent/run"});
  for (std::string& variable : bare.variables)
    if (variable.rfind("TMPDIR=", 0) == 0) variable = "TMPDIR=/nonexistent/tmp";
  lmd_test::ChildOptions confined = bare;
  confined.argv = {"unshare",
                   "--mount",
                   "--propagation",
                   "private",
                   "/bin/sh",
                   "-c",
                   "mount --bind /tmp /tmp && mount -o remount,bind,ro /tmp && cd \"$(pwd -P)\" && "
                   "exec \"$@\"",
                   "sh"};
  confined.argv.insert(confined.argv.end(), bare.argv.begin(), bare.argv.end());
  lmd_test::ChildProcess child(confined);
  lmd_test::ChildOutcome outcome = child.wait(std::chrono::seconds(60));
  EXPECT_TRUE(outcome.exited(1)) << outcome;
  EXPECT_EQ(lines_in(outcome.error_output), 1u) << outcome;
  EXPECT_NE(outcome.error_output.find("the batch is not run"), std::string::npos) << outcome;
  EXPECT_NE(outcome.error_output.find("/tmp (Read-only file system)"), std::string::npos)
      << outcome;
  EXPECT_FALSE(fs::exists(seen));
}

TEST_F(BatchProgramsTest, AWorkingDirectoryNoDosPathHoldsIsNamedEscaped) {
  fs::path odd = drive.root() / "\x1b]0;x\x07";
  fs::create_directory(odd);
  std::ofstream(odd / "EMPTY.BAT");
  lmd_test::ChildOptions opts = options({"EMPTY.BAT"}, {});
  opts.directory = odd;
  lmd_test::ChildProcess child(opts);
  lmd_test::ChildOutcome outcome = child.wait();
  EXPECT_TRUE(outcome.exited(0)) << outcome;
  EXPECT_EQ(lines_in(outcome.error_output), 1u) << outcome;
  EXPECT_NE(outcome.error_output.find("/\\x1b]0;x\\x07 has a name"), std::string::npos) << outcome;
  EXPECT_EQ(outcome.error_output.find('\x1b'), std::string::npos) << outcome;
}

TEST_F(BatchProgramsTest, AFloppyWithoutADiskIsNotReadyAndTheBatchGoesOn) {
  BatchRun batch = run("@echo off\r\nA:\r\ncd\r\nsomething\r\nC:\r\ncd\r\n");
  EXPECT_TRUE(batch.outcome.exited(0)) << batch;
  EXPECT_EQ(
      batch.output,
      "Not ready reading drive A\nNot ready reading drive A\nBad command or file name\nC:\\\n");
}

// lmdbat reads only the drive settings: a bad one is told in one line and its default
// taken, while the shell's own settings are left to the shell.
TEST_F(BatchProgramsTest, ABadDriveSettingIsToldOnceAndTheShellsAreNot) {
  BatchRun batch =
      run("@echo off\r\necho ran\r\n", {"LMD_FLOPPIES=3", "LMD_SCALE=99", "LMD_MOUSE=maybe"});
  EXPECT_TRUE(batch.outcome.exited(0)) << batch;
  EXPECT_EQ(batch.output, "ran\n");
  EXPECT_EQ(lines_in(batch.outcome.error_output), 1u) << batch;
  EXPECT_NE(batch.outcome.error_output.find("LMD_FLOPPIES='3' is neither 1 nor 2; using 1"),
            std::string::npos)
      << batch;
}

// The shell's stand-in ends with the codes of CODES in turn; ending with 1 it has browsed
// to C:\SCENES and written its option file there, as lmd does, through the DOS session.
TEST_F(BatchProgramsTest, TheStartBatchLoopsUntilTheShellQuits) {
  std::ofstream(drive.root() / "CODES") << "1\n2\n0\n";
  stub("LUMIDESK/lmd",
       "echo \"lmd in $(pwd)\" >> " + log_path().string() + "\n" + "codes=" + host("CODES") + "\n" +
           "code=$(head -n 1 \"$codes\"); sed -i 1d \"$codes\"\n"
           "if [ \"$code\" = 1 ]; then\n"
           "  printf 'LMD-SESSION 1\\ncurrent=C\\nC=\\\\SCENES\\n' > \"$LMD_SESSION\"\n"
           "  echo options > " +
           host("SCENES") +
           "/LMD.CFG\n"
           "fi\n"
           "exit $code\n");
  BatchRun batch = run(START_BAT);
  EXPECT_TRUE(batch.outcome.exited(0)) << batch;
  EXPECT_EQ(batch.output, "") << "echo is off";
  EXPECT_EQ(log(), "lmd in " + host("LUMIDESK") + "\n" + "povray lmd.cfg in " + host("SCENES") +
                       "\n" + "lmd in " + host("LUMIDESK") + "\n" + "povray lmd.cfg in " +
                       host("LUMIDESK") + "\n" + "lmd in " + host("LUMIDESK") + "\n");
  EXPECT_FALSE(temporary_files_left());
}

TEST_F(BatchProgramsTest, TheRealShellPlaysOneScriptARound) {
  fs::create_symlink(lmd_test::built_program("lmd"), drive.root() / "LUMIDESK" / "lmd");
  std::ofstream(drive.root() / "round1.txt") << "key F10\n";
  std::ofstream(drive.root() / "round2.txt") << "key Esc\n";
  BatchRun batch = run(START_BAT, {"LMD_VIDEO=headless",
                                   "LMD_INPUT=" + host("round1.txt") + ";" + host("round2.txt")});
  EXPECT_TRUE(batch.outcome.exited(0)) << batch;
  EXPECT_EQ(log(), "povray lmd.cfg in " + host("LUMIDESK") + "\n") << batch;
  EXPECT_EQ(read_bytes(drive.root() / "LUMIDESK" / "LMD.CFG"), DEFAULT_LINE);
  EXPECT_EQ(batch.outcome.error_output, "");
  EXPECT_FALSE(temporary_files_left());
}

TEST_F(BatchProgramsTest, AStartPastTheLastScriptEndsTheBatch) {
  fs::create_symlink(lmd_test::built_program("lmd"), drive.root() / "LUMIDESK" / "lmd");
  std::ofstream(drive.root() / "render.txt") << "key F10\n";
  std::ofstream(drive.root() / "preview.txt") << "key F9\n";
  BatchRun batch = run(START_BAT, {"LMD_VIDEO=headless",
                                   "LMD_INPUT=" + host("render.txt") + ";" + host("preview.txt")});
  EXPECT_TRUE(batch.outcome.exited(0)) << batch;
  EXPECT_EQ(log(), "povray lmd.cfg in " + host("LUMIDESK") + "\npovray lmd.cfg in " +
                       host("LUMIDESK") + "\n");
  EXPECT_EQ(lines_in(batch.outcome.error_output), 1u) << batch;
  EXPECT_NE(batch.outcome.error_output.find("lmd: LMD_INPUT: all 2 scripts have been played"),
            std::string::npos)
      << batch;
}

// The terminal sends Ctrl-C to its whole foreground process group: here lmdbat leads a
// group of its own and the test signals that group while a program runs. Without a
// terminal nobody can answer DOS's question, so the batch ends at once.
TEST_F(BatchProgramsTest, WithoutATerminalCtrlCEndsTheProgramAndTheBatch) {
  stub("sleeper", "touch " + host("started") + "\nexec sleep 30\n");
  std::ofstream(drive.root() / "START.BAT")
      << "@echo off\nsleeper\nif errorlevel 130 echo interrupted\necho after\n";
  lmd_test::ChildOptions opts = options({"START.BAT"}, {});
  opts.argv.insert(opts.argv.begin(), "setsid");
  lmd_test::ChildProcess child(opts);
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!fs::exists(drive.root() / "started") && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_TRUE(fs::exists(drive.root() / "started"));
  ASSERT_EQ(kill(-child.pid(), SIGINT), 0);
  // The sleeper would take 30 seconds.
  std::optional<int> status = child.wait_for(std::chrono::seconds(10));
  if (!status) kill(-child.pid(), SIGKILL);
  ASSERT_TRUE(status) << "the batch did not end";
  lmd_test::ChildOutcome outcome = child.wait();
  EXPECT_TRUE(outcome.exited(130)) << outcome;
  EXPECT_EQ(read_bytes(drive.root() / "stdout.txt"), "");
  EXPECT_EQ(outcome.error_output, "") << "no Terminate batch job prompt, no line";
  EXPECT_FALSE(temporary_files_left());
}

// Started under nohup or as a background job, the programs ignore what lmdbat's starter
// ignores; what lmdbat catches for itself they get as the default.
TEST_F(BatchProgramsTest, ProgramsIgnoreWhatTheStarterIgnores) {
  const std::string ignored_mask = "sed -n 's/^SigIgn:[[:space:]]*//p' /proc/$$/status";
  stub("masks", ignored_mask + " > " + host("PROGRAM") + "\n");
  std::ofstream(drive.root() / "START.BAT") << "@echo off\nmasks\n";
  const char* cases[] = {"", "HUP", "HUP INT QUIT TERM"};
  for (const char* ignored : cases) {
    std::string trap = *ignored ? std::string("trap '' ") + ignored + "; " : "";
    lmd_test::ChildOptions opts = options({"START.BAT"}, {});
    opts.argv.insert(opts.argv.begin(),
                     {"/bin/sh", "-c", trap + ignored_mask + " > STARTER; exec \"$0\" \"$@\""});
    lmd_test::ChildProcess child(opts);
    lmd_test::ChildOutcome outcome = child.wait();
    EXPECT_TRUE(outcome.exited(0)) << ignored << ": " << outcome;
    std::string starter = read_bytes(drive.root() / "STARTER");
    ASSERT_FALSE(starter.empty()) << ignored;
    EXPECT_EQ(read_bytes(drive.root() / "PROGRAM"), starter) << ignored;
  }
}

TEST_F(BatchProgramsTest, ASignalThatEndsTheRunnerTakesTheSessionFileWithIt) {
  stub("sleeper", "touch " + host("started") + "\nexec sleep 30\n");
  std::ofstream(drive.root() / "START.BAT") << "@echo off\nsleeper\n";
  lmd_test::ChildOptions opts = options({"START.BAT"}, {});
  opts.argv.insert(opts.argv.begin(), "setsid");
  lmd_test::ChildProcess child(opts);
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!fs::exists(drive.root() / "started") && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_TRUE(fs::exists(drive.root() / "started"));
  EXPECT_TRUE(temporary_files_left()) << "the session lives while the batch runs";
  kill(child.pid(), SIGTERM);
  lmd_test::ChildOutcome outcome = child.wait();
  kill(-child.pid(), SIGKILL);  // lmdbat passed SIGTERM on: this only guards the test
  EXPECT_TRUE(outcome.signalled(SIGTERM)) << outcome;
  EXPECT_FALSE(temporary_files_left());
}

// Between programs the runner itself takes the signal: Ctrl-\ (SIGQUIT), or a write into
// a pipe whose reader has gone (SIGPIPE), ends it and its session file alike.
TEST_F(BatchProgramsTest, TheSessionFileGoesAlsoWhenTheRunnerDiesBetweenPrograms) {
  std::ofstream(drive.root() / "LOOP.BAT") << "@echo off\n:AGAIN\necho a line\ngoto AGAIN\n";
  lmd_test::ChildOptions opts = options({"LOOP.BAT"}, {});
  lmd_test::ChildProcess looping(opts);
  // Its first output comes after the session is set up.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (read_bytes(opts.output).empty() && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_TRUE(temporary_files_left()) << "the session was never made";
  kill(looping.pid(), SIGQUIT);
  lmd_test::ChildOutcome quit = looping.wait();
  EXPECT_TRUE(quit.signalled(SIGQUIT)) << quit;
  EXPECT_FALSE(temporary_files_left()) << "after SIGQUIT";
  for (const fs::directory_entry& left : fs::directory_iterator(drive.root() / "TMP"))
    fs::remove_all(left.path());

  opts = options({}, {});
  opts.argv = {"/bin/sh", "-c", "\"$0\" LOOP.BAT | head -n 1 > /dev/null; exit \"$?\"",
               lmd_test::built_program("lmdbat")};
  lmd_test::ChildProcess piped(opts);
  lmd_test::ChildOutcome outcome = piped.wait(std::chrono::seconds(60));
  EXPECT_TRUE(outcome.exited(0)) << outcome;
  EXPECT_FALSE(temporary_files_left()) << "after SIGPIPE";
}

}  // namespace
