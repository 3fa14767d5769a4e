// Animations with the host's real POV-Ray 3.7: a scene that moves with `clock`, its frames
// asked for by its INI. Every frame equals bare POV-Ray's; Ctrl-C midway leaves only whole
// frames and a second render renders only the missing ones; a new size renders all; a
// preview renders the first frame only.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "adapter/animation/frame_file.h"
#include "adapter/spread/tga_image.h"
#include "tests/support/child_process.h"
#include "tests/support/temp_drive.h"

namespace {

namespace fs = std::filesystem;
using lmd_test::read_bytes;

// Used in two ways: handed to the adapter through LMD_POVRAY, and run directly to make the
// pictures the adapter's frames are compared with.
constexpr const char* POVRAY = "/usr/bin/povray";

// A ball that crosses the picture as the clock goes from 0 to 1; `cost` spheres more make
// each frame slower.
std::string moving_scene(int cost = 0) {
  // The #debug line prints "at frame N" on the error output when a frame's scene is parsed; the
  // tests search for it to learn which frames were really rendered.
  std::string text =
      "#version 3.7;\nglobal_settings { assumed_gamma 1 }\n"
      "camera { location <0, 1, -3> look_at <0, 0, 0> }\n"
      "light_source { <2, 4, -3> color rgb 1 }\n"
      "#debug concat(\"at frame \", str(frame_number, 0, 0), \"\\n\")\n"
      "sphere { <clock * 2 - 1, 0, 0>, 0.5 pigment { color rgb <1, 0.2, 0> } }\n";
  // The extra spheres stand in rows of ten, x running from -1 to 0.8, each ten a little further
  // back. Their reflections cost more rays, which leaves time to interrupt a render.
  if (cost > 0)
    text += "#declare I = 0;\n#while (I < " + std::to_string(cost) +
            ")\n sphere { <mod(I, 10) / 5 - 1, -0.8, I / 100>, 0.1 "
            "pigment { rgb 0.5 } finish { reflection 0.6 } }\n"
            " #declare I = I + 1;\n#end\n";
  return text;
}

// A failed parse is not reported here, so two unreadable files could compare equal; a check of the
// width beside the comparison guards against that.
adapter::Picture pixels_of(const fs::path& path) {
  adapter::Picture picture;
  std::string error;
  adapter::parse_tga(read_bytes(path), picture, error);
  return picture;
}

// Bare names of files and directories alike, without descending; a directory that does not exist
// throws.
std::set<std::string> entries(const fs::path& directory) {
  std::set<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(directory))
    names.insert(entry.path().filename().string());
  return names;
}

// Numbers are padded with zeros to `digits`: ("BALL", 1, 12, 2) gives BALL01.TGA to BALL12.TGA.
// `digits` must not be less than the length of the longest number, or the unsigned subtraction
// wraps round.
std::set<std::string> frame_names(const std::string& base, int first, int last, int digits) {
  std::set<std::string> names;
  for (int frame = first; frame <= last; ++frame) {
    std::string number = std::to_string(frame);
    number.insert(0, static_cast<size_t>(digits) - number.size(), '0');
    names.insert(base + number + ".TGA");
  }
  return names;
}

// Polls every 20 ms until the condition holds or the limit has passed. The condition is tested
// before the clock, so one that comes true during the last sleep still counts.
template <typename Condition>
bool within(std::chrono::seconds limit, Condition condition) {
  auto deadline = std::chrono::steady_clock::now() + limit;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

// Runs the built adapter in a directory of its own, with its temporary and cache directories
// beside the work directory. What a render leaves behind can then be checked by listing a
// directory, and nothing from the user's own cache comes in.
class PovrayAdapterAnimationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!fs::exists(POVRAY)) GTEST_SKIP() << "no " << POVRAY;
    fs::create_directories(temporary_);
    fs::create_directories(cache_);
  }

  // Overwrites LMD.CFG, so options for two different lines must not be prepared before the first
  // is run. The file is written in capitals but named lmd.cfg to the adapter, which has to find it
  // regardless of case.
  lmd_test::ChildOptions adapter_options(const std::string& option_line) {
    std::ofstream(drive.work() / "LMD.CFG", std::ios::binary) << option_line;
    lmd_test::ChildOptions options;
    options.argv = {lmd_test::built_program("adapter/povray"), "lmd.cfg"};
    options.variables = {std::string("LMD_POVRAY=") + POVRAY, "TMPDIR=" + temporary_.string(),
                         "XDG_CACHE_HOME=" + cache_.string()};
    options.directory = drive.work();
    options.errors = drive.root() / "stderr.txt";
    return options;
  }

  lmd_test::ChildOutcome render(const std::string& option_line) {
    return lmd_test::ChildProcess(adapter_options(option_line)).wait(std::chrono::seconds(240));
  }

  // What is left after the three inputs are taken away is what the adapter wrote: frames, a film,
  // or anything it forgot to clean up.
  std::set<std::string> scene_files() {
    std::set<std::string> names = entries(drive.work());
    for (const char* name : {"BALL.POV", "ball.ini", "LMD.CFG"}) names.erase(name);
    return names;
  }

  // With ffmpeg on the PATH every animation gets its film, unless LMD_FILM=off.
  static bool film_made() { return std::system("command -v ffmpeg >/dev/null 2>&1") == 0; }

  // Must stay declared before the two paths below, whose initialisers call drive.root(); members
  // are initialised in the order of declaration.
  lmd_test::TempDrive drive{"animation"};
  fs::path temporary_ = drive.root() / "tmp";
  fs::path cache_ = drive.root() / "cache";
};

