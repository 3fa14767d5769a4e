// Renders spread over several hosts, end to end: the built adapter with the real POV-Ray
// and the real GNU parallel, on this machine alone and with a second real host (an sshd of
// our own on 127.0.0.1), against a plain single render of the same scene.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "adapter/spread/tga_image.h"
#include "tests/support/child_process.h"
#include "tests/support/local_sshd.h"
#include "tests/support/spread_fixture.h"
#include "tests/support/temp_drive.h"

namespace {

namespace fs = std::filesystem;
using lmd_test::EXAMPLE_SCENE;
using lmd_test::expect_same_pixels;
using lmd_test::read_bytes;
using lmd_test::SpreadRenderTest;
using namespace std::string_literals;

// A name POV-Ray 3.7 accepts (it refuses ; ' and ") and GNU parallel passes (no braces)
// in which every shell would run something: each part would leave a file MARKn in the home
// directory of whoever ran it.
std::string hostile_name(const std::string& mark) {
  return "a$(cd&&>" + mark + "1)`cd&&>" + mark + "2`&cd&&>" + mark + "3|x";
}

TEST_F(SpreadRenderTest, OnThisMachineAloneTheStripsMakeTheSinglePicture) {
  fs::copy_file(EXAMPLE_SCENE, drive.work() / "CHESS.POV");
  lmd_test::ChildOutcome outcome =
      render(" +iCHESS.POV +oCHESS.TGA +w160 +h120 -a +q9 +ft -v +d +b30 +c +p +x", ":");
  ASSERT_TRUE(outcome.exited(0)) << outcome;
  EXPECT_NE(outcome.error_output.find("in 2 strips"), std::string::npos) << outcome;
  EXPECT_NE(outcome.error_output.find("(-d -p)"), std::string::npos) << outcome;
  expect_same_pixels(picture(drive.work() / "CHESS.TGA"), single_render("CHESS.POV", 160, 120));
  EXPECT_FALSE(fs::exists(drive.work() / "CHESS.TGA.tga"));
  expect_nothing_left();
}

TEST_F(SpreadRenderTest, APictureOfFewerRowsThanSlotsHasOneStripARow) {
  write_own_scene("OWN.POV");
  lmd_test::ChildOutcome outcome =
      render(" +iOWN.POV +oOWN.TGA +w40 +h2 -a +q9 +ft -v -d +b30 +c -p +x", "4/:");
  ASSERT_TRUE(outcome.exited(0)) << outcome;
  EXPECT_NE(outcome.error_output.find("rendered in 2 strips: local 2"), std::string::npos)
      << outcome;
  expect_same_pixels(picture(drive.work() / "OWN.TGA"), single_render("OWN.POV", 40, 2));
  expect_nothing_left();
}

TEST_F(SpreadRenderTest, DumpIsWrittenAsTheSamePixelsInPpm) {
  write_own_scene("OWN.POV");
  lmd_test::ChildOutcome outcome =
      render(" +iOWN.POV +oOWN.DMP +w64 +h48 -a +q9 +fd -v +d +b30 +c +p +x", "3/:");
  ASSERT_TRUE(outcome.exited(0)) << outcome;
  EXPECT_NE(outcome.error_output.find("rendered in 6 strips: local 6"), std::string::npos)
      << outcome;
  adapter::Picture single = single_render("OWN.POV", 64, 48);
  EXPECT_EQ(read_bytes(drive.work() / "OWN.DMP"), adapter::ppm_bytes(single));
  expect_nothing_left();
}

// The picture gets the mode POV-Ray's own file would have, after the umask.
TEST_F(SpreadRenderTest, ThePictureFollowsTheUmask) {
  write_own_scene("OWN.POV");
  const struct {
    mode_t umask;
    fs::perms mode;
  } cases[] = {{027, fs::perms(0640)}, {002, fs::perms(0664)}};
  for (const auto& c : cases) {
    const mode_t saved = umask(c.umask);
    lmd_test::ChildOutcome outcome =
        render(" +iOWN.POV +oOWN.TGA +w16 +h6 -a +q9 +ft -v -d -c -p", "2/:");
    umask(saved);
    ASSERT_TRUE(outcome.exited(0)) << outcome;
    EXPECT_EQ(fs::status(work / "OWN.TGA").permissions(), c.mode) << std::oct << c.umask;
    fs::remove(work / "OWN.TGA");
  }
}

TEST_F(SpreadRenderTest, ARelativeTemporaryDirectoryServes) {
  tmpdir = "../tmp";
  write_own_scene("OWN.POV");
  lmd_test::ChildOutcome outcome =
      render(" +iOWN.POV +oOWN.TGA +w32 +h12 -a +q9 +ft -v -d -c -p +x", ":");
  ASSERT_TRUE(outcome.exited(0)) << outcome;
  expect_same_pixels(picture(work / "OWN.TGA"), single_render("OWN.POV", 32, 12));
  expect_nothing_left();
}

// A killed render leaves its staging directory in TMPDIR: the next render removes those
// untouched for six hours, and nothing else of the same look.
TEST_F(SpreadRenderTest, AStagingDirectoryAKilledRenderLeftIsRemovedByTheNext) {
  struct Case {
    const char* name;
    bool directory;
    int hours_old;
    bool removed;
  };
  const Case cases[] = {
      {"lmd-spread-aB3dE9", true, 7, true},    // ours, stale
      {"lmd-spread-Zz09xy", true, 1, false},   // ours, a render may still run in it
      {"lmd-spread-aB3dE", true, 7, false},    // not mkdtemp's name
      {"lmd-spread-aB3-E9", true, 7, false},   // not mkdtemp's name
      {"lmd-spread-qQ7wW7", false, 7, false},  // a file, not a directory
      {"other-aB3dE9", true, 7, false},
  };
  for (const Case& c : cases) {
    const fs::path path = tmp() / c.name;
    if (c.directory) {
      fs::create_directories(path / "1");
      std::ofstream(path / "1" / "strip.tga") << "old";
    } else {
      std::ofstream(path) << "not a directory";
    }
    const auto when = fs::file_time_type::clock::now() - std::chrono::hours(c.hours_old);
    fs::last_write_time(path, when);
  }
  write_own_scene("OWN.POV");
  lmd_test::ChildOutcome outcome =
      render(" +iOWN.POV +oOWN.TGA +w32 +h12 -a +q9 +ft -v -d -c -p +x", ":");
  ASSERT_TRUE(outcome.exited(0)) << outcome;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(!fs::exists(tmp() / c.name), c.removed);
    std::error_code ignored;
    fs::remove_all(tmp() / c.name, ignored);
  }
  expect_nothing_left();
}

