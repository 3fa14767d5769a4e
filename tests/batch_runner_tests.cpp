// The batch runner in-process: the text of batch files, expansion, the DOS environment,
// program lookup over DOS drives, and the interpreter's commands with small stub programs
// (shell scripts) on a temporary drive.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <string>
#include <vector>

#include "pc/dos/dos_session.h"
#include "runner/batch_expand.h"
#include "runner/batch_runner.h"
#include "runner/batch_text.h"
#include "runner/dos_environment.h"
#include "runner/program_search.h"
#include "runner/session_file.h"
#include "tests/support/dos_host_tree.h"

namespace {

using lmd_test::HostTree;

// Either CRLF or a bare LF ends a line, a line end closing the text adds no empty line after it,
// and a blank line in the middle is kept, because the line numbers that a goto works with count
// it.
TEST(BatchTextTest, LinesEndInCrLfOrLfAndCtrlZEndsTheFile) {
  struct Case {
    std::string text;
    std::vector<std::string> lines;
  };
  // The Ctrl-Z case is written as two adjacent literals because a hex escape takes in every hex
  // digit that follows: "\x1Ac" would be read as one escape and not as Ctrl-Z and the letter c.
  const Case cases[] = {
      {"@echo off\r\n:LUMIDESK\r\n:EXIT", {"@echo off", ":LUMIDESK", ":EXIT"}},
      {"a\nb\n", {"a", "b"}},
      {"a\r\n\r\nb", {"a", "", "b"}},
      {"a\nb\x1A"
       "c\n",
       {"a", "b"}},
      {"", {}},
      {"lone\r", {"lone"}},
  };
  for (const Case& c : cases) EXPECT_EQ(runner::split_batch_lines(c.text), c.lines) << c.text;
}

// A label line may start with blanks and carry text after its name, so "  :Exit here" is EXIT.
// Longer names are cut to eight letters on both sides before they are compared: LUMIDESKTOP
// becomes LUMIDESK and finds the first such line. A shorter name has to match whole, so "shor"
// does not find "short".
TEST(BatchTextTest, LabelsMatchByTheirFirstEightLettersFolded) {
  const std::vector<std::string> lines = {"@echo off", ":LUMIDESK",    "  :Exit here",
                                          "echo :X",   ":LUMIDESKTOP", ":short"};
  struct Case {
    const char* label;
    // Index of the line after the label, where the batch goes on. The label in the last line,
    // index 5 of six lines, gives 6, which is one past the end, so a caller must accept an index
    // equal to the number of lines.
    std::optional<size_t> after;
  };
  const Case cases[] = {
      {"LUMIDESK", 2},           {"lumidesk", 2}, {"LumiDeskXYZ", 2},
      {"LUMIDESKTOP", 2},        {"EXIT", 3},     {"exit", 3},
      {"X", std::nullopt},       {"SHORT", 6},    {"shor", std::nullopt},
      {"LUMIDES", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(runner::find_label(lines, c.label), c.after) << c.label;
  EXPECT_FALSE(runner::label_of("echo :X"));
  EXPECT_EQ(runner::label_of(":EXIT"), "EXIT");
}

TEST(BatchTextTest, ArgumentsSplitAtBlanksAndQuotesGroupThem) {
  EXPECT_EQ(runner::split_arguments("  lmd.cfg  +w320\t+h240 "),
            (std::vector<std::string>{"lmd.cfg", "+w320", "+h240"}));
  // Quotes join blanks into an argument and are dropped, even in the middle of a word: a"b c"d
  // becomes "ab cd". An empty pair still counts as an argument, so it must not vanish from the
  // list.
  EXPECT_EQ(runner::split_arguments("\"My Scene.pov\" a\"b c\"d \"\""),
            (std::vector<std::string>{"My Scene.pov", "ab cd", ""}));
  EXPECT_TRUE(runner::split_arguments("   ").empty());
  EXPECT_TRUE(runner::has_redirection("echo a > b"));
  EXPECT_TRUE(runner::has_redirection("prog | more"));
  EXPECT_TRUE(runner::has_redirection("prog <in"));
  // The sign stands between quotes here, so it is plain text and the line may run.
  EXPECT_FALSE(runner::has_redirection("echo \"a > b\" c"));
}

// A digit after the percent sign names an argument and takes no closing sign, while a name needs
// one; without it the percent sign stays as it stands. In "a%1b%9c" the %1 gives "one" and the
// absent ninth argument gives nothing, hence "aonebc".
TEST(BatchExpandTest, VariablesArgumentsAndPercentSigns) {
  runner::DosEnvironment env;
  env.set("povray", "C:\\POVRAY");
  env.set("EMPTY_NOT", "x");
  const std::vector<std::string> args = {"START.BAT", "one", "two"};
  struct Case {
    const char* line;
    const char* expanded;
  };
  const Case cases[] = {
      {"%POVRAY%\\povray lmd.cfg", "C:\\POVRAY\\povray lmd.cfg"},
      {"%povray%", "C:\\POVRAY"},
      {"[%UNSET%]", "[]"},
      {"100%%", "100%"},
      {"%%POVRAY%%", "%POVRAY%"},
      {"%0 %1 %2 %3", "START.BAT one two "},
      {"50% off", "50% off"},
      {"%", "%"},
      {"a%1b%9c", "aonebc"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(runner::expand_batch_line(c.line, env, args), c.expanded) << c.line;
  // The value put in is not scanned again. Were it scanned, a variable that holds its own name
  // would never finish expanding.
  env.set("LOOP", "%LOOP%");
  EXPECT_EQ(runner::expand_batch_line("%LOOP%", env, args), "%LOOP%") << "expanded once only";
}

TEST(DosEnvironmentTest, NamesFoldAndTheHostPathStaysTheHosts) {
  std::vector<std::string> host = {"HOME=/home/me", "PATH=/usr/bin:/bin", "lower=kept", "X=1"};
  // The pointers lead into the strings of host and end with a null, the layout of a process
  // environment. host must not grow or be changed while they are in use, since that could move the
  // characters.
  std::vector<char*> entries;
  for (std::string& entry : host) entries.push_back(entry.data());
  entries.push_back(nullptr);
  runner::DosEnvironment env = runner::DosEnvironment::from_host(entries.data());
  EXPECT_EQ(env.get("home"), "/home/me");
  EXPECT_EQ(env.get("LOWER"), "kept");
  EXPECT_FALSE(env.get("PATH")) << "DOS's PATH starts empty";
  env.set("path", "C:\\BIN");
  // An empty value removes the variable, as SET NAME= does, and a new name is added at the end of
  // the list, folded to capitals.
  env.set("x", "");
  env.set("new", "v");
  EXPECT_FALSE(env.get("X"));
  EXPECT_EQ(env.variables().back(), (std::pair<std::string, std::string>{"NEW", "v"}));
  // The pairs given here win over variables of the same name. A variable that the batch did not
  // touch goes out with its host spelling, so "lower" stays in small letters although a lookup
  // folds it.
  std::vector<std::string> child = env.for_host_program({{"PWD", "/w"}, {"HOME", "/h"}});
  auto has = [&](const std::string& entry) {
    return std::find(child.begin(), child.end(), entry) != child.end();
  };
  EXPECT_TRUE(has("PATH=/usr/bin:/bin")) << "host programs keep the host's PATH";
  EXPECT_FALSE(has("PATH=C:\\BIN"));
  EXPECT_TRUE(has("lower=kept"));
  EXPECT_TRUE(has("NEW=v"));
  EXPECT_TRUE(has("HOME=/h"));
  EXPECT_FALSE(has("HOME=/home/me")) << "replaced, not doubled";
  EXPECT_TRUE(has("PWD=/w"));
}

TEST(SessionFileTest, APrivateDirectoryThatIsRemovedWithEverythingInIt) {
  HostTree tree;
  ASSERT_TRUE(tree.ok());
  // Copied into a string before setenv, because the pointer from getenv may no longer hold after
  // the environment changes. A TMPDIR that was set but empty is treated like one that was not set.
  std::string old_tmpdir = std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "";
  ::setenv("TMPDIR", tree.root().c_str(), 1);
  // Declared outside the inner block because they are needed after the session object is
  // destroyed, when the directory must be gone.
  std::string path, directory;
  {
    runner::SessionFile session;
    path = session.path();
    ASSERT_FALSE(path.empty()) << session.error();
    directory = std::filesystem::path(path).parent_path().string();
    EXPECT_EQ(std::filesystem::path(directory).parent_path().string(), tree.root());
    struct stat info {};
    ASSERT_EQ(::stat(directory.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u) << "no one else may place a file beside it";
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    // A stray file beside the session file: deleting only the session file and then the directory
    // would fail here, so the destructor has to clear the whole directory. The stream is a
    // temporary and closes at the end of this statement.
    std::ofstream(path + ".tmp4242") << "left by a program that died";
  }
  if (old_tmpdir.empty())
    ::unsetenv("TMPDIR");
  else
    ::setenv("TMPDIR", old_tmpdir.c_str(), 1);
  EXPECT_FALSE(std::filesystem::exists(directory));
}

// A drive C: of stub programs. Each stub is a shell script that appends its name, its
// arguments and its directory to LOG.
class BatchDriveTest : public ::testing::Test {
 protected:
  // Host folders c and d become the drives C: and D:, so a tree path such as c/Scenes is C:\Scenes
  // to the code under test. Subclasses that override this must call it first, since drives is null
  // until then.
  void SetUp() override {
    ASSERT_TRUE(tree.ok());
    tree.dir("c/Scenes/Chess");
    tree.dir("d/POV");
    drive_config.mappings = {{'C', tree.path("c")}, {'D', tree.path("d")}};
    drives = std::make_unique<pc::DosDrives>(drive_config, vectors);
  }
  // The tree name and the log's path are fixed when the script is written, while $* and $(pwd) are
  // worked out by the script as it runs. The log line comes before body, so it is written even if
  // body exits early. Without arguments $* is empty and leaves two blanks before "in". A mode
  // without execute bits makes a file that the search must pass over.
  void program(const std::string& relative, const std::string& body = "", mode_t mode = 0755) {
    tree.file(relative, "#!/bin/sh\necho \"" + relative + " $* in $(pwd)\" >> " + tree.path("log") +
                            "\n" + body);
    ::chmod(tree.path(relative).c_str(), mode);
  }
  std::string log() { return tree.read("log"); }

  HostTree tree;
  pc::DriveConfig drive_config;
  pc::InterruptVectors vectors;
  // Declared last so that it is destroyed first, before the vectors, the configuration and the
  // host tree it was built over.
  std::unique_ptr<pc::DosDrives> drives;
};

using ProgramSearchTest = BatchDriveTest;

// For a name without an extension the order is .com, .exe, .bat, then the bare host file, with
// letter case ignored. Each folder drops the earlier candidates: A has all four, B starts at .exe,
// C at .bat, and D has only the bare file.
TEST_F(ProgramSearchTest, ExtensionsComeInDosOrderThenTheBareHostProgram) {
  for (std::string dir : {"c/A", "c/B", "c/C", "c/D"}) tree.dir(dir);
  for (std::string name : {"tool.com", "tool.exe", "TOOL.BAT", "tool"}) program("c/A/" + name);
  for (std::string name : {"Tool.Exe", "tool.bat", "tool"}) program("c/B/" + name);
  for (std::string name : {"tool.bat", "tool"}) program("c/C/" + name);
  program("c/D/tool");
  program("c/D/lmd");
  program("c/D/plain", "", 0644);
  program("c/D/script.com", "", 0644);
  program("c/D/script.exe");
  tree.dir("c/D/dir.com");
  program("c/D/dir.exe");
  struct Case {
    const char* name;
    const char* found;  // relative to the tree; null: none
    // Compared only when a program is expected; in the rows with a null result it is just a
    // filler.
    runner::ProgramKind kind;
  };
  using runner::ProgramKind;
  // A name ending in .exe or .com falls back to the bare host file, so lmd.exe finds lmd, but .bat
  // and other extensions do not. A candidate that is a directory or not executable is skipped and
  // the search goes on: script.com has mode 0644, so script.exe is taken. Wildcards, an unknown
  // drive, a climb above the root and a path without a file name find nothing.
  const Case cases[] = {
      {"C:\\A\\tool", "c/A/tool.com", ProgramKind::Host},
      {"C:\\B\\TOOL", "c/B/Tool.Exe", ProgramKind::Host},
      {"C:\\C\\tool", "c/C/tool.bat", ProgramKind::Batch},
      {"C:\\D\\tool", "c/D/tool", ProgramKind::Host},
      {"\\A\\tool.bat", "c/A/TOOL.BAT", ProgramKind::Batch},
      {"C:/A/tool.exe", "c/A/tool.exe", ProgramKind::Host},
      {"C:\\D\\lmd.exe", "c/D/lmd", ProgramKind::Host},
      {"C:\\D\\LMD.COM", "c/D/lmd", ProgramKind::Host},
      {"C:\\D\\lmd.bat", nullptr, ProgramKind::Batch},
      {"C:\\D\\tool.txt", nullptr, ProgramKind::Host},
      {"C:\\D\\plain", nullptr, ProgramKind::Host},
      {"C:\\D\\script", "c/D/script.exe", ProgramKind::Host},
      {"C:\\D\\dir", "c/D/dir.exe", ProgramKind::Host},
      {"C:\\D\\t*", nullptr, ProgramKind::Host},
      {"C:\\NONE\\tool", nullptr, ProgramKind::Host},
      {"Q:\\tool", nullptr, ProgramKind::Host},
      {"C:\\D\\..\\..\\..\\bin\\sh", nullptr, ProgramKind::Host},
      {"C:\\D\\", nullptr, ProgramKind::Host},
  };
  for (const Case& c : cases) {
    std::optional<runner::FoundProgram> found = runner::find_program(c.name, "", *drives);
    if (!c.found) {
      EXPECT_FALSE(found) << c.name << " found " << found->host_path;
      continue;
    }
    ASSERT_TRUE(found) << c.name;
    EXPECT_EQ(found->host_path, tree.path(c.found)) << c.name;
    EXPECT_EQ(found->kind, c.kind) << c.name;
  }
}

TEST_F(ProgramSearchTest, TheCurrentDirectoryFirstThenEachPathDirectoryInTurn) {
  for (std::string dir : {"c/HERE", "c/ONE", "d/TWO"}) tree.dir(dir);
  program("c/HERE/here");
  program("c/ONE/both.bat");
  program("d/TWO/both.com");
  program("d/TWO/two");
  program("c/Scenes/local");
  ASSERT_TRUE(drives->change_directory("\\HERE"));
  struct Case {
    const char* name;
    const char* path;
    const char* found;
  };
  // The order of directories counts before the order of extensions: both.bat in C:\ONE beats
  // both.com in D:\TWO when ONE is listed first. Blank entries, missing directories and unknown
  // drives in PATH are passed over. A name with a drive letter is looked up in that drive's
  // current directory, so C:local looks in C:\HERE and D:two in the root of D:.
  const Case cases[] = {
      {"here", "", "c/HERE/here"},
      {"both", "C:\\ONE;D:\\TWO", "c/ONE/both.bat"},
      {"both", "D:\\TWO;C:\\ONE", "d/TWO/both.com"},
      {"two", " ;C:\\GONE;Q:\\X; d:\\two ", "d/TWO/two"},
      {"two", "", nullptr},
      {"here", "D:\\TWO", "c/HERE/here"},
      {"local", "C:\\ONE", nullptr},
      {"C:local", "", nullptr},
      {"D:two", "", nullptr},
      {"..\\Scenes\\local", "", "c/Scenes/local"},
  };
  for (const Case& c : cases) {
    std::optional<runner::FoundProgram> found = runner::find_program(c.name, c.path, *drives);
    if (!c.found) {
      EXPECT_FALSE(found) << c.name << " with PATH " << c.path;
      continue;
    }
    ASSERT_TRUE(found) << c.name << " with PATH " << c.path;
    EXPECT_EQ(found->host_path, tree.path(c.found)) << c.name << " with PATH " << c.path;
  }
  ASSERT_TRUE(drives->change_directory("D:\\TWO"));
  EXPECT_TRUE(runner::find_program("D:two", "", *drives)) << "D:'s own current directory";
}

// A link may lead into another drive (the launcher links the installed lmd into the user's
// folder) but never out of the drives: such a program or batch file is found and marked.
TEST_F(ProgramSearchTest, ALinkOutOfTheDrivesIsMarkedAndOneIntoAnotherDriveIsNot) {
  tree.dir("c/LUMIDESK");
  tree.dir("d/INSTALL");
  std::filesystem::create_directories(tree.path("elsewhere"));
  program("elsewhere/lmd");
  program("elsewhere/other.bat");
  program("d/INSTALL/setup");
  std::filesystem::create_symlink(tree.path("elsewhere/lmd"), tree.path("c/LUMIDESK/lmd"));
  std::filesystem::create_symlink(tree.path("elsewhere/other.bat"),
                                  tree.path("c/LUMIDESK/OTHER.BAT"));
  std::filesystem::create_symlink(tree.path("d/INSTALL/setup"), tree.path("c/LUMIDESK/setup"));
  // Here the directory itself is the link, not the program in it. The path cannot be walked at
  // all, so the result is no program instead of a marked one.
  std::filesystem::create_directory_symlink(tree.path("elsewhere"), tree.path("c/OUT"));
  struct Case {
    const char* name;
    // The search only reports this; refusing to start such a program is left to the runner.
    bool off_drives;
  };
  const Case cases[] = {
      {"C:\\LUMIDESK\\lmd.exe", true},
      {"C:\\LUMIDESK\\other", true},
      {"C:\\LUMIDESK\\SETUP", false},
  };
  for (const Case& c : cases) {
    std::optional<runner::FoundProgram> found = runner::find_program(c.name, "", *drives);
    ASSERT_TRUE(found) << c.name;
    EXPECT_EQ(found->off_drives, c.off_drives) << c.name << " found " << found->host_path;
  }
  EXPECT_FALSE(runner::find_program("C:\\OUT\\lmd", "", *drives))
      << "a directory outside the drives is not reached";
}

// Output to memory streams; the drive of BatchDriveTest; the DOS environment holds only
// what a test sets.
class BatchRunnerTest : public BatchDriveTest {
 protected:
  // The base class comes first because the runner is built over *drives. The session path is still
  // empty here, so a test that needs a session file sets the path and builds its own runner.
  void SetUp() override {
    BatchDriveTest::SetUp();
    out = open_memstream(&out_text, &out_size);
    err = open_memstream(&err_text, &err_size);
    ASSERT_TRUE(out && err);
    runner_ = std::make_unique<runner::BatchRunner>(*drives, env, session, out, err);
  }
  // The runner goes first, as it holds the streams. Each stream is closed before its buffer is
  // freed, because closing flushes into the buffer and may still move it; the buffers of
  // open_memstream belong to the caller.
  void TearDown() override {
    runner_.reset();
    if (out) std::fclose(out);
    if (err) std::fclose(err);
    std::free(out_text);
    std::free(err_text);
  }
  // Runs `text` as the batch file C:\TEST.BAT and returns what it printed since the last call.
  std::string run(const std::string& text, std::vector<std::string> args = {"TEST"}) {
    tree.file("c/TEST.BAT", text);
    std::string error;
    EXPECT_TRUE(runner_->run_file(tree.path("c/TEST.BAT"), args, error)) << error;
    return output();
  }
  // The pointer and size of a memory stream are current only after a flush, and a later write may
  // move the buffer, so the text is copied out each time. seen_out marks how far earlier calls
  // have read: after "hi\n" it is 3, and the next call starts there.
  std::string output() {
    std::fflush(out);
    std::string text(out_text, out_size);
    std::string fresh = text.substr(seen_out);
    seen_out = text.size();
    return fresh;
  }
  // Unlike output(), this gives everything since the start of the test, so a test that compares it
  // whole must count earlier messages in.
  std::string errors() {
    std::fflush(err);
    return std::string(err_text, err_size);
  }

  runner::DosEnvironment env;
  std::string session;
  std::FILE* out = nullptr;
  std::FILE* err = nullptr;
  char* out_text = nullptr;
  char* err_text = nullptr;
  size_t out_size = 0, err_size = 0;
  size_t seen_out = 0;
  std::unique_ptr<runner::BatchRunner> runner_;
};

TEST_F(BatchRunnerTest, EchoShowsCommandsWithThePromptUntilItIsOff) {
  struct Case {
    const char* batch;
    const char* output;
  };
  // A line is shown before it is run, so "echo off" itself still appears and only the lines after
  // it are silent. Labels are not shown even with echo on. One separator after the word is dropped
  // and the rest kept, so "echo  two  spaces" prints one leading blank. "echo off and on" is text,
  // because only a lone on or off is a switch.
  const Case cases[] = {
      {"echo hi\r\n", "\nC:\\>echo hi\nhi\n"},
      {"@echo hi\r\n", "hi\n"},
      {"echo off\necho hi\n", "\nC:\\>echo off\nhi\n"},
      {"@echo off\necho\necho on\necho\n", "ECHO is off\n\nC:\\>echo\nECHO is on\n"},
      {"@ECHO OFF\nEcho.\necho:x\necho  two  spaces\n", "\nx\n two  spaces\n"},
      {"@echo off\nrem > nothing | here\n:label\n", ""},
      {"rem note\n:label\n", "\nC:\\>rem note\n"},
      {"@echo off\necho off and on\n", "off and on\n"},
      {"@echo off\necho on\ncd scenes\n@cd chess\necho off\n",
       "\nC:\\>cd scenes\n\nC:\\Scenes\\Chess>echo off\n"},
  };
  for (const Case& c : cases) {
    // The last case ends in C:\Scenes\Chess and the expected prompts begin at the root, so each
    // case starts from there.
    drives->change_directory("C:\\");
    EXPECT_EQ(run(c.batch), c.output) << c.batch;
    EXPECT_TRUE(runner_->echo_on()) << "echo is on again after a batch: " << c.batch;
  }
}

TEST_F(BatchRunnerTest, GotoJumpsToTheFirstMatchingLabelAndAMissingOneEndsTheBatch) {
  // N grows by one x a round: empty, x, xx, and then the IF leaves the loop. "goto again" jumps
  // backwards, so labels before the current line must be found too. The target ":Finished_here"
  // keeps its colon and is cut to FINISHED, which two lines carry; the first one prints "done".
  const char* loop =
      "@echo off\n"
      "set N=\n"
      ":AGAIN\n"
      "echo round %N%\n"
      "if \"%N%\"==\"xx\" goto :Finished_here\n"
      "set N=x%N%\n"
      "goto again\n"
      ":FINISHED\n"
      "echo done\n"
      "goto nowhere\n"
      "echo never\n"
      ":FINISHED\n"
      "echo second label\n";
  EXPECT_EQ(run(loop), "round \nround x\nround xx\ndone\nLabel not found\n");
  EXPECT_EQ(run("@echo off\ngoto\necho never\n"), "Label not found\n");
}

TEST_F(BatchRunnerTest, ErrorlevelIsTrueFromItsNumberUp) {
  tree.dir("c/BIN");
  program("c/BIN/ends", "exit \"$1\"\n");
  // The nested IF is true for code 0 alone, since "errorlevel 0" holds for every code here and
  // "not errorlevel 1" only below 1. With code 1 the lines el0 and el1 are printed, the jump to
  // EXIT is not taken, and "render" follows.
  const char* tests =
      "@echo off\n"
      "C:\\BIN\\ends %1\n"
      "if errorlevel 0 echo el0\n"
      "if errorlevel 1 echo el1\n"
      "if ERRORLEVEL 2 echo el2\n"
      "if not errorlevel 1 echo not1\n"
      "if errorlevel 0 if not errorlevel 1 goto EXIT\n"
      "echo render\n"
      "goto END\n"
      ":EXIT\n"
      "echo quit\n"
      ":END\n";
  struct Case {
    const char* code;
    const char* output;
  };
  const Case cases[] = {
      {"0", "el0\nnot1\nquit\n"},
      {"1", "el0\nel1\nrender\n"},
      {"2", "el0\nel1\nel2\nrender\n"},
      {"255", "el0\nel1\nel2\nrender\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(run(tests, {"TEST", c.code}), c.output) << "exit code " << c.code;
    EXPECT_EQ(runner_->errorlevel(), std::stoi(c.code));
  }
  // A number that cannot be read, a missing command and a missing number are each reported, and
  // the batch goes on to the next line.
  EXPECT_EQ(run("@echo off\nif errorlevel x echo a\nif errorlevel 1\nif errorlevel\n"),
            "Syntax error\nSyntax error\nSyntax error\n");
  // The start batch relies on this: a shell that is not there leaves the last code.
  EXPECT_EQ(run("@echo off\nC:\\BIN\\ends 3\nnosuchprogram\nQ:\nif errorlevel 3 echo kept\n"),
            "Bad command or file name\nInvalid drive specification\nkept\n");
  EXPECT_EQ(runner_->errorlevel(), 3);
}

TEST_F(BatchRunnerTest, IfExistAndStringComparisons) {
  tree.file("c/Scenes/chess.pov");
  tree.dir("c/Scenes/folder.pov");
  struct Case {
    const char* line;
    const char* output;
  };
  // EXIST is true for files only, so folder.pov does not count although it matches by name. A
  // directory is tested through NUL, which is taken to exist in every directory that does:
  // folder.pov\NUL is true, chess.pov\NUL is not, as chess.pov is a file. Comparisons of strings
  // keep letter case and allow blanks around the two equal signs.
  const Case cases[] = {
      {"if exist CHESS.POV echo yes", "yes\n"},
      {"if exist *.pov echo yes", "yes\n"},
      {"if exist C:\\Scenes\\chess.pov echo yes", "yes\n"},
      {"if not exist chess.pov echo no", ""},
      {"if exist folder.pov echo yes", ""},
      {"if exist missing.pov echo yes", ""},
      {"if not exist missing.pov echo no", "no\n"},
      {"if exist Chess\\NUL echo yes", "yes\n"},
      {"if exist C:\\Scenes\\nul echo yes", "yes\n"},
      {"if exist \\NUL echo yes", "yes\n"},
      {"if exist NUL echo yes", "yes\n"},
      {"if exist folder.pov\\NUL echo yes", "yes\n"},
      {"if exist chess.pov\\NUL echo yes", ""},
      {"if exist missing\\NUL echo yes", ""},
      {"if not exist Chess\\NUL echo no", ""},
      {"if not exist missing\\NUL echo no", "no\n"},
      {"if \"a\"==\"a\" echo same", "same\n"},
      {"if \"a\"==\"A\" echo same", ""},
      {"if not \"a\"==\"b\" echo differ", "differ\n"},
      {"if a == a echo spaced", "spaced\n"},
      {"if ==a echo x", "Syntax error\n"},
      {"if a b==c echo x", "Syntax error\n"},
      {"if a=b echo x", "Syntax error\n"},
      {"if exist", "Syntax error\n"},
  };
  // Lines given one at a time do not end a batch, so nothing turns echo on again and this holds
  // for the rest of the test.
  runner_->run_line("@echo off");
  ASSERT_TRUE(drives->change_directory("C:\\Scenes"));
  for (const Case& c : cases) {
    runner_->run_line(c.line);
    EXPECT_EQ(output(), c.output) << c.line;
  }
}

TEST_F(BatchRunnerTest, DriveLinesAndCdOverTheDosDrives) {
  struct Step {
    const char* line;
    const char* output;
    const char* prompt;  // afterwards
  };
  // Each step starts where the one before it ended, so the rows cannot be reordered. Every drive
  // keeps its own directory: "cd d:\pov" leaves the prompt on C:, and the later "d:" lands in
  // D:\POV. A refused change leaves the directory as it was, which is why C: is still in Scenes
  // after the visit to A:.
  const Step steps[] = {
      {"cd", "C:\\\n", "C:\\>"},
      {"cd scenes", "", "C:\\Scenes>"},
      {"cd CHESS", "", "C:\\Scenes\\Chess>"},
      {"cd", "C:\\Scenes\\Chess\n", "C:\\Scenes\\Chess>"},
      {"cd ..", "", "C:\\Scenes>"},
      {"cd\\", "", "C:\\>"},
      {"chdir scenes\\chess", "", "C:\\Scenes\\Chess>"},
      {"cd..", "", "C:\\Scenes>"},
      {"cd \\", "", "C:\\>"},
      {"cd ..", "Invalid directory\n", "C:\\>"},
      {"cd nowhere", "Invalid directory\n", "C:\\>"},
      {"cd d:\\pov", "", "C:\\>"},
      {"cd D:", "D:\\POV\n", "C:\\>"},
      {"d:", "", "D:\\POV>"},
      {"C:", "", "C:\\>"},
      {"Q:", "Invalid drive specification\n", "C:\\>"},
      {"cd Q:", "Invalid drive specification\n", "C:\\>"},
      {"cd Q:\\X", "Invalid drive specification\n", "C:\\>"},
      {"cd \"scenes\"", "", "C:\\Scenes>"},
      {"cd \\..\\..", "Invalid directory\n", "C:\\Scenes>"},
      {"A:", "", "A:\\>"},
      {"cd", "", "A:\\>"},
      {"C:", "", "C:\\Scenes>"},
  };
  runner_->run_line("@echo off");
  for (const Step& step : steps) {
    runner_->run_line(step.line);
    EXPECT_EQ(output(), step.output) << step.line;
    EXPECT_EQ(runner_->prompt(), step.prompt) << step.line;
  }
}

TEST_F(BatchRunnerTest, SetListsChangesAndRemovesVariables) {
  // The list keeps the order in which variables were set, with names in capitals and values
  // untouched. After "set scene=" the name is gone from the list and %scene% expands to nothing.
  EXPECT_EQ(run("@echo off\nset scene=chess.pov\nset Out=C:\\OUT\nset\n"
                "set scene=\nset\necho [%scene%] %out%\nset =x\nset alone\n"),
            "SCENE=chess.pov\nOUT=C:\\OUT\nOUT=C:\\OUT\n[] C:\\OUT\nSyntax error\nSyntax error\n");
  EXPECT_EQ(run("@echo off\npath\npath C:\\BIN;D:\\\npath\npath ;\npath\n"),
            "No Path\nPATH=C:\\BIN;D:\\\nNo Path\n");
}

TEST_F(BatchRunnerTest, UnknownCommandsAndRedirectionAreReportedAndTheBatchGoesOn) {
  // The refusal goes to the error stream and not into the batch's output, which is why the output
  // holds only two bad commands and "after". The escape byte in the line must arrive there as the
  // text \x1b, or it would act on the terminal.
  EXPECT_EQ(run("@echo off\nnosuchprogram a b\nlmd.cfg\necho a > C:\\made.txt\x1b[2J\n"
                "echo after\n"),
            "Bad command or file name\nBad command or file name\nafter\n");
  EXPECT_FALSE(tree.exists("c/made.txt"));
  EXPECT_NE(errors().find("lmdbat: redirection and pipes are not supported: echo a > "
                          "C:\\made.txt\\x1b[2J\n"),
            std::string::npos)
      << errors();
}

// The condition of an IF is not a command: the command behind it is what is refused, and
// only when the condition lets it run. A REM's text is never run, so nothing of it is said.
TEST_F(BatchRunnerTest, RedirectionIsRefusedInTheCommandThatWouldRun) {
  // Errorlevel 0 is true for any code, so the first IF skips its command in silence and the second
  // one lets it through to be refused. The message quotes only the command behind the condition,
  // without the IF.
  EXPECT_EQ(run("@echo off\nif not errorlevel 0 echo never > C:\\skip.txt\n"
                "if errorlevel 0 echo a > C:\\made.txt\nrem a > C:\\note.txt\necho after\n"),
            "after\n");
  EXPECT_FALSE(tree.exists("c/made.txt"));
  EXPECT_EQ(errors(), "lmdbat: redirection and pipes are not supported: echo a > C:\\made.txt\n");
}

TEST_F(BatchRunnerTest, ABatchFileTransfersControlAndCallReturns) {
  tree.file("c/OTHER.BAT", "@echo other %1 %0\n");
  // SHIFT moves every argument down by one, %0 included: called with a and b, the last line sees b
  // as %1 and a as %0.
  tree.file("c/SHIFTS.BAT", "@echo %1\n@shift\n@echo %1 %0\n");
  // With CALL the caller goes on at its next line; a bare batch name gives control away for good,
  // so "never" is not printed. %0 is the name as it was typed, with or without the extension.
  EXPECT_EQ(run("@echo off\ncall other.bat one\necho back\nother two\necho never\n"),
            "other one other.bat\nback\nother two other\n");
  EXPECT_EQ(run("@echo off\ncall shifts a b\n"), "a\nb a\n");
  EXPECT_EQ(run("@echo off\nif \"%1\"==\"go\" other again\necho not after\n", {"TEST", "go"}),
            "other again other\n");
}

// A goto looks in the batch file that runs it: a called one jumps among its own labels, and
// a label missing there ends it alone.
TEST_F(BatchRunnerTest, GotoInACalledBatchStaysInIt) {
  tree.file("c/SUB.BAT",
            "@echo off\r\ngoto %1\r\n:SAME\r\necho sub same\r\ngoto END\r\n:END\r\n"
            "echo sub end\r\n");
  // Both files have the labels SAME and END, so a goto that looked in the wrong file would still
  // jump and print the wrong text. The second call finds no label "none", which ends SUB.BAT only,
  // and the caller prints "after".
  EXPECT_EQ(run("@echo off\ncall sub same\necho caller\ncall sub none\necho after\n"
                "goto SAME\n:END\necho caller end\n:SAME\necho caller same\n"),
            "sub same\nsub end\ncaller\nLabel not found\nafter\ncaller same\n");
}

TEST_F(BatchRunnerTest, CallNestedTooDeepEndsTheRunWithALine) {
  // The batch calls itself without end. When the limit is reached the whole run stops: if only the
  // innermost file ended, each level above it would go on and print "never".
  std::string text = "@echo off\ncall C:\\TEST.BAT\necho never\n";
  EXPECT_EQ(run(text), "");
  EXPECT_NE(errors().find("nested more than"), std::string::npos) << errors();
}

TEST_F(BatchRunnerTest, AProgramGetsItsArgumentsAsTheyStandAndRunsInTheCurrentDirectory) {
  tree.dir("c/BIN");
  // The log line joins the arguments with blanks and so hides where one ends; this loop writes
  // each in brackets to show that "two words" arrived as one.
  program("c/BIN/args", "for a in \"$@\"; do echo \"[$a]\" >> " + tree.path("log") + "; done\n");
  runner_->run_line("@echo off");
  ASSERT_TRUE(drives->change_directory("C:\\Scenes\\Chess"));
  runner_->run_line("C:\\BIN\\args lmd.cfg \"two words\" $(touch pwned) `id`;x *");
  EXPECT_EQ(log(), "c/BIN/args lmd.cfg two words $(touch pwned) `id`;x * in " +
                       tree.path("c/Scenes/Chess") +
                       "\n[lmd.cfg]\n[two words]\n[$(touch]\n[pwned)]\n[`id`;x]\n[*]\n");
  EXPECT_FALSE(tree.exists("c/Scenes/Chess/pwned")) << "no host shell saw the line";
}

TEST_F(BatchRunnerTest, ThePathSetInTheBatchIsSearchedAndALineStartsABatchFile) {
  tree.dir("c/BIN");
  program("c/BIN/tool");
  tree.file("c/BIN/HELLO.BAT", "@echo hello from %0\n");
  runner_->run_line("@echo off");
  ASSERT_TRUE(drives->change_directory("C:\\Scenes"));
  const std::pair<const char*, const char*> steps[] = {
      {"tool first", "Bad command or file name\n"},
      {"set PATH=D:\\;C:\\BIN", ""},
      {"tool second", ""},
      {"hello", "hello from hello\n"},
      {"path ;", ""},
      {"tool third", "Bad command or file name\n"},
  };
  for (const auto& [line, said] : steps) {
    runner_->run_line(line);
    EXPECT_EQ(output(), said) << line;
  }
  EXPECT_EQ(log(), "c/BIN/tool second in " + tree.path("c/Scenes") + "\n");
}

TEST_F(BatchRunnerTest, AProgramOrBatchFileLinkedOutOfTheDrivesIsRefused) {
  tree.dir("c/BIN");
  std::filesystem::create_directories(tree.path("elsewhere"));
  program("elsewhere/tool");
  tree.file("elsewhere/away.bat", "@echo read from outside\n");
  std::filesystem::create_symlink(tree.path("elsewhere/tool"), tree.path("c/BIN/tool"));
  std::filesystem::create_symlink(tree.path("elsewhere/away.bat"), tree.path("c/BIN/AWAY.BAT"));
  runner_->run_line("@echo off");
  // Both ways to start a batch file are tried, directly and by CALL. Had away.bat been read, its
  // echo would show in the output.
  const std::pair<const char*, const char*> steps[] = {
      {"C:\\BIN\\tool", "Access denied - C:\\BIN\\tool leads out of the DOS drives\n"},
      {"call C:\\BIN\\away", "Access denied - C:\\BIN\\away leads out of the DOS drives\n"},
      {"C:\\BIN\\AWAY.BAT", "Access denied - C:\\BIN\\AWAY.BAT leads out of the DOS drives\n"},
  };
  for (const auto& [line, said] : steps) {
    runner_->run_line(line);
    EXPECT_EQ(output(), said) << line;
  }
  EXPECT_EQ(log(), "") << "nothing outside the drives ran";
}

// A program ends in another directory, as lmd does after browsing: the session file tells
// the runner, and the next program starts there.
TEST_F(BatchRunnerTest, TheDirectoryAProgramLeavesIsWhereTheNextOneStarts) {
  session = tree.path("session");
  // The runner from SetUp was built while the session path was empty, so it is replaced by one
  // that has the path.
  runner_ = std::make_unique<runner::BatchRunner>(*drives, env, session, out, err);
  tree.dir("c/BIN");
  // Exit code 9 would show that the runner had not made the file before the start. The backslashes
  // are halved twice, by C++ and by printf, so the file holds C=\Scenes\Chess and D=\pov. The
  // directories are taken over even though the program ends with 1.
  program("c/BIN/browse",
          "test -f \"$LMD_SESSION\" || exit 9\n"
          "printf 'LMD-SESSION 1\\ncurrent=D\\nC=\\\\Scenes\\\\Chess\\nD=\\\\pov\\n' > "
          "\"$LMD_SESSION\"\nexit 1\n");
  program("c/BIN/here");
  program("c/BIN/spoil", "echo junk > \"$LMD_SESSION\"\n");
  // browse makes D: the current drive, so here runs in D:\POV, and "C:" then leads to the
  // directory that browse left for C:. The junk written by spoil is refused as a whole and the
  // last "cd" prints the same directory again.
  EXPECT_EQ(run("@echo off\nC:\\BIN\\browse\nC:\\BIN\\here\ncd\nC:\ncd\nC:\\BIN\\spoil\ncd\n"),
            "D:\\POV\nC:\\Scenes\\Chess\nC:\\Scenes\\Chess\n");
  // This is the code of spoil, the last program to run; a session file that cannot be read does
  // not change it.
  EXPECT_EQ(runner_->errorlevel(), 0);
  EXPECT_EQ(log(), "c/BIN/browse  in " + tree.path("c") + "\nc/BIN/here  in " + tree.path("d/POV") +
                       "\nc/BIN/spoil  in " + tree.path("c/Scenes/Chess") + "\n");
  EXPECT_NE(errors().find("the directories stay as they were"), std::string::npos) << errors();
}

}  // namespace
