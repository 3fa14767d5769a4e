// Outside text quoted in messages: the escaping itself as a table, the messages that quote
// a bad script step or setting, and lmd given junk for a script and for its settings,
// whose standard error must hold nothing a terminal would act on.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "pc/config.h"
#include "pc/dos/dos_session.h"
#include "pc/dos/drive_config.h"
#include "pc/files/printable.h"
#include "pc/script/input_script.h"
#include "tests/support/child_process.h"
#include "tests/support/temp_drive.h"

namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

// The first byte of `text` that a terminal could take as a control, or npos.
size_t first_unprintable(const std::string& text) {
  // Any byte of a multi-byte UTF-8 character counts as unprintable here, since it lies above 126.
  // A newline passes, because whole messages may run over several lines.
  for (size_t i = 0; i < text.size(); ++i) {
    // Without the cast a byte such as 0x9b would be negative where char is signed, and would be
    // judged by the wrong half of the test below.
    auto byte = static_cast<unsigned char>(text[i]);
    if ((byte < 32 && byte != '\n') || byte > 126) return i;
  }
  return std::string::npos;
}

TEST(PrintableTextTest, ControlBytesAndBytesAbove126AreEscaped) {
  // The input is a std::string, not a pointer, so that the case with a zero byte in the middle
  // keeps all three of its bytes.
  struct Case {
    std::string text;
    const char* shown;
  };
  // The pairs sit on both sides of the limits: 0x1f is escaped and the space after it is not, '~'
  // (126) stays and 0x7f does not. A backslash passes unchanged, and a newline is escaped here
  // although first_unprintable lets it through.
  const Case cases[] = {
      {"", ""},
      {"C:\\SCENES\\CHESS.POV ~!", "C:\\SCENES\\CHESS.POV ~!"},
      {"\x1b[2J", "\\x1b[2J"},
      {"a\0b"s, "a\\x00b"},
      {"\t\n\r\x07", "\\x09\\x0a\\x0d\\x07"},
      {"\x1f \x7f", "\\x1f \\x7f"},
      {"\x80\xc3\xa9\xff", "\\x80\\xc3\\xa9\\xff"},
  };
  for (const Case& c : cases) EXPECT_EQ(pc::printable(c.text), c.shown) << c.shown;
}

TEST(PrintableTextTest, MessagesQuoteBadStepsAndSettingsEscaped) {
  struct Case {
    const char* name;
    std::string message;
    const char* escaped;  // what the message must hold
  };
  // Each helper below feeds one parser a bad text and returns what it complains of; whatever else
  // was parsed is dropped.
  auto script_error = [](const std::string& text) { return pc::parse_input_script(text).error; };
  auto drive_error = [](const std::string& text) {
    std::vector<pc::DriveMapping> mappings;
    std::string error;
    pc::parse_drive_list(text, mappings, error);
    return error;
  };
  // Takes the first warning, or the fatal message when there is no warning, so one helper serves
  // settings of either kind.
  auto warning = [](const char* name, const std::string& value) {
    pc::ConfigProblems problems;
    pc::read_machine_config({{name, value}}, problems);
    return problems.warnings.empty() ? problems.fatal : problems.warnings[0];
  };
  auto session_error = [](const std::string& text) {
    pc::DosSession session;
    std::string error;
    pc::parse_dos_session(text, session, error);
    return error;
  };
  // "F\x9b" and "1" are separate literals because a hex escape takes in every hex digit that
  // follows: joined, they would read as \x9b1, which does not fit a char.
  const Case cases[] = {
      {"unknown step", script_error("\x1b]0;owned\x07\n"), "\\x1b]0;owned\\x07"},
      {"unknown key",
       script_error("key F\x9b"
                    "1\n"),
       "F\\x9b1"},
      {"a character no key types", script_error("type \xe9t\xe9\n"), "'\\xe9'"},
      {"left over after a step", script_error("wait 2 \x1b[31m\n"), "\\x1b[31m"},
      {"a relative drive directory", drive_error("C=here\x1b[H"), "here\\x1b[H"},
      {"a drive that is no drive", drive_error("\x1b=/x"), "\\x1b=/x"},
      {"LMD_VIDEO", warning("LMD_VIDEO", "\x1b[5mwindow"), "\\x1b[5mwindow"},
      {"LMD_SCALE", warning("LMD_SCALE", "2\r"), "2\\x0d"},
      {"LMD_FLOPPIES", warning("LMD_FLOPPIES", "\x08\x08"), "\\x08\\x08"},
      {"LMD_MOUSE", warning("LMD_MOUSE", "\x7f"), "\\x7f"},
      {"LMD_DRIVES", warning("LMD_DRIVES", "C=\x1b"), "\\x1b"},
      {"a session line", session_error("LMD-SESSION 1\n\x1b[2J\n"), "\\x1b[2J"},
  };
  for (const Case& c : cases) {
    // Also catches an empty message, which the check after it would let pass.
    EXPECT_NE(c.message.find(c.escaped), std::string::npos) << c.name << ": " << c.message;
    EXPECT_EQ(first_unprintable(c.message), std::string::npos) << c.name << ": " << c.message;
  }
}

