// Where a DOS program starts: in the drive and directory of the host's working directory,
// or where the batch runner's session file says; and the session saved at exit.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "last_render/session_record.h"
#include "pc/dos/dos_session.h"
#include "pc/files/printable.h"
#include "pc/machine.h"
#include "pc/script/input_script.h"
#include "shell/platform/dos.h"
#include "tests/support/dos_host_tree.h"

namespace {

using lmd_test::dos_config;
using lmd_test::HostTree;

// Checks the DOS session at three levels: as text through format_dos_session and
// parse_dos_session, as the state of a DosDrives that is loaded and saved, and as what a whole
// machine does at start and exit. The machine tests map host directories c and d to C: and D: and
// keep the session file beside them. A machine reads that file while it is being built, so a test
// writes it first, and shutdown() must run before the saved text is read back. getdisk() and
// current_drive count from 0 for A:, while the number given to dcwd_text counts from 1 for A:,
// with 0 for the current drive.
std::string dcwd_text(int drive) {
  char buffer[80] = {};
  return lmd::_getdcwd(drive, buffer, sizeof buffer) ? buffer : "<_getdcwd failed>";
}

// Counts newline characters, so a message that lacks its final newline counts as no line and fails
// the tests that want exactly one.
int line_count(const std::string& text) {
  int lines = 0;
  for (char c : text) lines += c == '\n';
  return lines;
}

TEST(DosSessionFormatTest, RoundTrip) {
  pc::DosSession session;
  session.current_drive = 3;
  // The index is the drive number, 0 for A:. Index 1 is left unset, and the text expected below
  // has no B= line for it.
  session.directories[0] = "\\";
  session.directories[2] = "\\SCENES\\My Chess";
  session.directories[3] = "\\POV";
  std::string text = pc::format_dos_session(session);
  EXPECT_EQ(text, "LMD-SESSION 1\ncurrent=D\nA=\\\nC=\\SCENES\\My Chess\nD=\\POV\n");
  pc::DosSession parsed;
  std::string error;
  ASSERT_TRUE(pc::parse_dos_session(text, parsed, error)) << error;
  EXPECT_EQ(parsed.current_drive, 3);
  EXPECT_EQ(parsed.directories, session.directories);

  // Reuses the object filled above, which still holds drive 3 and the old directories, so the
  // checks below also show that a new parse replaces them.
  ASSERT_TRUE(pc::parse_dos_session("LMD-SESSION 1\r\n\r\ncurrent=c\r\nc=\\X\r\n", parsed, error))
      << "CRLF and lower-case letters: " << error;
  EXPECT_EQ(parsed.current_drive, 2);
  EXPECT_EQ(parsed.directories[2], "\\X");
  EXPECT_EQ(parsed.scripts_played, 0u);

  // A count of 0 was not written in the first text above. A count other than 0 gets its own line
  // between the current drive and the directories.
  session.scripts_played = 12;
  text = pc::format_dos_session(session);
  EXPECT_EQ(text, "LMD-SESSION 1\ncurrent=D\nscripts=12\nA=\\\nC=\\SCENES\\My Chess\nD=\\POV\n");
  ASSERT_TRUE(pc::parse_dos_session(text, parsed, error)) << error;
  EXPECT_EQ(parsed.scripts_played, 12u);
}

// The option file of this round: a host path, none, or no line at all.
TEST(DosSessionFormatTest, TheOptionFileOfTheRoundRoundTrips) {
  // No value and an empty string are different states: the first writes no line, the second writes
  // the line with nothing after the equals sign, and parsing must keep them apart.
  struct Case {
    std::optional<std::string> option_file;
    const char* line;  // in the file; null: none
    std::optional<std::string> parsed;
  };
  const Case cases[] = {
      {std::nullopt, nullptr, std::nullopt},
      {"", "option-file=\n", ""},
      {"/home/me/my scenes/LMD.CFG", "option-file=/home/me/my scenes/LMD.CFG\n",
       "/home/me/my scenes/LMD.CFG"},
      {"/a\nb/LMD.CFG", "option-file=\n", ""},  // a path no line holds counts as none
  };
  for (const Case& c : cases) {
    pc::DosSession session;
    session.option_file = c.option_file;
    std::string text = pc::format_dos_session(session);
    // Looks for the key alone, so the case without a line proves that nothing at all was written,
    // not even an empty value.
    EXPECT_EQ(text.find("option-file=") != std::string::npos, c.line != nullptr) << text;
    if (c.line) {
      EXPECT_NE(text.find(c.line), std::string::npos) << text;
    }
    pc::DosSession parsed;
    std::string error;
    ASSERT_TRUE(pc::parse_dos_session(text, parsed, error)) << error;
    // Compared with its own expected value, not with the input: the path with a newline in it
    // comes back as an empty string.
    EXPECT_EQ(parsed.option_file, c.parsed) << text;
  }
}

// The round stands beside its file only; a bad or second round line makes the file malformed.
TEST(DosSessionFormatTest, TheRoundOfTheOptionFileRoundTripsBesideItsFileOnly) {
  struct Case {
    std::optional<std::string> option_file;
    std::optional<pc::OptionRound> round;
    const char* line;  // null: none
  };
  // The last two cases set a round but have an empty or absent option file, so the round is
  // dropped when the text is written.
  const Case cases[] = {
      {"/s/LMD.CFG", pc::OptionRound::render, "option-round=render\n"},
      {"/s/LMD.CFG", pc::OptionRound::preview, "option-round=preview\n"},
      {"/s/LMD.CFG", std::nullopt, nullptr},
      {"", pc::OptionRound::preview, nullptr},
      {std::nullopt, pc::OptionRound::render, nullptr},
  };
  for (const Case& c : cases) {
    pc::DosSession session;
    session.option_file = c.option_file;
    session.option_round = c.round;
    std::string text = pc::format_dos_session(session);
    EXPECT_EQ(text.find("option-round=") != std::string::npos, c.line != nullptr) << text;
    if (c.line) {
      EXPECT_NE(text.find(c.line), std::string::npos) << text;
    }
    pc::DosSession parsed;
    std::string error;
    ASSERT_TRUE(pc::parse_dos_session(text, parsed, error)) << error;
    // A round is expected back only where a line was written. For an empty option file with
    // preview set, the parsed round has no value.
    EXPECT_EQ(parsed.option_round, c.line ? c.round : std::nullopt) << text;
  }
  // A capital letter, an empty value and a repeated key. The header and current= line put before
  // them are valid, so the round line alone causes the failure.
  for (const char* bad : {"option-round=Preview\n", "option-round=\n",
                          "option-round=render\noption-round=preview\n"}) {
    pc::DosSession parsed;
    std::string error;
    EXPECT_FALSE(
        pc::parse_dos_session(std::string("LMD-SESSION 1\ncurrent=C\n") + bad, parsed, error))
        << bad;
    EXPECT_NE(error.find("option-round"), std::string::npos) << error;
  }
}

// A line of a name the session does not know is another program's: kept as it stands, in
// its order, after the script count; one that no longer fits a line is left out.
TEST(DosSessionFormatTest, LinesOfOtherNamesAreKeptAsTheyStand) {
  // Mixes a CRLF header with LF lines. In future-key the value holds a second equals sign and ends
  // in a space, and both must survive.
  const std::string text =
      "LMD-SESSION 1\r\ncurrent=C\nrender-end=failed\nfuture-key=a = b \nC=\\X\nx2=\n";
  pc::DosSession parsed;
  std::string error;
  ASSERT_TRUE(pc::parse_dos_session(text, parsed, error)) << error;
  EXPECT_EQ(parsed.other_lines,
            (std::vector<std::string>{"render-end=failed", "future-key=a = b ", "x2="}));
  // Setting a count shows where the lines go: x2= came after C= in the input, but is written
  // before the directories with the other unknown lines.
  parsed.scripts_played = 3;
  EXPECT_EQ(pc::format_dos_session(parsed),
            "LMD-SESSION 1\ncurrent=C\nscripts=3\nrender-end=failed\nfuture-key=a = b \nx2=\n"
            "C=\\X\n");
  // Written as it stands, this entry would become two lines, and the second, having no equals
  // sign, would make the file malformed, as the junk case in the next test shows.
  parsed.other_lines.push_back("broken=one\ntwo");
  EXPECT_EQ(pc::format_dos_session(parsed).find("broken"), std::string::npos);
}

TEST(DosSessionFormatTest, MalformedFilesAreRejectedWhole) {
  // One backslash and DOS_DIR_MAX + 1 letters, so the text is over the limit whether or not the
  // leading backslash is counted.
  const std::string long_dir = "\\" + std::string(pc::DOS_DIR_MAX + 1, 'x');
  // Grouped by what is wrong: the header, the current drive, the directories, the script count,
  // then unknown names and a repeated option file. The count 99999999999 has only digits but
  // exceeds 4294967295, the largest 32-bit unsigned value. Other-Name and "other name" fail, while
  // future-key passes in the test above, so unknown names are accepted only in a restricted form.
  const std::string cases[] = {
      "",
      "current=C\n",
      "LMD-SESSION 2\ncurrent=C\n",
      "LMD-SESSION 1\n",
      "LMD-SESSION 1\nC=\\\n",
      "LMD-SESSION 1\ncurrent=1\n",
      "LMD-SESSION 1\ncurrent=CD\n",
      "LMD-SESSION 1\ncurrent=C\ncurrent=D\n",
      "LMD-SESSION 1\ncurrent=C\nC=SCENES\n",
      "LMD-SESSION 1\ncurrent=C\nC=D:\\SCENES\n",
      "LMD-SESSION 1\ncurrent=C\nC=\\..\n",
      "LMD-SESSION 1\ncurrent=C\nC=" + long_dir + "\n",
      "LMD-SESSION 1\ncurrent=C\nC=\\A\nC=\\B\n",
      "LMD-SESSION 1\ncurrent=C\n#=\\\n",
      "LMD-SESSION 1\ncurrent=C\njunk\n",
      "LMD-SESSION 1\ncurrent=C\nscripts=\n",
      "LMD-SESSION 1\ncurrent=C\nscripts=-1\n",
      "LMD-SESSION 1\ncurrent=C\nscripts=1x\n",
      "LMD-SESSION 1\ncurrent=C\nscripts=99999999999\n",
      "LMD-SESSION 1\ncurrent=C\nscripts=1\nscripts=2\n",
      "LMD-SESSION 1\ncurrent=C\nOther-Name=x\n",
      "LMD-SESSION 1\ncurrent=C\nother name=x\n",
      "LMD-SESSION 1\ncurrent=C\noption-file=/a\noption-file=\n",
  };
  for (const std::string& text : cases) {
    pc::DosSession session;
    // A marker that none of the texts names (C is 2, D is 3). It must still be 7 afterwards, which
    // shows that a rejected file does not change the current drive, even when its current= line
    // was good.
    session.current_drive = 7;
    std::string error;
    EXPECT_FALSE(pc::parse_dos_session(text, session, error)) << "'" << text << "'";
    EXPECT_FALSE(error.empty()) << "'" << text << "'";
    EXPECT_EQ(session.current_drive, 7) << "'" << text << "'";
  }
}

class DosSessionTest : public ::testing::Test {
 protected:
  // The names on disk are in mixed case, so a test can tell the host's spelling from the one a
  // program or a session file used. A fatal failure here keeps the test body from running.
  void SetUp() override {
    ASSERT_TRUE(tree.ok());
    tree.dir("c/Scenes/Chess");
    tree.dir("d/POV");
  }
  // The start argument is the host's working directory, relative to the tree. The session file is
  // only named here, not created, so a test that writes none starts without a session.
  pc::MachineConfig config(const std::string& start = "c") {
    pc::MachineConfig cfg =
        dos_config({{'C', tree.path("c")}, {'D', tree.path("d")}}, tree.path(start));
    cfg.session_file = tree.path("session");
    return cfg;
  }
  HostTree tree;
};

TEST_F(DosSessionTest, StartsInTheWorkingDirectory) {
  // Its name begins with the letter of another mapped drive, yet it must count as an ordinary
  // directory of C:.
  tree.dir("c/d-not-a-drive");
  struct Case {
    std::string start;
    int drive;
    std::string cwd;
  };
  const Case cases[] = {
      {"c", 2, "C:\\"},
      {"c/Scenes/Chess", 2, "C:\\Scenes\\Chess"},
      {"c/Scenes/Chess/", 2, "C:\\Scenes\\Chess"},
      {"d/POV", 3, "D:\\POV"},
      {"c/d-not-a-drive", 2, "C:\\d-not-a-drive"},
  };
  // These machines are given no session file by the test, so the working directory alone decides
  // the start.
  for (const Case& c : cases) {
    pc::MachineScope scope(
        dos_config({{'C', tree.path("c")}, {'D', tree.path("d")}}, tree.path(c.start)));
    EXPECT_EQ(lmd::getdisk(), c.drive) << c.start;
    EXPECT_EQ(dcwd_text(0), c.cwd) << c.start;
  }
  // The longest prefix wins: D: lies inside C:'s directory.
  pc::MachineScope nested(
      dos_config({{'C', tree.root()}, {'D', tree.path("d")}}, tree.path("d/POV")));
  // Taken through C: the same directory would be C:\d\POV on drive 2.
  EXPECT_EQ(lmd::getdisk(), 3);
  EXPECT_EQ(dcwd_text(0), "D:\\POV");
}

TEST_F(DosSessionTest, AWorkingDirectoryDosCannotHoldStartsAtARootWithOneLine) {
  // Seen from C: this is 40 + 1 + 40 = 81 characters, more than a DOS directory may have.
  std::string deep = "c/" + std::string(40, 'a') + "/" + std::string(40, 'b');
  tree.dir(deep);
  tree.dir("elsewhere");
  // A name no DOS path can hold, with an escape sequence that must not reach the terminal.
  const std::string escaped = "c/\x1b[31mred\x07";
  tree.dir(escaped);
  struct Case {
    std::string start;
    int drive;
  };
  // Too long, outside every mapped drive, and not nameable in DOS. All three fall back to the root
  // of C:, the one drive mapped here.
  const Case cases[] = {{deep, 2}, {"elsewhere", 2}, {escaped, 2}};
  for (const Case& c : cases) {
    ::testing::internal::CaptureStderr();
    std::string cwd;
    {
      pc::MachineScope scope(dos_config({{'C', tree.path("c")}}, tree.path(c.start)));
      EXPECT_EQ(lmd::getdisk(), c.drive) << c.start;
      // Copied out because the machine ends with this block. The captured text therefore covers
      // its shutdown as well as its start.
      cwd = dcwd_text(0);
    }
    std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(cwd, "C:\\") << c.start;
    EXPECT_EQ(line_count(said), 1) << said;
    // The space after the path makes sure that it was printed to its end and not cut short.
    EXPECT_NE(said.find(pc::printable(tree.path(c.start)) + " "), std::string::npos) << said;
    EXPECT_EQ(said.find_first_of("\x1b\x07"), std::string::npos) << "raw control bytes: " << said;
  }
}

TEST_F(DosSessionTest, SavedAtShutdownAndLoadedAtStart) {
  ::testing::internal::CaptureStderr();
  {
    pc::MachineScope scope(config());
    // The capture ends here, while the machine is still running, so only what the start printed is
    // counted.
    EXPECT_EQ(line_count(::testing::internal::GetCapturedStderr()), 1) << "no session yet";
    // Typed in lower case, but saved below as \Scenes\Chess, the spelling on the host.
    ASSERT_EQ(lmd::chdir("\\scenes\\chess"), 0);
    // Sets the directory of D: without making D: the current drive, as DOS does, so setdisk is
    // needed as well.
    ASSERT_EQ(lmd::chdir("D:\\POV"), 0);
    lmd::setdisk(3);
    // Writes the session file. The text expected below also has A: and B: at their roots, though
    // this machine maps neither.
    scope->shutdown();
  }
  // A program that wrote no option file says so (the adapter then renders none).
  EXPECT_EQ(tree.read("session"),
            "LMD-SESSION 1\ncurrent=D\noption-file=\nA=\\\nB=\\\nC=\\Scenes\\Chess\nD=\\POV\n");
  // No file with .tmp in its name may remain beside the session after the save.
  for (const auto& entry : std::filesystem::directory_iterator(tree.root()))
    EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos)
        << "left behind: " << entry.path();

