// The scene's own INI file: which lines go to POV-Ray, which are left out with a line, which
// refuse the render; files that are no INI; and, with the real POV-Ray 3.7, that it takes
// every line the adapter takes and fails on every line the adapter refuses.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "adapter/scene_ini.h"
#include "tests/support/child_process.h"
#include "tests/support/temp_drive.h"

namespace {

namespace fs = std::filesystem;

enum class Verdict { taken, left_out, refused };

struct LineCase {
  const char* line;
  Verdict verdict;
  std::vector<std::string> options;  // what goes to POV-Ray when taken
};

const std::vector<LineCase>& line_cases() {
  static const std::vector<LineCase> cases = {
      {"Final_Frame=24", Verdict::taken, {"Final_Frame=24"}},
      {"final_frame = 24", Verdict::taken, {"Final_Frame=24"}},
      {"\tInitial_Frame=2 ; the first", Verdict::taken, {"Initial_Frame=2"}},
      {"Final_Frame=3;x", Verdict::taken, {"Final_Frame=3"}},
      {"Final_Frame=\"3\"", Verdict::taken, {"Final_Frame=\"3\""}},
      {"Initial_Clock=0.25", Verdict::taken, {"Initial_Clock=0.25"}},
      {"Cyclic_Animation=on", Verdict::taken, {"Cyclic_Animation=on"}},
      {"Declare=Speed=2", Verdict::taken, {"Declare=Speed=2"}},
      {"Library_Path=\"inc;more\"", Verdict::taken, {"Library_Path=\"inc;more\""}},
      {"Library_Path=", Verdict::taken, {"Library_Path="}},
      {"+kff3 +kfi2", Verdict::taken, {"+kff3", "+kfi2"}},
      {"+wt2", Verdict::taken, {"+wt2"}},
      {"; a comment", Verdict::taken, {}},
      {"# a comment too", Verdict::taken, {}},
      {"   ", Verdict::taken, {}},
      {"Width=640", Verdict::left_out, {}},
      {"Antialias_Threshold=0.3", Verdict::left_out, {}},
      {"Output_File_Name=other.tga", Verdict::left_out, {}},
      {"Pause_When_Done=on", Verdict::left_out, {}},
      {"Continue_Trace=off", Verdict::left_out, {}},
      {"+w640", Verdict::left_out, {}},
      {"+a0.3", Verdict::left_out, {}},
      {"-d", Verdict::left_out, {}},
      {"Pre_Scene_Command=touch ran", Verdict::left_out, {}},
      {"Post_Frame_Command=touch ran", Verdict::left_out, {}},
      {"Fatal_Error_Return=q", Verdict::left_out, {}},
      {"User_Abort_Command=rm -rf x", Verdict::left_out, {}},
      {"Include_Ini=other.ini", Verdict::left_out, {}},
      {"Bogus_Key=1", Verdict::refused, {}},
      {"just words", Verdict::refused, {}},
      {"Final_Frame", Verdict::refused, {}},
      {"Final_Frame=abc", Verdict::refused, {}},
      {"Final_Frame =", Verdict::refused, {}},
      {"Final Frame=3", Verdict::refused, {}},
      {"Final_Frame:3", Verdict::refused, {}},
      {"Final_Frame=3,", Verdict::refused, {}},
      {"Initial_Clock=abc", Verdict::refused, {}},
      {"Work_Threads=many", Verdict::refused, {}},
      {"=5", Verdict::refused, {}},
  };
  return cases;
}

TEST(SceneIniTest, EachLineIsTakenLeftOutOrRefusedAsPovrayWould) {
  for (const LineCase& c : line_cases()) {
    SCOPED_TRACE(c.line);
    adapter::SceneIni ini =
        adapter::parse_scene_ini(std::string("Initial_Frame=1\n") + c.line + "\n", "dir/BALL.INI");
    std::vector<std::string> expected = {"Initial_Frame=1"};
    expected.insert(expected.end(), c.options.begin(), c.options.end());
    switch (c.verdict) {
      case Verdict::taken:
        EXPECT_EQ(ini.refusal, "");
        EXPECT_EQ(ini.options, expected);
        EXPECT_TRUE(ini.notes.empty());
        break;
      case Verdict::left_out:
        EXPECT_EQ(ini.refusal, "");
        EXPECT_EQ(ini.options, expected);
        ASSERT_EQ(ini.notes.size(), 1u);
        EXPECT_EQ(ini.notes[0].rfind("BALL.INI line 2: ", 0), 0u) << ini.notes[0];
        break;
      case Verdict::refused:
        EXPECT_EQ(ini.refusal.rfind("BALL.INI line 2: ", 0), 0u) << ini.refusal;
        EXPECT_TRUE(ini.options.empty());
        break;
    }
  }
}

TEST(SceneIniTest, TheLeftOutLinesNameTheirKeyAndWhy) {
  adapter::SceneIni ini = adapter::parse_scene_ini(
      "Height=480\nPre_Frame_Command=touch x\nInclude_Ini=more.ini\n", "BALL.INI");
  ASSERT_EQ(ini.notes.size(), 3u);
  EXPECT_EQ(ini.notes[0], "BALL.INI line 1: Height is left out: LUMIDESK sets it (LMD.CFG)");
  EXPECT_EQ(ini.notes[1],
            "BALL.INI line 2: Pre_Frame_Command is left out: the INI of a scene runs no commands");
  EXPECT_EQ(ini.notes[2],
            "BALL.INI line 3: Include_Ini is left out: the keys of that file would pass unchecked");
}

TEST(SceneIniTest, NothingAfterTheFirstSectionIsRead) {
  adapter::SceneIni ini = adapter::parse_scene_ini(
      "Final_Frame=5\n[Fast]\nFinal_Frame=9\nnot a line at all\n[Slow\nBogus=1\n", "A.INI");
  EXPECT_EQ(ini.refusal, "");
  EXPECT_EQ(ini.options, std::vector<std::string>{"Final_Frame=5"});
  EXPECT_EQ(ini.animation.final_frame, 5);
}

TEST(SceneIniTest, TheFramesAreReadFromKeysAndSwitches) {
  struct Case {
    const char* text;
    adapter::IniAnimation animation;
  };
  const Case cases[] = {
      {"Initial_Frame=1\nFinal_Frame=24\n", {1, 24, {}, {}, {}}},
      {"Final_Frame=3.7\n", {{}, 3, {}, {}, {}}},
      {"+kfi2 +kff12 +sf3 +ef4\n", {2, 12, 3, 4, {}}},
      {"Final_Frame=12\nFrame_Step=5\nSubset_End_Frame=6\n", {{}, 12, {}, 6, 5}},
      {"Final_Frame=4\nFinal_Frame=8\n", {{}, 8, {}, {}, {}}},
      {"Initial_Clock=0\nFinal_Clock=2\n", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    adapter::SceneIni ini = adapter::parse_scene_ini(c.text, "A.INI");
    EXPECT_EQ(ini.refusal, "");
    EXPECT_EQ(ini.animation, c.animation);
  }
  adapter::SceneIni fraction = adapter::parse_scene_ini("Subset_Start_Frame=0.5\n", "A.INI");
  EXPECT_NE(fraction.refusal.find("fraction"), std::string::npos) << fraction.refusal;
}

TEST(SceneIniTest, AFileThatIsNoIniIsRefusedInOneLineNamingIt) {
  lmd_test::TempDrive drive("scene_ini");
  const fs::path work = drive.work();
  std::ofstream(work / "huge.ini") << std::string(adapter::SCENE_INI_MOST_BYTES + 1, ';');
  std::ofstream(work / "nul.ini", std::ios::binary) << std::string("Final_Frame=2\n\0\n", 16);
  ASSERT_EQ(mkfifo((work / "fifo.ini").c_str(), 0600), 0);
  fs::create_directory(work / "dir.ini");
  std::ofstream(work / "edge.ini") << std::string(adapter::SCENE_INI_MOST_BYTES, ';');
  struct Case {
    const char* name;
    const char* said;  // empty: read
  };
  for (Case c : {Case{"huge.ini", "huge.ini: larger than 64 KB"},
                 Case{"nul.ini", "nul.ini line 2: a NUL byte"},
                 Case{"fifo.ini", "fifo.ini: not a regular file"},
                 Case{"dir.ini", "dir.ini: not a regular file"}, Case{"edge.ini", ""}}) {
    SCOPED_TRACE(c.name);
    adapter::SceneIni ini = adapter::read_scene_ini((work / c.name).string());
    if (*c.said)
      EXPECT_EQ(ini.refusal.rfind(c.said, 0), 0u) << ini.refusal;
    else
      EXPECT_EQ(ini.refusal, "");
  }
}

TEST(SceneIniTest, TheIniIsTheScenesNameInAnyCase) {
  lmd_test::TempDrive drive("scene_ini");
  const fs::path work = drive.work();
  std::string error;
  EXPECT_EQ(adapter::find_scene_ini((work / "CHESS.POV").string(), error), "");
  std::ofstream(work / "chess.ini") << "Final_Frame=2\n";
  std::ofstream(work / "chess2.ini") << "Final_Frame=2\n";
  EXPECT_EQ(adapter::find_scene_ini((work / "CHESS.POV").string(), error),
            (work / "chess.ini").string());
  EXPECT_EQ(error, "");
  std::ofstream(work / "Chess.Ini") << "Final_Frame=3\n";
  EXPECT_EQ(adapter::find_scene_ini((work / "CHESS.POV").string(), error), "");
  EXPECT_NE(error.find("Chess.Ini, chess.ini"), std::string::npos) << error;
}

// POV-Ray itself, given the same INI: it must render what the adapter takes or leaves out and
// fail on what the adapter refuses ("Problem with option setting").
TEST(SceneIniTest, SlowPovrayReadsEachLineAsTheAdapterDoes) {
  const char* povray = "/usr/bin/povray";
  if (!fs::exists(povray)) GTEST_SKIP() << "no " << povray;
  lmd_test::TempDrive drive("scene_ini");
  const fs::path work = drive.work();
  std::ofstream(work / "BALL.POV") << "#version 3.7;\nsphere { 0, 1 pigment { rgb 1 } }\n";
  std::ofstream(work / "other.ini") << "; nothing\n";
  // Eight at a time, each in a directory of its own: POV-Ray takes about half a second to
  // start.
  const std::vector<LineCase>& cases = line_cases();
  for (size_t first = 0; first < cases.size(); first += 8) {
    std::vector<std::unique_ptr<lmd_test::ChildProcess>> runs;
    const size_t end = std::min(cases.size(), first + 8);
    for (size_t i = first; i < end; ++i) {
      const fs::path directory = work / std::to_string(i);
      fs::create_directory(directory);
      fs::copy_file(work / "BALL.POV", directory / "BALL.POV");
      fs::copy_file(work / "other.ini", directory / "other.ini");
      std::ofstream(directory / "BALL.INI") << "Initial_Frame=1\n" << cases[i].line << "\n";
      lmd_test::ChildOptions options;
      options.argv = {povray, "BALL.INI", "+iBALL.POV", "+w8", "+h8", "-d", "-p", "-f"};
      options.directory = directory;
      options.variables = {"HOME=" + drive.root().string()};
      options.errors = directory / "stderr.txt";
      runs.push_back(std::make_unique<lmd_test::ChildProcess>(options));
    }
    for (size_t i = first; i < end; ++i) {
      SCOPED_TRACE(cases[i].line);
      lmd_test::ChildOutcome outcome = runs[i - first]->wait(std::chrono::seconds(60));
      const bool failed =
          outcome.error_output.find("Problem with option setting") != std::string::npos;
      EXPECT_EQ(failed, cases[i].verdict == Verdict::refused) << outcome;
    }
  }
}

}  // namespace