class PrintableEndToEndTest : public ::testing::Test {
 protected:
  // Runs the built lmd to its end with the given settings and its standard error sent to a file on
  // the test's drive.
  lmd_test::ChildOutcome run_lmd(const std::vector<std::string>& variables) {
    lmd_test::ChildOptions options;
    options.argv = {lmd_test::built_program("lmd")};
    options.variables = variables;
    // The defaults, headless video and a C: drive in the temporary directory, are added only where
    // the test has not set that variable itself.
    for (const std::string& fallback :
         {std::string("LMD_VIDEO=headless"), "LMD_DRIVES=C=" + drive.root().string()}) {
      // The name keeps its '=', so "LMD_DRIVES=C=/tmp" is cut to "LMD_DRIVES=" and a longer
      // variable name with the same start does not match.
      std::string name = fallback.substr(0, fallback.find('=') + 1);
      if (std::none_of(variables.begin(), variables.end(),
                       [&](const std::string& v) { return v.rfind(name, 0) == 0; }))
        options.variables.push_back(fallback);
    }
    options.directory = drive.work();
    options.errors = drive.root() / "stderr.txt";
    lmd_test::ChildProcess lmd(options);
    return lmd.wait();
  }

  lmd_test::TempDrive drive{"printable"};
};

TEST_F(PrintableEndToEndTest, JunkForAScriptReachesTheTerminalOnlyEscaped) {
  // A fixed seed, so a failing run can be repeated with the same junk.
  std::mt19937 random(20261222);
  std::uniform_int_distribution<int> byte(0, 255);
  const std::vector<std::string> scripts = {
      [&] {
        std::string junk(100 * 1024, '\0');
        for (char& c : junk) c = static_cast<char>(byte(random));
        return junk;
      }(),
      "\x1b[2J\x1b]0;owned\x07\n",
      "key Esc\ntype \x1b[31mred\n",
      "shot /nonexistent/\x1b[2J.png\nkey F10\n",
  };
  for (size_t i = 0; i < scripts.size(); ++i) {
    fs::path script = drive.root() / "script.txt";
    // The temporary stream is closed at the end of this statement, so the script is complete on
    // disk before lmd starts.
    std::ofstream(script, std::ios::binary) << scripts[i];
    lmd_test::ChildOutcome outcome = run_lmd({"LMD_INPUT=" + script.string()});
    // The junk must be complained of: silence would satisfy the next check without testing
    // anything.
    EXPECT_FALSE(outcome.error_output.empty()) << "script " << i;
    EXPECT_EQ(first_unprintable(outcome.error_output), std::string::npos)
        << "script " << i << ": " << outcome;
  }
}

TEST_F(PrintableEndToEndTest, JunkInTheSettingsReachesTheTerminalOnlyEscaped) {
  fs::path script = drive.root() / "script.txt";
  std::ofstream(script) << "key Esc\n";
  const std::string input = "LMD_INPUT=" + script.string();
  // Where LMD_DRIVES is set here, run_lmd leaves out its own; the other runs get the default
  // drive. The byte 0x9b is split from "31m" for the same reason as in the message table.
  const std::vector<std::vector<std::string>> settings = {
      {input, "LMD_SCALE=\x1b[2J",
       "LMD_MOUSE=\x9b"
       "31m",
       "LMD_FLOPPIES=\x07"},
      {input, "LMD_DRIVES=C=" + drive.root().string() + ";B=/\x1b[2J"},
      {input, "LMD_DRIVES=\x1b]0;x\x07"},
      {"LMD_INPUT=/nonexistent/\x1b[2J"},
  };
  for (const std::vector<std::string>& variables : settings) {
    lmd_test::ChildOutcome outcome = run_lmd(variables);
    EXPECT_FALSE(outcome.error_output.empty()) << variables.back();
    EXPECT_EQ(first_unprintable(outcome.error_output), std::string::npos) << outcome;
  }
}

}  // namespace
