// The lumidesk command as installed by `cmake --install` into a prefix of the test's own:
// its options; the homes it cannot work in, each refused with one line and exit code 1
// with nothing made (tests/slow/launcher_first_run_tests.cpp has the first run).
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/launcher_fixture.h"
#include "tests/support/temp_drive.h"

namespace {

namespace fs = std::filesystem;
using lmd_test::read_bytes;

// Every path under `root` but the runs' own logs, with links as links: a snapshot to see
// that a run made nothing.
std::set<std::string> tree_of(const fs::path& root) {
  std::set<std::string> paths;
  for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator();
       ++it)
    if (it->path().parent_path() != root || it->path().filename().string().rfind("lumidesk.", 0))
      paths.insert(it->path().string());
  return paths;
}

int line_count(const std::string& text) {
  int lines = 0;
  for (char c : text) lines += c == '\n';
  return lines;
}

// The upstream version in the package's changelog: "lumidesk (1.0-1) ..." gives "1.0".
std::string changelog_version() {
  std::ifstream changelog(fs::path(LMD_SOURCE_DIR) / "debian" / "changelog");
  std::string line;
  std::getline(changelog, line);
  const size_t open = line.find('('), dash = line.rfind('-', line.find(')'));
  return open == std::string::npos || dash == std::string::npos
             ? ""
             : line.substr(open + 1, dash - open - 1);
}

using lmd_test::LauncherTest;

TEST_F(LauncherTest, OptionsAnswerWithoutStartingAnything) {
  struct Case {
    std::vector<std::string> args;
    int code;
    std::string output;  // the whole of it, or the start of it for the help
    std::string errors;
  };
  const std::string version = "lumidesk " + changelog_version() + "\n";
  const Case cases[] = {
      {{"--version"}, 0, version, ""},
      {{"-V"}, 0, version, ""},
      {{"--help"}, 0, "Usage: lumidesk [--help | --version]\n", ""},
      {{"-h"}, 0, "Usage: lumidesk [--help | --version]\n", ""},
      {{"--bogus"}, 2, "", "lumidesk: unknown option '--bogus'; see lumidesk --help\n"},
      {{"-x"}, 2, "", "lumidesk: unknown option '-x'; see lumidesk --help\n"},
      {{"scene.pov"},
       2,
       "",
       "lumidesk: takes no arguments, got 'scene.pov'; see lumidesk --help\n"},
      {{"--help", "--version"}, 2, "", "lumidesk: takes at most one option; see lumidesk --help\n"},
  };
  const std::set<std::string> before = tree_of(drive.root());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0]);
    lmd_test::ChildOutcome outcome = launch(c.args, home().c_str());
    EXPECT_TRUE(outcome.exited(c.code)) << outcome;
    EXPECT_EQ(outcome.error_output, c.errors);
    EXPECT_EQ(output.substr(0, c.output.size()), c.output);
    if (c.code != 0) {
      EXPECT_EQ(output, "");
    }
  }
  EXPECT_EQ(tree_of(drive.root()), before);
}

TEST_F(LauncherTest, TheHelpPointsToTheManualAndNamesTheDrives) {
  ASSERT_TRUE(launch({"--help"}, home().c_str()).exited(0));
  EXPECT_NE(output.find("lumidesk(1)"), std::string::npos) << output;
  EXPECT_NE(output.find("C: the programs"), std::string::npos) << output;
  EXPECT_LE(line_count(output), 8);
}

// Makes the home unusable for the case; an empty wrapper runs lumidesk as it is.
using HomeSpoiler = std::function<std::vector<std::string>(const fs::path& home)>;

