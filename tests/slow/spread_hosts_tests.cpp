// Spread renders over real separate hosts: network namespaces, each with its own sshd and
// home, reached over ssh as any other machine would be. Hosts fail at chosen moments (their
// sshd killed while a strip comes back, their link down while a strip renders) and the
// picture must still be whole and equal to a plain render, within a bounded time.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "adapter/spread/cost_cache.h"
#include "adapter/spread/profile_plan.h"
#include "adapter/spread/spread_costs.h"
#include "adapter/spread/tga_image.h"
#include "tests/support/namespace_hosts.h"
#include "tests/support/spread_fixture.h"

namespace {

namespace fs = std::filesystem;
using lmd_test::NamespaceHostSetup;

// A host whose POV-Ray rendered its strip but sends back only part of it: then every
// process of the host ends at once, or the job ends well all the same.
constexpr const char* DIES_WHILE_RETURNING =
    "#!/bin/sh\n"
    "/usr/bin/povray \"$@\" > strip.part || exit\n"
    "head -c 300 strip.part\n"
    "for pid in $(ip netns pids \"$(ip netns identify $$)\"); do kill -9 \"$pid\"; done\n";
constexpr const char* RETURNS_PART_AND_ENDS_WELL =
    "#!/bin/sh\n"
    "/usr/bin/povray \"$@\" > strip.part || exit\n"
    "head -c 300 strip.part\n";

// A host whose link goes down as its first strip starts, and never comes back.
constexpr const char* LINK_DOWN_WHILE_RENDERING =
    "#!/bin/sh\n"
    "ip link set eth0 down\n"
    "exec /usr/bin/povray \"$@\"\n";

// A host that answers but whose POV-Ray never ends a strip: keep-alives cannot see it.
constexpr const char* NEVER_ENDS = "#!/bin/sh\nexec sleep 600\n";

// Added to the scene of our own: an image map beside it, which must travel too.
constexpr const char* RADIOSITY_SCENE = "/usr/share/povray-3.7/scenes/radiosity/cornell.pov";

constexpr const char* IMAGE_MAP =
    "plane { z, 3 pigment { image_map { tga \"MAP.TGA\" } scale 4 translate <-2, 0, 0> } }\n";

// A host with `text` as its program `name`.
NamespaceHostSetup running(const std::string& name, const std::string& text) {
  NamespaceHostSetup setup;
  setup.programs[name] = text;
  return setup;
}

class SpreadHostsTest : public lmd_test::SpreadRenderTest {
 protected:
  void make_hosts(const std::vector<NamespaceHostSetup>& setups) {
    hosts_ = std::make_unique<lmd_test::NamespaceHosts>(setups);
    if (!hosts_->why_not().empty()) GTEST_SKIP() << "no namespace hosts: " << hosts_->why_not();
    variables.push_back(hosts_->path_variable());
  }

  std::string host_list() const {
    std::string list;
    for (size_t i = 0; i < hosts_->size(); ++i) {
      if (i) list += ',';
      list += hosts_->login(i);
    }
    return list;
  }

  void write_mapped_scene() {
    write_own_scene("OWN.POV");
    std::ofstream(work / "OWN.POV", std::ios::app) << IMAGE_MAP;
    adapter::Picture map{4, 4, 3, {}};
    for (int i = 0; i < 48; ++i) map.pixels.push_back(static_cast<uint8_t>(i * 37 % 256));
    std::ofstream(work / "MAP.TGA", std::ios::binary) << adapter::tga_bytes(map);
  }

  // Nothing the render sent is left in the home of host `i`.
  void expect_nothing_on_host(size_t i) {
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(hosts_->home(i), error))
      ADD_FAILURE() << entry.path().filename() << " was left on host " << i + 1;
    EXPECT_FALSE(error) << "host " << i + 1 << "'s home: " << error.message();
  }

  // The scene of our own over two hosts, the first with `program` in place of the real one:
  // the second renders every strip and the picture is whole and equal.
  void expect_the_second_host_renders_all(const std::pair<std::string, std::string>& program) {
    make_hosts({running(program.first, program.second), {}});
    if (IsSkipped()) return;
    write_mapped_scene();
    lmd_test::ChildOutcome outcome =
        render(" +iOWN.POV +oOWN.TGA +w96 +h72 -a +q9 +ft -v -d -c -p", host_list());
    ASSERT_TRUE(outcome.exited(0)) << outcome;
    EXPECT_NE(outcome.error_output.find(hosts_->login(1) + " 4"), std::string::npos) << outcome;
    lmd_test::expect_same_pixels(picture(work / "OWN.TGA"), single_render("OWN.POV", 96, 72));
    expect_nothing_on_host(1);
    expect_nothing_left();
  }

