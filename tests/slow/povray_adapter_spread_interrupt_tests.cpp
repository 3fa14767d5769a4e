// Ctrl-C on the adapter's terminal during a render spread over strips on this machine: the
// strips end, no picture is written and the staging directory is removed.
#include <gtest/gtest.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/child_process.h"
#include "tests/support/on_a_terminal.h"
#include "tests/support/povray_adapter_status_fixture.h"
#include "tests/support/terminal_replay.h"

namespace {

namespace fs = std::filesystem;
using lmd_test::OnATerminal;
using lmd_test::PovrayAdapterStatusTest;
using lmd_test::read_bytes;

// Running, not ended (a zombie whose parent is gone counts as ended).
bool alive(pid_t pid) {
  std::string stat = read_bytes("/proc/" + std::to_string(pid) + "/stat");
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
  adapter.drain(300);

  const char ctrl_c = 0x03;
  ASSERT_EQ(write(adapter.master(), &ctrl_c, 1), 1);
  ASSERT_TRUE(adapter.wait()) << "the adapter did not end: " << adapter.output();
  EXPECT_TRUE(WIFEXITED(adapter.status()) && WEXITSTATUS(adapter.status()) == 2)
      << "status " << adapter.status() << ": " << adapter.output();
  EXPECT_NE(adapter.output().find("interrupted: no picture was written"), std::string::npos)
      << adapter.output();
  EXPECT_EQ(lmd_test::play_on_terminal(adapter.output()).current, "") << adapter.output();
  EXPECT_FALSE(fs::exists(drive.work() / "CHESS.TGA"));
  std::ifstream pids(mark);
  for (pid_t pid; pids >> pid;) EXPECT_FALSE(alive(pid)) << "strip " << pid << " still runs";
  EXPECT_TRUE(fs::is_empty(drive.root() / "tmp")) << "the strips' directory is left behind";
}

}  // namespace