// The line for a full render: +ft writes a Targa file and -d shows no window. The preview lines in
// the tests have -f and +d instead, so they write no picture.
std::string render_line(int width, int height) {
  return " +iBALL.POV +oBALL.TGA +w" + std::to_string(width) + " +h" + std::to_string(height) +
         " -a +q9 +ft -v -d +b30 +c +p +x";
}

TEST_F(PovrayAdapterAnimationTest, SlowEveryFrameEqualsBarePovraysFrameUnderTheShellsName) {
  std::ofstream(drive.work() / "BALL.POV") << moving_scene();
  std::ofstream(drive.work() / "ball.ini")
      << "; a ball across the picture\nInitial_Frame=1\nFinal_Frame=12\nWidth=640\n";
  lmd_test::ChildOutcome outcome = render(render_line(32, 24));
  ASSERT_TRUE(outcome.exited(0)) << outcome;
  EXPECT_NE(outcome.error_output.find("ball.ini line 4: Width is left out"), std::string::npos)
      << outcome;
  // Twelve frames need two digits, so the first is BALL01.TGA.
  std::set<std::string> expected = frame_names("BALL", 1, 12, 2);
  if (film_made()) expected.insert("BALL.MP4");
  EXPECT_EQ(scene_files(), expected);
  EXPECT_TRUE(entries(temporary_).empty());

  // The same scene, frame range, size and quality go to POV-Ray without the adapter, in a separate
  // directory so that neither run sees the other's pictures.
  const fs::path bare = drive.root() / "bare";
  fs::create_directories(bare);
  fs::copy_file(drive.work() / "BALL.POV", bare / "BALL.POV");
  lmd_test::ChildOptions options;
  options.argv = {POVRAY,
                  "Initial_Frame=1",
                  "Final_Frame=12",
                  "+iBALL.POV",
                  "+oball.tga",
                  "+w32",
                  "+h24",
                  "-a",
                  "+q9",
                  "+ft",
                  "-d",
                  "-p"};
  options.directory = bare;
  options.errors = drive.root() / "bare.txt";
  ASSERT_TRUE(lmd_test::ChildProcess(options).wait(std::chrono::seconds(240)).exited(0));
  adapter::Picture first = pixels_of(drive.work() / "BALL01.TGA");
  for (int frame = 1; frame <= 12; ++frame) {
    std::string number = frame < 10 ? "0" : "";
    number += std::to_string(frame);
    SCOPED_TRACE(number);
    adapter::Picture ours = pixels_of(drive.work() / ("BALL" + number + ".TGA"));
    EXPECT_EQ(ours.width, 32);
    EXPECT_EQ(ours, pixels_of(bare / ("ball" + number + ".tga")));
    // Equality with bare POV-Ray would also hold if the clock stood still in both runs, so every
    // later frame must differ from the first.
    if (frame > 1) {
      EXPECT_NE(ours, first) << "the ball does not move";
    }
  }
}

