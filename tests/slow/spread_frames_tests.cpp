// Animations spread by frames over real separate hosts (network namespaces with their own
// sshd): every frame whole and equal to bare POV-Ray's, also when one host's processes are
// all killed while its frames come back; a few frames render here.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "adapter/animation/frame_file.h"
#include "adapter/spread/tga_image.h"
#include "tests/support/namespace_hosts.h"
#include "tests/support/spread_fixture.h"

namespace {

namespace fs = std::filesystem;
using lmd_test::NamespaceHostSetup;

// The frames of its run rendered, then part of them sent back, then every process of the
// host killed.
constexpr const char* DIES_WHILE_RETURNING =
    "#!/bin/sh\n"
    "/usr/bin/povray \"$@\" > frames.part || exit\n"
    "head -c 4000 frames.part\n"
    "for pid in $(ip netns pids \"$(ip netns identify $$)\"); do kill -9 \"$pid\"; done\n";

constexpr const char* MOVING_SCENE =
    "#version 3.7;\nglobal_settings { assumed_gamma 1 }\n#include \"colors.inc\"\n#include "
    "\"PARTS.INC\"\n"
    "camera { location <0, 2, -4> look_at <0, 0.5, 0> }\n"
    "light_source { <3, 5, -4> color rgb 1 }\n"
    "object { Parts translate <clock * 2 - 1, 0, 0> }\n";

class SpreadFramesTest : public lmd_test::SpreadRenderTest {
 protected:
  void make_hosts(const std::vector<NamespaceHostSetup>& setups) {
    hosts_ = std::make_unique<lmd_test::NamespaceHosts>(setups);
    if (!hosts_->why_not().empty()) GTEST_SKIP() << "no namespace hosts: " << hosts_->why_not();
    variables.push_back(hosts_->path_variable());
  }

  std::string host_list() const {
    std::string list;
    for (size_t i = 0; i < hosts_->size(); ++i) list.append(i ? "," : "").append(hosts_->login(i));
    return list;
  }

  void write_moving_scene(int frames) {
    std::ofstream(work / "BALL.POV") << MOVING_SCENE;
    std::ofstream(work / "PARTS.INC") << lmd_test::OWN_PARTS;
    std::ofstream(work / "ball.ini") << "Final_Frame=" << frames << "\n";
  }

  // Every frame whole and equal to bare POV-Ray's frame of the same animation.
  void expect_bare_povrays_frames(int frames) {
    const fs::path bare = drive.root() / "bare";
    fs::create_directories(bare);
    for (const char* name : {"BALL.POV", "PARTS.INC"}) fs::copy_file(work / name, bare / name);
    lmd_test::ChildOptions options;
    options.argv = {"/usr/bin/povray",
                    "Final_Frame=" + std::to_string(frames),
                    "+iBALL.POV",
                    "+oball.tga",
                    "+w64",
                    "+h48",
                    "-a",
                    "+q9",
                    "+ft",
                    "-d",
                    "-p"};
    options.directory = bare;
    options.errors = drive.root() / "bare.txt";
    ASSERT_TRUE(lmd_test::ChildProcess(options).wait(std::chrono::seconds(120)).exited(0));
    for (int frame = 1; frame <= frames; ++frame) {
      std::string number = (frame < 10 && frames >= 10 ? "0" : "") + std::to_string(frame);
      SCOPED_TRACE(number);
      const fs::path ours = work / ("BALL" + number + ".TGA");
      EXPECT_TRUE(adapter::whole_frame_file(ours.string(), adapter::FrameFormat::tga, 64, 48));
      lmd_test::expect_same_pixels(picture(ours), picture(bare / ("ball" + number + ".tga")));
    }
  }

