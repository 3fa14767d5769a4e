// The virtual PC's settings from the environment: good values are taken, bad ones give one
// warning line each and the default, and an unusable script is fatal.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "pc/config.h"

namespace {

// Feeds hand-made environments to the settings reader and checks both of its results: the returned
// config and the problems object it fills. Tests pass variables as a braced list through this
// helper, so the process's real environment is not touched. Warnings go with a usable config,
// while a fatal text marks a script that cannot be used. The script tests also write small files
// to a temporary folder, and delete it at the end.
pc::MachineConfig read(const pc::Environment& env, pc::ConfigProblems& problems) {
  return pc::read_machine_config(env, problems);
}

TEST(MachineConfigTest, DefaultsWithAnEmptyEnvironment) {
  pc::ConfigProblems problems;
  pc::MachineConfig config = read({}, problems);
  EXPECT_TRUE(problems.warnings.empty());
  EXPECT_TRUE(problems.fatal.empty());
  EXPECT_EQ(config.video, pc::VideoMode::Window);
  EXPECT_FALSE(config.video_set);
  // 0 stands for no scale given; as a value of LMD_SCALE it is refused, as the bad-value cases
  // below show.
  EXPECT_EQ(config.scale, 0);
  ASSERT_EQ(config.drives.mappings.size(), 1u);
  EXPECT_EQ(config.drives.mappings[0].letter, 'C');
  EXPECT_EQ(config.drives.mappings[0].host_dir, "/");
  EXPECT_EQ(config.drives.floppies, 1);
  EXPECT_TRUE(config.mouse_installed);
  EXPECT_EQ(config.time, pc::TimeMode::Real);
}

TEST(MachineConfigTest, GoodValuesAreTaken) {
  pc::ConfigProblems problems;
  pc::MachineConfig config = read({{"LMD_VIDEO", "headless"},
                                   {"LMD_SCALE", "3"},
                                   {"LMD_DRIVES", "a=/media/floppy;C=/;D=/home/me/scenes/"},
                                   {"LMD_FLOPPIES", "2"},
                                   {"LMD_MOUSE", "none"}},
                                  problems);
  EXPECT_TRUE(problems.warnings.empty());
  EXPECT_EQ(config.video, pc::VideoMode::Headless);
  EXPECT_EQ(config.scale, 3);
  ASSERT_EQ(config.drives.mappings.size(), 3u);
  // The lower-case a comes back as A, the order of the list is kept, and the slash that ends D's
  // folder is dropped.
  EXPECT_EQ(config.drives.mappings[0].letter, 'A');
  EXPECT_EQ(config.drives.mappings[2].host_dir, "/home/me/scenes");
  EXPECT_EQ(config.drives.floppies, 2);
  EXPECT_FALSE(config.mouse_installed);
  EXPECT_EQ(config.time, pc::TimeMode::Real) << "no script: real time";
}

TEST(MachineConfigTest, BadValuesWarnOnceEachAndKeepTheDefault) {
  struct Case {
    const char* variable;
    const char* value;
  };
  // The scales are below the range, followed by a stray letter, and too big for 32 bits. The drive
  // lists lack the equals sign, use a relative folder, name C twice, use a digit as a letter, and
  // hold no mapping at all.
  const Case cases[] = {
      {"LMD_VIDEO", "vga"},         {"LMD_SCALE", "0"},     {"LMD_SCALE", "2x"},
      {"LMD_SCALE", "99999999999"}, {"LMD_DRIVES", "C:/"},  {"LMD_DRIVES", "C=relative"},
      {"LMD_DRIVES", "C=/;C=/tmp"}, {"LMD_DRIVES", "1=/"},  {"LMD_DRIVES", ";;"},
      {"LMD_FLOPPIES", "3"},        {"LMD_MOUSE", "maybe"},
  };
  for (const Case& c : cases) {
    // A new object per case, so that the count of one warning belongs to this value alone.
    pc::ConfigProblems problems;
    pc::MachineConfig config = read({{c.variable, c.value}}, problems);
    ASSERT_EQ(problems.warnings.size(), 1u) << c.variable << "=" << c.value;
    EXPECT_NE(problems.warnings[0].find(c.variable), std::string::npos) << problems.warnings[0];
    EXPECT_EQ(problems.warnings[0].find('\n'), std::string::npos);
    EXPECT_TRUE(problems.fatal.empty());
    // These are checked whichever variable was bad, so a bad value must not disturb the other
    // settings either.
    EXPECT_EQ(config.scale, 0);
    EXPECT_EQ(config.drives.mappings.size(), 1u);
    EXPECT_EQ(config.drives.floppies, 1);
    EXPECT_TRUE(config.mouse_installed);
  }
}

TEST(MachineConfigTest, AMappingForBWithOneFloppyIsNamedAsUnused) {
  pc::ConfigProblems one;
  // LMD_FLOPPIES is not set, so the default of one drive applies and B has no drive to belong to.
  // The mappings for A and C draw no warning.
  read({{"LMD_DRIVES", "A=/media/a;B=/media/b;C=/"}}, one);
  ASSERT_EQ(one.warnings.size(), 1u);
  EXPECT_NE(one.warnings[0].find("B=/media/b"), std::string::npos) << one.warnings[0];
  pc::ConfigProblems two;
  read({{"LMD_DRIVES", "A=/media/a;B=/media/b;C=/"}, {"LMD_FLOPPIES", "2"}}, two);
  EXPECT_TRUE(two.warnings.empty());
}

TEST(MachineConfigTest, ScriptsAreReadAndParsed) {
  // The process id keeps test processes that run at the same time out of each other's folders.
  auto dir = std::filesystem::temp_directory_path() / ("lmd_config_" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  auto good = dir / "good.txt", bad = dir / "bad.txt";
  // The unnamed stream is destroyed at the end of the statement, which writes the text out and
  // closes the file before it is read below.
  std::ofstream(good) << "key Esc\n";
  std::ofstream(bad) << "key Esc\nfly away\n";

  pc::ConfigProblems problems;
  pc::MachineConfig config =
      read({{"LMD_VIDEO", "headless"}, {"LMD_INPUT", good.string()}}, problems);
  EXPECT_TRUE(problems.fatal.empty());
  EXPECT_EQ(config.script.size(), 1u);
  EXPECT_EQ(config.time, pc::TimeMode::Virtual) << "headless with a script runs on virtual time";

  // A line that does not parse, a file that is not there, and a path that exists but is a folder.
  const std::string unusable[] = {bad.string(), (dir / "missing.txt").string(), dir.string()};
  for (const std::string& path : unusable) {
    pc::ConfigProblems fatal;
    read({{"LMD_INPUT", path}}, fatal);
    EXPECT_FALSE(fatal.fatal.empty()) << path;
  }
  pc::ConfigProblems line;
  read({{"LMD_INPUT", bad.string()}}, line);
  // Lines count from 1: the good first line is passed over and the second is named.
  EXPECT_NE(line.fatal.find("line 2"), std::string::npos) << line.fatal;
  std::filesystem::remove_all(dir);
}

TEST(MachineConfigTest, SeveralScriptsAreSeparatedBySemicolons) {
  auto dir = std::filesystem::temp_directory_path() / ("lmd_scripts_" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  auto one = dir / "one.txt", two = dir / "two.txt", bad = dir / "bad.txt";
  std::ofstream(one) << "key F10\n";
  std::ofstream(two) << "key F9\nkey Esc\n";
  std::ofstream(bad) << "key Esc\nfly away\n";

  pc::ConfigProblems problems;
  pc::MachineConfig config =
      read({{"LMD_VIDEO", "headless"}, {"LMD_INPUT", one.string() + ";" + two.string() + ";"}},
           problems);
  EXPECT_TRUE(problems.fatal.empty()) << problems.fatal;
  ASSERT_EQ(config.scripts.size(), 2u) << "an empty item is no script";
  // The two files differ in length, so the sizes 1 and 2 also prove that the list keeps its order.
  EXPECT_EQ(config.scripts[0].size(), 1u);
  EXPECT_EQ(config.scripts[1].size(), 2u);
  EXPECT_EQ(config.script.size(), 1u) << "the first plays where no session counts";
  EXPECT_EQ(config.time, pc::TimeMode::Virtual);

  pc::ConfigProblems single;
  // With a single path the list stays empty, so code that uses scripts must fall back on script.
  EXPECT_TRUE(read({{"LMD_INPUT", one.string()}}, single).scripts.empty())
      << "one script is no list";

  struct Case {
    std::string input;
    const char* said;
  };
  // Opening a FIFO for reading normally waits for a writer, and none ever comes here. The reader
  // has to refuse it without waiting, or this test would hang.
  ASSERT_EQ(mkfifo((dir / "fifo.txt").c_str(), 0644), 0);
  // Scripts are numbered from 1 in the message when several are given; a lone path gets no number.
  // A bad script is fatal in either place, even beside a good one.
  const Case cases[] = {
      {one.string() + ";" + bad.string(), "LMD_INPUT script 2 line 2"},
      {(dir / "fifo.txt").string(), "LMD_INPUT: cannot read the script"},
      {one.string() + ";" + (dir / "missing.txt").string(), "LMD_INPUT script 2: cannot read"},
      {bad.string() + ";" + one.string(), "LMD_INPUT script 1 line 2"},
  };
  for (const Case& c : cases) {
    pc::ConfigProblems fatal;
    read({{"LMD_INPUT", c.input}}, fatal);
    EXPECT_NE(fatal.fatal.find(c.said), std::string::npos) << c.input << ": " << fatal.fatal;
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