TEST_F(LauncherTest, AHomeItCannotWorkInIsOneLineAndExitCodeOneWithNothingMade) {
  enum class Home { UNSET, EMPTY, RELATIVE, THE_TESTS };
  struct Case {
    const char* name;
    Home home;
    HomeSpoiler spoil;
    std::string message;  // what the one line begins with
  };
  auto as_is = [](const fs::path&) { return std::vector<std::string>{}; };
  // As root, permissions do not stop a write: a read-only mount of the home does.
  auto read_only = [](const fs::path& home) {
    if (geteuid() != 0) {
      fs::permissions(home, fs::perms::owner_read | fs::perms::owner_exec);
      return std::vector<std::string>{};
    }
    return std::vector<std::string>{
        "unshare",
        "--mount",
        "sh",
        "-c",
        "mount --bind \"$0\" \"$0\" && mount -o remount,bind,ro \"$0\" && exec \"$@\"",
        home.string()};
  };
  auto file_in_place = [](const fs::path& home) {
    fs::create_directories(home / ".local" / "share");
    std::ofstream(home / ".local" / "share" / "lumidesk") << "not a folder\n";
    return std::vector<std::string>{};
  };
  auto file_above = [](const fs::path& home) {
    std::ofstream(home / ".local") << "not a folder\n";
    return std::vector<std::string>{};
  };
  const std::string folder = user_dir().string();
  const Case cases[] = {
      {"HOME unset", Home::UNSET, as_is, "lumidesk: HOME is not set or empty"},
      {"HOME empty", Home::EMPTY, as_is, "lumidesk: HOME is not set or empty"},
      {"HOME relative", Home::RELATIVE, as_is,
       "lumidesk: HOME must name your home folder by its full path"},
      {"read-only home", Home::THE_TESTS, read_only,
       "lumidesk: cannot make your folder " + folder + ": "},
      {"file in place of the folder", Home::THE_TESTS, file_in_place,
       "lumidesk: cannot make your folder " + folder + ": a file of that name is in its place"},
      {"file in place of .local", Home::THE_TESTS, file_above,
       "lumidesk: cannot make your folder " + folder + ": "},
  };
  const bool root_had_local = fs::exists("/.local");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(home());
    fs::create_directories(home());
    std::vector<std::string> wrapper = c.spoil(home());
    const std::set<std::string> before = tree_of(drive.root());
    const std::string home_value = c.home == Home::RELATIVE    ? "home"
                                   : c.home == Home::THE_TESTS ? home().string()
                                                               : "";
    lmd_test::ChildOutcome outcome =
        launch({}, c.home == Home::UNSET ? nullptr : home_value.c_str(), wrapper);
    fs::permissions(home(), fs::perms::owner_all);
    EXPECT_TRUE(outcome.exited(1)) << outcome;
    EXPECT_EQ(outcome.error_output.rfind(c.message, 0), 0u) << outcome.error_output;
    EXPECT_EQ(line_count(outcome.error_output), 1) << outcome.error_output;
    EXPECT_EQ(output, "");
    EXPECT_EQ(tree_of(drive.root()), before);
  }
  // An empty HOME once made /.local/share/lumidesk: take away what this test made.
  if (!root_had_local && fs::exists("/.local")) {
    fs::remove_all("/.local");
    ADD_FAILURE() << "a run made /.local";
  }
}

// LMD_DRIVES separates its drives by ';': a home holding one is refused before anything is
// made, unless the user maps the drives.
TEST_F(LauncherTest, AHomeHoldingASemicolonIsRefusedInOneLine) {
  const fs::path odd_home = drive.root() / "my;home";
  fs::create_directories(odd_home);
  const std::set<std::string> before = tree_of(drive.root());
  lmd_test::ChildOutcome outcome = launch({}, odd_home.c_str());
  EXPECT_TRUE(outcome.exited(1)) << outcome;
  EXPECT_EQ(line_count(outcome.error_output), 1) << outcome.error_output;
  EXPECT_EQ(
      outcome.error_output.rfind("lumidesk: the folder " + odd_home.string() + " holds a ';'", 0),
      0u)
      << outcome.error_output;
  EXPECT_EQ(output, "");
  EXPECT_EQ(tree_of(drive.root()), before);
}

// The shell runs in the user folder, not where lumidesk was started: an input script named
// relative to the start is still found (Esc ends the run, and nothing says it is missing).
TEST_F(LauncherTest, ARelativeInputScriptIsFoundFromWhereLumideskStarted) {
  std::ofstream(start_dir() / "esc.txt") << "key Esc\n";
  lmd_test::ChildOutcome outcome = launch({}, home().c_str(), {}, {"LMD_INPUT=esc.txt"});
  EXPECT_TRUE(outcome.exited(0)) << outcome;
  EXPECT_EQ(outcome.error_output, "") << outcome;
}

