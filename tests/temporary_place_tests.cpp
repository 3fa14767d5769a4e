// The one rule for private temporary directories: TMPDIR, and when it does not serve the
// user's runtime directory, then the system's; each place that failed said in one line.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "pc/files/temporary_place.h"
#include "tests/support/temp_drive.h"

namespace {

namespace fs = std::filesystem;

// Each case hands an environment and a system directory to make_temporary_directory, then checks
// which place took the new directory, what the note or error says, and that the directory is
// private.
TEST(TemporaryPlaceTest, TheFirstPlaceThatTakesADirectoryServes) {
  lmd_test::TempDrive drive{"temporary_place"};
  const std::string tmpdir = (drive.root() / "tmpdir").string();
  const std::string runtime = (drive.root() / "runtime").string();
  const std::string system = (drive.root() / "system").string();
  const std::string gone = (drive.root() / "gone").string();
  // `gone` is left out on purpose: as a path that does not exist, it is the place that fails in
  // the cases below.
  for (const std::string& dir : {tmpdir, runtime, system}) fs::create_directory(dir);
  fs::create_directory(drive.root() / "file");
  struct Case {
    const char* name;
    pc::Environment env;
    std::string system;
    std::string place;  // empty: none served
    const char* note;   // a word of the note; null: no note
  };
  // The order depends on TMPDIR. Set but failing, it gives way to the runtime directory and then
  // the system's; unset or empty, the system's comes first and the runtime directory is used only
  // when that fails, as with `gone` for the system's.
  const Case cases[] = {
      {"TMPDIR serves",
       {{"TMPDIR", tmpdir}, {"XDG_RUNTIME_DIR", runtime}},
       system,
       tmpdir,
       nullptr},
      {"a TMPDIR that is not there",
       {{"TMPDIR", gone}, {"XDG_RUNTIME_DIR", runtime}},
       system,
       runtime,
       "TMPDIR="},
      {"a relative TMPDIR",
       {{"TMPDIR", "tmp"}, {"XDG_RUNTIME_DIR", runtime}},
       system,
       runtime,
       "not a full path"},
      {"neither TMPDIR nor the runtime directory",
       {{"TMPDIR", gone}, {"XDG_RUNTIME_DIR", gone}},
       system,
       system,
       "XDG_RUNTIME_DIR="},
      {"no TMPDIR: the system's first", {{"XDG_RUNTIME_DIR", runtime}}, system, system, nullptr},
      {"no TMPDIR and no system's", {{"XDG_RUNTIME_DIR", runtime}}, gone, runtime, "gone"},
      {"an empty TMPDIR is none", {{"TMPDIR", ""}}, system, system, nullptr},
      {"nothing serves", {{"TMPDIR", gone}}, gone, "", nullptr},
  };
  for (const Case& c : cases) {
    pc::TemporaryDirectory made = pc::make_temporary_directory("lmd-test-", c.env, c.system);
    EXPECT_EQ(made.place, c.place) << c.name;
    // With no directory made, the error must name the failed place on a single line, and the
    // checks below have nothing to look at. The note is not checked here.
    if (c.place.empty()) {
      EXPECT_TRUE(made.path.empty()) << c.name;
      EXPECT_NE(made.error.find(gone), std::string::npos) << c.name << ": " << made.error;
      EXPECT_EQ(made.error.find('\n'), std::string::npos) << c.name;
      continue;
    }
    ASSERT_EQ(fs::path(made.path).parent_path(), fs::path(c.place)) << c.name;
    // rfind from position 0 can match only at the start, so this tests the prefix and leaves the
    // rest of the name free.
    EXPECT_EQ(fs::path(made.path).filename().string().rfind("lmd-test-", 0), 0u) << made.path;
    struct stat status {};
    ASSERT_EQ(stat(made.path.c_str(), &status), 0) << c.name;
    EXPECT_EQ(status.st_mode & 0777, 0700u) << c.name;
    // A note must tell both what failed and which place served instead: for a missing TMPDIR,
    // "TMPDIR=" and the runtime path.
    if (c.note) {
      EXPECT_NE(made.note.find(c.note), std::string::npos) << c.name << ": " << made.note;
      EXPECT_NE(made.note.find(c.place), std::string::npos) << c.name << ": " << made.note;
    } else {
      EXPECT_EQ(made.note, "") << c.name;
    }
    // Removes only an empty directory; if an ASSERT ends the test early, the drive's destructor
    // clears what is left.
    fs::remove(made.path);
  }
}

}  // namespace