  std::unique_ptr<lmd_test::NamespaceHosts> hosts_;
};

// The mean difference of two pictures' channels, 0 to 255.
double mean_difference(const adapter::Picture& a, const adapter::Picture& b) {
  EXPECT_EQ(a.pixels.size(), b.pixels.size());
  if (a.pixels.empty() || a.pixels.size() != b.pixels.size()) return 255;
  double sum = 0;
  for (size_t i = 0; i < a.pixels.size(); ++i) sum += std::abs(int(a.pixels[i]) - int(b.pixels[i]));
  return sum / double(a.pixels.size());
}

TEST_F(SpreadHostsTest, ThreeHostsGiveThePlainPicture) {
  make_hosts({{}, {}, {}});
  if (IsSkipped()) return;
  fs::copy_file(lmd_test::EXAMPLE_SCENE, work / "CHESS.POV");
  write_mapped_scene();
  struct Case {
    const char* scene;
    const char* output;
  } cases[] = {{"CHESS.POV", "CHESS.TGA"}, {"OWN.POV", "OWN.TGA"}};
  for (const Case& c : cases) {
    lmd_test::ChildOutcome outcome = render(std::string(" +i") + c.scene + " +o" + c.output +
                                                " +w160 +h120 -a +q9 +ft -v -d +b30 +c -p",
                                            host_list());
    ASSERT_TRUE(outcome.exited(0)) << c.scene << ": " << outcome;
    for (size_t i = 0; i < hosts_->size(); ++i)
      EXPECT_NE(outcome.error_output.find(hosts_->login(i)), std::string::npos)
          << c.scene << ": host " << i + 1 << " rendered no strip: " << outcome;
    lmd_test::expect_same_pixels(picture(work / c.output), single_render(c.scene, 160, 120));
    for (size_t i = 0; i < hosts_->size(); ++i) expect_nothing_on_host(i);
  }
  expect_nothing_left();
}

// Its strip rendered, but only part of it came back: the strip is rendered elsewhere.
TEST_F(SpreadHostsTest, AHostThatDiesAfterItsStripRenderedLosesNothing) {
  expect_the_second_host_renders_all({"povray", DIES_WHILE_RETURNING});
}

TEST_F(SpreadHostsTest, AStripThatComesBackShortIsRenderedElsewhere) {
  expect_the_second_host_renders_all({"povray", RETURNS_PART_AND_ENDS_WELL});
}

// A silent host costs the keep-alive's bound, not the render; wait() fails the test past it.
TEST_F(SpreadHostsTest, AHostWhoseLinkGoesDownCostsABoundedWait) {
  make_hosts({running("povray", LINK_DOWN_WHILE_RENDERING), {}});
  if (IsSkipped()) return;
  write_mapped_scene();
  std::ofstream(work / "LMD.CFG") << " +iOWN.POV +oOWN.TGA +w96 +h72 -a +q9 +ft -v -d -c -p";
  lmd_test::ChildOptions options;
  options.argv = {lmd_test::built_program("adapter/povray"), "lmd.cfg"};
  options.variables = {"LMD_POVRAY=/usr/bin/povray",      "TMPDIR=" + tmpdir,
                       "HOME=" + home().string(),         "LMD_SPREAD=always",
                       "LMD_RENDER_HOSTS=" + host_list(), hosts_->path_variable()};
  options.directory = work;
  options.errors = drive.root() / "stderr.txt";
  lmd_test::ChildProcess adapter(options);
  lmd_test::ChildOutcome outcome = adapter.wait(std::chrono::seconds(60));
  ASSERT_TRUE(outcome.exited(0)) << outcome;
  EXPECT_NE(outcome.error_output.find(hosts_->login(1) + " 4"), std::string::npos) << outcome;
  lmd_test::expect_same_pixels(picture(work / "OWN.TGA"), single_render("OWN.POV", 96, 72));
  expect_nothing_on_host(1);
  expect_nothing_left();
}

