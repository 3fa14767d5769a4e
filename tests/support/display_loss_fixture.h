#pragma once
// The start batch on a display that goes away under the shell in a window: lmdbat runs
// start.bat (written by setup), an old LMD.CFG lies where the shell starts and a render
// would run POV-Ray, and C:\POVRAY\povray only notes that it ran. Each case takes the
// display away its own way and names the line the shell must end with.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/temp_drive.h"
#include "tests/support/wayland_compositor.h"
#include "tests/support/x_server.h"

namespace lmd_test {

namespace fs = std::filesystem;

constexpr const char* OLD_OPTIONS = " +iCHESS.POV +oCHESS.TGA +w1024 +h768 +a0.3 +q9 +ft";
// The title bar's magenta at scale 1, left of its text.
constexpr const char* TITLE_PIXEL = "1x1+100+30";
constexpr const char* TITLE_MAGENTA = "srgb(170,0,170)";

class DisplayLossTest;

struct LossCase {
  const char* name;
  bool wayland;  // the shell on a Wayland compositor, else on the X server itself
  // Takes the display away from the shell whose X window is `id` (empty on Wayland).
  void (*end_display)(DisplayLossTest& test, const std::string& id);
  // The shell's line, less its "lmd: " and its "; ending as when the window is closed".
  std::string (*expected_line)(const DisplayLossTest& test);
};

inline void PrintTo(const LossCase& loss, std::ostream* out) { *out << loss.name; }

class DisplayLossTest : public ::testing::TestWithParam<LossCase> {
 public:
  void SetUp() override {
    for (const char* tool : {"Xvfb", "xdotool", "import"})
      if (!on_path(tool)) GTEST_SKIP() << tool << " is not installed";
    if (GetParam().wayland && !on_path("weston")) GTEST_SKIP() << "weston is not installed";
    if (GetParam().wayland) {
      compositor = std::make_unique<WaylandCompositor>(drive.root());
      ASSERT_TRUE(compositor->ready())
          << "weston did not start: " << read_bytes(drive.root() / "weston.log");
    } else {
      server = std::make_unique<XServer>(drive.root(), "1024x768x24");
      ASSERT_FALSE(server->display().empty()) << "Xvfb did not start";
    }
    fs::create_directories(drive.root() / "LUMIDESK");
    fs::create_directories(drive.root() / "POVRAY");
    fs::create_symlink(built_program("lmd"), drive.root() / "LUMIDESK" / "lmd");
    std::ofstream(drive.root() / "LUMIDESK" / "CHESS.POV") << "sphere { 0, 1 }\n";
    std::ofstream(drive.root() / "LUMIDESK" / "LMD.CFG") << OLD_OPTIONS;
    fs::path povray = drive.root() / "POVRAY" / "povray";
    std::ofstream(povray) << "#!/bin/sh\necho \"$@\" >> '" << ran_povray().string() << "'\n";
    fs::permissions(povray, fs::perms::owner_all);

    std::ofstream(drive.root() / "answers.txt") << "C:\nLUMIDESK\nC:\nPOVRAY\n";
    ChildOptions setup = options("setup/setup", {});
    setup.input = drive.root() / "answers.txt";
    ASSERT_TRUE(ChildProcess(setup).wait().exited(0));
  }

  ChildOptions options(const std::string& program, std::vector<std::string> args) {
    ChildOptions options;
    options.argv = {built_program(program)};
    options.argv.insert(options.argv.end(), args.begin(), args.end());
    // D: holds the built programs that C: links to: a link must stay on the drives.
    options.variables = {"LMD_DRIVES=C=" + drive.root().string() + ";D=" + LMD_BINARY_DIR,
                         "LMD_SCALE=1"};
    std::vector<std::string> display =
        compositor ? compositor->client_variables()
                   : std::vector<std::string>{"DISPLAY=" + server->display()};
    if (compositor) display.push_back("LMD_TRACE_FIRST_FRAME=1");
    options.variables.insert(options.variables.end(), display.begin(), display.end());
    options.directory = drive.root();
    options.output = drive.root() / "batch.out";
    options.errors = drive.root() / "batch.err";
    return options;
  }

  fs::path ran_povray() const { return drive.root() / "povray-ran.txt"; }

  // Whether the shell's title bar shows in its X window; on Wayland, whether the window
  // presented its first frame (said on standard error), which needs no screenshot of the
  // whole compositor's output.
  bool screen_up(const std::string& id) const {
    if (compositor)
      return read_bytes(drive.root() / "batch.err").find("first frame: ") != std::string::npos;
    auto pixel = server->tool({"import", "-window", id, "-crop", TITLE_PIXEL, "txt:-"});
    return pixel && pixel->find(TITLE_MAGENTA) != std::string::npos;
  }

  // The batch with the shell's screen up; `end_display` takes the display away from it.
  void run_batch_and(void (*end_display)(DisplayLossTest&, const std::string& id),
                     const std::string& expected_line) {
    ChildProcess batch(options("lmdbat", {"start.bat"}));
    std::string id = compositor ? "" : server->window_id("LUMIDESK");
    ASSERT_TRUE(compositor || !id.empty())
        << "no window: " << read_bytes(drive.root() / "batch.err");
    const auto limit = compositor ? WaylandCompositor::FIRST_FRAME_LIMIT : XServer::LIMIT;
    bool screen_up = false;
    for (auto deadline = std::chrono::steady_clock::now() + limit;
         !screen_up && std::chrono::steady_clock::now() < deadline;
         std::this_thread::sleep_for(std::chrono::milliseconds(50)))
      screen_up = this->screen_up(id);
    ASSERT_TRUE(screen_up) << "the shell's screen did not come up: "
                           << read_bytes(drive.root() / "batch.err");

    end_display(*this, id);
    ChildOutcome ended = batch.wait(std::chrono::seconds(30));
    std::string errors = read_bytes(drive.root() / "batch.err");
    EXPECT_TRUE(ended.exited(0)) << ended << "\n" << errors;
    EXPECT_NE(errors.find("lmd: " + expected_line + "; ending as when the window is closed\n"),
              std::string::npos)
        << errors;
    EXPECT_FALSE(fs::exists(ran_povray())) << "POV-Ray ran: " << read_bytes(ran_povray());
    EXPECT_EQ(read_bytes(drive.root() / "LUMIDESK" / "LMD.CFG"), OLD_OPTIONS);
  }

  // The case of the test's parameter.
  void run_case() { run_batch_and(GetParam().end_display, GetParam().expected_line(*this)); }

  TempDrive drive{"display_loss"};
  std::unique_ptr<XServer> server;
  std::unique_ptr<WaylandCompositor> compositor;
};

inline std::string loss_case_name(const ::testing::TestParamInfo<LossCase>& info) {
  return info.param.name;
}

}  // namespace lmd_test