TEST_F(PovrayAdapterAnimationTest,
       SlowAfterCtrlCOnlyTheMissingFramesAreRenderedAndANewSizeRendersAll) {
  // Sixty spheres at 240x180 make the frames slow enough for the signal to arrive before the
  // eighth is done.
  std::ofstream(drive.work() / "BALL.POV") << moving_scene(60);
  std::ofstream(drive.work() / "ball.ini") << "Final_Frame=8\n";
  const std::string line = render_line(240, 180);
  {
    lmd_test::ChildProcess adapter(adapter_options(line));
    // Waiting for the third frame makes sure that there is something to keep; sending the signal
    // at once could leave no frames at all.
    ASSERT_TRUE(
        within(std::chrono::seconds(120), [&] { return fs::exists(drive.work() / "BALL3.TGA"); }));
    kill(adapter.pid(), SIGINT);
    lmd_test::ChildOutcome stopped = adapter.wait(std::chrono::seconds(60));
    EXPECT_TRUE(stopped.exited(2)) << stopped;
  }
  std::set<std::string> left = scene_files();
  EXPECT_EQ(left.count("BALL.MP4"), 0u) << "a film of a stopped animation";
  // With all eight frames present there would be nothing left to go on with, and the rest of the
  // test would prove nothing.
  ASSERT_LT(left.size(), 8u) << "the render ended before Ctrl-C";
  // The write times are kept so that the second run can be shown to leave these files alone; equal
  // pixels could not tell a kept frame from one rendered again.
  std::map<std::string, fs::file_time_type> written;
  for (const std::string& name : left) {
    EXPECT_TRUE(adapter::whole_frame_file((drive.work() / name).string(), adapter::FrameFormat::tga,
                                          240, 180))
        << name << " is not whole";
    written[name] = fs::last_write_time(drive.work() / name);
  }
  EXPECT_TRUE(entries(temporary_).empty());

  lmd_test::ChildOutcome going_on = render(line);
  ASSERT_TRUE(going_on.exited(0)) << going_on;
  // The count follows from what the interrupted run left: with three files the message must begin
  // "3 of 8 frames".
  EXPECT_NE(going_on.error_output.find(std::to_string(left.size()) +
                                       " of 8 frames of BALL.TGA are there already"),
            std::string::npos)
      << going_on;
  EXPECT_EQ(going_on.error_output.find("at frame 1\n"), std::string::npos) << going_on;
  std::set<std::string> all = frame_names("BALL", 1, 8, 1);
  if (film_made()) all.insert("BALL.MP4");
  EXPECT_EQ(scene_files(), all);
  for (const auto& [name, time] : written)
    EXPECT_EQ(fs::last_write_time(drive.work() / name), time) << name << " was rendered again";

  // The eight frames on disk are whole but 240x180, so for a 40x30 render they must not count as
  // present.
  lmd_test::ChildOutcome resized = render(render_line(40, 30));
  ASSERT_TRUE(resized.exited(0)) << resized;
  EXPECT_EQ(resized.error_output.find("there already"), std::string::npos) << resized;
  for (const std::string& name : frame_names("BALL", 1, 8, 1))
    EXPECT_EQ(pixels_of(drive.work() / name).width, 40) << name;
}

TEST_F(PovrayAdapterAnimationTest, SlowAPreviewRendersTheFirstFrameOnly) {
  std::ofstream(drive.work() / "BALL.POV") << moving_scene();
  std::ofstream(drive.work() / "ball.ini") << "Initial_Frame=3\nFinal_Frame=9\n";
  // The first frame is the INI's Initial_Frame, 3, not 1. With -f no picture is written, so the
  // frames are told apart by the scene's debug line and the directory must end up empty.
  lmd_test::ChildOutcome outcome =
      render(" +iBALL.POV +oBALL.TGA +w32 +h24 -a +q2 -f -v +d +b30 +c +p +x");
  ASSERT_TRUE(outcome.exited(0)) << outcome;
  EXPECT_NE(outcome.error_output.find("at frame 3\n"), std::string::npos) << outcome;
  EXPECT_EQ(outcome.error_output.find("at frame 4\n"), std::string::npos) << outcome;
  EXPECT_TRUE(scene_files().empty());
}

// Under lmdbat the start batch runs the same command for a render and a preview; the shell
// says which in the session, and that counts, not the preview preset's look-alike settings.
TEST_F(PovrayAdapterAnimationTest, SlowTheSessionsRoundTellsARenderFromAPreview) {
  std::ofstream(drive.work() / "BALL.POV") << moving_scene();
  std::ofstream(drive.work() / "ball.ini") << "Initial_Frame=3\nFinal_Frame=6\n";
  const fs::path session = drive.root() / "session";
  // Has the look of a preview: low quality, no file, display on. The first case calls it a render
  // all the same and expects frames 3 to 6; the last case calls a full render line a preview and
  // expects frame 3 alone.
  const std::string preset = " +iBALL.POV +oBALL.TGA +w32 +h24 -a +q2 -f -v +d +b30 +c +p +x";
  struct Case {
    const char* round;
    std::string option_line;
    bool every_frame;
  };
  const Case cases[] = {
      {"render", preset, true},
      {"preview", preset, false},
      {"preview", render_line(32, 24), false},
  };
  for (const Case& c : cases) {
    const std::string what = std::string(c.round) + " of" + c.option_line;
    // Written anew for each case, because the adapter takes the option-round line out when it has
    // used it. The option-file entry names the same LMD.CFG that adapter_options writes.
    std::ofstream(session, std::ios::binary)
        << "LMD-SESSION 1\ncurrent=C\noption-file=" << (drive.work() / "LMD.CFG").string()
        << "\noption-round=" << c.round << "\n";
    lmd_test::ChildOptions options = adapter_options(c.option_line);
    options.variables.push_back("LMD_SESSION=" + session.string());
    lmd_test::ChildOutcome outcome =
        lmd_test::ChildProcess(options).wait(std::chrono::seconds(240));
    ASSERT_TRUE(outcome.exited(0)) << what << ": " << outcome;
    EXPECT_NE(outcome.error_output.find("at frame 3\n"), std::string::npos) << what << outcome;
    // Frame 4 is the next after the first and frame 6 the last, so both must appear for a render
    // and neither for a preview.
    for (const char* later : {"at frame 4\n", "at frame 6\n"})
      EXPECT_EQ(outcome.error_output.find(later) != std::string::npos, c.every_frame)
          << what << ": " << later << outcome;
    EXPECT_EQ(read_bytes(session).find("option-round="), std::string::npos)
        << what << ": the round is taken out with its file";
    // Frames left here would be found "there already" by a later case and change what it renders.
    for (const std::string& name : scene_files()) fs::remove(drive.work() / name);
  }
}

