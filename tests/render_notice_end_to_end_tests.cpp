// The notice of a failed last render, as a user meets it: lmd started under a batch
// runner's session that records how the last render ended, and the whole chain with the
// real POV-Ray rendering a scene that cannot be parsed, or an animation one of whose
// frames cannot be. Checked in screenshots: the box, its text read back, and the start
// screen pixel for pixel once the notice is closed.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "last_render/session_record.h"
#include "pc/dos/dos_session.h"
#include "tests/support/chain_tree.h"
#include "tests/support/child_process.h"
#include "tests/support/png_reader.h"
#include "tests/support/screen_text.h"
#include "tests/support/shell_run.h"
#include "tests/support/temp_drive.h"

namespace {

namespace fs = std::filesystem;
using lmd_test::read_bytes;

// The notice's box and the two lines on its message field (yellow on red).
constexpr int BOX_LEFT = 150, BOX_TOP = 150, BOX_RIGHT = 489, BOX_BOTTOM = 250;
constexpr int LINE_LEFT = 162, UPPER_LINE_TOP = 166, LOWER_LINE_TOP = 182;
constexpr int LINE_CELLS = 40;
constexpr uint8_t YELLOW = 14, RED = 4, LIGHT_GREY = 7;

lmd_test::IndexedPng screenshot(const fs::path& path) {
  lmd_test::IndexedPng png;
  std::string error;
  EXPECT_TRUE(lmd_test::read_indexed_png(path.string(), png, error)) << path << ": " << error;
  return png;
}

std::string line_of(const lmd_test::IndexedPng& png, int top) {
  if (png.width < 640) return "<no screenshot>";
  return lmd_test::read_line([&](int x, int y) { return png.index(x, y); }, LINE_LEFT, top,
                             LINE_CELLS, YELLOW);
}

// What a screenshot shows of a notice: its two lines, or nothing when the box is not there.
struct Notice {
  bool shown = false;
  std::string upper, lower;
};

Notice notice_in(const lmd_test::IndexedPng& png) {
  Notice notice;
  if (png.width < 640) return notice;
  notice.shown = png.index(BOX_LEFT + 10, BOX_BOTTOM - 45) == LIGHT_GREY &&
                 png.index(LINE_LEFT, UPPER_LINE_TOP - 4) == RED;
  if (notice.shown) {
    notice.upper = line_of(png, UPPER_LINE_TOP);
    notice.lower = line_of(png, LOWER_LINE_TOP);
  }
  return notice;
}

// Pixels that differ between two screenshots, outside the notice's box when `outside`.
int differing(const lmd_test::IndexedPng& a, const lmd_test::IndexedPng& b, bool outside = false) {
  if (a.width != b.width || a.height != b.height || a.width == 0) return -1;
  int count = 0;
  for (int y = 0; y < a.height; ++y)
    for (int x = 0; x < a.width; ++x) {
      const bool in_box = x >= BOX_LEFT && x <= BOX_RIGHT && y >= BOX_TOP && y <= BOX_BOTTOM;
      if (outside && in_box) continue;
      count += a.index(x, y) != b.index(x, y);
    }
  return count;
}

// lmd started in C:\WORK under a session file, as the batch runner starts it.
class RenderNoticeTest : public ::testing::Test {
 protected:
  void SetUp() override { lmd_test::put_file(drive.work() / "CHESS.POV", "// scene\n"); }

  // Runs lmd with `script`; with `session` (the file's text) as its LMD_SESSION.
  lmd_test::ChildOutcome run(const std::string& script, const std::string* session) {
    std::vector<std::string> variables;
    if (session) {
      std::ofstream(session_file(), std::ios::binary) << *session;
      variables.push_back("LMD_SESSION=" + session_file().string());
    }
    return shell.run(script, variables);
  }
  fs::path session_file() const { return drive.root() / "session"; }
  fs::path shot(const char* name) const { return drive.root() / name; }
  std::string shots(const char* first, const char* second) const {
    return "shot " + shot(first).string() + "\nkey Space\nshot " + shot(second).string() +
           "\nkey Esc\n";
  }

