// The built lmdbat end to end: its exit codes, the start batch as setup writes it looping
// over a stub shell and a stub POV-Ray, the real lmd in that loop driven by one input
// script a round, and Ctrl-C while a program runs.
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

#include "child_process.h"
#include "temp_drive.h"

namespace {

namespace fs = std::filesystem;
using lmd_test::read_bytes;

constexpr const char* DEFAULT_LINE = " +i*.POV +o*.TGA +w160 +h100 -a +q2 -f -v +d +b30 +c +p +x";

// start.bat for the answers C:, LUMIDESK, C:, POVRAY, byte for byte as setup writes it.
constexpr const char* START_BAT =
    "@echo off\r\n:LUMIDESK\r\nC:\r\ncd \\\r\ncd LUMIDESK\r\nlmd.exe\r\n"
    "if errorlevel 0 if not errorlevel 1 goto EXIT\r\nC:\\POVRAY\\povray lmd.cfg\r\n"
    "goto LUMIDESK\r\n:EXIT";

size_t lines_in(const std::string& text) { return std::count(text.begin(), text.end(), '\n'); }

struct BatchRun {
  lmd_test::ChildOutcome outcome;
  std::string output;
};

std::ostream& operator<<(std::ostream& out, const BatchRun& run) {
  return out << run.outcome << "\nstdout: " << run.output;
}

// C: is a temporary directory with LUMIDESK, POVRAY and SCENES; lmdbat runs with the host
// working directory at C:\ and its temporary files in C:\TMP.
class BatchProgramsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* dir : {"LUMIDESK", "POVRAY", "SCENES", "TMP"})
      fs::create_directories(drive.root() / dir);
    // POV-Ray's stand-in notes where it ran and with what.
    stub("POVRAY/povray", "echo \"povray $* in $(pwd)\" >> " + log_path().string() + "\n");
  }
  fs::path log_path() const { return drive.root() / "log.txt"; }
  std::string log() const { return read_bytes(log_path()); }
  std::string host(const char* relative) const { return (drive.root() / relative).string(); }

  void stub(const std::string& relative, const std::string& body) {
    std::ofstream(drive.root() / relative) << "#!/bin/sh\n" << body;
    fs::permissions(drive.root() / relative, fs::perms::owner_all);
  }

  lmd_test::ChildOptions options(const std::vector<std::string>& args,
                                 const std::vector<std::string>& variables) {
    lmd_test::ChildOptions options;
    options.argv = {lmd_test::built_program("lmdbat")};
    options.argv.insert(options.argv.end(), args.begin(), args.end());
    options.variables = {"LMD_DRIVES=C=" + drive.root().string(),
                         "TMPDIR=" + (drive.root() / "TMP").string()};
    options.variables.insert(options.variables.end(), variables.begin(), variables.end());
    options.directory = drive.root();
    options.output = drive.root() / "stdout.txt";
    options.errors = drive.root() / "stderr.txt";
    return options;
  }

  BatchRun run(const std::string& batch, const std::vector<std::string>& variables = {}) {
    std::ofstream(drive.root() / "START.BAT", std::ios::binary) << batch;
    lmd_test::ChildProcess child(options({"START.BAT"}, variables));
    BatchRun result{child.wait(std::chrono::seconds(60)), ""};
    result.output = read_bytes(drive.root() / "stdout.txt");
    return result;
  }

  bool temporary_files_left() const { return !fs::is_empty(drive.root() / "TMP"); }

  lmd_test::TempDrive drive{"batch"};
};

TEST_F(BatchProgramsTest, ExitCodesOfTheRunnerItself) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    int code;
    const char* said;  // in the one line on standard error
  };
  fs::create_directory(drive.root() / "FOLDER.BAT");
  std::ofstream(drive.root() / "EMPTY.BAT");
  const Case cases[] = {
      {"a missing file", {"MISSING.BAT"}, 1, "cannot read the batch file MISSING.BAT"},
      {"a directory", {"FOLDER.BAT"}, 1, "cannot read the batch file FOLDER.BAT"},
      {"no file named", {}, 2, "usage: lmdbat FILE.BAT"},
      {"an empty file", {"EMPTY.BAT"}, 0, nullptr},
  };
  for (const Case& c : cases) {
    lmd_test::ChildProcess child(options(c.args, {}));
    lmd_test::ChildOutcome outcome = child.wait();
    EXPECT_TRUE(outcome.exited(c.code)) << c.name << ": " << outcome;
    if (c.said) {
      EXPECT_EQ(lines_in(outcome.error_output), 1u) << c.name << ": " << outcome;
      EXPECT_NE(outcome.error_output.find(c.said), std::string::npos) << c.name << ": " << outcome;
    } else {
      EXPECT_EQ(outcome.error_output, "") << c.name;
    }
    EXPECT_FALSE(temporary_files_left()) << c.name << ": the session file was left behind";
  }
}

TEST_F(BatchProgramsTest, AFloppyWithoutADiskIsNotReadyAndTheBatchGoesOn) {
  BatchRun batch = run("@echo off\r\nA:\r\ncd\r\nsomething\r\nC:\r\ncd\r\n");
  EXPECT_TRUE(batch.outcome.exited(0)) << batch;
  EXPECT_EQ(
      batch.output,
      "Not ready reading drive A\nNot ready reading drive A\nBad command or file name\nC:\\\n");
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
// group of its own and the test signals that group while a program runs.
TEST_F(BatchProgramsTest, CtrlCReachesTheProgramAndTheBatchGoesOn) {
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
  auto signalled = std::chrono::steady_clock::now();
  ASSERT_EQ(kill(-child.pid(), SIGINT), 0);
  std::optional<int> status = child.wait_for(std::chrono::seconds(10));
  if (!status) kill(-child.pid(), SIGKILL);
  ASSERT_TRUE(status) << "the batch did not end";
  EXPECT_LT(std::chrono::steady_clock::now() - signalled, std::chrono::seconds(10));
  lmd_test::ChildOutcome outcome = child.wait();
  EXPECT_TRUE(outcome.exited(0)) << outcome;
  EXPECT_EQ(read_bytes(drive.root() / "stdout.txt"), "interrupted\nafter\n");
  EXPECT_EQ(outcome.error_output, "") << "no Terminate batch job prompt, no line";
  EXPECT_FALSE(temporary_files_left());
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
  kill(-child.pid(), SIGKILL);  // the sleeper, left behind as by any shell
  EXPECT_TRUE(outcome.signalled(SIGTERM)) << outcome;
  EXPECT_FALSE(temporary_files_left());
}

}  // namespace
