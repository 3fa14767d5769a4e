// Critical errors: every access to a drive that is not ready raises error 2 with the drive
// in AL through the handler installed with harderr, and the handler's answer decides.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "pc/dos/critical_error.h"
#include "pc/machine.h"
#include "shell/platform/dos.h"
#include "tests/support/dos_host_tree.h"

namespace {

using lmd_test::dos_config;
using lmd_test::HostTree;

// Uses drives that are not ready and checks both what the critical-error handler is told and how
// the DOS call ends. A test opens a MachineScope and then installs a handler with harderr, which
// belongs to that machine. The handlers are plain functions without a context, so they note errors
// in a global list and take their answer and any extra action from globals, which the fixture
// resets. A table of access functions puts the same rules to several kinds of call.
struct Raised {
  int errval;
  int ax;
};

// What the handlers saw and how they answer; reset by the fixture.
std::vector<Raised> raised;
// The answers DOS knows: 0 ignore, 1 retry, 2 abort, 3 fail.
int handler_answer = 3;
// Runs inside the handler, while the failed DOS call is still waiting for its answer; empty means
// nothing extra.
std::function<void()> on_raise;

// Answers by hardresume, which does not come back, so the error is noted and on_raise run first.
int resuming_handler(int errval, int ax, int, int) {
  raised.push_back({errval, ax});
  if (on_raise) on_raise();
  lmd::hardresume(handler_answer);
  return 0;  // not used: hardresume answered first
}

int returning_handler(int errval, int ax, int, int) {
  raised.push_back({errval, ax});
  if (on_raise) on_raise();
  return handler_answer;
}

// Goes back to the program without giving DOS an answer, so handler_answer and on_raise play no
// part. The 1 would mean retry and would show as further errors.
int hardretn_handler(int errval, int ax, int, int) {
  raised.push_back({errval, ax});
  lmd::hardretn(0);
  return 1;  // not used: hardretn answered first
}

class DosCriticalErrorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(tree.ok());
    tree.dir("c/WORK");
    tree.file("c/blocker", "a file, no directory");
    raised.clear();
    handler_answer = 3;
    on_raise = nullptr;
  }
  // The function may hold references to locals of the finished test.
  void TearDown() override { on_raise = nullptr; }
  // C: ready; D: mapped to a directory that is missing; E: to a file; A: unmapped.
  pc::MachineConfig config(int floppies = 1) {
    // SetUp does not create missing, so D: points at nothing until a test makes it. With one
    // floppy drive, B: is A: under a second name.
    return dos_config(
        {{'C', tree.path("c")}, {'D', tree.path("missing")}, {'E', tree.path("c/blocker")}},
        tree.path("c/WORK"), floppies);
  }
  HostTree tree;
};

struct Access {
  const char* name;
  std::function<bool(int drive)> succeeds;  // drive 0 = A:
};

std::string letter_path(int drive, const char* rest) {
  return std::string(1, static_cast<char>('A' + drive)) + ":" + rest;
}

const std::vector<Access>& accesses() {
  static const std::vector<Access> all = {
      {"chdir", [](int d) { return lmd::chdir(letter_path(d, "\\").c_str()) == 0; }},
      {"getcwd",
       [](int d) {
         // getcwd knows only the current drive, so the drive is changed for the call and C: is put
         // back for the next access.
         lmd::setdisk(d);
         char buffer[80];
         bool ok = lmd::getcwd(buffer, sizeof buffer) != nullptr;
         lmd::setdisk(2);
         return ok;
       }},
      {"_getdcwd",
       [](int d) {
         char buffer[65];
         // _getdcwd counts from 1 for A:, unlike setdisk, hence the + 1; 0 would mean the current
         // drive.
         return lmd::_getdcwd(d + 1, buffer, sizeof buffer) != nullptr;
       }},
      {"findfirst",
       [](int d) {
         lmd::ffblk block{};
         return lmd::findfirst(letter_path(d, "\\*.*").c_str(), &block, 0x10) == 0;
       }},
      {"fopen",
       [](int d) {
         std::FILE* file = lmd::fopen(letter_path(d, "\\LMD.CFG").c_str(), "w");
         if (file) std::fclose(file);
         return file != nullptr;
       }},
  };
  return all;
}