// A small tmpfs of the test's own, mounted on `at` for the test's life.
class SmallTmpfs {
 public:
  SmallTmpfs(const fs::path& at, const char* size) : at_(at) {
    mounted_ =
        ::mount("lmd-test", at.c_str(), "tmpfs", 0, (std::string("size=") + size).c_str()) == 0;
  }
  ~SmallTmpfs() {
    if (mounted_) ::umount2(at_.c_str(), MNT_DETACH);
  }
  bool mounted() const { return mounted_; }
  bool resize(const char* size) {
    return ::mount("lmd-test", at_.c_str(), "tmpfs", MS_REMOUNT,
                   (std::string("size=") + size).c_str()) == 0;
  }

 private:
  fs::path at_;
  bool mounted_ = false;
};

// A first run on a home with room for two of the samples: nothing of the folder is left,
// not even the folders above it; given room, the next run makes it whole.
TEST_F(LauncherTest, AFirstRunOnAFullDiskLeavesNoHalfMadeFolder) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to mount a small tmpfs";
  SmallTmpfs disk(home(), "12k");  // three pages: CHESS.POV and GLASS.POV fit
  ASSERT_TRUE(disk.mounted()) << std::strerror(errno);
  std::ofstream(drive.root() / "esc.txt") << "key Esc\n";
  const std::string esc = "LMD_INPUT=" + (drive.root() / "esc.txt").string();
  lmd_test::ChildOutcome full = launch({}, home().c_str(), {}, {esc});
  EXPECT_TRUE(full.exited(1)) << full;
  EXPECT_EQ(line_count(full.error_output), 1) << full.error_output;
  EXPECT_NE(full.error_output.find("No space left on device"), std::string::npos) << full;
  EXPECT_EQ(output, "");
  EXPECT_TRUE(fs::is_empty(home()))
      << "left: " << fs::begin(fs::directory_iterator(home()))->path();

  ASSERT_TRUE(disk.resize("1m"));
  lmd_test::ChildOutcome roomy = launch({}, home().c_str(), {}, {esc});
  ASSERT_TRUE(roomy.exited(0)) << roomy << output;
  const fs::path samples = prefix() / "share" / "lumidesk" / "SCENES";
  for (const auto& sample : fs::directory_iterator(samples))
    EXPECT_EQ(read_bytes(user_dir() / sample.path().filename()), read_bytes(sample.path()))
        << sample.path().filename();
  EXPECT_TRUE(fs::exists(user_dir() / "start.bat"));
  for (const auto& entry : fs::directory_iterator(user_dir().parent_path()))
    EXPECT_EQ(entry.path().filename(), "lumidesk") << "left beside it: " << entry.path();
}

// A folder that an earlier version left half-made (no start.bat, a 0-byte and a cut copy of
// a sample), with the user's own files: the cut copies are made whole, the user's stay.
TEST_F(LauncherTest, AHalfMadeFolderIsMadeWholeAndKeepsTheUsersFiles) {
  const fs::path samples = prefix() / "share" / "lumidesk" / "SCENES";
  const std::string chess = read_bytes(samples / "CHESS.POV");
  fs::create_directories(user_dir());
  std::ofstream(user_dir() / "RINGS.POV");
  std::ofstream(user_dir() / "GLASS.POV") << read_bytes(samples / "GLASS.POV").substr(0, 100);
  std::ofstream(user_dir() / "CHESS.POV") << "// my own chess\n" << chess;
  std::ofstream(user_dir() / "MINE.POV") << "// mine\n";
  std::ofstream(drive.root() / "esc.txt") << "key Esc\n";
  lmd_test::ChildOutcome run =
      launch({}, home().c_str(), {}, {"LMD_INPUT=" + (drive.root() / "esc.txt").string()});
  ASSERT_TRUE(run.exited(0)) << run << output;
  EXPECT_EQ(read_bytes(user_dir() / "RINGS.POV"), read_bytes(samples / "RINGS.POV"));
  EXPECT_EQ(read_bytes(user_dir() / "GLASS.POV"), read_bytes(samples / "GLASS.POV"));
  EXPECT_EQ(read_bytes(user_dir() / "CHESS.POV"), "// my own chess\n" + chess);
  EXPECT_EQ(read_bytes(user_dir() / "MINE.POV"), "// mine\n");
  EXPECT_TRUE(fs::exists(user_dir() / "start.bat"));
  for (const auto& entry : fs::directory_iterator(user_dir().parent_path()))
    EXPECT_EQ(entry.path().filename(), "lumidesk") << "left beside it: " << entry.path();
}

}  // namespace
