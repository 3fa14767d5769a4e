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

#include "child_process.h"
#include "setup/answer_reader.h"
#include "temp_drive.h"

namespace {

namespace fs = std::filesystem;
using lmd_test::read_bytes;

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

const std::string HORIZONTAL_BYTES(49, '\xCD');
const std::string TITLE_BYTES = " \xC9" + HORIZONTAL_BYTES + "\xBB\n" +
                                " \xBA              Tandor-LUMIDESK Setup              \xBA\n" +
                                " \xC8" + HORIZONTAL_BYTES + "\xBC\n";

std::string repeated(const char* piece, int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += piece;
  return text;
}

const std::string TITLE_UTF8 = " \u2554" + repeated("\u2550", 49) + "\u2557\n" +
                               " \u2551              Tandor-LUMIDESK Setup              \u2551\n" +
                               " \u255A" + repeated("\u2550", 49) + "\u255D\n";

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
  return "@echo off\r\n:LUMIDESK\r\n" + shell_drive + "\r\ncd \\\r\ncd " + shell_path +
         "\r\nlmd.exe\r\nif errorlevel 0 if not errorlevel 1 goto EXIT\r\n" + povray_drive + "\\" +
         povray_path + "\\povray lmd.cfg\r\ngoto LUMIDESK\r\n:EXIT";
}

struct SetupRun {
  lmd_test::ChildOutcome outcome;
  std::string output;
};

class SetupProgramTest : public ::testing::Test {
 protected:
  SetupRun run(const std::string& input, const std::string& locale = "C",
               const fs::path& directory = {}) {
    fs::path answers = drive.root() / "answers.txt";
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
    result.output = read_bytes(options.output);
    return result;
  }

  fs::path batch() const { return drive.work() / "start.bat"; }

  lmd_test::TempDrive drive{"setup"};
};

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
    std::FILE* in = fmemopen(text.data(), text.size(), "r");
    ASSERT_NE(in, nullptr);
    std::vector<std::string> words;
    while (setup::read_word(in, field.data(), field.size())) words.emplace_back(field.data());
    EXPECT_EQ(words, c.words) << c.name;
    std::fclose(in);

    in = fmemopen(text.data(), text.size(), "r");
    setup::read_word(in, field.data(), field.size());
    std::string rest;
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
  ASSERT_EQ(mkfifo(answers.c_str(), 0600), 0);
  lmd_test::ChildOptions options;
  options.argv = {lmd_test::built_program("setup/setup")};
  options.variables = {"LC_ALL=C"};
  options.directory = drive.work();
  options.input = answers;
  options.output = drive.root() / "stdout.txt";
  lmd_test::ChildProcess setup(options);

  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  int writer = -1;
  while (writer < 0 && std::chrono::steady_clock::now() < deadline) {
    writer = open(answers.c_str(), O_WRONLY | O_NONBLOCK);  // fails until setup reads it
    if (writer < 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ASSERT_GE(writer, 0) << "setup never opened its input";
  fcntl(writer, F_SETFL, 0);
  // Standard output is a file, so only a flush makes a prompt show while setup waits.
  auto shows = [&](const std::string& prompt) {
    while (std::chrono::steady_clock::now() < deadline) {
      std::string output = read_bytes(options.output);
      if (output.size() >= prompt.size() &&
          output.compare(output.size() - prompt.size(), prompt.size(), prompt) == 0)
        return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
  };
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
    fs::remove(batch());
    SetupRun setup = run(c.input);
    EXPECT_TRUE(setup.outcome.exited(0)) << c.name << ": " << setup.outcome;
    EXPECT_EQ(read_bytes(batch()), c.batch) << c.name;
    EXPECT_EQ(setup.output, TITLE_BYTES + DIALOG + DONE) << c.name;
  }
}

TEST_F(SetupProgramTest, AnExistingBatchIsReplacedWhateverItsCase) {
  std::ofstream(batch(), std::ios::binary) << std::string(2000, 'X') << "\r\n";
  EXPECT_TRUE(run("C: LUMIDESK C: POVRAY").outcome.exited(0));
  EXPECT_EQ(read_bytes(batch()), EXAMPLE_BATCH);

  fs::remove(batch());
  std::ofstream(drive.work() / "START.BAT", std::ios::binary) << std::string(2000, 'X');
  EXPECT_TRUE(run("C: LUMIDESK C: POVRAY").outcome.exited(0));
  EXPECT_EQ(read_bytes(drive.work() / "START.BAT"), EXAMPLE_BATCH);
  EXPECT_FALSE(fs::exists(batch())) << "a second batch beside START.BAT";
  EXPECT_EQ(std::distance(fs::directory_iterator(drive.work()), fs::directory_iterator()), 1);
}

TEST_F(SetupProgramTest, InputThatEndsEarlyWritesNothing) {
  const std::string old_batch = "@echo off\r\nrem the batch from before\r\n";
  for (const std::string input : {"", "\n\n", "C: LUMIDESK", "C: LUMIDESK C:\n"}) {
    std::ofstream(batch(), std::ios::binary) << old_batch;
    SetupRun setup = run(input);
    EXPECT_TRUE(setup.outcome.exited(1)) << "'" << input << "': " << setup.outcome;
    EXPECT_EQ(read_bytes(batch()), old_batch) << input;
    EXPECT_EQ(setup.output.find("neu generiert"), std::string::npos) << input;
    EXPECT_EQ(setup.output.rfind(TITLE_BYTES, 0), 0u) << input;
    const std::string& errors = setup.outcome.error_output;
    EXPECT_NE(errors.find("input ended"), std::string::npos) << errors;
    EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
  }
}

TEST_F(SetupProgramTest, ABatchThatCannotBeWrittenIsAnErrorAndLeavesNoTrace) {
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

  // /proc takes no new files, not even from root.
  SetupRun read_only = run("C: LUMIDESK C: POVRAY\n", "C", "/proc");
  EXPECT_TRUE(read_only.outcome.exited(1)) << read_only.outcome;
  EXPECT_EQ(read_only.output.find("neu generiert"), std::string::npos);
  EXPECT_EQ(std::count(read_only.outcome.error_output.begin(), read_only.outcome.error_output.end(),
                       '\n'),
            1)
      << read_only.outcome;
}

TEST_F(SetupProgramTest, TheFrameShowsAsTheConsoleExpectsAndTheFileKeepsItsBytes) {
  struct Case {
    const char* locale;
    const std::string& title;
  };
  const Case cases[] = {{"C.UTF-8", TITLE_UTF8}, {"C", TITLE_BYTES}, {"POSIX", TITLE_BYTES}};
  for (const Case& c : cases) {
    SetupRun setup = run("C: LUMIDESK\xC9 C: POVRAY\n", c.locale);
    EXPECT_TRUE(setup.outcome.exited(0)) << c.locale << ": " << setup.outcome;
    EXPECT_EQ(setup.output, c.title + DIALOG + DONE) << c.locale;
    EXPECT_EQ(read_bytes(batch()), batch_for("C:", "LUMIDESK\xC9", "C:", "POVRAY")) << c.locale;
  }
}

}  // namespace