TEST_F(DosCriticalErrorTest, EveryAccessToADriveNotReadyRaisesError2) {
  struct Drive {
    int drive;
    const char* why;
  };
  const Drive drives[] = {
      {0, "A: has no mapping"},
      {1, "B: is A:'s second name"},
      {3, "D: is mapped to a missing directory"},
      {4, "E: is mapped to a file"},
  };
  pc::MachineScope scope(config());
  lmd::harderr(resuming_handler);
  for (const Access& access : accesses()) {
    for (const Drive& d : drives) {
      raised.clear();
      SCOPED_TRACE(std::string(access.name) + ", " + d.why);
      EXPECT_FALSE(access.succeeds(d.drive));
      // Exactly one error per access: for getcwd this also shows that changing to the drive and
      // back raises nothing.
      ASSERT_EQ(raised.size(), 1u);
      EXPECT_EQ(raised[0].errval & 0xFF, 2) << "drive not ready";
      EXPECT_EQ(raised[0].ax & 0xFF, d.drive) << "AL is the drive";
      EXPECT_EQ(scope->drives().last_error(), pc::DosError::FailOnCriticalError);
    }
    raised.clear();
    EXPECT_TRUE(access.succeeds(2)) << access.name << " on C:";
    EXPECT_TRUE(raised.empty()) << access.name << ": a ready drive raises nothing";
  }
}

TEST_F(DosCriticalErrorTest, AWriteSetsBitZeroOfAh) {
  pc::MachineScope scope(config());
  lmd::harderr(resuming_handler);
  EXPECT_EQ(lmd::fopen("D:\\OUT.TXT", "w"), nullptr);
  EXPECT_EQ(lmd::fopen("D:\\IN.TXT", "r"), nullptr);
  ASSERT_EQ(raised.size(), 2u);
  // The high byte of ax is AH, and its lowest bit tells a write from a read.
  EXPECT_EQ(raised[0].ax >> 8 & 1, 1) << "write";
  EXPECT_EQ(raised[1].ax >> 8 & 1, 0) << "read";
}

TEST_F(DosCriticalErrorTest, AnUnreadableDirectoryIsNotReady) {
  tree.dir("locked");
  tree.chmod("locked", 0);
  // Root passes permission checks unless that privilege was taken from it, so the access itself is
  // tried as well.
  if (geteuid() == 0 && access(tree.path("locked").c_str(), R_OK | X_OK) == 0)
    GTEST_SKIP() << "running as root: a directory of mode 000 can still be read";
  pc::MachineConfig cfg = config();
  cfg.drives.mappings.push_back({'F', tree.path("locked")});
  pc::MachineScope scope(cfg);
  lmd::harderr(resuming_handler);
  for (const Access& access : accesses()) {
    raised.clear();
    EXPECT_FALSE(access.succeeds(5)) << access.name;
    ASSERT_EQ(raised.size(), 1u) << access.name;
    EXPECT_EQ(raised[0].ax & 0xFF, 5) << access.name;
  }
}

TEST_F(DosCriticalErrorTest, AnswersThatFailTheCall) {
  struct Case {
    const char* what;
    lmd::CriticalErrorHandler handler;
    int answer;
  };
  const Case cases[] = {
      {"hardresume(3)", resuming_handler, 3},
      {"hardresume(0), ignore", resuming_handler, 0},
      {"hardretn", hardretn_handler, 0},
      {"returns 3", returning_handler, 3},
      {"returns 0, ignore", returning_handler, 0},
      {"returns 7, no answer DOS knows", returning_handler, 7},
  };
  for (const Case& c : cases) {
    pc::MachineScope scope(config());
    lmd::harderr(c.handler);
    handler_answer = c.answer;
    raised.clear();
    // The marker text shows whether a failed call leaves the buffer alone.
    char buffer[80] = "untouched";
    EXPECT_EQ(lmd::_getdcwd(1, buffer, sizeof buffer), nullptr) << c.what;
    EXPECT_STREQ(buffer, "untouched") << c.what;
    EXPECT_EQ(raised.size(), 1u) << c.what;
    EXPECT_EQ(lmd::chdir("A:\\"), -1) << c.what;
    EXPECT_EQ(raised.size(), 2u) << c.what << ": each call raises its own error";
  }
}