  lmd_test::ShellRunner shell{"notice"};
  const lmd_test::TempDrive& drive = shell.drive();
};

const std::string SESSION = "LMD-SESSION 1\ncurrent=C\nC=\\WORK\n";

TEST_F(RenderNoticeTest, AFailedRenderIsToldOnceOverTheStartScreen) {
  ASSERT_TRUE(run("shot " + shot("plain.png").string() + "\nkey Esc\n", nullptr).exited(0));
  const lmd_test::IndexedPng plain = screenshot(shot("plain.png"));
  ASSERT_FALSE(notice_in(plain).shown) << "no session, no notice";

  const std::string reason =
      "File 'BAD.POV' line 3: Parse Error: Cannot open include file nosuch.inc.";
  const std::string failed = SESSION + "render-end=failed\nrender-code=1\nrender-scene=BAD.POV\n" +
                             "render-reason=" + reason + "\n";
  lmd_test::ChildOutcome first = run(shots("notice.png", "closed.png"), &failed);
  EXPECT_TRUE(first.exited(0)) << first;
  const lmd_test::IndexedPng notice = screenshot(shot("notice.png"));
  const Notice shown = notice_in(notice);
  EXPECT_TRUE(shown.shown) << "the box and its red message field";
  EXPECT_EQ(shown.upper, "Render failed: BAD.POV");
  EXPECT_EQ(shown.lower, reason.substr(0, LINE_CELLS)) << "the reason, cut to the box";
  EXPECT_EQ(differing(notice, plain, true), 0) << "the start screen around the box";
  EXPECT_EQ(differing(screenshot(shot("closed.png")), plain), 0)
      << "a key closes it and the start screen is back";

  pc::DosSession after;
  std::string error;
  ASSERT_TRUE(pc::read_dos_session(session_file().string(), after, error)) << error;
  EXPECT_FALSE(last_render::read_render_record(session_file().string()).has_value())
      << read_bytes(session_file());
  // Started again in the same session, without a render between: nothing.
  std::vector<std::string> variables = {"LMD_SESSION=" + session_file().string()};
  ASSERT_TRUE(shell.run("shot " + shot("again.png").string() + "\nkey Esc\n", variables).exited(0));
  EXPECT_EQ(differing(screenshot(shot("again.png")), plain), 0) << "the notice shows once";
}

TEST_F(RenderNoticeTest, ARenderThatWentWellOrWasInterruptedShowsNothing) {
  ASSERT_TRUE(run("shot " + shot("plain.png").string() + "\nkey Esc\n", nullptr).exited(0));
  const lmd_test::IndexedPng plain = screenshot(shot("plain.png"));
  const std::string cases[] = {
      SESSION + "render-end=ok\nrender-code=0\nrender-scene=CHESS.POV\n",
      SESSION + "render-end=interrupted\nrender-code=2\nrender-scene=CHESS.POV\n",
      SESSION,
  };
  for (const std::string& session : cases) {
    lmd_test::ChildOutcome outcome =
        run("shot " + shot("start.png").string() + "\nkey Esc\n", &session);
    EXPECT_TRUE(outcome.exited(0)) << session << outcome;
    EXPECT_EQ(differing(screenshot(shot("start.png")), plain), 0) << session;
  }
}

TEST_F(RenderNoticeTest, AGarbledOrHugeRecordDoesNoHarm) {
  ASSERT_TRUE(run("shot " + shot("plain.png").string() + "\nkey Esc\n", nullptr).exited(0));
  const lmd_test::IndexedPng plain = screenshot(shot("plain.png"));
  std::string binary;
  for (int i = 0; i < 4096; ++i) binary += static_cast<char>((i * 167 + 13) & 0xFF);
  struct Case {
    const char* what;
    std::string session;
    bool notice;
    std::string lower;  // the reason line shown
  };
  const Case cases[] = {
      {"binary garbage for a session", binary, false, ""},
      {"a record after garbage lines", SESSION + "render-end=failed\n" + binary, false, ""},
      {"a reason of 100,000 bytes",
       SESSION + "render-end=failed\nrender-reason=" + std::string(100000, 'W') + "\n", true,
       std::string(LINE_CELLS, 'W')},
      {"a scene and reason of control bytes",
       SESSION + "render-end=failed\nrender-scene=\x1b[2J\x07\nrender-reason=\x01\x02" +
           std::string(300, '\x7f') + "\n",
       true, ""},
  };
  for (const Case& c : cases) {
    lmd_test::ChildOutcome outcome = run(shots("notice.png", "closed.png"), &c.session);
    EXPECT_TRUE(outcome.exited(0)) << c.what << ": " << outcome;
    const Notice shown = notice_in(screenshot(shot("notice.png")));
    EXPECT_EQ(shown.shown, c.notice) << c.what;
    if (c.notice && !c.lower.empty()) {
      EXPECT_EQ(shown.lower, c.lower) << c.what;
    }
    EXPECT_EQ(differing(screenshot(shot("closed.png")), plain), 0) << c.what;
  }
}

// The chain, every program real: lmdbat runs a batch that starts lmd, the adapter with the
// host's POV-Ray, then lmd twice more, each start playing the next input script.
class RenderNoticeChainTest : public ::testing::Test {
 protected:
  void SetUp() override {
    lmd_test::lay_out_chain(drive.root());
    std::ofstream(drive.root() / "LUMIDESK" / "SCENES" / "BAD.POV")
        << "// a scene whose include file is missing\n#include \"nosuch.inc\"\nsphere { 0, 1 }\n";
    std::ofstream(drive.root() / "ROUNDS.BAT", std::ios::binary)
        << "@echo off\r\nC:\r\ncd \\LUMIDESK\r\nlmd.exe\r\nC:\\POVRAY\\povray lmd.cfg\r\n"
           "cd \\LUMIDESK\r\nlmd.exe\r\ncd \\LUMIDESK\r\nlmd.exe\r\n";
  }