// Its strip is given up after a time measured by the strips the other host rendered.
TEST_F(SpreadHostsTest, AHostThatNeverEndsAStripCostsABoundedWait) {
  expect_the_second_host_renders_all({"povray", NEVER_ENDS});
}

// No host could be reached, by an address where nothing answers or hosts that are dead: the
// picture is rendered here, with one line, after one line for each host.
TEST_F(SpreadHostsTest, EveryHostUnreachableRendersHere) {
  write_own_scene("OWN.POV");
  const std::string options = " +iOWN.POV +oOWN.TGA +w64 +h48 -a +q9 +ft -v -d -c -p";
  lmd_test::ChildOutcome outcome = render(options, "127.0.0.1:1");
  ASSERT_TRUE(outcome.exited(0)) << outcome;
  EXPECT_NE(outcome.error_output.find("127.0.0.1:1 is left out of this render: ssh failed"),
            std::string::npos)
      << outcome;
  EXPECT_NE(outcome.error_output.find("no host of LMD_RENDER_HOSTS could be reached; rendering "
                                      "here"),
            std::string::npos)
      << outcome;
  lmd_test::expect_same_pixels(picture(work / "OWN.TGA"), single_render("OWN.POV", 64, 48));
  fs::remove(work / "OWN.TGA");

  make_hosts({{}, {}});
  if (IsSkipped()) return;
  for (size_t i = 0; i < hosts_->size(); ++i) hosts_->kill_host(i);
  outcome = render(options, host_list());
  ASSERT_TRUE(outcome.exited(0)) << outcome;
  // Each dead host said once, in one line with what ssh said, and ssh's own lines kept back.
  for (size_t i = 0; i < hosts_->size(); ++i) {
    const std::string said =
        hosts_->login(i) + " is left out of this render: ssh failed (ssh: connect to host";
    const size_t at = outcome.error_output.find(said);
    EXPECT_NE(at, std::string::npos) << outcome;
    EXPECT_EQ(outcome.error_output.find(said, at + 1), std::string::npos) << outcome;
  }
  EXPECT_EQ(outcome.error_output.find("\nssh:"), std::string::npos) << outcome;
  EXPECT_NE(outcome.error_output.find("could be reached; rendering here"), std::string::npos)
      << outcome;
  lmd_test::expect_same_pixels(picture(work / "OWN.TGA"), single_render("OWN.POV", 64, 48));
  expect_nothing_left();
}

// Each strip's own pretrace sees only its rows, which showed as bands at the strip edges.
// Radiosity samples are reused in the order they are gathered, so no sharing makes a spread
// render equal a plain one; with one thread (POV-Ray's threads gather in no fixed order) it
// must come at least twice as close to it as strips that each do their own radiosity.
TEST_F(SpreadHostsTest, ARadiositySceneSpreadHasNoBands) {
  if (!fs::exists(RADIOSITY_SCENE)) GTEST_SKIP() << RADIOSITY_SCENE << " is not installed";
  make_hosts({{}, {}});
  if (IsSkipped()) return;
  fs::copy_file(RADIOSITY_SCENE, work / "CORNELL.POV");
  lmd_test::ChildOutcome outcome =
      render(" +iCORNELL.POV +oCORNELL.TGA +w160 +h160 -a +q9 +WT1 +ft -v -d -c -p", host_list());
  ASSERT_TRUE(outcome.exited(0)) << outcome;
  ASSERT_NE(outcome.error_output.find("rendered in 4 strips"), std::string::npos) << outcome;
  const adapter::Picture spread = picture(work / "CORNELL.TGA");
  const std::vector<std::string> plainly{"+iCORNELL.POV", "+w160", "+h160", "-a", "+q9", "+WT1"};
  const adapter::Picture plain = povray_picture(plainly);
  adapter::Picture banded = plain;
  const size_t row = size_t(plain.width * plain.bytes_per_pixel);
  for (int first = 1; first <= 160; first += 40) {
    std::vector<std::string> strip_switches = plainly;
    strip_switches.push_back("+sr" + std::to_string(first));
    strip_switches.push_back("+er" + std::to_string(first + 39));
    const adapter::Picture strip = povray_picture(strip_switches);
    ASSERT_EQ(strip.pixels.size(), banded.pixels.size());
    std::copy_n(strip.pixels.begin() + long(size_t(first - 1) * row), 40 * row,
                banded.pixels.begin() + long(size_t(first - 1) * row));
  }
  EXPECT_LE(2 * mean_difference(spread, plain), mean_difference(banded, plain)) << outcome;
}

