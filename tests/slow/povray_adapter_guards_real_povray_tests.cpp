// The adapter's guards with the real POV-Ray of the host: the scene is never written over,
// and a render under another name goes on; under a memory limit what fits renders and what
// cannot is refused; and a POV-Ray that does not stop on SIGTERM is ended after a grace.
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "tests/support/batch_programs_fixture.h"
#include "tests/support/child_process.h"
#include "tests/support/memory_cgroup.h"
#include "tests/support/povray_adapter_guard_fixture.h"

namespace {

namespace fs = std::filesystem;
using lmd_test::PovrayAdapterGuardTest;
using lmd_test::read_bytes;

// As a user met it: the picture written over the scene by the real POV-Ray.
TEST_F(PovrayAdapterGuardTest, SlowTheRealPovRayNeverWritesOverTheScene) {
  if (!fs::exists("/usr/bin/povray")) GTEST_SKIP() << "no /usr/bin/povray";
  stub_ = "/usr/bin/povray";
  std::ofstream(drive.work() / "CHESS.POV") << "camera { location <0, 1, -3> look_at 0 }\n"
                                               "sphere { 0, 1 pigment { rgb 1 } }\n";
  const std::string scene = read_bytes(drive.work() / "CHESS.POV");
  lmd_test::ChildOutcome outcome = run(" +iCHESS.POV +oCHESS.POV +w32 +h24 -a +q9 +ft -v -d +c -p");
  EXPECT_TRUE(outcome.exited(1)) << outcome;
  EXPECT_EQ(read_bytes(drive.work() / "CHESS.POV"), scene);
  outcome = run(" +iCHESS.POV +oCHESS.TGA +w32 +h24 -a +q9 +ft -v -d +c -p");
  EXPECT_TRUE(outcome.exited(0)) << outcome;
  EXPECT_EQ(read_bytes(drive.work() / "CHESS.POV"), scene);
}

constexpr uint64_t GB = 1024 * 1024 * 1024;

// 9999999x50 grew POV-Ray to 9.4 GB before; under a limit of 1 GB the kernel killed it.
TEST_F(PovrayAdapterGuardTest, SlowUnderAMemoryLimitTheRealPovRayRendersWhatFits) {
  if (!fs::exists("/usr/bin/povray")) GTEST_SKIP() << "no /usr/bin/povray";
  lmd_test::MemoryCgroup cgroup(GB);
  if (!cgroup.why_not().empty()) GTEST_SKIP() << "no memory cgroup: " << cgroup.why_not();
  stub_ = "/usr/bin/povray";
  const std::string rest = " -a +q9 +ft -v -d -c -p";
  lmd_test::ChildOutcome outcome =
      run(" +iCHESS.POV +oCHESS.TGA +w9999999 +h50" + rest, {}, &cgroup);
  EXPECT_TRUE(outcome.exited(1)) << outcome;
  EXPECT_NE(outcome.error_output.find("too big for the memory: 9999999x50"), std::string::npos)
      << outcome;
  EXPECT_FALSE(fs::exists(drive.work() / "CHESS.TGA"));
  std::ofstream(drive.work() / "CHESS.POV") << "camera { location <0, 1, -3> look_at 0 }\n"
                                               "sphere { 0, 1 pigment { rgb 1 } }\n";
  outcome = run(" +iCHESS.POV +oCHESS.TGA +w640 +h480" + rest, {}, &cgroup);
  EXPECT_TRUE(outcome.exited(0)) << outcome;
  EXPECT_TRUE(fs::exists(drive.work() / "CHESS.TGA"));
}

bool alive(pid_t pid) {
  std::string stat = read_bytes(fs::path("/proc") / std::to_string(pid) / "stat");
  size_t paren = stat.rfind(')');
  return paren != std::string::npos && paren + 2 < stat.size() && stat[paren + 2] != 'Z';
}

// A POV-Ray busy for minutes (allocating a huge picture) took 107 s to end on SIGTERM: after
// a few seconds' grace it is killed. The stand-in ignores SIGTERM altogether.
TEST_F(PovrayAdapterGuardTest, SigtermEndsAPovRayThatIgnoresIt) {
  std::ofstream(stub_) << "#!/bin/sh\ntrap '' TERM\necho $$ > RAN.part\nmv RAN.part RAN\n"
                          "exec sleep 600\n";
  lmd_test::ChildProcess run(adapter(" +iCHESS.POV +oCHESS.TGA +w32 +h24 -a +ft -v -d -c -p"));
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!povray_ran() && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_TRUE(povray_ran());
  const pid_t povray = std::stoi(read_bytes(drive.work() / "RAN"));
  ASSERT_EQ(kill(run.pid(), SIGTERM), 0);
  lmd_test::ChildOutcome outcome = run.wait(std::chrono::seconds(60));
  EXPECT_TRUE(outcome.exited(128 + SIGKILL)) << outcome;
  EXPECT_FALSE(alive(povray)) << "POV-Ray " << povray << " outlived the adapter";
}

// As a user meets it: SIGTERM to lmdbat while the adapter runs such a POV-Ray ends it all.
using AdapterUnderLmdbatTest = lmd_test::BatchProgramsTest;

TEST_F(AdapterUnderLmdbatTest, SigtermToTheBatchEndsAPovRayThatIgnoresIt) {
  stub("POVRAY/stubborn", "trap '' TERM\necho $$ > " + host("pid.part") + "\nmv " +
                              host("pid.part") + " " + host("pid") + "\nexec sleep 600\n");
  std::ofstream(drive.root() / "SCENES" / "CHESS.POV") << "// a scene\n";
  std::ofstream(drive.root() / "SCENES" / "LMD.CFG")
      << " +iCHESS.POV +oCHESS.TGA +w32 +h24 -a +ft -v -d -c -p";
  std::ofstream(drive.root() / "START.BAT", std::ios::binary)
      << "@echo off\r\ncd \\SCENES\r\nD:\\adapter\\povray lmd.cfg\r\n";
  lmd_test::ChildProcess batch(options({"START.BAT"}, {"LMD_POVRAY=" + host("POVRAY/stubborn")}));
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!fs::exists(host("pid")) && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_TRUE(fs::exists(host("pid"))) << read_bytes(drive.root() / "stderr.txt");
  const pid_t povray = std::stoi(read_bytes(host("pid")));
  ASSERT_EQ(kill(batch.pid(), SIGTERM), 0);
  lmd_test::ChildOutcome outcome = batch.wait(std::chrono::seconds(60));
  EXPECT_TRUE(outcome.signalled(SIGTERM)) << outcome;
  EXPECT_FALSE(alive(povray)) << "POV-Ray " << povray << " outlived the batch";
}

}  // namespace
