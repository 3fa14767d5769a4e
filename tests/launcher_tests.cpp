// The lumidesk command as installed by `cmake --install` into a prefix of the test's own:
// its options; the homes it cannot work in, each refused with one line and exit code 1
// with nothing made; and the first run, which makes the user's folder and runs the chain
// from wherever the programs were installed.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "tests/support/child_process.h"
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

class LauncherTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(home());
    fs::create_directories(start_dir());
    install(prefix());
  }

  // The build's own install rules, into `to`.
  void install(const fs::path& to) {
    lmd_test::ChildOptions options;
    options.argv = {"cmake", "--install", LMD_BINARY_DIR, "--prefix", to.string()};
    options.output = drive.root() / "install.log";
    lmd_test::ChildOutcome installed = lmd_test::ChildProcess(options).wait();
    ASSERT_TRUE(installed.exited(0)) << installed << read_bytes(options.output);
  }

  fs::path prefix() const { return drive.root() / "prefix"; }
  fs::path home() const { return drive.root() / "home"; }
  fs::path start_dir() const { return drive.root() / "WORK"; }
  fs::path user_dir() const { return home() / ".local" / "share" / "lumidesk"; }

  // lumidesk from `from` with `args`, HOME set to `home_value` (unset when null), behind
  // `wrapper` (a command that ends by running the rest of its arguments).
  lmd_test::ChildOutcome launch(std::vector<std::string> args, const char* home_value,
                                std::vector<std::string> wrapper = {},
                                std::vector<std::string> variables = {}, fs::path from = {}) {
    lmd_test::ChildOptions options;
    options.argv = wrapper;
    for (const char* part : {"env", "-u", "HOME"}) options.argv.push_back(part);
    if (home_value) options.argv.push_back(std::string("HOME=") + home_value);
    options.argv.push_back(((from.empty() ? prefix() : from) / "bin" / "lumidesk").string());
    options.argv.insert(options.argv.end(), args.begin(), args.end());
    options.variables = {"XDG_DATA_HOME=", "LMD_VIDEO=headless", "TMPDIR=" + drive.root().string()};
    options.variables.insert(options.variables.end(), variables.begin(), variables.end());
    options.directory = start_dir();
    options.output = drive.root() / "lumidesk.out";
    options.errors = drive.root() / "lumidesk.err";
    lmd_test::ChildOutcome outcome =
        lmd_test::ChildProcess(options).wait(std::chrono::seconds(120));
    output = read_bytes(options.output);
    return outcome;
  }

  lmd_test::TempDrive drive{"launcher"};
  std::string output;
};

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

TEST_F(LauncherTest, TheFirstRunMakesTheFolderAndRendersAndALaterInstallElsewhereStillRuns) {
  std::ofstream(drive.root() / "round1.txt") << "dblclick 100 55\n"  // CHESS.POV
                                                "click 157 347\n"    // Display "Text"
                                                "click 37 298\n"     // 320x200
                                                "click 327 332\n"    // TARGA
                                                "key F10\n";
  std::ofstream(drive.root() / "round2.txt") << "key Esc\n";
  const std::string rounds = "LMD_INPUT=" + (drive.root() / "round1.txt").string() + ";" +
                             (drive.root() / "round2.txt").string();
  lmd_test::ChildOutcome first = launch({}, home().c_str(), {}, {rounds});
  ASSERT_TRUE(first.exited(0)) << first << output;

  const fs::path programs = fs::canonical(prefix() / "libexec" / "lumidesk");
  EXPECT_NE(output.find("lumidesk: made " + user_dir().string() + " with the sample scenes\n"),
            std::string::npos)
      << output;
  EXPECT_NE(
      output.find("lumidesk: DOS drives: C: = " + programs.parent_path().string() +
                  ", D: = " + user_dir().parent_path().string() + ", E: = " + home().string()),
      std::string::npos)
      << output;
  for (const char* file : {"CHESS.POV", "GLASS.POV", "RINGS.POV", "STILL.POV", "BILD.BMP"})
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(user_dir() / file))) << file;
  EXPECT_EQ(fs::read_symlink(user_dir() / "lmd"), programs / "lmd");
  const std::string batch = read_bytes(user_dir() / "start.bat");
  EXPECT_NE(batch.find("D:\r\ncd \\\r\ncd lumidesk\r\nlmd.exe\r\n"), std::string::npos) << batch;
  EXPECT_NE(batch.find("C:\\lumidesk\\povray lmd.cfg\r\n"), std::string::npos) << batch;
  const std::string picture = read_bytes(user_dir() / "CHESS.TGA");
  ASSERT_GE(picture.size(), 18u) << "POV-Ray rendered no CHESS.TGA";
  EXPECT_EQ(static_cast<uint8_t>(picture[12]) | static_cast<uint8_t>(picture[13]) << 8, 320);
  EXPECT_EQ(static_cast<uint8_t>(picture[14]) | static_cast<uint8_t>(picture[15]) << 8, 200);

  // The same folder under an install in another prefix, the first one gone: the link to
  // the shell follows the programs and the loop runs (Esc ends it).
  const fs::path moved = drive.root() / "elsewhere";
  install(moved);
  fs::remove_all(prefix());
  std::ofstream(drive.root() / "esc.txt") << "key Esc\n";
  lmd_test::ChildOutcome again =
      launch({}, home().c_str(), {}, {"LMD_INPUT=" + (drive.root() / "esc.txt").string()}, moved);
  ASSERT_TRUE(again.exited(0)) << again << output;
  EXPECT_EQ(output.find("made"), std::string::npos) << output;
  EXPECT_EQ(fs::read_symlink(user_dir() / "lmd"),
            fs::canonical(moved / "libexec" / "lumidesk") / "lmd");
}

}  // namespace