  ::testing::internal::CaptureStderr();
  {
    // The working directory differs from everything in the session, so a start that ignored the
    // file would show C:\Scenes. A good session must also load without a message.
    pc::MachineScope scope(config("c/Scenes"));
    EXPECT_EQ(lmd::getdisk(), 3) << "the session's drive, not the working directory's";
    EXPECT_EQ(dcwd_text(0), "D:\\POV");
    EXPECT_EQ(dcwd_text(3), "C:\\Scenes\\Chess");
  }
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}

TEST_F(DosSessionTest, ADirectorySavedForADriveWithoutADiskIsLookedUpWhenTheDiskComes) {
  tree.file("session", "LMD-SESSION 1\ncurrent=C\nA=\\LINK\\SCENES\nC=\\\n");
  pc::MachineConfig cfg = config();
  // The floppy directory is created only after the machine has started, so the saved path cannot
  // be checked at load time and has to be kept for later.
  cfg.drives.mappings.push_back({'A', tree.path("floppy")});  // no disk in it yet
  ::testing::internal::CaptureStderr();
  pc::MachineScope scope(cfg);
  ::testing::internal::GetCapturedStderr();
  tree.dir("floppy/link/scenes");
  tree.file("floppy/link/scenes/chess.pov");
  lmd::ffblk block{};
  // There is no backslash after A:, so the search uses that drive's current directory. This is the
  // first use that needs the saved \LINK\SCENES to be matched to the host's link/scenes.
  ASSERT_EQ(lmd::findfirst("A:*.POV", &block, 0x20), 0) << "the saved directory, found by name";
  EXPECT_STREQ(block.ff_name, "chess.pov");
  // Drive 1 is A: here. The path now has the host's lower-case spelling instead of the one in the
  // file.
  EXPECT_EQ(dcwd_text(1), "A:\\link\\scenes");
}

