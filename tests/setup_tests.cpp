// The setup program: its word reads in-process, and the built `setup` run as a child in a
// directory of its own, answering from a file, with start.bat and the console checked
// byte for byte.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "setup/answer_reader.h"
#include "tests/support/child_process.h"
#include "tests/support/immutable_directory.h"
#include "tests/support/temp_drive.h"

namespace {

namespace fs = std::filesystem;
using lmd_test::read_bytes;

// DOS takes "errorlevel n" as true for n and above, so the pair of tests means exactly 0: the
// shell then leaves the loop, while any higher code runs the renderer and starts the shell again.
// The first cd goes to the root because the path after it is relative. The last line has no line
// end.
const std::string EXAMPLE_BATCH =
    "@echo off\r\n"
    ":LUMIDESK\r\n"
    "C:\r\n"
    "cd \\\r\n"
    "cd LUMIDESK\r\n"
    "lmd.exe\r\n"
    "if errorlevel 0 if not errorlevel 1 goto EXIT\r\n"
    "C:\\POVRAY\\povray lmd.cfg\r\n"
    "goto LUMIDESK\r\n"
    ":EXIT";

// The frame in the bytes of code page 437, one byte for each character. 49 is the width of the
// text line between its two side bars: 14 blanks, 21 characters, 14 blanks.
const std::string HORIZONTAL_BYTES(49, '\xCD');
const std::string TITLE_BYTES = " \xC9" + HORIZONTAL_BYTES + "\xBB\n" +
                                " \xBA              Tandor-LUMIDESK Setup              \xBA\n" +
                                " \xC8" + HORIZONTAL_BYTES + "\xBC\n";

// The string constructor can repeat a single char only, while a frame character takes three bytes
// in UTF-8.
std::string repeated(const char* piece, int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += piece;
  return text;
}

const std::string TITLE_UTF8 = " \u2554" + repeated("\u2550", 49) + "\u2557\n" +
                               " \u2551              Tandor-LUMIDESK Setup              \u2551\n" +
                               " \u255A" + repeated("\u2550", 49) + "\u255D\n";

// The answers do not appear here because input comes from a file and nothing echoes it; the
// prompts therefore follow one another directly. The block down to the first blank line is the
// example, and the prompts start at the second "LUMIDESK-Laufwerk".
const std::string DIALOG =
    "\n"
    "Beispiel: \n"
    "LUMIDESK-Laufwerk : C:\n"
    "LUMIDESK-Pfad     : LUMIDESK\n"
    "POVRAY-Laufwerk   : C:\n"
    "POVRAY-Pfad       : POVRAY\n\n"
    "\nLUMIDESK-Laufwerk : "
    "LUMIDESK-Pfad     : "
    "\n\nPOVRAY-Laufwerk   : "
    "POVRAY-Pfad       : ";

const std::string DONE = "\n START.BAT neu generiert...\n";

// The batch a run writes for these answers, written the way the example block shows.
std::string batch_for(const std::string& shell_drive, const std::string& shell_path,
                      const std::string& povray_drive, const std::string& povray_path) {
  // The drive is put in as typed, with no colon added: "E" and "BIN" give "E\BIN\povray lmd.cfg".
  return "@echo off\r\n:LUMIDESK\r\n" + shell_drive + "\r\ncd \\\r\ncd " + shell_path +
         "\r\nlmd.exe\r\nif errorlevel 0 if not errorlevel 1 goto EXIT\r\n" + povray_drive + "\\" +
         povray_path + "\\povray lmd.cfg\r\ngoto LUMIDESK\r\n:EXIT";
}

// The outcome carries the exit status and the error output; standard output is read from its file
// separately.
struct SetupRun {
  lmd_test::ChildOutcome outcome;
  std::string output;
};

class SetupProgramTest : public ::testing::Test {
 protected:
  // Runs setup once to its end. The answers and both outputs lie in the drive's root and not in
  // its work directory, so tests can count the entries there and find just what setup left. An
  // empty directory argument means the work directory.
  SetupRun run(const std::string& input, const std::string& locale = "C",
               const fs::path& directory = {}) {
    fs::path answers = drive.root() / "answers.txt";
    // The temporary stream closes at the end of this statement, so the answers are on disk before
    // the child starts.
    std::ofstream(answers, std::ios::binary) << input;
    lmd_test::ChildOptions options;
    options.argv = {lmd_test::built_program("setup/setup")};
    options.variables = {"LC_ALL=" + locale};
    options.directory = directory.empty() ? drive.work() : directory;
    options.input = answers;
    options.output = drive.root() / "stdout.txt";
    options.errors = drive.root() / "stderr.txt";
    lmd_test::ChildProcess setup(options);
    SetupRun result{setup.wait(), ""};
    // Read after wait() has returned, when the child can write no more.
    result.output = read_bytes(options.output);
    return result;
  }

