// How a run of the adapter ended, kept in the batch runner's session for the shell:
// POV-Ray's first error line picked out of its output, the record each kind of end makes,
// and the adapter writing it into LMD_SESSION's file and nowhere else.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "adapter/render_record.h"
#include "last_render/render_record.h"
#include "pc/dos/dos_session.h"
#include "tests/support/child_process.h"
#include "tests/support/temp_drive.h"

namespace {

namespace fs = std::filesystem;
using lmd_test::read_bytes;

// What POV-Ray 3.7.0.10 writes to standard error for a scene that fails, as seen.
constexpr char MISSING_INCLUDE[] =
    "==== [Parsing...] ==========================================================\n"
    "File 'bad.pov' line 1: Possible Parse Error: Cannot find file 'nosuch.inc', even\n"
    " after trying to append file type extension.\n"
    "File 'bad.pov' line 1: Parse Error: Cannot open include file nosuch.inc.\n"
    "Fatal error in parser: Cannot parse input.\n"
    "Render failed\n";

// Every output goes through a finder twice, whole and split, so the result must not depend on
// where a feed ends. The table also fixes the choice of line: a "Possible Parse Error" is passed
// over for the "Parse Error" that follows it, and only an output without an error line falls back
// to another line that tells of a failure.
TEST(ErrorLineFinderTest, FindsPovRaysFirstErrorLine) {
  struct Case {
    const char* what;
    std::string output;
    const char* line;
  };
  // A CR ends a line as LF does, so the text after "Parsing 2K tokens" starts afresh at "File".
  // Directories are cut from a quoted file name: '/home/me/scenes/inc/x.inc' becomes 'x.inc'. The
  // fallback is not simply the last line, since the output of a good render must give an empty
  // text.
  const Case cases[] = {
      {"a missing include", MISSING_INCLUDE,
       "File 'bad.pov' line 1: Parse Error: Cannot open include file nosuch.inc."},
      {"a missing scene",
       "Possible Parse Error: Cannot find file 'nothere.pov', even after trying to\n"
       " append file type extension.\nParse Error: Cannot open input file.\n"
       "Fatal error in parser: Cannot parse input.\nRender failed\n",
       "Parse Error: Cannot open input file."},
      {"an #error directive, after progress lines ended by CR",
       "Parsing 1K tokens\rParsing 2K tokens\r\nFile 'err.pov' line 2: Parse Error: Parse "
       "halted by #error directive: my own\r\nRender failed\r\n",
       "File 'err.pov' line 2: Parse Error: Parse halted by #error directive: my own"},
      {"a file named with its directories",
       "File '/home/me/scenes/inc/x.inc' line 12: Parse Error: Expected 'object'\n",
       "File 'x.inc' line 12: Parse Error: Expected 'object'"},
      {"no error line, but a failure", "povray: Failed to parse command-line option\n",
       "povray: Failed to parse command-line option"},
      {"only the last words", "Rendering...\nRender failed", "Render failed"},
      {"a render that went well", "Render Time:\n  Photon Time: 0 seconds\n", ""},
  };
  for (const Case& c : cases) {
    adapter::ErrorLineFinder whole;
    whole.feed(c.output);
    // "Render failed" in one case has no line end, so asking for the result must also take account
    // of a line still unfinished.
    EXPECT_EQ(whole.first_error(), c.line) << c.what;
    // Fed a byte at a time, as a pipe may hand it over.
    adapter::ErrorLineFinder bytes;
    // The view points at b, which lives for one step of the loop, so the finder has to copy
    // whatever it keeps between feeds.
    for (char b : c.output) bytes.feed(std::string_view(&b, 1));
    EXPECT_EQ(bytes.first_error(), c.line) << c.what << ", byte by byte";
  }
  adapter::ErrorLineFinder endless;
  // 1 << 20 is 1048576 characters without a line end. What is kept of them is not measured here;
  // the check is that the finder still recognises the next line as an error line of its own.
  endless.feed(std::string(1 << 20, 'x'));
  endless.feed(std::string("\nParse Error: late\n"));
  EXPECT_EQ(endless.first_error(), "Parse Error: late") << "a line without end is bounded";
}

// The end and the reason are chosen in an order: exit code 0 and an interrupt leave the reason
// empty, whatever the notes hold. A failure takes the adapter's own words if there are any, then
// POV-Ray's error line, and only then a sentence made from the exit code.
TEST(RenderRecordTest, EachEndMakesItsRecord) {
  // The second text is the adapter's own reason and the last one POV-Ray's error line. The same
  // notes serve several cases, so that only the code, the interrupt or the signal makes the
  // difference.
  adapter::RunNotes parse_error{"BAD.POV", "", true, "Parse Error: x"};
  adapter::RunNotes killed{"BAD.POV", "", true, ""};
  adapter::RunNotes refused{"*.POV", "no scene was chosen (+i*.POV); nothing to render", false, ""};
  struct Case {
    const char* what;
    adapter::RunNotes notes;
    int code;
    bool interrupted;
    int signal;
    last_render::RenderRecord record;
  };
  // Codes above 128 follow the shell's convention of 128 plus the signal: 137 gives signal 9 even
  // though the signal passed in is 0, and 143 gives 15. 127 stands for a program that could not be
  // started, and 3 is reported as a plain exit code. In an animation the frame goes before the
  // error line, as in "frame 7: ", but an interrupted one gets no reason.
  const Case cases[] = {
      {"rendered", parse_error, 0, false, 0, {last_render::RenderEnd::ok, 0, "BAD.POV", ""}},
      {"Ctrl-C", killed, 2, true, 0, {last_render::RenderEnd::interrupted, 2, "BAD.POV", ""}},
      {"POV-Ray's error",
       parse_error,
       1,
       false,
       0,
       {last_render::RenderEnd::failed, 1, "BAD.POV", "Parse Error: x"}},
      {"POV-Ray killed",
       killed,
       137,
       false,
       0,
       {last_render::RenderEnd::failed, 137, "BAD.POV", "POV-Ray was ended by signal 9"}},
      {"SIGTERM passed on",
       killed,
       143,
       false,
       15,
       {last_render::RenderEnd::failed, 143, "BAD.POV", "POV-Ray was ended by signal 15"}},
      {"POV-Ray failed silently",
       killed,
       3,
       false,
       0,
       {last_render::RenderEnd::failed, 3, "BAD.POV", "POV-Ray ended with exit code 3"}},
      {"a frame of an animation failed",
       {"BAD.POV", "", true, "Parse Error: x", 7, true},
       1,
       false,
       0,
       {last_render::RenderEnd::failed, 1, "BAD.POV", "frame 7: Parse Error: x"}},
      {"a frame of an animation stopped",
       {"BAD.POV", "", true, "", 7, true},
       2,
       true,
       0,
       {last_render::RenderEnd::interrupted, 2, "BAD.POV", ""}},
      {"the picture not given its name",
       {"BAD.POV", "cannot move the picture", true, ""},
       1,
       false,
       0,
       {last_render::RenderEnd::failed, 1, "BAD.POV", "cannot move the picture"}},
      {"POV-Ray not started",
       killed,
       127,
       false,
       0,
       {last_render::RenderEnd::failed, 127, "BAD.POV", "POV-Ray could not be started"}},
      {"the adapter refused",
       refused,
       1,
       false,
       0,
       {last_render::RenderEnd::failed, 1, "*.POV",
        "no scene was chosen (+i*.POV); nothing to render"}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(adapter::render_record(c.notes, c.code, c.interrupted, c.signal), c.record) << c.what;
}

// The built adapter with a stand-in POV-Ray that says STUB_SAYS on standard error and ends
// with STUB_EXIT, or waits for an interrupt when STUB_WAIT is set.
class AdapterRecordTest : public ::testing::Test {
 protected:
  void SetUp() override {
    stub_ = drive.root() / "stub" / "povray";
    fs::create_directories(stub_.parent_path());
    // The temporary stream closes at the end of the statement, so the script is complete before it
    // is run. It makes WAITING only after the trap is set, which lets a test know when an
    // interrupt will be caught. The sleeps are short because sh runs a trap only after the command
    // in the foreground has ended.
    std::ofstream(stub_) << "#!/bin/sh\n"
                            "[ -n \"$STUB_SAYS\" ] && printf '%s\\n' \"$STUB_SAYS\" >&2\n"
                            "if [ -n \"$STUB_WAIT\" ]; then\n"
                            "  trap 'exit 2' INT\n"
                            "  : > WAITING\n"
                            "  while :; do sleep 0.05; done\n"
                            "fi\n"
                            "exit \"${STUB_EXIT:-0}\"\n";
    // A new file has no execute permission, and without it the adapter could not start the script.
    fs::permissions(stub_, fs::perms::owner_all);
    session_ = drive.root() / "session";
    // The unknown key and the directory of C: are there to be found again by recorded() after the
    // adapter has rewritten the file.
    std::ofstream(session_) << "LMD-SESSION 1\ncurrent=C\nfuture-key=x\nC=\\WORK\n";
    // A default for the tests that do not write their own option file. Its name is in capitals
    // while the adapter is given "lmd.cfg", so each run also depends on the name being matched
    // without regard to case.
    std::ofstream(drive.work() / "LMD.CFG") << " +iBAD.POV +oBAD.TGA +w32 +h24 -d";
    std::ofstream(drive.work() / "BAD.POV") << "// a scene\n";
  }

  // Only describes the run; the caller starts it by making a ChildProcess of the result. An empty
  // povray means the stub, and the variables of the caller steer that stub.
  lmd_test::ChildOptions adapter(std::vector<std::string> variables, std::string povray = "") {
    lmd_test::ChildOptions options;
    options.argv = {lmd_test::built_program("adapter/povray"), "lmd.cfg"};
    variables.push_back("LMD_POVRAY=" + (povray.empty() ? stub_.string() : povray));
    variables.push_back("LMD_SESSION=" + session_.string());
    options.variables = std::move(variables);
    options.directory = drive.work();
    // Kept out of the work directory, because WithoutASessionNothingIsWritten lists that directory
    // and expects nothing new in it.
    options.errors = drive.root() / "stderr.txt";
    return options;
  }

  // Reads the session back after a run and checks on the way that the adapter kept what was not
  // its own. The checks are EXPECT because ASSERT cannot be used in a function that returns a
  // value. The result is empty when the session holds no record, so callers test it before they
  // look inside.
  std::optional<last_render::RenderRecord> recorded() {
    pc::DosSession session;
    std::string error;
    EXPECT_TRUE(pc::read_dos_session(session_.string(), session, error)) << error;
    // Directories are indexed by drive from A: as 0, so 2 is C:.
    EXPECT_EQ(session.directories[2], "\\WORK") << "the rest of the session is kept";
    EXPECT_NE(std::find(session.other_lines.begin(), session.other_lines.end(), "future-key=x"),
              session.other_lines.end())
        << "a line of a name the adapter does not know is kept";
    std::optional<last_render::RenderRecord> record;
    // The session reader knows nothing of render records: they arrive among its other lines and
    // are parsed from there.
    EXPECT_TRUE(last_render::parse_render_record(session.other_lines, record, error)) << error;
    return record;
  }

  lmd_test::TempDrive drive{"record"};
  fs::path stub_;
  fs::path session_;
};

TEST_F(AdapterRecordTest, TheSessionRecordsHowTheRunEnded) {
  struct Case {
    const char* what;
    std::vector<std::string> variables;
    const char* povray;       // null: the stub
    const char* option_file;  // null: none
    int exit_code;
    last_render::RenderEnd end;
    const char* reason;
  };
  const Case cases[] = {
      {"rendered", {}, nullptr, " +iBAD.POV -d", 0, last_render::RenderEnd::ok, ""},
      {"POV-Ray's parse error",
       {"STUB_EXIT=1", "STUB_SAYS=File 'BAD.POV' line 1: Parse Error: Cannot open include file"},
       nullptr,
       " +iBAD.POV -d",
       1,
       last_render::RenderEnd::failed,
       "File 'BAD.POV' line 1: Parse Error: Cannot open include file"},
      {"no option file",
       {},
       nullptr,
       nullptr,
       1,
       last_render::RenderEnd::failed,
       "cannot find the option file"},
      {"no POV-Ray to start",
       {},
       "/nonexistent/povray",
       " +iBAD.POV -d",
       127,
       last_render::RenderEnd::failed,
       "POV-Ray could not be started"},
  };
  // The session file is not reset between cases, so each run must also replace the record that the
  // run before it left.
  for (const Case& c : cases) {
    fs::remove(drive.work() / "LMD.CFG");
    if (c.option_file) std::ofstream(drive.work() / "LMD.CFG") << c.option_file;
    lmd_test::ChildOutcome outcome =
        lmd_test::ChildProcess(adapter(c.variables, c.povray ? c.povray : "")).wait();
    EXPECT_TRUE(outcome.exited(c.exit_code)) << c.what << ": " << outcome;
    std::optional<last_render::RenderRecord> record = recorded();
    ASSERT_TRUE(record.has_value()) << c.what;
    EXPECT_EQ(record->end, c.end) << c.what;
    // The record must hold the same code the adapter itself exits with, 127 included.
    EXPECT_EQ(record->code, static_cast<uint32_t>(c.exit_code)) << c.what;
    // The expected reason is only a part of the recorded one, and an empty text is found in any
    // reason.
    EXPECT_NE(record->reason.find(c.reason), std::string::npos)
        << c.what << ": '" << record->reason << "'";
    // Without an option file there is nothing to tell the adapter the scene's name, so the name is
    // checked only when there is one.
    if (c.option_file) {
      EXPECT_EQ(record->scene, "BAD.POV") << c.what;
    }
  }
}

// The failed-render notice shows the first 40 characters of the reason (RenderNoticeTest):
// a refusal of the adapter's own says its cause and what to do there, before any name it
// quotes, which may be long.
TEST_F(AdapterRecordTest, ARefusalSaysItsCauseWhereTheNoticeCutsIt) {
  constexpr size_t NOTICE_LINE_CELLS = 40;
  struct Case {
    const char* what;
    const char* option_file;
    const char* cause;  // what the cut must hold
  };
  // The first cause has 39 characters and just fits into the 40. For the option file, null asks
  // for two files whose names differ in case, and an empty text for a directory of that name.
  const Case cases[] = {
      {"no scene", " +i*.POV +o*.TGA +w32 +h24 -d", "no scene was chosen: choose a .POV file"},
      {"a pattern as the output", " +iBAD.POV +oB*D.TGA +ft -d", "the output name is a pattern"},
      {"an output on no drive", " +iBAD.POV +o..\\..\\..\\X.TGA +ft -d", "on no DOS drive"},
      {"two option files", nullptr, "differ only in case"},
      {"an option file that is no file", "", "not a file"},
      {"the scene as the output", " +iBAD.POV +oBAD.POV +ft -d", "overwrite the scene"},
      {"a size no memory holds", " +iBAD.POV +oBAD.TGA +w9999999 +h9999999 +ft -d",
       "too big for the memory"},
  };
  for (const Case& c : cases) {
    // The case before may have left a directory here, which remove_all takes as well as a file.
    // Removing a name that does not exist is no error.
    fs::remove_all(drive.work() / "LMD.CFG");
    fs::remove(drive.work() / "lmd.cfg");
    if (!c.option_file) {
      // Both names must be able to exist side by side, so this case needs a file system that tells
      // case apart.
      std::ofstream(drive.work() / "LMD.CFG") << " +iBAD.POV -d";
      std::ofstream(drive.work() / "lmd.cfg") << " +iOLD.POV -d";
    } else if (!*c.option_file) {
      fs::create_directory(drive.work() / "LMD.CFG");
    } else {
      std::ofstream(drive.work() / "LMD.CFG") << c.option_file;
    }
    // With the root of the temporary drive as C:, the output "..\..\..\X.TGA" climbs past the root
    // of C: and so lies on no drive.
    lmd_test::ChildOutcome outcome =
        lmd_test::ChildProcess(adapter({"LMD_DRIVES=C=" + drive.root().string()})).wait();
    EXPECT_TRUE(outcome.exited(1)) << c.what << ": " << outcome;
    std::optional<last_render::RenderRecord> record = recorded();
    ASSERT_TRUE(record.has_value()) << c.what;
    const std::string shown = record->reason.substr(0, NOTICE_LINE_CELLS);
    EXPECT_NE(shown.find(c.cause), std::string::npos) << c.what << ": '" << record->reason << "'";
    // Names are quoted with ', so a quote within the first 40 characters would mean that a name
    // begins there and may be cut.
    EXPECT_EQ(shown.find('\''), std::string::npos)
        << c.what << ": a quoted name cut short: '" << shown << "'";
  }
  // The adapter is now named as its own POV-Ray. It must refuse with 127, as for a program that
  // cannot be started, and here the whole reason has to fit the notice, not just its beginning.
  std::ofstream(drive.work() / "LMD.CFG") << " +iBAD.POV -d";
  lmd_test::ChildOutcome outcome =
      lmd_test::ChildProcess(adapter({}, lmd_test::built_program("adapter/povray"))).wait();
  EXPECT_TRUE(outcome.exited(127)) << outcome;
  std::optional<last_render::RenderRecord> record = recorded();
  ASSERT_TRUE(record.has_value());
  EXPECT_LE(record->reason.size(), NOTICE_LINE_CELLS) << "LMD_POVRAY: '" << record->reason << "'";
}

TEST_F(AdapterRecordTest, ACtrlCIsRecordedAsInterrupted) {
  lmd_test::ChildProcess run(adapter({"STUB_WAIT=1"}));
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  // An interrupt sent before the stub has set its trap would end it without exit code 2, so the
  // test waits for WAITING. The deadline keeps a stub that never starts from hanging the test.
  while (!fs::exists(drive.work() / "WAITING") && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_TRUE(fs::exists(drive.work() / "WAITING"));
  // The signal goes to the adapter's process alone, while Ctrl-C in a terminal reaches the whole
  // foreground group. The stub therefore learns of it only if the adapter passes it on.
  kill(run.pid(), SIGINT);
  EXPECT_TRUE(run.wait().exited(2));
  std::optional<last_render::RenderRecord> record = recorded();
  ASSERT_TRUE(record.has_value());
  EXPECT_EQ(record->end, last_render::RenderEnd::interrupted);
}

// LMD_SESSION is set in both cases, but names a missing file or one without the session header.
// The adapter must neither create the first nor change the second, and its exit code stays that of
// POV-Ray.
TEST_F(AdapterRecordTest, WithoutASessionNothingIsWritten) {
  struct Case {
    const char* what;
    const char* session;  // the file's text; null: no file
  };
  const Case cases[] = {{"no session file", nullptr}, {"a file that is no session", "hello\n"}};
  for (const Case& c : cases) {
    fs::remove(session_);
    if (c.session) std::ofstream(session_) << c.session;
    lmd_test::ChildOutcome outcome =
        lmd_test::ChildProcess(adapter({"STUB_EXIT=1", "STUB_SAYS=Parse Error: x"})).wait();
    EXPECT_TRUE(outcome.exited(1)) << c.what << ": " << outcome;
    EXPECT_EQ(fs::exists(session_), c.session != nullptr) << c.what;
    if (c.session) {
      EXPECT_EQ(read_bytes(session_), c.session) << c.what;
    }
  }
  // The stub writes no picture, and WAITING only when told to wait, so just the two files from
  // SetUp may remain. They are sorted because a directory is listed in no fixed order.
  std::vector<std::string> left;
  for (const auto& entry : fs::directory_iterator(drive.work()))
    left.push_back(entry.path().filename().string());
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"BAD.POV", "LMD.CFG"}))
      << "nothing written beside the scene";
}

}  // namespace