TEST_F(DosCriticalErrorTest, RetryTriesAgain) {
  pc::MachineScope scope(config());
  lmd::harderr(returning_handler);
  handler_answer = 1;
  // Creating missing/POV makes D: ready while the first try is held up in the handler, so the
  // retry succeeds and just one error is counted.
  on_raise = [this] { tree.dir("missing/POV"); };  // the disk goes in while asked
  EXPECT_EQ(lmd::chdir("D:\\POV"), 0);
  EXPECT_EQ(raised.size(), 1u);
  char buffer[80];
  ASSERT_NE(lmd::_getdcwd(4, buffer, sizeof buffer), nullptr);
  EXPECT_STREQ(buffer, "D:\\POV");
}

TEST_F(DosCriticalErrorTest, RetryingForeverEndsInFailure) {
  pc::MachineScope scope(config());
  lmd::harderr(resuming_handler);
  handler_answer = 1;
  lmd::ffblk block{};
  EXPECT_EQ(lmd::findfirst("A:\\*.*", &block, 0x10), -1);
  // The limit counts handler calls, the first included; without it an answer of 1 would loop
  // without end.
  EXPECT_EQ(raised.size(), pc::CRITICAL_RETRY_LIMIT);
}

TEST_F(DosCriticalErrorTest, WithoutAHandlerCallsFailSilently) {
  pc::MachineScope scope(config());
  lmd::InterruptHandler dos_default = lmd::getvect(0x24);
  EXPECT_NE(dos_default, nullptr) << "DOS has a handler of its own";
  EXPECT_EQ(lmd::chdir("A:\\"), -1);
  // The list holds only what the test handlers note, so here the machine's own count is asked.
  EXPECT_EQ(scope->drives().critical_errors().raised_count(), 1u);

  lmd::harderr(resuming_handler);
  EXPECT_EQ(lmd::chdir("A:\\"), -1);
  EXPECT_EQ(raised.size(), 1u);
  lmd::setvect(0x24, dos_default);  // as the shell puts the vector back at exit
  EXPECT_EQ(lmd::chdir("A:\\"), -1);
  EXPECT_EQ(raised.size(), 1u) << "the program's handler is out of the chain";
  lmd::harderr(nullptr);
  EXPECT_EQ(lmd::chdir("A:\\"), -1);
}

TEST_F(DosCriticalErrorTest, NoCriticalErrorInsideTheHandler) {
  pc::MachineScope scope(config());
  lmd::harderr(resuming_handler);
  bool inner_failed = false;
  on_raise = [&] {
    char buffer[80];
    // This uses A: as well. If it raised an error, the handler would run on_raise again and never
    // end.
    inner_failed = lmd::_getdcwd(1, buffer, sizeof buffer) == nullptr;
  };
  EXPECT_EQ(lmd::chdir("A:\\"), -1);
  EXPECT_TRUE(inner_failed);
  EXPECT_EQ(raised.size(), 1u) << "the call inside the handler failed without raising";
}

// A plain test, no fixture: the child process ends inside the call, before any
// destructor could remove a temporary tree.
TEST(DosCriticalErrorAbortTest, AbortEndsTheProgram) {
  // The threadsafe style starts the test program anew for the child instead of going on from a
  // fork of the running one.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // Answer 2 has to end the process within chdir. If the call came back, the child would leave
  // with 99 and the exit code would not match.
  EXPECT_EXIT(
      {
        pc::MachineScope scope(dos_config({{'C', "/"}}, "/"));
        lmd::harderr(resuming_handler);
        handler_answer = 2;
        lmd::chdir("A:\\");
        std::fprintf(stderr, "still running\n");
        std::_Exit(99);
      },
      ::testing::ExitedWithCode(pc::CRITICAL_ABORT_EXIT_CODE), "drive A: is not ready");
}

}  // namespace