// Strips here work in a job directory of links to the scene's files, wherever they are.
TEST_F(SpreadRenderTest, ADirectoryWithBlanksIsFound) {
  work = drive.work() / "my scenes ";
  fs::create_directories(work);
  write_own_scene("OWN.POV");
  lmd_test::ChildOutcome outcome =
      render(" +iOWN.POV +oOWN.TGA +w32 +h12 -a +q9 +ft -v -d +b30 -c -p +x", ":");
  ASSERT_TRUE(outcome.exited(0)) << outcome;
  expect_same_pixels(picture(work / "OWN.TGA"), single_render("OWN.POV", 32, 12));
  expect_nothing_left();
}

// The only host does not answer: the render is rendered here, where POV-Ray fails on the
// broken scene as it would have anywhere; no picture, nothing left.
TEST_F(SpreadRenderTest, AHostThatDoesNotAnswerLeavesTheRenderHereAndABrokenOneNoPicture) {
  std::ofstream(drive.work() / "BROKEN.POV") << "sphere { 0, 1 pigment { colour Nowhere } }\n";
  const std::string hosts = "1/root@127.0.0.1:" + std::to_string(lmd_test::free_loopback_port());
  lmd_test::ChildOutcome outcome =
      render(" +iBROKEN.POV +oBROKEN.TGA +w32 +h24 -a +q9 +ft -v -d +b30 +c +p +x", hosts);
  EXPECT_TRUE(outcome.exited(1)) << outcome;
  EXPECT_NE(outcome.error_output.find("is left out of this render: ssh failed"), std::string::npos)
      << outcome;
  EXPECT_NE(outcome.error_output.find("no host of LMD_RENDER_HOSTS could be reached; rendering "
                                      "here"),
            std::string::npos)
      << outcome;
  EXPECT_NE(outcome.error_output.find("Parse Error"), std::string::npos) << outcome;
  for (const fs::directory_entry& entry : fs::directory_iterator(drive.work()))
    EXPECT_EQ(entry.path().filename().string().find("BROKEN.TGA"), std::string::npos)
        << entry.path() << ": a half-made picture";
  expect_nothing_left();
}