  // Runs the batch, the n-th start of lmd playing rounds[n]; false with what it said when
  // it does not end with 0.
  ::testing::AssertionResult run_rounds(const std::vector<std::string>& rounds) {
    std::string scripts;
    for (size_t i = 0; i < rounds.size(); ++i) {
      const fs::path script = drive.root() / ("round" + std::to_string(i + 1) + ".txt");
      std::ofstream(script) << rounds[i];
      if (i) scripts += ';';
      scripts += script.string();
    }
    lmd_test::ChildOptions batch;
    batch.argv = {lmd_test::built_program("lmdbat"), "ROUNDS.BAT"};
    // D: holds the built programs, so that the links to them stay on the DOS drives.
    batch.variables = {"LMD_DRIVES=C=" + drive.root().string() + ";D=" + LMD_BINARY_DIR,
                       "TMPDIR=" + (drive.root() / "TMP").string(), "LMD_VIDEO=headless",
                       "LMD_INPUT=" + scripts};
    batch.directory = drive.root();
    batch.output = drive.root() / "lmdbat.out";
    batch.errors = drive.root() / "lmdbat.err";
    lmd_test::ChildOutcome ran = lmd_test::ChildProcess(batch).wait(std::chrono::seconds(120));
    if (ran.exited(0)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << ran << "\nstdout: " << read_bytes(batch.output);
  }
  std::string shot(const char* name) const {
    return "shot " + (drive.root() / name).string() + "\n";
  }
  lmd_test::IndexedPng screen(const char* name) const { return screenshot(drive.root() / name); }

  lmd_test::TempDrive drive{"notice_chain"};
};

// Into SCENES (the third row, after \. and \..), the scene on the first row, Display
// "Text", F10.
std::string render_first_scene() {
  return "dblclick 100 85\ndblclick 100 55\nclick 157 347\nkey F10\n";
}

TEST_F(RenderNoticeChainTest, AParseErrorIsShownAtTheNextStartAndOnlyThere) {
  fs::remove(drive.root() / "LUMIDESK" / "SCENES" / "CHESS.POV");
  ASSERT_TRUE(run_rounds({shot("first.png") + render_first_scene(),
                          shot("notice.png") + "key Space\n" + shot("closed.png") + "key Esc\n",
                          shot("again.png") + "key Esc\n"}));
  const lmd_test::IndexedPng first = screen("first.png");
  const Notice shown = notice_in(screen("notice.png"));
  EXPECT_TRUE(shown.shown) << read_bytes(drive.root() / "lmdbat.err");
  EXPECT_EQ(shown.upper, "Render failed: BAD.POV");
  EXPECT_EQ(shown.lower,
            std::string("File 'BAD.POV' line 2: Parse Error: Cannot open include file nosuch.inc.")
                .substr(0, LINE_CELLS))
      << "POV-Ray's own error line";
  EXPECT_EQ(differing(screen("closed.png"), first), 0) << "closed, the start screen is back";
  EXPECT_EQ(differing(screen("again.png"), first), 0) << "a further start shows nothing";
}

// An animation whose third frame fails: the notice names the frame before POV-Ray's line.
TEST_F(RenderNoticeChainTest, AFrameThatFailedIsNamedInTheNotice) {
  const fs::path scenes = drive.root() / "LUMIDESK" / "SCENES";
  fs::remove(scenes / "CHESS.POV");
  std::ofstream(scenes / "BAD.POV")
      << "#version 3.7;\n#if (frame_number = 3) #error \"no light at frame 3\" #end\n"
         "camera { location -3 * z look_at 0 }\nlight_source { <2, 4, -3> color rgb 1 }\n"
         "sphere { x * clock, 1 pigment { rgb 1 } }\n";
  std::ofstream(scenes / "bad.ini") << "Initial_Frame=1\nFinal_Frame=4\n";
  ASSERT_TRUE(run_rounds({render_first_scene(), shot("notice.png") + "key Esc\n"}));
  const Notice shown = notice_in(screen("notice.png"));
  EXPECT_TRUE(shown.shown) << read_bytes(drive.root() / "lmdbat.err");
  EXPECT_EQ(shown.upper, "Render failed: BAD.POV");
  EXPECT_EQ(shown.lower, std::string("frame 3: File 'BAD.POV' line 2: Parse Error: Parse halted")
                             .substr(0, LINE_CELLS))
      << read_bytes(drive.root() / "lmdbat.err");
}

TEST_F(RenderNoticeChainTest, AfterARenderThatWentWellTheStartScreenIsAsBefore) {
  fs::remove(drive.root() / "LUMIDESK" / "SCENES" / "BAD.POV");
  ASSERT_TRUE(run_rounds({shot("first.png") + render_first_scene(),
                          shot("second.png") + "key Esc\n", shot("third.png") + "key Esc\n"}));
  EXPECT_TRUE(fs::exists(drive.root() / "LUMIDESK" / "SCENES" / "LMD.CFG"));
  EXPECT_EQ(differing(screen("second.png"), screen("first.png")), 0);
}

}  // namespace
