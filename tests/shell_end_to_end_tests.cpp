// The built lmd as the start batch runs it: headless, driven by input scripts, with C:
// mapped to a temporary directory and the working directory inside it. What crosses the
// process boundary is checked: the exit code, LMD.CFG and standard error.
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

#include "tests/support/png_reader.h"
#include "tests/support/shell_run.h"

namespace {

namespace fs = std::filesystem;
using lmd_test::DEFAULT_LINE;
using lmd_test::read_bytes;
using lmd_test::shell_options;

using Outcome = lmd_test::ChildOutcome;

// GoogleTest builds a new fixture object for each test, so the runner and its temporary drive are
// not shared between tests. Within one test they are: the tests that loop over cases delete
// LMD.CFG themselves before each run.
class ShellEndToEndTest : public ::testing::Test {
 protected:
  // Runs lmd headless with `script` as its input.
  Outcome run_script(const std::string& script, const std::vector<std::string>& args = {}) {
    return shell.run(script, {}, args);
  }

  lmd_test::ShellRunner shell{"end_to_end"};
  // A reference into `shell`, so it has to stay declared after it; members are initialised in
  // declaration order.
  const lmd_test::TempDrive& drive = shell.drive();
};

// One run and what it must leave behind. In the table below, 1 goes with a render, 2 with a
// preview, 0 with quitting, and 124 with a script that is used up while the shell still waits for
// a key.
struct ScriptCase {
  const char* name;
  const char* script;
  std::vector<std::string> args;
  int exit_code;
  const char* line;  // LMD.CFG afterwards; null: no file
};

TEST_F(ShellEndToEndTest, KeyBindingsEndWithTheirCodeAndFile) {
  // The rows for keys that must not act end with a binding that does. Ctrl+C followed by F9 has to
  // give 2: had Ctrl+C ended the process, F9 would have had no effect and the code would differ.
  const ScriptCase cases[] = {
      {"F10", "key F10\n", {}, 1, DEFAULT_LINE},
      {"Alt-R", "key Alt+R\n", {}, 1, DEFAULT_LINE},
      {"F9", "key F9\n", {}, 2, DEFAULT_LINE},
      {"Alt-P", "key Alt+P\n", {}, 2, DEFAULT_LINE},
      {"Esc", "key Esc\n", {}, 0, nullptr},
      {"Alt-E", "key Alt+E\n", {}, 0, nullptr},
      {"Ctrl-Break does not end it", "key Ctrl+Break\nkey F10\n", {}, 1, DEFAULT_LINE},
      {"Ctrl-C is a key without a binding", "key Ctrl+C\nkey F9\n", {}, 2, DEFAULT_LINE},
      {"other keys do nothing",
       "type hello 1\nkey Enter\nkey F1\nkey Up\nkey F10\n",
       {},
       1,
       DEFAULT_LINE},
      {"arguments change nothing",
       "key F10\n",
       {"F9", "--preview", "/x", "lmd.cfg"},
       1,
       DEFAULT_LINE},
      {"a key without a binding leaves it waiting", "key a\n", {}, 124, nullptr},
      {"an empty script is used up at once", "# nothing\n", {}, 124, nullptr},
  };
  for (const ScriptCase& c : cases) {
    // Esc runs after Alt-P, which has written a file. Without the removal, that file would fail
    // the Esc row's check that none exists. Removing a missing file is no error, so the first pass
    // needs no special case.
    fs::remove(drive.option_file());
    Outcome run = run_script(c.script, c.args);
    // The checks do not abort, so one failing row still lets the later rows run, and the name
    // tells which one failed.
    EXPECT_TRUE(run.exited(c.exit_code)) << c.name << ": " << run;
    if (c.line)
      EXPECT_EQ(read_bytes(drive.option_file()), c.line) << c.name;
    else
      EXPECT_FALSE(fs::exists(drive.option_file())) << c.name;
  }
}

// A FIFO in place of the logo is not opened to wait for a writer: the logo stays empty and
// the shell answers its keys.
TEST_F(ShellEndToEndTest, ALogoThatIsNoFileDrawsNothingAndTheShellQuits) {
  // Opening a FIFO for reading normally blocks until something opens it for writing, and nothing
  // here does. The assertion stops the test if the FIFO could not be made, since a run without it
  // would prove nothing.
  ASSERT_EQ(mkfifo((drive.work() / "BILD.BMP").c_str(), 0644), 0);
  Outcome run = run_script("key Esc\n");
  EXPECT_TRUE(run.exited(0)) << run;
}

TEST_F(ShellEndToEndTest, AnExistingOptionFileIsReplaced) {
  // The old content is 502 bytes, far longer than an option line, so overwriting without
  // truncating would leave a tail of X's. The unnamed stream closes at the end of this statement,
  // so the bytes are on disk before the shell starts.
  std::ofstream(drive.option_file()) << std::string(500, 'X') << "\r\n";
  Outcome run = run_script("key F10\n");
  EXPECT_TRUE(run.exited(1)) << run;
  EXPECT_EQ(read_bytes(drive.option_file()), DEFAULT_LINE);
}

TEST_F(ShellEndToEndTest, AnUnwritableOptionFileKeepsTheShellRunning) {
  // A directory under the file's name cannot be opened for writing, even by root, whom permission
  // bits would not stop.
  fs::create_directory(drive.option_file());
  // Each failed write shows a notice that the next key closes.
  fs::path shot = drive.root() / "notice.png";
  // F10 fails and raises the first notice, the shot records it, and Space closes it. F9 fails and
  // raises the second, Space closes that, and Esc then reaches the shell itself.
  Outcome run =
      run_script("key F10\nshot " + shot.string() + "\nkey Space\nkey F9\nkey Space\nkey Esc\n");
  // A successful F10 would give 1 and F9 would give 2, so 0 shows that the shell outlived both
  // failures and ended on Esc.
  EXPECT_TRUE(run.exited(0)) << run;
  // Searching backwards from position 0 can match only at the very start, so this tests a prefix.
  EXPECT_EQ(run.error_output.rfind("lmd: cannot write LMD.CFG: ", 0), 0u) << run;
  // One line for each failed write, F10's and F9's, and no further lines.
  EXPECT_EQ(std::count(run.error_output.begin(), run.error_output.end(), '\n'), 2) << run;
  lmd_test::IndexedPng png;
  std::string error;
  // Fatal on failure, because the pixel checks below would otherwise read a picture that was not
  // loaded.
  ASSERT_TRUE(lmd_test::read_indexed_png(shot.string(), png, error)) << error;
  // The message field of the box: red, with yellow text.
  EXPECT_EQ(png.index(480, 196), 4);
  // Each comparison adds 0 or 1 over a field of 328 by 44 pixels. The threshold of 50 asks for
  // some text without tying the test to the wording or the exact glyphs.
  int yellow = 0;
  for (int y = 156; y < 200; ++y)
    for (int x = 156; x < 484; ++x) yellow += png.index(x, y) == 14;
  EXPECT_GT(yellow, 50) << "a message is shown";
}

TEST_F(ShellEndToEndTest, WithoutGraphicsItSaysSoAndEndsWithZero) {
  // This local hides the fixture's `shell`, while `drive` still belongs to the fixture's runner.
  // The child is started directly, with the drive mapping as the only setting passed here.
  lmd_test::ChildProcess shell(
      shell_options(drive.work(), {}, {"LMD_DRIVES=C=" + drive.root().string()}));
  Outcome run = shell.wait();
  // The code is the same as for quitting with Esc, so only the message on standard error tells the
  // two apart.
  EXPECT_TRUE(run.exited(0)) << run;
  EXPECT_EQ(run.error_output.rfind("lmd: cannot start the graphics: ", 0), 0u) << run;
  EXPECT_EQ(std::count(run.error_output.begin(), run.error_output.end(), '\n'), 1) << run;
}

TEST_F(ShellEndToEndTest, SigintDoesNotEndIt) {
  // No script: headless on real time, waiting until it is ended.
  lmd_test::ChildProcess shell(shell_options(
      drive.work(), {}, {"LMD_VIDEO=headless", "LMD_DRIVES=C=" + drive.root().string()}));
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  // Polls until the process sleeps, which suggests that startup is over. It also stops when the
  // process has ended or 20 seconds have passed, so a broken start cannot hang the test.
  while (shell.running() && !shell.sleeping() && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  // Let it settle in its loop before the signals.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  // Stops here if the shell has already gone, so that no signal is sent to the pid of an ended
  // process.
  ASSERT_TRUE(shell.running());
  for (int i = 0; i < 3; ++i) {
    kill(shell.pid(), SIGINT);
    // Identical pending signals merge into one, so the pause gives each SIGINT time to be
    // delivered separately. It also gives the shell time to end, if it is going to, before the
    // check below.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  EXPECT_TRUE(shell.running()) << "SIGINT ended the shell";
  // With no script the shell would wait on, so it is ended here. The check that SIGTERM itself
  // killed it also rules out an earlier exit with a code.
  kill(shell.pid(), SIGTERM);
  Outcome run = shell.wait();
  EXPECT_TRUE(run.signalled(SIGTERM)) << run;
}

TEST_F(ShellEndToEndTest, ABadScriptLineEndsTheRunBeforeAnyInput) {
  Outcome run = run_script("key F10\n\nkey F99\n");
  // A preview also ends with 2, so the message and the absent option file are needed to show that
  // the script was refused.
  EXPECT_TRUE(run.exited(2)) << run;
  EXPECT_NE(run.error_output.find("LMD_INPUT line 3"), std::string::npos) << run;
  EXPECT_FALSE(fs::exists(drive.option_file())) << "the F10 before it was not delivered";

  // The script's path is passed by hand because run_script takes the text of a script, and this
  // case needs a path where no file exists.
  lmd_test::ChildProcess unreadable(shell_options(
      drive.work(), {},
      {"LMD_VIDEO=headless", "LMD_INPUT=" + (drive.root() / "no such script").string(),
       "LMD_DRIVES=C=" + drive.root().string()}));
  Outcome missing = unreadable.wait();
  EXPECT_TRUE(missing.exited(2)) << missing;
  EXPECT_EQ(std::count(missing.error_output.begin(), missing.error_output.end(), '\n'), 1)
      << missing;
}

TEST_F(ShellEndToEndTest, BadMachineSettingsWarnOnceAndTheRunGoesOn) {
  fs::path script_path = drive.root() / "input.txt";
  std::ofstream(script_path) << "key F10\n";
  lmd_test::ChildProcess shell(shell_options(
      drive.work(), {},
      {"LMD_VIDEO=headless", "LMD_INPUT=" + script_path.string(),
       "LMD_DRIVES=C=" + drive.root().string(), "LMD_SCALE=huge", "LMD_MOUSE=perhaps"}));
  Outcome run = shell.wait();
  EXPECT_TRUE(run.exited(1)) << run;
  // Two bad settings give two lines. With both names found below, each setting has been reported,
  // and the exit code and file show that F10 was still handled.
  EXPECT_EQ(std::count(run.error_output.begin(), run.error_output.end(), '\n'), 2) << run;
  EXPECT_NE(run.error_output.find("LMD_SCALE"), std::string::npos) << run;
  EXPECT_NE(run.error_output.find("LMD_MOUSE"), std::string::npos) << run;
  EXPECT_EQ(read_bytes(drive.option_file()), DEFAULT_LINE);
}

// Where the scripts press: list rows, option buttons and the small buttons.
constexpr const char* CHESS_ROW = "100 55";
// The positions are "x y" text to be appended to a verb, so "click " and this one make the step
// "click 327 332".
constexpr const char* TARGA = "327 332";
constexpr const char* RES_320 = "37 298";
constexpr const char* RES_640x480 = "37 330";
constexpr const char* AA_HIGH = "327 248";
constexpr const char* SHOW_ALL = "157 295";
constexpr const char* RENDER_BUTTON = "554 289";
constexpr const char* PREVIEW_BUTTON = "554 359";
constexpr const char* EXIT_BUTTON = "554 428";

// Ends each step with a newline, the last one included, so further steps can be appended directly.
// Callers wrap the first literal in std::string because two character pointers cannot be added.
std::string steps(std::initializer_list<std::string> lines) {
  std::string script;
  for (const std::string& line : lines) script += line + "\n";
  return script;
}

TEST_F(ShellEndToEndTest, TheWorkedExamplesOfRenderAndPreview) {
  lmd_test::put_file(drive.work() / "CHESS.POV");
  // These clicks are shared by all the cases; only the final step differs. The double click sets
  // both names, CHESS.POV and CHESS.TGA, and the 320 button gives +w320 +h200.
  const std::string chosen =
      steps({std::string("dblclick ") + CHESS_ROW, std::string("click ") + TARGA,
             std::string("click ") + RES_320, std::string("click ") + AA_HIGH,
             std::string("click ") + SHOW_ALL});
  const char* render = " +iCHESS.POV +oCHESS.TGA +w320 +h200 +a0.3 +q9 +ft -v +d +b30 +c +p +x";
  // The same choices as for the render, but +a0.3 +q9 +ft become -a +q2 -f. Names, size and the
  // remaining switches stay as they were.
  const char* preview = " +iCHESS.POV +oCHESS.TGA +w320 +h200 -a +q2 -f -v +d +b30 +c +p +x";
  struct Case {
    std::string ending;
    int exit_code;
    const char* line;
  };
  const Case cases[] = {
      {"key F10", 1, render},
      {"key Alt+R", 1, render},
      {std::string("click ") + RENDER_BUTTON, 1, render},
      {"key F9", 2, preview},
      {"key Alt+P", 2, preview},
      {std::string("click ") + PREVIEW_BUTTON, 2, preview},
  };
  for (const Case& c : cases) {
    // Three cases in a row expect the same line, so a file left by one would let the next pass
    // without having written anything.
    fs::remove(drive.option_file());
    Outcome run = run_script(chosen + c.ending + "\n");
    EXPECT_TRUE(run.exited(c.exit_code)) << c.ending << ": " << run;
    EXPECT_EQ(read_bytes(drive.option_file()), c.line) << c.ending;
  }
}

// The script is a std::string because steps() builds it. `where` has a default, so only a row
// whose file lands in another directory has to name one.
struct MouseCase {
  const char* name;
  std::string script;
  int exit_code;
  const char* line;               // LMD.CFG afterwards; null: no file
  const char* where = "LMD.CFG";  // under C:\WORK
};

TEST_F(ShellEndToEndTest, TheMouse) {
  lmd_test::put_file(drive.work() / "CHESS.POV");
  lmd_test::put_file(drive.work() / "OLD" / "KNIGHT.POV");
  const char* at_640 = " +i*.POV +o*.TGA +w640 +h480 -a +q2 -f -v +d +b30 +c +p +x";
  // In the held-press row the pointer passes over 320 and is released there, yet F10 must still
  // write +w640 +h480: only the press chooses. In the Enter row the shell moves into OLD, so the
  // first list row is then KNIGHT.POV and the option file is written in that directory.
  const MouseCase cases[] = {
      {"a held press acts once",
       steps({std::string("press left ") + RES_640x480, std::string("move ") + RES_320,
              std::string("move ") + RENDER_BUTTON, std::string("release left ") + RES_320,
              "key F10"}),
       1, at_640},
      {"right and middle presses do nothing",
       steps({std::string("press right ") + RENDER_BUTTON,
              std::string("release right ") + RENDER_BUTTON,
              std::string("press middle ") + EXIT_BUTTON,
              std::string("release middle ") + EXIT_BUTTON,
              std::string("press right ") + RES_640x480,
              std::string("release right ") + RES_640x480, "key F9"}),
       2, DEFAULT_LINE},
      {"a right press does not free a held left one",
       steps({std::string("press left ") + RES_640x480, std::string("press right ") + RES_320,
              std::string("release right ") + RES_320, std::string("move ") + RES_320,
              std::string("release left ") + RES_320, "key F10"}),
       1, at_640},
      {"a single click on a row only moves the cursor",
       steps({std::string("click ") + CHESS_ROW, "wait 10", "key F10"}), 1, DEFAULT_LINE},
      {"Enter opens the row a click moved the cursor to",
       steps({"click 100 100", "wait 10", "key Enter", "dblclick 100 55", "key F10"}), 1,
       " +iKNIGHT.POV +oKNIGHT.TGA +w160 +h100 -a +q2 -f -v +d +b30 +c +p +x", "OLD/LMD.CFG"},
      {"clicks on the fields start no entry",
       steps(
           {"click 380 78", "click 380 106", "click 80 217", "click 80 242", "type 12", "key F10"}),
       1, DEFAULT_LINE},
      {"Esc quits without a file", steps({std::string("click ") + RES_640x480, "key Esc"}), 0,
       nullptr},
      {"the exit button quits", steps({std::string("click ") + EXIT_BUTTON}), 0, nullptr},
  };
  for (const MouseCase& c : cases) {
    fs::remove(drive.option_file());
    // The row that enters OLD writes its file there, so both places are cleared before each run.
    fs::remove(drive.work() / "OLD" / "LMD.CFG");
    Outcome run = run_script(c.script);
    EXPECT_TRUE(run.exited(c.exit_code)) << c.name << ": " << run;
    if (c.line)
      EXPECT_EQ(read_bytes(drive.work() / c.where), c.line) << c.name;
    else
      EXPECT_FALSE(fs::exists(drive.option_file())) << c.name;
  }
}

TEST_F(ShellEndToEndTest, LineEntryThroughTheFourSmallButtons) {
  lmd_test::put_file(drive.work() / "CHESS.POV");
  // Digits are filtered one by one: "8x0y0" leaves 800, so the width becomes +w800, while a height
  // of 0 is refused and +h100 stays. For output names the text before the first dot is kept, so
  // A.B.C becomes A.RAW. In the last row F10 and Esc are swallowed by the entry, and only F9 after
  // Enter ends the run, with 2.
  const MouseCase cases[] = {
      {"a typed scene name changes only the scene",
       steps({std::string("dblclick ") + CHESS_ROW, "click 290 78", "type NEW.POV", "key Enter",
              "key F10"}),
       1, " +iNEW.POV +oCHESS.TGA +w160 +h100 -a +q2 -f -v +d +b30 +c +p +x"},
      {"the output group re-derives a typed name",
       steps({"click 290 106", "type PIC", "key Enter", "click 327 348", "key F10"}), 1,
       " +i*.POV +oPIC.DMP +w160 +h100 -a +q2 +fd -v +d +b30 +c +p +x"},
      {"a typed name with dots keeps what is before the first",
       steps({"click 290 106", "type A.B.C", "key Enter", "click 327 364", "key F10"}), 1,
       " +i*.POV +oA.RAW +w160 +h100 -a +q2 +fr -v +d +b30 +c +p +x"},
      {"X and Y take only digits, and 0 is refused",
       steps({"click 37 217", "type 8x0y0", "key Enter", "click 37 242", "type 0", "key Enter",
              "key F10"}),
       1, " +i*.POV +o*.TGA +w800 +h100 -a +q2 -f -v +d +b30 +c +p +x"},
      {"a second click in place after an entry starts the next one",
       steps({std::string("dblclick ") + CHESS_ROW, "click 290 78", "type ABC", "key Enter",
              "click 290 78", "type DEF", "key Enter", "key F10"}),
       1, " +iDEF +oCHESS.TGA +w160 +h100 -a +q2 -f -v +d +b30 +c +p +x"},
      {"a second click in place on another entry button",
       steps({"click 37 217", "type 800", "key Enter", "click 37 217", "type 640", "key Enter",
              "key F10"}),
       1, " +i*.POV +o*.TGA +w640 +h100 -a +q2 -f -v +d +b30 +c +p +x"},
      {"a long type step arrives whole",
       steps({"click 290 106", "type QWERTYUIOPASDFGHJK", "key Enter", "key F10"}), 1,
       " +i*.POV +oQWERTYUIOPASDFGHJK +w160 +h100 -a +q2 -f -v +d +b30 +c +p +x"},
      {"keys of the bindings are only text during an entry",
       steps({"click 290 78", "key F10", "key Esc", "type E", "key Enter", "key F9"}), 2,
       " +iE +o*.TGA +w160 +h100 -a +q2 -f -v +d +b30 +c +p +x"},
  };
  for (const MouseCase& c : cases) {
    fs::remove(drive.option_file());
    Outcome run = run_script(c.script);
    EXPECT_TRUE(run.exited(c.exit_code)) << c.name << ": " << run;
    // Each row here expects a file in the working directory, so neither a null line nor `where`
    // has to be handled.
    EXPECT_EQ(read_bytes(drive.option_file()), c.line) << c.name;
  }
}

}  // namespace