// A strip POV-Ray fails on every host: rendered here instead, with one line giving POV-Ray's
// first error once for all strips, and then as a plain render ends (here POV-Ray fails too,
// and says why in its own words).
TEST_F(SpreadRenderTest, AStripPovRayFailsEverywhereIsRenderedHere) {
  std::ofstream(drive.work() / "BROKEN.POV") << "sphere { 0, 1 pigment { colour Nowhere } }\n";
  const std::string options = " +iBROKEN.POV +oBROKEN.TGA +w32 +h24 -a +q9 +ft -v -d +b30 +c -p";
  spread_setting = "never";
  const lmd_test::ChildOutcome plain = render(options, ":");
  ASSERT_FALSE(plain.exited(0)) << plain;
  spread_setting = "always";
  for (const std::string hosts : {":", "2/:"}) {
    lmd_test::ChildOutcome outcome = render(options, hosts);
    EXPECT_EQ(outcome.status, plain.status) << outcome;
    const std::string said = "povray adapter: the spread render failed (POV-Ray failed on local: ";
    const size_t at = outcome.error_output.find(said);
    ASSERT_NE(at, std::string::npos) << outcome;
    const std::string line =
        outcome.error_output.substr(at, outcome.error_output.find('\n', at) - at);
    EXPECT_NE(line.find("Parse Error"), std::string::npos) << line;
    EXPECT_EQ(outcome.error_output.find("POV-Ray failed on", at + said.size()), std::string::npos)
        << outcome;
    EXPECT_EQ(outcome.error_output.find("could not be rendered"), std::string::npos) << outcome;
    EXPECT_FALSE(fs::exists(drive.work() / "BROKEN.TGA")) << outcome;
    expect_nothing_left();
  }
}

TEST_F(SpreadRenderTest, AHostileSceneNameRendersHereAndSpreadAndRunsNothing) {
  const std::string mark = "lmd_ran_" + std::to_string(getpid()) + "_";
  const std::string name = hostile_name(mark);
  write_own_scene(name + ".POV");
  adapter::Picture single = single_render(name + ".POV", 48, 36);
  for (const char* hosts : {"", ":"}) {
    lmd_test::ChildOutcome outcome = render(
        " +i" + name + ".POV +o" + name + ".TGA +w48 +h36 -a +q9 +ft -v +d +b30 +c +p +x", hosts);
    ASSERT_TRUE(outcome.exited(0)) << "hosts '" << hosts << "': " << outcome;
    EXPECT_EQ(outcome.error_output.find("in 2 strips") != std::string::npos, *hosts != '\0')
        << "hosts '" << hosts << "': " << outcome;
    expect_same_pixels(picture(drive.work() / (name + ".TGA")), single);
    fs::remove(drive.work() / (name + ".TGA"));
  }
  expect_nothing_ran(mark);
  expect_nothing_left();
}