  std::unique_ptr<lmd_test::NamespaceHosts> hosts_;
  const std::string line = " +iBALL.POV +oBALL.TGA +w64 +h48 -a +q9 +ft -v -d +b30 +c +p";
};

TEST_F(SpreadFramesTest, AHostKilledWhileItsFramesComeBackLosesNoFrame) {
  NamespaceHostSetup dying;
  dying.programs["povray"] = DIES_WHILE_RETURNING;
  make_hosts({dying, {}, {}});
  if (IsSkipped()) return;
  write_moving_scene(12);
  variables.push_back("LMD_FILM=off");
  lmd_test::ChildOutcome outcome = render(line, host_list());
  ASSERT_TRUE(outcome.exited(0)) << outcome;
  EXPECT_NE(outcome.error_output.find("rendering 12 frames on 3 hosts"), std::string::npos)
      << outcome;
  // The dying host's four frames came back short and went to the other two.
  EXPECT_NE(outcome.error_output.find("frames rendered on the hosts: " + hosts_->login(0) + " 0, " +
                                      hosts_->login(1) + " 6, " + hosts_->login(2) + " 6"),
            std::string::npos)
      << outcome;
  EXPECT_EQ(outcome.error_output.find("rendering them here"), std::string::npos) << outcome;
  expect_bare_povrays_frames(12);
  expect_nothing_left();
}

// Ctrl-C while the hosts render: the frames that came back are whole and stay; the next
// render renders only the others.
TEST_F(SpreadFramesTest, AfterCtrlCTheNextRenderRendersOnlyTheMissingFrames) {
  make_hosts({{}, {}, {}});
  if (IsSkipped()) return;
  write_moving_scene(12);
  // Slow frames: the run of a host sends its first frames long before its last.
  std::ofstream(work / "PARTS.INC", std::ios::app)
      << "#declare I = 0;\n#while (I < 300)\n sphere { <mod(I, 20) / 10 - 1, 0.1, I / 100>, "
         "0.1 pigment { rgb 0.5 } finish { reflection 0.7 } }\n #declare I = I + 1;\n#end\n";
  variables.push_back("LMD_FILM=off");
  std::ofstream(work / "LMD.CFG") << line;
  lmd_test::ChildOptions options;
  options.argv = {lmd_test::built_program("adapter/povray"), "lmd.cfg"};
  options.variables = {"LMD_POVRAY=/usr/bin/povray", "TMPDIR=" + tmpdir, "HOME=" + home().string(),
                       "LMD_SPREAD=always", "LMD_RENDER_HOSTS=" + host_list()};
  options.variables.insert(options.variables.end(), variables.begin(), variables.end());
  options.directory = work;
  options.errors = drive.root() / "stopped.txt";
  std::vector<std::string> left;
  {
    lmd_test::ChildProcess adapter(options);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (!fs::exists(work / "BALL01.TGA") && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_TRUE(fs::exists(work / "BALL01.TGA"));
    kill(adapter.pid(), SIGINT);
    lmd_test::ChildOutcome stopped = adapter.wait(std::chrono::seconds(60));
    EXPECT_TRUE(stopped.exited(2)) << stopped;
  }
  for (const fs::directory_entry& entry : fs::directory_iterator(work)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind("BALL", 0) != 0 || entry.path().extension() != ".TGA") continue;
    EXPECT_TRUE(adapter::whole_frame_file(entry.path().string(), adapter::FrameFormat::tga, 64, 48))
        << name;
    left.push_back(name);
  }
  ASSERT_LT(left.size(), 12u) << "the render ended before Ctrl-C";
  lmd_test::ChildOutcome going_on = render(line, host_list());
  ASSERT_TRUE(going_on.exited(0)) << going_on;
  EXPECT_NE(going_on.error_output.find(std::to_string(left.size()) +
                                       " of 12 frames of BALL.TGA are there already"),
            std::string::npos)
      << going_on;
  expect_bare_povrays_frames(12);
  for (size_t i = 0; i < hosts_->size(); ++i) {
    std::error_code error;
    EXPECT_TRUE(fs::is_empty(hosts_->home(i), error)) << "host " << i + 1;
  }
  expect_nothing_left();
}

// Frames there already between missing ones (as a Ctrl-C leaves them): a job's run never
// spans a frame that is there, so every frame holds its own picture, not its neighbour's.
TEST_F(SpreadFramesTest, FramesThereBetweenTheMissingOnesSplitTheRuns) {
  write_moving_scene(12);
  variables.push_back("LMD_FILM=off");
  lmd_test::ChildOutcome first = render(line, "3/:");
  ASSERT_TRUE(first.exited(0)) << first;
  for (int frame : {3, 4, 6, 7, 8, 10, 11, 12}) {
    std::string number = (frame < 10 ? "0" : "") + std::to_string(frame);
    ASSERT_TRUE(fs::remove(work / ("BALL" + number + ".TGA"))) << number;
  }
  lmd_test::ChildOutcome again = render(line, "3/:");
  ASSERT_TRUE(again.exited(0)) << again;
  EXPECT_NE(again.error_output.find("4 of 12 frames of BALL.TGA are there already"),
            std::string::npos)
      << again;
  EXPECT_NE(again.error_output.find("rendering 8 frames on 1 host"), std::string::npos) << again;
  expect_bare_povrays_frames(12);
  expect_nothing_left();
}

// On a terminal the progress line follows the animation as frames here do: the frame, its
// bar as its job's POV-Ray tells it, and the time left for all of them.
TEST_F(SpreadFramesTest, TheProgressLineNamesTheFrameItsBarAndTheTimeLeft) {
  write_moving_scene(8);
  std::ofstream(work / "LMD.CFG") << " +iBALL.POV +oBALL.TGA +w320 +h240 -a +q9 +ft -v -d +b30 +c";
  lmd_test::ChildOptions options;
  options.argv = {lmd_test::built_program("adapter/povray"), "lmd.cfg"};
  options.variables = {"LMD_POVRAY=/usr/bin/povray", "TMPDIR=" + tmpdir, "HOME=" + home().string(),
                       "LMD_SPREAD=always",          "LMD_FILM=off",     "LMD_RENDER_HOSTS=2/:"};
  options.directory = work;
  options.terminal = true;
  lmd_test::ChildProcess adapter(options);
  lmd_test::ChildOutcome outcome = adapter.wait(std::chrono::seconds(100));
  ASSERT_TRUE(outcome.exited(0)) << outcome;
  const std::string& shown = adapter.terminal_output();
  EXPECT_NE(shown.find(" of 8  rendering ["), std::string::npos) << shown;
  EXPECT_EQ(shown.find("written"), std::string::npos) << shown;
  const size_t left = shown.find(" left");
  ASSERT_NE(left, std::string::npos) << shown;
  EXPECT_NE(shown.rfind("frame ", left), std::string::npos) << shown;
}

TEST_F(SpreadFramesTest, AFewCheapFramesRenderHere) {
  write_moving_scene(2);
  spread_setting = "auto";
  variables.push_back("LMD_FILM=off");
  lmd_test::ChildOutcome outcome = render(line, "3/:");
  ASSERT_TRUE(outcome.exited(0)) << outcome;
  EXPECT_NE(outcome.error_output.find("not spread over LMD_RENDER_HOSTS: 2 frames would not give "
                                      "each of the 3 job slots two"),
            std::string::npos)
      << outcome;
  expect_bare_povrays_frames(2);

  // Now what a frame costs is known: eight cheap frames do not pay for the hosts' start.
  std::ofstream(work / "ball.ini") << "Final_Frame=8\n";
  lmd_test::ChildOutcome known = render(line, "3/:");
  ASSERT_TRUE(known.exited(0)) << known;
  EXPECT_NE(known.error_output.find("not spread over LMD_RENDER_HOSTS: 8 frames would take about"),
            std::string::npos)
      << known;
}

}  // namespace