TEST_F(DosSessionTest, ABadSessionFileGivesTheDefaultsAndOneLine) {
  struct Case {
    const char* what;
    const char* text;  // null: no file at all
  };
  // The malformed text names D: as current but gives D: a directory without a leading backslash.
  // The whole file is dropped, so the start is still on C:. The last text is well formed and fails
  // only because there is no drive Q:.
  const Case cases[] = {
      {"missing", nullptr},
      {"malformed", "LMD-SESSION 1\ncurrent=D\nD=POV\n"},
      {"not ours", "hello\n"},
      {"a drive this machine lacks", "LMD-SESSION 1\ncurrent=Q\n"},
  };
  for (const Case& c : cases) {
    std::error_code ignored;
    // Each case starts without a file, because the machine of the previous case may have left one.
    std::filesystem::remove(tree.path("session"), ignored);
    if (c.text) tree.file("session", c.text);
    ::testing::internal::CaptureStderr();
    int drive = -1;
    std::string cwd;
    {
      // Starts below the root, so that falling back to the working directory can be told from
      // falling back to C:\.
      pc::MachineScope scope(config("c/Scenes"));
      drive = lmd::getdisk();
      cwd = dcwd_text(0);
    }
    std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(drive, 2) << c.what;
    EXPECT_EQ(cwd, "C:\\Scenes") << c.what << ": the working directory's";
    EXPECT_EQ(line_count(said), 1) << c.what << ": " << said;
    // The message must name the variable, so that the user knows which setting it is about.
    EXPECT_NE(said.find(pc::SESSION_VARIABLE), std::string::npos) << said;
  }
}