// A host has its own files at the paths of this machine's, such as the scene's directory.
// Strips read only what was sent: a file the scene reads that was not sent (named by a
// computed string, which no scan sees, or a link that leads out of the directory) never
// comes from a host's own copy. The render is made here, where the scene has it, with one
// line saying why.
TEST_F(SpreadHostsTest, StripsReadOnlyWhatWasSentNeverAHostsOwnFile) {
  constexpr const char* RED = "#declare Key = rgb <0.9, 0.1, 0.1>;\n";
  constexpr const char* GREEN = "#declare Key = rgb <0.1, 0.9, 0.1>;\n";
  NamespaceHostSetup own;
  own.own_directory = work.string();
  own.own_files = {{"KEY.INC", GREEN}, {"LINKED.INC", GREEN}};
  make_hosts({own, {}});
  if (IsSkipped()) return;
  fs::create_directories(drive.root() / "elsewhere");
  std::ofstream(drive.root() / "elsewhere" / "KEY.INC") << RED;
  std::ofstream(work / "KEY.INC") << RED;
  fs::create_symlink(drive.root() / "elsewhere" / "KEY.INC", work / "LINKED.INC");
  struct Case {
    const char* include;
    const char* said;  // the one line
  } cases[] = {
      {"concat(\"KEY\", \".INC\")", "the spread render failed (POV-Ray failed on "},
      {"\"LINKED.INC\"", "the scene reads LINKED.INC, which is outside its directory"},
  };
  for (const Case& c : cases) {
    std::ofstream(work / "KEYED.POV") << "#version 3.7;\n#include " << c.include
                                      << "\ncamera { location <0, 0, -3> look_at 0 }\n"
                                         "light_source { <2, 4, -3> rgb 1 }\n"
                                         "sphere { 0, 1 pigment { Key } }\n";
    const adapter::Picture plain = single_render("KEYED.POV", 48, 36);
    lmd_test::ChildOutcome outcome =
        render(" +iKEYED.POV +oKEYED.TGA +w48 +h36 -a +q9 +ft -v -d -c -p", host_list());
    ASSERT_TRUE(outcome.exited(0)) << c.include << ": " << outcome;
    const size_t said = outcome.error_output.find(c.said);
    EXPECT_NE(said, std::string::npos) << c.include << ": " << outcome;
    EXPECT_EQ(outcome.error_output.find("rendered in"), std::string::npos) << outcome;
    EXPECT_EQ(outcome.error_output.find("POV-Ray failed on", said + 40), std::string::npos)
        << c.include << ": the failure said more than once: " << outcome;
    lmd_test::expect_same_pixels(picture(work / "KEYED.TGA"), plain);
    for (size_t i = 0; i < hosts_->size(); ++i) expect_nothing_on_host(i);
    fs::remove(work / "KEYED.TGA");
  }
  expect_nothing_left();
}

// POV-Ray on a host, noting each strip's rows (+srA +erB) in a file beside itself.
constexpr const char* NOTES_STRIPS =
    "#!/bin/sh\n"
    "for word; do case $word in +sr*|+er*) printf '%s ' \"$word\" >>/usr/local/bin/strips;; esac; "
    "done\n"
    "echo >>/usr/local/bin/strips\n"
    "exec /usr/bin/povray \"$@\"\n";

// The strips host `i` was given so far, one "+srA +erB " a line.
std::vector<adapter::Strip> strips_of(const lmd_test::NamespaceHosts& hosts, size_t i) {
  std::ifstream notes(hosts.home(i).parent_path() / "usr/local/bin/strips");
  std::vector<adapter::Strip> strips;
  for (std::string line; std::getline(notes, line);) {
    adapter::Strip strip{};
    if (std::sscanf(line.c_str(), "+sr%d +er%d", &strip.first_row, &strip.last_row) == 2)
      strips.push_back(strip);
  }
  return strips;
}