  fs::path batch() const { return drive.work() / "start.bat"; }

  lmd_test::TempDrive drive{"setup"};
};

// The capacity counts the closing null, so 4 keeps three characters. "C:\X rest" gives "C:\" and
// drops the X, and the next read gives "res". The blank that ends a word stays in the stream,
// which is why the unread part begins with it.
TEST(SetupWordReadTest, WordsAreBoundedAndTheBlankAfterThemStaysUnread) {
  struct Case {
    const char* name;
    std::string input;
    size_t capacity;
    std::vector<std::string> words;  // every read until the input ends
    std::string unread;              // what follows the first read
  };
  const Case cases[] = {
      {"line ends and blanks before a word", "\n\n  \t\r\nC:\n", 4, {"C:"}, "\n"},
      {"the blank after a word stays", "C: LUMIDESK", 4, {"C:", "LUM"}, " LUMIDESK"},
      {"a word fills its field", "ABC", 4, {"ABC"}, ""},
      {"the rest of a long word is dropped", "C:\\X rest", 4, {"C:\\", "res"}, " rest"},
      {"a path of 255", std::string(300, 'p') + "\n", 256, {std::string(255, 'p')}, "\n"},
      {"nothing but blanks", " \n\t\n", 256, {}, ""},
      {"bytes above 127 belong to a word", "\x81\xE1 x", 256, {"\x81\xE1", "x"}, " x"},
  };
  for (const Case& c : cases) {
    std::string text = c.input;
    std::vector<char> field(c.capacity);
    // The stream reads straight from text, so text must outlive it; the size leaves out the
    // closing null, which would otherwise count as input.
    std::FILE* in = fmemopen(text.data(), text.size(), "r");
    ASSERT_NE(in, nullptr);
    std::vector<std::string> words;
    while (setup::read_word(in, field.data(), field.size())) words.emplace_back(field.data());
    EXPECT_EQ(words, c.words) << c.name;
    std::fclose(in);

    in = fmemopen(text.data(), text.size(), "r");
    // The loop above has used up its stream, so a second one shows where a single read stops. With
    // nothing but blanks this read fails after consuming them all, and the rest is empty.
    setup::read_word(in, field.data(), field.size());
    std::string rest;
    // ch is an int so that the byte 0xFF is not taken for the end.
    for (int ch = std::fgetc(in); ch != EOF; ch = std::fgetc(in)) rest += static_cast<char>(ch);
    EXPECT_EQ(rest, c.unread) << c.name;
    std::fclose(in);
  }
}

TEST_F(SetupProgramTest, TheExampleAnswersGiveTheTenLinesAndTheWholeDialog) {
  SetupRun setup = run("C:\nLUMIDESK\nC:\nPOVRAY\n");
  EXPECT_TRUE(setup.outcome.exited(0)) << setup.outcome;
  EXPECT_EQ(read_bytes(batch()), EXAMPLE_BATCH);
  EXPECT_EQ(setup.output, TITLE_BYTES + DIALOG + DONE);
  EXPECT_EQ(setup.outcome.error_output, "");
}

TEST_F(SetupProgramTest, EachPromptShowsBeforeItsReadWaits) {
  fs::path answers = drive.root() / "answers.fifo";
  // A regular file would never make setup wait. With a pipe each read blocks until this test
  // writes, so a prompt still held in a buffer would be noticed.
  ASSERT_EQ(mkfifo(answers.c_str(), 0600), 0);
  lmd_test::ChildOptions options;
  options.argv = {lmd_test::built_program("setup/setup")};
  options.variables = {"LC_ALL=C"};
  options.directory = drive.work();
  options.input = answers;
  options.output = drive.root() / "stdout.txt";
  lmd_test::ChildProcess setup(options);

  // One deadline serves the opening and all the prompts, so several missing prompts do not add up
  // their waiting times.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  int writer = -1;
  while (writer < 0 && std::chrono::steady_clock::now() < deadline) {
    // Without O_NONBLOCK this open would hang for good if setup ended before opening its input.
    writer = open(answers.c_str(), O_WRONLY | O_NONBLOCK);  // fails until setup reads it
    if (writer < 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ASSERT_GE(writer, 0) << "setup never opened its input";
  // Clears O_NONBLOCK again, since the writes below expect to be taken whole.
  fcntl(writer, F_SETFL, 0);
  // Standard output is a file, so only a flush makes a prompt show while setup waits.
  auto shows = [&](const std::string& prompt) {
    while (std::chrono::steady_clock::now() < deadline) {
      std::string output = read_bytes(options.output);
      // Compares the end of the output: the prompt must be the last thing shown, not merely occur
      // somewhere, as the example block holds the same words.
      if (output.size() >= prompt.size() &&
          output.compare(output.size() - prompt.size(), prompt.size(), prompt) == 0)
        return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
  };
  // The first prompt is given with the end of the example before it. Its own words alone would
  // also match output that had got no further than the example's first line.
  const std::pair<const char*, const char*> steps[] = {
      {"POVRAY\n\n\nLUMIDESK-Laufwerk : ", "C:\n"},
      {"LUMIDESK-Pfad     : ", "LUMIDESK\n"},
      {"\n\nPOVRAY-Laufwerk   : ", "C:\n"},
      {"POVRAY-Pfad       : ", "POVRAY\n"},
  };
  for (const auto& [prompt, answer] : steps) {
    EXPECT_TRUE(shows(prompt)) << "'" << prompt
                               << "' did not show; output: " << read_bytes(options.output);
    ASSERT_EQ(write(writer, answer, std::strlen(answer)),
              static_cast<ssize_t>(std::strlen(answer)));
  }
  // Closing before the wait gives setup an end of input if it should still be reading, so that it
  // cannot block on the pipe.
  close(writer);
  EXPECT_TRUE(setup.wait().exited(0));
  EXPECT_EQ(read_bytes(batch()), EXAMPLE_BATCH);
}

TEST_F(SetupProgramTest, AnswersAreWordsWrittenAsTyped) {
  struct Case {
    const char* name;
    std::string input;
    std::string batch;
  };
  // Each field has its own limit: a drive keeps three bytes and a path 255. "C:\LUMIDESK LMD" thus
  // gives the drive "C:\" and the path "LMD", with the cut part lost and not taken as the next
  // answer.
  const Case cases[] = {
      {"several answers on one line", "C: LUMIDESK\tC:   POVRAY", EXAMPLE_BATCH},
      {"empty lines answer nothing", "\n\nC:\n\n   \n\r\nLUMIDESK\n\nC:\nPOVRAY\n", EXAMPLE_BATCH},
      {"DOS line ends", "C:\r\nLUMIDESK\r\nC:\r\nPOVRAY\r\n", EXAMPLE_BATCH},
      {"a lone drive letter and a %", "d\n%LMD%\nE\nPOV%1\\BIN\n",
       batch_for("d", "%LMD%", "E", "POV%1\\BIN")},
      {"the rest of a long drive is dropped, not carried on", "C:\\LUMIDESK LMD D: POVRAY\n",
       batch_for("C:\\", "LMD", "D:", "POVRAY")},
      {"a long path keeps 255 bytes", "C: " + std::string(300, 'L') + " C: POVRAY\n",
       batch_for("C:", std::string(255, 'L'), "C:", "POVRAY")},
  };
  for (const Case& c : cases) {
    // Without this a run that wrote nothing would pass on the file of the case before.
    fs::remove(batch());
    SetupRun setup = run(c.input);
    EXPECT_TRUE(setup.outcome.exited(0)) << c.name << ": " << setup.outcome;
    EXPECT_EQ(read_bytes(batch()), c.batch) << c.name;
    EXPECT_EQ(setup.output, TITLE_BYTES + DIALOG + DONE) << c.name;
  }
}

TEST_F(SetupProgramTest, AnExistingBatchIsReplacedWhateverItsCase) {
  // The old content is far longer than the new, so a tail left by writing without truncating would
  // show.
  std::ofstream(batch(), std::ios::binary) << std::string(2000, 'X') << "\r\n";
  EXPECT_TRUE(run("C: LUMIDESK C: POVRAY").outcome.exited(0));
  EXPECT_EQ(read_bytes(batch()), EXAMPLE_BATCH);

  fs::remove(batch());
  // The existing file has to be found whatever its case and replaced under its own name.
  std::ofstream(drive.work() / "START.BAT", std::ios::binary) << std::string(2000, 'X');
  EXPECT_TRUE(run("C: LUMIDESK C: POVRAY").outcome.exited(0));
  EXPECT_EQ(read_bytes(drive.work() / "START.BAT"), EXAMPLE_BATCH);
  EXPECT_FALSE(fs::exists(batch())) << "a second batch beside START.BAT";
  // One entry also means that no temporary file stayed behind.
  EXPECT_EQ(std::distance(fs::directory_iterator(drive.work()), fs::directory_iterator()), 1);
}

// mkstemp makes its file for its owner alone; the batch gets the mode any new file gets,
// or keeps the mode of the one it replaces.
TEST_F(SetupProgramTest, TheBatchHasTheModeOfANewFileOrOfTheOneItReplaces) {
  struct Case {
    const char* name;
    mode_t mask;
    mode_t existing;  // 0: no batch before
    mode_t mode;
  };
  // A new file asks for 0666 and loses the bits in the mask: 022 leaves 0644, 077 leaves 0600. An
  // existing mode is kept whole, so 0755 survives a mask of 022.
  const Case cases[] = {
      {"a new batch under umask 022", 022, 0, 0644},
      {"a new batch under umask 077", 077, 0, 0600},
      {"an executable batch stays so", 022, 0755, 0755},
      {"a batch for the owner alone stays so", 022, 0600, 0600},
  };
  for (const Case& c : cases) {
    fs::remove(batch());
    if (c.existing != 0) {
      std::ofstream(batch()) << "old";
      ASSERT_EQ(chmod(batch().c_str(), c.existing), 0);
    }
    // The child inherits the mask, so it is set just around the run and put back before any check
    // can leave the test.
    mode_t saved = umask(c.mask);
    SetupRun setup = run("C: LUMIDESK C: POVRAY\n");
    umask(saved);
    EXPECT_TRUE(setup.outcome.exited(0)) << c.name << ": " << setup.outcome;
    struct stat info {};
    ASSERT_EQ(stat(batch().c_str(), &info), 0) << c.name;
    // Masks off the file type, which st_mode holds above the permission bits.
    EXPECT_EQ(info.st_mode & 07777, c.mode) << c.name;
  }
}

TEST_F(SetupProgramTest, InputThatEndsEarlyWritesNothing) {
  const std::string old_batch = "@echo off\r\nrem the batch from before\r\n";
  // Searching from the end finds the real prompt and not the same words in the example; the cut
  // keeps the example and its blank line.
  const std::string example = DIALOG.substr(0, DIALOG.rfind("\nLUMIDESK-Laufwerk : "));
  struct Case {
    const char* input;
    const char* prompts;  // shown before the input ended
  };
  // The prompts run up to the one whose read found no word. "C: LUMIDESK" has no line end, yet its
  // last word counts, so the third prompt still shows.
  const Case cases[] = {
      {"", "\nLUMIDESK-Laufwerk : "},
      {"\n\n", "\nLUMIDESK-Laufwerk : "},
      {"C: LUMIDESK", "\nLUMIDESK-Laufwerk : LUMIDESK-Pfad     : \n\nPOVRAY-Laufwerk   : "},
      {"C: LUMIDESK C:\n",
       "\nLUMIDESK-Laufwerk : LUMIDESK-Pfad     : \n\nPOVRAY-Laufwerk   : POVRAY-Pfad       : "},
  };
  for (const Case& c : cases) {
    const std::string input = c.input;
    // Opening truncates, so each case starts from the same old batch whatever the run before did.
    std::ofstream(batch(), std::ios::binary) << old_batch;
    SetupRun setup = run(input);
    EXPECT_TRUE(setup.outcome.exited(1)) << "'" << input << "': " << setup.outcome;
    EXPECT_EQ(read_bytes(batch()), old_batch) << input;
    // The line ends so that the shell's prompt does not stand behind setup's.
    EXPECT_EQ(setup.output, TITLE_BYTES + example + c.prompts + "\n") << input;
    const std::string& errors = setup.outcome.error_output;
    EXPECT_NE(errors.find("input ended"), std::string::npos) << errors;
    EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
  }
}

TEST_F(SetupProgramTest, ABatchThatCannotBeWrittenIsAnErrorAndLeavesNoTrace) {
  // A directory in the batch's place cannot be replaced by a file, and the file inside it keeps it
  // from being removed as an empty one.
  fs::create_directory(batch());
  std::ofstream(batch() / "KEEP.TXT") << "kept";
  SetupRun setup = run("C: LUMIDESK C: POVRAY\n");
  EXPECT_TRUE(setup.outcome.exited(1)) << setup.outcome;
  EXPECT_EQ(setup.output.find("neu generiert"), std::string::npos);
  EXPECT_NE(setup.outcome.error_output.find("start.bat"), std::string::npos)
      << setup.outcome.error_output;
  EXPECT_EQ(read_bytes(batch() / "KEEP.TXT"), "kept");
  EXPECT_EQ(std::distance(fs::directory_iterator(drive.work()), fs::directory_iterator()), 1)
      << "the temporary file was left behind";

  fs::remove_all(batch());
  const std::string kept = "@echo off\r\nrem kept read-only\r\n";
  std::ofstream(batch(), std::ios::binary) << kept;
  // Renaming a new file over this one would need permission on the directory alone, and root may
  // write despite the mode, so setup has to look at the mode itself to refuse.
  ASSERT_EQ(chmod(batch().c_str(), 0444), 0);
  SetupRun read_only_batch = run("C: LUMIDESK C: POVRAY\n");
  EXPECT_TRUE(read_only_batch.outcome.exited(1)) << read_only_batch.outcome;
  EXPECT_EQ(read_only_batch.output.find("neu generiert"), std::string::npos);
  EXPECT_EQ(read_only_batch.outcome.error_output,
            "setup: cannot write start.bat: it is read-only; start.bat was not written\n");
  EXPECT_EQ(read_bytes(batch()), kept);
  EXPECT_EQ(std::distance(fs::directory_iterator(drive.work()), fs::directory_iterator()), 1);

  // /proc takes no new files, not even from root.
  SetupRun read_only = run("C: LUMIDESK C: POVRAY\n", "C", "/proc");
  EXPECT_TRUE(read_only.outcome.exited(1)) << read_only.outcome;
  EXPECT_EQ(read_only.output.find("neu generiert"), std::string::npos);
  EXPECT_EQ(std::count(read_only.outcome.error_output.begin(), read_only.outcome.error_output.end(),
                       '\n'),
            1)
      << read_only.outcome;
}

// Where the directory takes no new file a writable start.bat is written over in place,
// keeping its mode; a missing one cannot be made there.
TEST_F(SetupProgramTest, ADirectoryThatTakesNoNewFileStillHasItsBatchRewritten) {
  // Longer than the new batch: writing over it in place must also cut the file, or some of the x
  // bytes would remain.
  std::ofstream(batch(), std::ios::binary) << "@echo off\r\nrem an older and longer start batch\r\n"
                                           << std::string(500, 'x');
  // 0640 is not what a new file gets under the common mask 022, so a file made anew would be told
  // from one written over.
  ASSERT_EQ(chmod(batch().c_str(), 0640), 0);
  {
    // The block bounds the guard's life, because the batch has to be removable again after it.
    lmd_test::ImmutableDirectory fixed(drive.work());
    if (!fixed.set()) GTEST_SKIP() << "the immutable flag cannot be set here";
    SetupRun setup = run("C: LUMIDESK C: POVRAY\n");
    EXPECT_TRUE(setup.outcome.exited(0)) << setup.outcome;
    EXPECT_EQ(read_bytes(batch()), EXAMPLE_BATCH);
    struct stat info {};
    ASSERT_EQ(stat(batch().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);

    // The failed removal shows that the flag was in force during the run; otherwise an ordinary
    // replacement could have passed the checks above.
    ASSERT_EQ(std::remove(batch().c_str()), -1) << "the directory must hold its entries";
  }
  fs::remove(batch());
  lmd_test::ImmutableDirectory fixed(drive.work());
  SetupRun missing = run("C: LUMIDESK C: POVRAY\n");
  EXPECT_TRUE(missing.outcome.exited(1)) << missing.outcome;
  EXPECT_FALSE(fs::exists(batch()));
}

TEST_F(SetupProgramTest, TheFrameShowsAsTheConsoleExpectsAndTheFileKeepsItsBytes) {
  struct Case {
    const char* locale;
    const std::string& title;
  };
  // The console's character set decides the form of the frame: UTF-8 gets three bytes for each
  // frame character, the other two locales get the single bytes.
  const Case cases[] = {{"C.UTF-8", TITLE_UTF8}, {"C", TITLE_BYTES}, {"POSIX", TITLE_BYTES}};
  for (const Case& c : cases) {
    // The typed byte 0xC9 is also a corner of the frame. In the batch it must stay one byte even
    // under UTF-8, so converting the title must not touch the answers.
    SetupRun setup = run("C: LUMIDESK\xC9 C: POVRAY\n", c.locale);
    EXPECT_TRUE(setup.outcome.exited(0)) << c.locale << ": " << setup.outcome;
    EXPECT_EQ(setup.output, c.title + DIALOG + DONE) << c.locale;
    EXPECT_EQ(read_bytes(batch()), batch_for("C:", "LUMIDESK\xC9", "C:", "POVRAY")) << c.locale;
  }
}

}  // namespace
