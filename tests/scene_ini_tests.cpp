// The scene's own INI file: which lines go to POV-Ray, which are left out with a line, which
// refuse the render; files that are no INI (tests/slow/scene_ini_povray_tests.cpp has the
// real POV-Ray 3.7 taking every line the adapter takes and failing on every line it refuses).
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
#include "tests/support/scene_ini_cases.h"
#include "tests/support/temp_drive.h"

namespace {

namespace fs = std::filesystem;

using lmd_test::line_cases;
using lmd_test::LineCase;
using lmd_test::Verdict;

TEST(SceneIniTest, EachLineIsTakenLeftOutOrRefusedAsPovrayWould) {
  for (const LineCase& c : line_cases()) {
    SCOPED_TRACE(c.line);
    adapter::SceneIni ini =
        adapter::parse_scene_ini(std::string("Initial_Frame=1\n") + c.line + "\n", "dir/BALL.INI");
    std::vector<std::string> expected = {"Initial_Frame=1"};
    // A line can add several options or none, and they must follow the first line's option in
    // order.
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
        // rfind with position 0 looks only at the start, so this asks whether the note begins with
        // the file and line.
        EXPECT_EQ(ini.notes[0].rfind("BALL.INI line 2: ", 0), 0u) << ini.notes[0];
        break;
      case Verdict::refused:
        EXPECT_EQ(ini.refusal.rfind("BALL.INI line 2: ", 0), 0u) << ini.refusal;
        // A refusal drops everything, even the Initial_Frame=1 that was already accepted.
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

// The lines after [Fast] would change the result if they were read: Final_Frame=9 would replace 5,
// and the malformed line, the unclosed [Slow and the unknown key are there to provoke a refusal.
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
  // The values are the initial and final frame, the start and end of the subset, and the step; {}
  // means not given. 3.7 is cut to 3, the later of two equal keys wins, and clock keys set no
  // frame.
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
  // A subset start below 1 is refused rather than cut to 0 as 3.7 is cut to 3, since POV-Ray takes
  // such a value as a share of the animation.
  adapter::SceneIni fraction = adapter::parse_scene_ini("Subset_Start_Frame=0.5\n", "A.INI");
  EXPECT_NE(fraction.refusal.find("fraction"), std::string::npos) << fraction.refusal;
}

TEST(SceneIniTest, AFileThatIsNoIniIsRefusedInOneLineNamingIt) {
  lmd_test::TempDrive drive("scene_ini");
  const fs::path work = drive.work();
  std::ofstream(work / "huge.ini") << std::string(adapter::SCENE_INI_MOST_BYTES + 1, ';');
  std::ofstream(work / "nul.ini", std::ios::binary) << std::string("Final_Frame=2\n\0\n", 16);
  // Opening a FIFO for reading normally waits for a writer, and there is none here, so the reader
  // must find out what the file is without getting stuck.
  ASSERT_EQ(mkfifo((work / "fifo.ini").c_str(), 0600), 0);
  fs::create_directory(work / "dir.ini");
  // Exactly the limit is still read; huge.ini above is one byte over it. Semicolons make both a
  // single comment line, so only the size can decide.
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
  // A scene without an INI is normal: the result is empty. An empty result after two matches looks
  // the same, so callers need the error text to tell them apart.
  EXPECT_EQ(adapter::find_scene_ini((work / "CHESS.POV").string(), error), "");
  std::ofstream(work / "chess.ini") << "Final_Frame=2\n";
  // This name only begins like the scene's and must not count as a match.
  std::ofstream(work / "chess2.ini") << "Final_Frame=2\n";
  EXPECT_EQ(adapter::find_scene_ini((work / "CHESS.POV").string(), error),
            (work / "chess.ini").string());
  EXPECT_EQ(error, "");
  // Now two files fit CHESS.POV, and neither is preferred: the result is empty and the error names
  // both, in byte order with the capital first.
  std::ofstream(work / "Chess.Ini") << "Final_Frame=3\n";
  EXPECT_EQ(adapter::find_scene_ini((work / "CHESS.POV").string(), error), "");
  EXPECT_NE(error.find("Chess.Ini, chess.ini"), std::string::npos) << error;
}

}  // namespace