// SIGTERM ends a spread render as it ends a single one: 128 + the signal, no picture,
// nothing left; not as a strip that could not be rendered.
TEST_F(SpreadRenderTest, ATerminatingSignalEndsItWithItsCode) {
  // About half a minute of parsing: long enough to stop, never for ever.
  std::ofstream(work / "SLOW.POV") << "#version 3.7;\n#declare I = 0;\n"
                                      "#while (I < 20000000) #declare I = I + 1; #end\n"
                                      "sphere { 0, 1 pigment { rgb 1 } }\n";
  std::ofstream(work / "LMD.CFG") << " +iSLOW.POV +oSLOW.TGA +w32 +h12 -a +ft -v -d -c -p";
  lmd_test::ChildOptions options;
  options.argv = {lmd_test::built_program("adapter/povray"), "lmd.cfg"};
  options.variables = {"LMD_POVRAY=/usr/bin/povray", "TMPDIR=" + tmp().string(),
                       "HOME=" + home().string(), "LMD_RENDER_HOSTS=2/:", "LMD_SPREAD=always"};
  options.directory = work;
  options.errors = drive.root() / "stderr.txt";
  lmd_test::ChildProcess adapter(options);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (read_bytes(drive.root() / "stderr.txt").find("in 4 strips") == std::string::npos &&
         std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  ASSERT_EQ(kill(adapter.pid(), SIGTERM), 0);
  lmd_test::ChildOutcome outcome = adapter.wait(std::chrono::seconds(60));
  EXPECT_TRUE(outcome.exited(128 + SIGTERM)) << outcome;
  EXPECT_EQ(outcome.error_output.find("could not be rendered"), std::string::npos) << outcome;
  EXPECT_FALSE(fs::exists(work / "SLOW.TGA"));
  expect_nothing_left();
}

// Running, not ended (a zombie counts as ended).
bool alive(pid_t pid) {
  std::string stat = read_bytes("/proc/" + std::to_string(pid) + "/stat");
  size_t paren = stat.rfind(')');
  return paren != std::string::npos && paren + 2 < stat.size() && stat[paren + 2] != 'Z';
}

// A killed adapter takes its strips here with it, however it is killed: GNU parallel gets a
// parent-death signal and so does each POV-Ray it starts.
TEST_F(SpreadRenderTest, StripsHereDoNotOutliveAKilledAdapter) {
  const fs::path stub = drive.root() / "povray";
  const fs::path mark = drive.root() / "strips_running";
  std::ofstream(stub) << "#!/bin/sh\necho $$ >> '" << mark.string()
                      << "'\nwhile :; do sleep 0.05; done\n";
  fs::permissions(stub, fs::perms::owner_all);
  std::ofstream(work / "OWN.POV") << "sphere { 0, 1 }\n";
  std::ofstream(work / "LMD.CFG") << " +iOWN.POV +oOWN.TGA +w32 +h12 -a +ft -v -d -c -p";
  for (int signal : {SIGKILL, SIGTERM}) {
    fs::remove(mark);
    lmd_test::ChildOptions options;
    options.argv = {lmd_test::built_program("adapter/povray"), "lmd.cfg"};
    options.variables = {"LMD_POVRAY=" + stub.string(), "TMPDIR=" + tmpdir,
                         "HOME=" + home().string(), "LMD_RENDER_HOSTS=2/:", "LMD_SPREAD=always"};
    options.directory = work;
    options.errors = drive.root() / "stderr.txt";
    lmd_test::ChildProcess adapter(options);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (read_bytes(mark).size() < 4 && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_FALSE(read_bytes(mark).empty()) << read_bytes(drive.root() / "stderr.txt");
    ASSERT_EQ(kill(adapter.pid(), signal), 0);
    adapter.wait(std::chrono::seconds(20));
    std::vector<pid_t> strips;
    std::ifstream pids(mark);
    for (pid_t pid; pids >> pid;) strips.push_back(pid);
    deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    for (pid_t pid : strips) {
      while (alive(pid) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      EXPECT_FALSE(alive(pid)) << "signal " << signal << ": strip " << pid << " still runs";
      if (alive(pid)) kill(pid, SIGKILL);
    }
    EXPECT_FALSE(fs::exists(work / "OWN.TGA"));
  }
}

// LMD_RENDER_HOSTS is checked before anything runs; an unusable TMPDIR is named.
TEST_F(SpreadRenderTest, BadHostsAndAnUnusableTemporaryDirectoryAreSaidInOneLine) {
  write_own_scene("OWN.POV");
  const std::string options = " +iOWN.POV +oOWN.TGA +w32 +h12 -a +q9 +ft -v -d -c -p";
  const std::string mark = (drive.root() / "proxy_ran").string();
  for (const std::string& hosts :
       {"ssh -o ProxyCommand=touch\\ " + mark + " h", "a;b"s, "$(touch " + mark + ")"}) {
    lmd_test::ChildOutcome outcome = render(options, hosts);
    EXPECT_TRUE(outcome.exited(1)) << hosts << ": " << outcome;
    EXPECT_NE(outcome.error_output.find("[N/][user@]host[:port]"), std::string::npos) << outcome;
    EXPECT_EQ(outcome.error_output.find("This should not happen"), std::string::npos) << outcome;
    EXPECT_FALSE(fs::exists(mark)) << hosts;
    EXPECT_FALSE(fs::exists(work / "OWN.TGA")) << hosts;
  }
  tmpdir = (drive.root() / "no such directory").string();
  lmd_test::ChildOutcome outcome = render(options, ":");
  EXPECT_TRUE(outcome.exited(1)) << outcome;
  EXPECT_NE(outcome.error_output.find("in TMPDIR (" + tmpdir + "): No such file or directory"),
            std::string::npos)
      << outcome;
}

// Names POV-Ray 3.7 cannot take on its command line: a scene so named, or one in a directory
// so named, renders spread, its include found.
TEST_F(SpreadRenderTest, NamesPovRayCannotTakeRenderToo) {
  write_own_scene("PLAIN.POV");
  const adapter::Picture single = single_render("PLAIN.POV", 48, 36);
  const char* awkward[] = {";", "#", "=", "[", "'", "\"", "\xc3\x9c", "?"};
  for (const std::string mark : awkward) {
    const std::string name = "a" + mark + "b.POV";
    fs::copy_file(work / "PLAIN.POV", work / name);
    lmd_test::ChildOutcome outcome =
        render(" +i" + name + " +oOUT.TGA +w48 +h36 -a +q9 +ft -v -d -c -p", ":");
    ASSERT_TRUE(outcome.exited(0)) << mark << ": " << outcome;
    EXPECT_NE(outcome.error_output.find("rendered in 2 strips"), std::string::npos)
        << mark << ": " << outcome;
    expect_same_pixels(picture(work / "OUT.TGA"), single);
    fs::remove(work / "OUT.TGA");
    fs::remove(work / name);
  }
  for (const std::string mark : {"#", "\xc3\x9c"}) {
    work = drive.work() / ("d" + mark + "r");
    fs::create_directories(work);
    write_own_scene("PLAIN.POV");
    lmd_test::ChildOutcome outcome =
        render(" +iPLAIN.POV +oOUT.TGA +w48 +h36 -a +q9 +ft -v -d -c -p", ":");
    ASSERT_TRUE(outcome.exited(0)) << mark << ": " << outcome;
    EXPECT_NE(outcome.error_output.find("rendered in 2 strips"), std::string::npos)
        << mark << ": " << outcome;
    expect_same_pixels(picture(work / "OUT.TGA"), single);
  }
  expect_nothing_left();
}

class SpreadOverSshTest : public SpreadRenderTest {
 protected:
  void SetUp() override {
    SpreadRenderTest::SetUp();
    if (IsSkipped()) return;
    sshd_ = std::make_unique<lmd_test::LocalSshd>();
    if (!sshd_->why_not().empty()) GTEST_SKIP() << "no second host: " << sshd_->why_not();
    variables.push_back(sshd_->path_variable());
  }
  std::unique_ptr<lmd_test::LocalSshd> sshd_;
};

TEST_F(SpreadOverSshTest, ASecondRealHostRendersAndADeadOneIsWorkedAround) {
  write_own_scene("OWN.POV");
  // Nothing here: every strip is rendered over ssh, with PARTS.INC sent along, and the
  // strips that the host that does not answer was given go to the other.
  const std::string hosts =
      "2/" + sshd_->login() + ",1/" + sshd_->login_to(lmd_test::free_loopback_port());
  lmd_test::ChildOutcome outcome =
      render(" +iOWN.POV +oOWN.TGA +w160 +h120 -a +q9 +ft -v +d +b30 +c +p +x", hosts);
  ASSERT_TRUE(outcome.exited(0)) << outcome;
  EXPECT_NE(outcome.error_output.find("rendered in 6 strips: " + sshd_->login() + " 6"),
            std::string::npos)
      << outcome;
  expect_same_pixels(picture(drive.work() / "OWN.TGA"), single_render("OWN.POV", 160, 120));
  expect_nothing_left();
}

// Whether a process named povray works in `directory` (the other host is this machine).
bool povray_runs_in(const fs::path& directory) {
  std::error_code error;
  for (const fs::directory_entry& entry : fs::directory_iterator("/proc", error)) {
    std::error_code gone;
    if (read_bytes(entry.path() / "comm") == "povray\n" &&
        fs::read_symlink(entry.path() / "cwd", gone) == directory)
      return true;
  }
  return false;
}

// GNU parallel's --cleanup removes a job's files on its host only once the job has ended:
// Ctrl-C must not leave the scene and the strips' directories in the host's home.
TEST_F(SpreadOverSshTest, AnInterruptLeavesNothingOnTheOtherHost) {
  // About half a minute of parsing: long enough to interrupt, never for ever.
  std::ofstream(work / "SLOW.POV") << "#version 3.7;\n#declare I = 0;\n"
                                      "#while (I < 20000000) #declare I = I + 1; #end\n"
                                      "sphere { 0, 1 pigment { rgb 1 } }\n";
  std::ofstream(work / "LMD.CFG") << " +iSLOW.POV +oSLOW.TGA +w32 +h12 -a +ft -v -d -c -p";
  lmd_test::ChildOptions options;
  options.argv = {lmd_test::built_program("adapter/povray"), "lmd.cfg"};
  options.variables = {"LMD_POVRAY=/usr/bin/povray", "TMPDIR=" + tmp().string(),
                       "HOME=" + home().string(),    "LMD_RENDER_HOSTS=1/" + sshd_->login(),
                       "LMD_SPREAD=always",          sshd_->path_variable()};
  options.directory = work;
  options.errors = drive.root() / "stderr.txt";
  lmd_test::ChildProcess adapter(options);
  // The remote home is root's: the strips' directory there has the name of ours here.
  fs::path remote;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (std::chrono::steady_clock::now() < deadline && adapter.running()) {
    for (const fs::directory_entry& entry : fs::directory_iterator(tmp()))
      remote = fs::path("/root") / entry.path().filename();
    std::error_code ignored;
    if (!remote.empty() && fs::exists(remote / "SLOW.POV", ignored)) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  ASSERT_TRUE(!remote.empty() && fs::exists(remote / "SLOW.POV"))
      << "the strip never reached the other host: " << read_bytes(drive.root() / "stderr.txt");
  // The files arrive before the strip starts: interrupted once POV-Ray parses there.
  while (std::chrono::steady_clock::now() < deadline && !povray_runs_in(remote))
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  ASSERT_TRUE(povray_runs_in(remote)) << read_bytes(drive.root() / "stderr.txt");
  ASSERT_EQ(kill(adapter.pid(), SIGINT), 0);
  lmd_test::ChildOutcome outcome = adapter.wait(std::chrono::seconds(60));
  EXPECT_TRUE(outcome.exited(2)) << outcome;
  EXPECT_FALSE(fs::exists(remote)) << remote << " was left on the other host";
  EXPECT_FALSE(fs::exists(work / "SLOW.TGA"));
  expect_nothing_left();
  std::error_code ignored;
  fs::remove_all(remote, ignored);
}

TEST_F(SpreadOverSshTest, AHostileSceneNameTravelsAndRunsNothingOnEitherSide) {
  const std::string mark = "lmd_ran_ssh_" + std::to_string(getpid()) + "_";
  const std::string name = hostile_name(mark);
  write_own_scene(name + ".POV");
  lmd_test::ChildOutcome outcome =
      render(" +i" + name + ".POV +o" + name + ".TGA +w48 +h36 -a +q9 +ft -v +d +b30 +c +p +x",
             "1/" + sshd_->login());
  ASSERT_TRUE(outcome.exited(0)) << outcome;
  EXPECT_NE(outcome.error_output.find("rendered in 2 strips: " + sshd_->login() + " 2"),
            std::string::npos)
      << outcome;
  expect_same_pixels(picture(drive.work() / (name + ".TGA")), single_render(name + ".POV", 48, 36));
  expect_nothing_ran(mark);
  expect_nothing_left();
}

// A login whose $SHELL is not a Bourne shell (fish, rc) would read the quotes GNU parallel
// puts around each switch otherwise: the jobs must not be run by it.
TEST_F(SpreadRenderTest, JobsAreNotRunByTheLoginsOwnShell) {
  const fs::path shell = drive.root() / "login_shell";
  const fs::path used = drive.root() / "login_shell_ran";
  std::ofstream(shell) << "#!/bin/sh\n: > '" << used.string() << "'\nexec /bin/sh \"$@\"\n";
  fs::permissions(shell, fs::perms::owner_all);
  lmd_test::LocalSshd sshd("SetEnv SHELL=" + shell.string() + "\n");
  if (!sshd.why_not().empty()) GTEST_SKIP() << "no second host: " << sshd.why_not();
  variables.push_back(sshd.path_variable());
  write_own_scene("OWN.POV");
  lmd_test::ChildOutcome outcome =
      render(" +iOWN.POV +oOWN.TGA +w32 +h12 -a +q9 +ft -v -d +b30 -c -p +x", "1/" + sshd.login());
  ASSERT_TRUE(outcome.exited(0)) << outcome;
  EXPECT_FALSE(fs::exists(used)) << "a job was run by the login's $SHELL";
  expect_same_pixels(picture(drive.work() / "OWN.TGA"), single_render("OWN.POV", 32, 12));
  expect_nothing_left();
}

// A scene's own copy of a standard include wins over POV-Ray's, on every host as in a plain
// render: the strips work where the scene's files are, which POV-Ray searches before its
// library paths.
TEST_F(SpreadOverSshTest, ASceneOwnCopyOfAStandardIncludeWinsEverywhere) {
  write_own_scene("OWN.POV");
  const adapter::Picture standard = single_render("OWN.POV", 48, 36);
  std::ofstream(work / "colors.inc") << "#declare White = rgb <0.2, 1, 0.3>;\n"
                                        "#declare Black = rgb <0.3, 0, 0.4>;\n";
  const adapter::Picture own = single_render("OWN.POV", 48, 36);
  ASSERT_NE(own.pixels, standard.pixels) << "the scene's colors.inc changes nothing";
  lmd_test::ChildOutcome outcome = render(" +iOWN.POV +oOWN.TGA +w48 +h36 -a +q9 +ft -v -d -c -p",
                                          "1/" + sshd_->login() + ",1/:");
  ASSERT_TRUE(outcome.exited(0)) << outcome;
  for (const std::string& host : {sshd_->login(), std::string("local")})
    EXPECT_NE(outcome.error_output.find(host + " "), std::string::npos)
        << host << " rendered no strip: " << outcome;
  expect_same_pixels(picture(work / "OWN.TGA"), own);
  expect_nothing_left();
}

TEST_F(SpreadOverSshTest, ASceneNamePovRayCannotTakeTravels) {
  write_own_scene("PLAIN.POV");
  const std::string name = "a;b#c=\xc3\x9c.POV";
  fs::copy_file(work / "PLAIN.POV", work / name);
  lmd_test::ChildOutcome outcome =
      render(" +i" + name + " +oOUT.TGA +w48 +h36 -a +q9 +ft -v -d -c -p", "1/" + sshd_->login());
  ASSERT_TRUE(outcome.exited(0)) << outcome;
  EXPECT_NE(outcome.error_output.find("rendered in 2 strips: " + sshd_->login() + " 2"),
            std::string::npos)
      << outcome;
  expect_same_pixels(picture(work / "OUT.TGA"), single_render("PLAIN.POV", 48, 36));
  expect_nothing_left();
}

}  // namespace