TEST_F(DosSessionTest, ADirectoryThatIsGoneStartsAtTheRoot) {
  // Only the entry for C: is bad. It falls back to the root with one message, while the entry for
  // D: is still used, so one lost directory does not discard the session.
  tree.file("session", "LMD-SESSION 1\ncurrent=C\nC=\\Gone\nD=\\pov\n");
  ::testing::internal::CaptureStderr();
  {
    pc::MachineScope scope(config());
    EXPECT_EQ(dcwd_text(3), "C:\\");
    EXPECT_EQ(dcwd_text(4), "D:\\POV") << "found in the host's case";
  }
  std::string said = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(line_count(said), 1) << said;
  EXPECT_NE(said.find("C:\\Gone"), std::string::npos) << said;
}

TEST_F(DosSessionTest, AHostProgramResolvesPathsThroughTheSession) {
  tree.file("c/Scenes/Chess/chess.pov");
  tree.file("session", "LMD-SESSION 1\ncurrent=C\nC=\\SCENES\\CHESS\n");
  pc::DriveConfig drive_config;
  drive_config.mappings = {{'C', tree.path("c")}, {'D', tree.path("d")}};
  pc::InterruptVectors vectors;
  // Built without a machine, from a drive table and interrupt vectors with no handler set, as a
  // program on the host side would do.
  pc::DosDrives drives(drive_config, vectors);
  std::vector<std::string> notes;
  std::string error;
  ASSERT_TRUE(pc::load_dos_session(tree.path("session"), drives, notes, error)) << error;
  // Notes would report entries that could not be used, as for a lost directory. None are expected,
  // since the upper-case path matches the host's directory.
  EXPECT_TRUE(notes.empty());
  EXPECT_EQ(drives.current_host_directory(), tree.path("c/Scenes/Chess"));
  EXPECT_EQ(drives.host_path("CHESS.POV", pc::PathUse::File),
            tree.path("c/Scenes/Chess/chess.pov"));
  EXPECT_EQ(drives.host_path("C:\\SCENES", pc::PathUse::Directory), tree.path("c/Scenes"));
  EXPECT_FALSE(drives.host_path("A:\\X", pc::PathUse::Entry).has_value())
      << "no handler on the vector: a drive not ready fails";

  ASSERT_TRUE(drives.change_directory("D:\\POV"));
  drives.select_drive(3);
  // Replaces the file between load and save, as another program might. The save must take the
  // unknown lines from this newer text but the drives from memory: current=C here becomes
  // current=D.
  tree.file("session",
            "LMD-SESSION 1\ncurrent=C\nC=\\SCENES\\CHESS\nrender-end=failed\n"
            "render-reason=Parse Error\n");
  ASSERT_TRUE(pc::save_dos_session(tree.path("session"), drives, error)) << error;
  EXPECT_NE(tree.read("session").find("render-end=failed\nrender-reason=Parse Error\n"),
            std::string::npos)
      << "the adapter's record is kept for the shell: " << tree.read("session");
  EXPECT_NE(tree.read("session").find("current=D\n"), std::string::npos);
  EXPECT_NE(tree.read("session").find("C=\\Scenes\\Chess\n"), std::string::npos);
}