// With a single frame the name gets no number: frame 5 becomes BALL.TGA, not BALL5.TGA.
TEST_F(PovrayAdapterAnimationTest, SlowOneFrameIsWrittenUnderTheOutputNameItself) {
  std::ofstream(drive.work() / "BALL.POV") << moving_scene();
  std::ofstream(drive.work() / "ball.ini") << "Initial_Frame=5\nFinal_Frame=5\n";
  // What a killed render left in TMPDIR 7 hours ago goes; one of a render still running stays.
  const fs::path stale = temporary_ / "lmd-spread-AbC123";
  const fs::path young = temporary_ / "lmd-spread-XyZ789";
  // The old directory holds a subdirectory and a file, so removing it has to be recursive.
  fs::create_directories(stale / "lmd-spread-AbC123");
  fs::create_directories(young);
  std::ofstream(stale / "frame5.tga") << "part of a frame";
  // Must come after the directory is filled, since adding an entry sets its write time to now and
  // it would look young again.
  fs::last_write_time(stale, fs::file_time_type::clock::now() - std::chrono::hours(7));
  lmd_test::ChildOutcome outcome = render(render_line(32, 24));
  ASSERT_TRUE(outcome.exited(0)) << outcome;
  EXPECT_EQ(entries(temporary_), std::set<std::string>{"lmd-spread-XyZ789"});
  EXPECT_EQ(scene_files(), std::set<std::string>{"BALL.TGA"});
  EXPECT_EQ(pixels_of(drive.work() / "BALL.TGA").width, 32);
}

TEST_F(PovrayAdapterAnimationTest, SlowTheFilmHoldsEveryFrameAtTheirSize) {
  if (!film_made()) GTEST_SKIP() << "no ffmpeg";
  std::ofstream(drive.work() / "BALL.POV") << moving_scene();
  // Steps of 2 from 1 up to 10 give frames 1, 3, 5, 7 and 9: five frames, not ten. Their numbers
  // have two digits, as in BALL03.TGA below.
  std::ofstream(drive.work() / "ball.ini") << "Final_Frame=10\nFrame_Step=2\n";
  lmd_test::ChildOutcome outcome = render(render_line(48, 36));
  ASSERT_TRUE(outcome.exited(0)) << outcome;
  EXPECT_NE(outcome.error_output.find("the film of the 5 frames is BALL.MP4"), std::string::npos)
      << outcome;
  const fs::path probed = drive.root() / "probe.txt";
  // -count_frames makes ffprobe decode the film and count what it really holds instead of relying
  // on the header. The quotes keep paths with spaces whole.
  const std::string probe =
      "ffprobe -v error -count_frames -select_streams v:0 -show_entries "
      "stream=codec_name,width,height,pix_fmt,r_frame_rate,nb_read_frames "
      "-of csv=p=0 '" +
      (drive.work() / "BALL.MP4").string() + "' > '" + probed.string() + "'";
  ASSERT_EQ(std::system(probe.c_str()), 0);
  // Codec, width, height, pixel format, frames per second and the number of frames read.
  EXPECT_EQ(read_bytes(probed), "h264,48,36,yuv420p,24/1,5\n");

  // The film has to go first, or the check at the end would find the old one. Removing one frame
  // as well shows that LMD_FILM=off stops the film but not the rendering of a missing frame.
  fs::remove(drive.work() / "BALL.MP4");
  fs::remove(drive.work() / "BALL03.TGA");
  lmd_test::ChildOptions options = adapter_options(render_line(48, 36));
  options.variables.push_back("LMD_FILM=off");
  ASSERT_TRUE(lmd_test::ChildProcess(options).wait(std::chrono::seconds(240)).exited(0));
  EXPECT_TRUE(fs::exists(drive.work() / "BALL03.TGA"));
  EXPECT_FALSE(fs::exists(drive.work() / "BALL.MP4"));
}

}  // namespace