// A first render leaves the scene's row costs and the hosts' speeds; the second is cut by
// them into one strip a host, of equal expected time for each host's speed: the host of one
// core gets less of the picture than the one of three. Both pictures equal a plain render.
TEST_F(SpreadHostsTest, TheSecondRenderIsOneStripAHostSizedToItsSpeed) {
  NamespaceHostSetup slow, fast;
  slow.programs["povray"] = fast.programs["povray"] = NOTES_STRIPS;
  slow.cores = "0";
  fast.cores = "1-3";
  make_hosts({slow, fast});
  if (IsSkipped()) return;
  variables.push_back("XDG_CACHE_HOME=" + (drive.root() / "cache").string());
  fs::copy_file(lmd_test::EXAMPLE_SCENE, work / "CHESS.POV");
  const std::string options = " +iCHESS.POV +oCHESS.TGA +w160 +h120 -a +q9 +ft -v -d -c -p";
  const adapter::Picture plain = single_render("CHESS.POV", 160, 120);
  lmd_test::ChildOutcome first = render(options, host_list());
  ASSERT_TRUE(first.exited(0)) << first;
  EXPECT_EQ(first.error_output.find("cut by what its rows cost"), std::string::npos) << first;
  lmd_test::expect_same_pixels(picture(work / "CHESS.TGA"), plain);
  const size_t before[] = {strips_of(*hosts_, 0).size(), strips_of(*hosts_, 1).size()};
  EXPECT_GT(before[0] + before[1], 2u) << first;

  lmd_test::ChildOutcome second = render(options, host_list());
  ASSERT_TRUE(second.exited(0)) << second;
  EXPECT_NE(second.error_output.find("in 2 strips on 2 hosts, cut by what its rows cost"),
            std::string::npos)
      << second;
  lmd_test::expect_same_pixels(picture(work / "CHESS.TGA"), plain);
  const adapter::CostRecords records =
      adapter::load_cost_records((drive.root() / "cache/lumidesk/spread-costs").string());
  ASSERT_EQ(records.profiles.size(), 1u);
  std::vector<double> costs;
  for (size_t i = 0; i < 2; ++i) {
    const std::vector<adapter::Strip> strips = strips_of(*hosts_, i);
    ASSERT_EQ(strips.size(), before[i] + 1) << "host " << i + 1 << ": " << second;
    costs.push_back(adapter::strip_cost(records.profiles[0].bands, 120, strips.back()));
  }
  EXPECT_LT(costs[0], costs[1]) << "the host of one core got as much as the one of three";
  const adapter::HostSpeed* slow_speed =
      adapter::find_speed(records, adapter::host_speed_key({hosts_->login(0), 0, 0}));
  const adapter::HostSpeed* fast_speed =
      adapter::find_speed(records, adapter::host_speed_key({hosts_->login(1), 0, 0}));
  ASSERT_TRUE(slow_speed && fast_speed);
  EXPECT_LT(slow_speed->speed, fast_speed->speed);
  expect_nothing_left();
}

// What a killed render left on a host goes with the next render there: only the adapter's
// own staging directories, by their name, and only those long untouched.
TEST_F(SpreadHostsTest, AStaleStagingDirectoryIsRemovedByTheNextRender) {
  make_hosts({{}});
  if (IsSkipped()) return;
  write_own_scene("OWN.POV");
  const fs::path home = hosts_->home(0);
  const auto long_ago = fs::file_time_type::clock::now() - std::chrono::hours(7);
  struct Entry {
    const char* name;
    bool old;
    bool removed;
  } entries[] = {{"lmd-spread-Ab12Cd", true, true},
                 {"lmd-spread-Ef34Gh", false, false},
                 {"lmd-spread-Ij56Kl7", true, false},
                 {"my-lmd-spread-Mn78Op", true, false}};
  for (const Entry& entry : entries) {
    fs::create_directories(home / entry.name / "1");
    std::ofstream(home / entry.name / "1" / "SCENE.POV") << "// left\n";
    if (entry.old) fs::last_write_time(home / entry.name, long_ago);
  }
  lmd_test::ChildOutcome outcome =
      render(" +iOWN.POV +oOWN.TGA +w32 +h12 -a +q9 +ft -v -d -c -p", host_list());
  ASSERT_TRUE(outcome.exited(0)) << outcome;
  for (const Entry& entry : entries)
    EXPECT_EQ(fs::exists(home / entry.name), !entry.removed) << entry.name;
}

}  // namespace