// LMD_INPUT with several scripts: the n-th start of a session plays the n-th script; the
// count is in the session file, and saving the drives keeps it.
TEST_F(DosSessionTest, EachStartOfASessionPlaysTheNextScript) {
  // The scripts have one, two and three steps, so the number of steps tells which one a start was
  // given.
  const char* texts[] = {"key F10\n", "key F9\nkey Esc\n", "wait 1\nwait 2\nwait 3\n"};
  pc::MachineConfig cfg = config();
  for (const char* text : texts) cfg.scripts.push_back(pc::parse_input_script(text).steps);
  cfg.script = cfg.scripts[0];
  // Has no scripts= line, so counting begins at 0.
  tree.file("session", "LMD-SESSION 1\ncurrent=C\nC=\\Scenes\nrender-end=failed\n");
  for (size_t start = 0; start < 3; ++start) {
    pc::MachineScope scope(cfg);
    EXPECT_FALSE(scope->scripts_used_up()) << "start " << start + 1;
    EXPECT_NE(tree.read("session").find("render-end=failed\n"), std::string::npos)
        << "counting keeps the last render: " << tree.read("session");
    // Reads the render result from the same file through the other library, which shows that the
    // rewritten text still suits that reader.
    std::optional<last_render::RenderRecord> record =
        last_render::read_render_record(tree.path("session"));
    ASSERT_TRUE(record.has_value());
    EXPECT_EQ(record->end, last_render::RenderEnd::failed);
    // On the second pass the file says scripts=1, so the script at index 1, with two steps, is
    // played and the count goes to 2.
    EXPECT_EQ(scope->config().script.size(), start + 1) << "start " << start + 1;
    EXPECT_NE(tree.read("session").find("scripts=" + std::to_string(start + 1) + "\n"),
              std::string::npos)
        << "counted at the start: " << tree.read("session");
    // Changes a directory, so the check after shutdown can tell the save at exit from the earlier
    // write at the start.
    ASSERT_EQ(lmd::chdir("\\Scenes\\Chess"), 0);
    scope->shutdown();
    EXPECT_NE(tree.read("session").find("scripts=" + std::to_string(start + 1) + "\n"),
              std::string::npos)
        << "kept at the exit: " << tree.read("session");
    EXPECT_NE(tree.read("session").find("C=\\Scenes\\Chess\n"), std::string::npos);
  }
  {
    // The fourth start finds scripts=3 with three scripts given: none is left, and the script is
    // empty instead of beginning again with the first.
    pc::MachineScope past(cfg);
    EXPECT_TRUE(past->scripts_used_up());
    EXPECT_TRUE(past->config().script.empty());
  }

  pc::MachineConfig alone = cfg;
  // Without a session file there is nowhere to keep the count, so the scripts cannot be used up,
  // even after the starts above.
  alone.session_file.clear();
  pc::MachineScope without_session(alone);
  EXPECT_FALSE(without_session->scripts_used_up());
  EXPECT_EQ(without_session->config().script.size(), 1u) << "no session: the first script";
}

TEST_F(DosSessionTest, AStartWithoutAReadableSessionPlaysTheFirstScript) {
  pc::MachineConfig cfg = config();
  cfg.scripts = {pc::parse_input_script("key F10\n").steps,
                 pc::parse_input_script("key F9\nkey Esc\n").steps};
  cfg.script = cfg.scripts[0];
  // The cast gives both entries one type. A bare nullptr beside a string literal would leave the
  // loop's list without a common type.
  for (const char* text : {static_cast<const char*>(nullptr), "not a session\n"}) {
    std::error_code ignored;
    // The first pass leaves a valid file with scripts=1, which would make the next start play the
    // second script.
    std::filesystem::remove(tree.path("session"), ignored);
    if (text) tree.file("session", text);
    ::testing::internal::CaptureStderr();
    {
      pc::MachineScope scope(cfg);
      EXPECT_EQ(scope->config().script.size(), 1u);
    }
    ::testing::internal::GetCapturedStderr();
    // The start leaves a usable session with a count of 1, whether the file was missing or could
    // not be parsed, so the next start can go on from there.
    EXPECT_NE(tree.read("session").find("scripts=1\n"), std::string::npos) << tree.read("session");
  }
}

}  // namespace
