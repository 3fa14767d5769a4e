// The costs of renders, in-process: what POV-Ray's statistics say, the estimates of a render
// here and spread and the decision they make, and the user's cache file that keeps them.
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "adapter/povray_times.h"
#include "adapter/spread/cost_cache.h"
#include "adapter/spread/spread_costs.h"
#include "adapter/spread/spread_worth.h"
#include "adapter/status_filter.h"
#include "tests/support/child_process.h"
#include "tests/support/immutable_directory.h"
#include "tests/support/temp_drive.h"

namespace {

namespace fs = std::filesystem;
using namespace adapter;

// The end of POV-Ray 3.7's statistics for a render, as it writes them.
constexpr const char* STATISTICS =
    "Parser Time\r\n"
    "  Parse Time:       0 hours  0 minutes  0 seconds (0.250 seconds)\r\n"
    "              using 1 thread(s) with 0.249 CPU-seconds total\r\n"
    "  Bounding Time:    0 hours  0 minutes  0 seconds (0.010 seconds)\r\n"
    "Pixels:            19200   Samples:               0   Smpls/Pxl: 0.00\r\n"
    "Rays:             207889   Saved:                64   Max Level: 5/5\r\n"
    "Render Time:\r\n"
    "  Photon Time:      0 hours  0 minutes  1 seconds (1.125 seconds)\r\n"
    "  Radiosity Time:   No radiosity\r\n"
    "  Trace Time:       0 hours  0 minutes  0 seconds (0.768 seconds)\r\n"
    "              using 15 thread(s) with 2.630 CPU-seconds total\r\n";

// The pieces of 7 bytes cut lines and numbers in the middle, so the finder must keep an unfinished
// line until the rest comes. Parse and bounding time count together: 0.250 + 0.010 = 0.26 s a
// render, twice. The seconds come from the brackets, not from the CPU-seconds line, and the last
// line of the text has the right words but no number and must add nothing.
TEST(PovrayTimesTest, EachPhaseIsSummedOverTheRendersFedInPieces) {
  PovrayTimesFinder finder;
  const std::string text = std::string(STATISTICS) + "POV-Ray finished\n" + STATISTICS +
                           "#debug says Trace Time: (nine seconds)\n";
  for (size_t at = 0; at < text.size(); at += 7) finder.feed(std::string_view(text).substr(at, 7));
  const PovrayTimes& times = finder.times();
  EXPECT_EQ(times.renders, 2);
  EXPECT_NEAR(times.parse, 2 * 0.26, 1e-9);
  EXPECT_NEAR(times.photons, 2 * 1.125, 1e-9);
  EXPECT_EQ(times.radiosity, 0);
  EXPECT_NEAR(times.trace, 2 * 0.768, 1e-9);
  EXPECT_EQ(times.pixels, 2 * 19200);
  EXPECT_EQ(times.rays, 2 * 207889);
}

// The progress line also speaks of 19200 pixels. The sum stays 19200, so just the statistics are
// counted, in either kind of output.
TEST(PovrayTimesTest, TheStatusFilterSumsThemOnATerminalAndOnALog) {
  for (StatusOutput output : {StatusOutput::terminal, StatusOutput::passthrough}) {
    StatusFilter filter(output);
    filter.feed("==== [Rendering...] ====\n", 0);
    filter.feed("0:00:01 Rendering 9600 of 19200 pixels (50%)\r", 10);
    filter.feed(STATISTICS, 20);
    filter.finish();
    EXPECT_EQ(filter.times().renders, 1);
    EXPECT_NEAR(filter.times().trace, 0.768, 1e-9);
    EXPECT_EQ(filter.times().pixels, 19200);
  }
}

// A scene that rendered 160x120 here in 2.6 s with 4 threads: 0.1 s start, 0.5 s parse,
// 2 s trace.
SceneCost small_scene(double radiosity = 0) {
  // After the key come the pixels, the threads, then start, parse, radiosity and trace in seconds.
  // Without radiosity they add up to 0.1 + 0.5 + 2.0 = 2.6 s.
  return SceneCost{"0123456789abcdef", 160 * 120, 4, 0.1, 0.5, radiosity, 2.0};
}

struct WorthCase {
  const char* what;
  int width, height, threads, strips, hosts, slots;
  std::optional<SceneCost> scene;
  // Nothing here means that no record exists, which differs from a recorded 0.0: an estimate then
  // takes 0.8 s a strip.
  std::optional<double> strip;  // the host list's record
  const char* setting;
  double here, spread;  // the estimates, when there is a scene record
  bool spreads;
};

// Here, the trace and the radiosity pass grow with the pixels and shrink with the threads:
// 1280x960 is 64 times 160x120, so 2 s become 128 s, and with start and parse 128.6 s. Spread,
// each round of strips costs a parse and the strip's own cost, and the trace is divided by the
// hosts, not by the slots. Six strips on three slots are two rounds: 2 * (0.5 + 0.2) + 2.0 / 3 =
// 2.07 s, less than 2.6 s, so it spreads.
TEST(SpreadWorthTest, EstimatesFromRecordedCostsDecide) {
  // The row with 8 threads shows how close it can be: 1.4 + 0.33 = 1.73 s spread against 1.6 s
  // here, so it stays. With radiosity the here estimate is 0.6 + 32 + 128 = 160.6 s, and the
  // spread one contains that whole sum, so it can never win. Without a scene record the size alone
  // decides: 320x240 stays, 640x480 spreads.
  const WorthCase cases[] = {
      {"three hosts share the trace", 160, 120, 4, 6, 3, 3, small_scene(), 0.2, "", 2.6,
       2 * 0.7 + 2.0 / 3, true},
      {"one host runs two jobs: the trace does not divide", 160, 120, 4, 4, 1, 2, small_scene(),
       0.2, "auto", 2.6, 2 * 0.7 + 2.0, false},
      {"a host list not measured: 0.8 s a strip",
       160,
       120,
       4,
       6,
       3,
       3,
       small_scene(),
       {},
       "",
       2.6,
       2 * 1.3 + 2.0 / 3,
       false},
      {"64 times the pixels", 1280, 960, 4, 6, 3, 3, small_scene(), 0.2, "", 128.6,
       2 * 0.7 + 128.0 / 3, true},
      {"twice the threads here halve the trace", 160, 120, 8, 6, 3, 3, small_scene(), 0.2, "", 1.6,
       2 * 0.7 + 1.0 / 3, false},
      {"the radiosity pass here counts as a render here; strips skip the pretrace", 1280, 960, 4, 6,
       3, 3, small_scene(0.5), 0.2, "", 160.6, 2 * 0.7 + 128.0 / 3 + 160.6, false},
      {"always spreads what the costs keep here", 160, 120, 4, 4, 1, 2, small_scene(), 0.2,
       "always", 2.6, 2 * 0.7 + 2.0, true},
      {"never keeps a big render here", 1280, 960, 4, 6, 3, 3, small_scene(), 0.2, "never", 128.6,
       2 * 0.7 + 128.0 / 3, false},
      {"without a scene record a small picture stays here",
       320,
       240,
       4,
       6,
       3,
       3,
       {},
       0.0,
       "",
       0,
       0,
       false},
      {"without a scene record 640x480 spreads", 640, 480, 4, 4, 1, 2, {}, 0.2, "", 0, 0, true},
  };
  for (const WorthCase& c : cases) {
    SCOPED_TRACE(c.what);
    SpreadCase render{c.width, c.height, c.threads, c.strips, c.hosts, c.slots, c.scene, {}};
    // The list's record is filled in only where the row has a figure, so that the row "a host list
    // not measured" reaches the default cost.
    if (c.strip) render.list = HostsCost{"fedcba9876543210", *c.strip};
    if (c.scene) {
      const SpreadEstimate estimate = estimate_spread(render);
      EXPECT_NEAR(estimate.here, c.here, 1e-9);
      EXPECT_NEAR(estimate.spread, c.spread, 1e-9);
    }
    std::string note;
    const std::string reason = reason_not_to_spread(render, c.setting, note);
    EXPECT_EQ(reason.empty(), c.spreads) << reason;
    EXPECT_EQ(note, "");
    // The setting never gives a reason of its own, without estimates, and a case without a scene
    // record has none to show.
    if (!c.spreads && c.scene && std::string(c.setting) != "never") {
      // One line with both estimates and the way to force it.
      EXPECT_EQ(reason.find('\n'), std::string::npos);
      char expected[96];
      // Rounded to a tenth, as the message prints them: the second row gives "about 3.4 s spread
      // against 2.6 s here".
      std::snprintf(expected, sizeof expected, "about %.1f s spread against %.1f s here", c.spread,
                    c.here);
      EXPECT_NE(reason.find(expected), std::string::npos) << reason;
      EXPECT_NE(reason.find("LMD_SPREAD=always"), std::string::npos) << reason;
    }
  }
}

// The figures are chosen so that auto spreads: 320x240 is four times the recorded pixels, so 8.6 s
// here against 2 * 0.5 + 8.0 / 3 = 3.67 s. A setting taken as never would give a reason instead of
// the empty text. The note shows the escape byte as text.
TEST(SpreadWorthTest, AnUnknownSettingIsSaidEscapedAndCountsAsAuto) {
  SpreadCase render{320, 240, 4, 6, 3, 3, small_scene(), HostsCost{"fedcba9876543210", 0.0}};
  std::string note;
  EXPECT_EQ(reason_not_to_spread(render, "al\x1bways", note), "");
  EXPECT_EQ(note, "LMD_SPREAD is 'al\\x1bways', not always, never or auto: taken as auto");
}

// A key is 16 lower-case hexadecimal digits, the form in which the cache file keeps it. The scene
// counts by its full path: CHESS.POV in /home/me/scenes and the absolute path with "/./" in it are
// the same scene, while another directory, antialiasing or quality gives another key.
TEST(CostKeysTest, ScenesByPathAndPixelCostHostListsByHosts) {
  const std::vector<std::string> plain{"+iCHESS.POV", "+w320", "+h240", "-a", "+q9"};
  const std::string key = scene_cost_key(plain, "/home/me/scenes");
  EXPECT_EQ(key.size(), 16u);
  EXPECT_EQ(key.find_first_not_of("0123456789abcdef"), std::string::npos);
  EXPECT_EQ(scene_cost_key({"+i/home/me/scenes/./CHESS.POV", "+w1280", "+h960", "-a", "+q9", "+WT2",
                            "+ft", "-d"},
                           "/elsewhere"),
            key)
      << "the size, the threads and the output do not change the key";
  EXPECT_NE(scene_cost_key({"+iCHESS.POV", "+a0.3", "+q9"}, "/home/me/scenes"), key);
  EXPECT_NE(scene_cost_key({"+iCHESS.POV", "-a", "+q5"}, "/home/me/scenes"), key);
  EXPECT_NE(scene_cost_key(plain, "/home/me"), key);
  // Without a scene there is nothing to key, and the empty text says so.
  EXPECT_EQ(scene_cost_key({"+w320"}, "/home/me"), "");

  std::vector<RenderHost> one{{"render1", 0, 0}, {":", 0, 0}};
  std::vector<RenderHost> two{{"render1", 0, 2}, {":", 0, 0}};
  EXPECT_NE(hosts_cost_key(one), hosts_cost_key(two));
  EXPECT_EQ(hosts_cost_key(one), hosts_cost_key({{"render1", 0, 0}, {":", 0, 0}}));

  // The processors this process may run on, which can be fewer than the machine has. Taking them
  // from the system keeps the test right on any machine: +WT3 gives 3, or less where fewer are
  // usable. A +WT without a readable number counts as all of them.
  cpu_set_t allowed;
  ASSERT_EQ(sched_getaffinity(0, sizeof allowed, &allowed), 0);
  const int processors = CPU_COUNT(&allowed);
  EXPECT_EQ(render_threads({"+WT1", "+w100"}), 1);
  EXPECT_EQ(render_threads({"+WT3", "+w100"}), std::min(3, processors));
  EXPECT_EQ(render_threads({"+WT4096", "+w100"}), processors) << "only the usable ones count";
  EXPECT_EQ(render_threads({"+WTx", "+w100"}), processors);
}

// A profile is of the scene as it is: its bytes and those of its includes, the switches that
// change what a pixel costs and the picture's shape; not its size at that shape.
TEST(CostKeysTest, AChangedSceneHasAProfileOfItsOwn) {
  lmd_test::TempDrive drive("profile_key");
  const std::string here = drive.work().string();
  std::ofstream(drive.work() / "X.POV") << "#include \"PARTS.INC\"\n";
  std::ofstream(drive.work() / "PARTS.INC") << "sphere { 0, 1 }\n";
  const std::vector<std::string> files{"X.POV", "PARTS.INC"};
  const std::vector<std::string> arguments{"+iX.POV", "-a", "+q9"};
  const std::string key = profile_key(arguments, here, files, 320, 240);
  ASSERT_EQ(key.size(), 16u);
  // 1280x960 and 320x240 are both 4 to 3, so they share a profile; 320x200 is 8 to 5 and does not.
  EXPECT_EQ(profile_key(arguments, here, files, 1280, 960), key) << "the same shape";
  EXPECT_NE(profile_key(arguments, here, files, 320, 200), key);
  EXPECT_NE(profile_key({"+iX.POV", "+a0.3", "+q9"}, here, files, 320, 240), key);
  EXPECT_NE(profile_key(arguments, here, {"X.POV"}, 320, 240), key);
  // One digit changes and the length stays, so the key has to follow the bytes of the include and
  // not its size.
  std::ofstream(drive.work() / "PARTS.INC") << "sphere { 0, 2 }\n";
  const std::string changed = profile_key(arguments, here, files, 320, 240);
  EXPECT_NE(changed, key) << "an include changed";
  std::ofstream(drive.work() / "X.POV", std::ios::app) << "// more\n";
  EXPECT_NE(profile_key(arguments, here, files, 320, 240), changed) << "the scene changed";
  EXPECT_EQ(profile_key({"-a"}, here, files, 320, 240), "");
  // Both figures after the name are part of a host's key, so a change to either starts a new speed
  // record.
  EXPECT_NE(host_speed_key({"render1", 0, 0}), host_speed_key({"render1", 22, 0}));
  EXPECT_NE(host_speed_key({"render1", 0, 0}), host_speed_key({"render1", 0, 2}));
}

// A file of version 1 is still read, but a single bad line makes the whole file count as unread;
// no half of it is kept.
TEST(CostRecordsTest, OnlyAWholeFileOfThisFormatIsRead) {
  const std::string good =
      "lumidesk spread costs 1\n"
      "scene 0123456789abcdef 19200 4 0.1000 0.5000 0.0000 2.0000\n"
      "hosts fedcba9876543210 0.2500\n";
  const std::optional<CostRecords> records = parse_cost_records(good);
  ASSERT_TRUE(records);
  ASSERT_EQ(records->scenes.size(), 1u);
  EXPECT_EQ(records->scenes[0].pixels, 19200);
  EXPECT_EQ(records->scenes[0].threads, 4);
  EXPECT_DOUBLE_EQ(records->scenes[0].trace, 2.0);
  ASSERT_EQ(records->hosts.size(), 1u);
  EXPECT_DOUBLE_EQ(records->hosts[0].strip, 0.25);
  // Written as the current version, which reads the same.
  const std::string written = format_cost_records(*records);
  // The first line differs, since the records are written as the current version, so the
  // comparison starts at its line end. The figures have four decimals in both and must agree to
  // the byte.
  EXPECT_EQ(written.substr(written.find('\n')), good.substr(good.find('\n')));
  EXPECT_EQ(format_cost_records(parse_cost_records(written).value()), written);

  // Besides damage, the rows hold figures and spelling that the writer would not produce: a later
  // version, capitals in a key, a negative time, nan, no pixels, a field too many, a strip cost
  // far too high, two blanks, an unknown kind of line and a file that is too long. Cutting 8
  // characters takes the last figure, its blank and the line end.
  const std::string bad[] = {
      "",
      "\x7f"
      "ELF garbage\n",
      "lumidesk spread costs 1",        // no line end
      good.substr(0, good.size() - 8),  // cut short
      "lumidesk spread costs 3\nscene 0123456789abcdef 19200 4 0.1 0.5 0.0 2.0\n",
      "lumidesk spread costs 1\nscene 0123456789ABCDEF 19200 4 0.1 0.5 0.0 2.0\n",
      "lumidesk spread costs 1\nscene 0123456789abcdef 19200 4 -0.1 0.5 0.0 2.0\n",
      "lumidesk spread costs 1\nscene 0123456789abcdef 19200 4 0.1 nan 0.0 2.0\n",
      "lumidesk spread costs 1\nscene 0123456789abcdef 0 4 0.1 0.5 0.0 2.0\n",
      "lumidesk spread costs 1\nscene 0123456789abcdef 19200 4 0.1 0.5 0.0 2.0 extra\n",
      "lumidesk spread costs 1\nhosts fedcba9876543210 1e300\n",
      "lumidesk spread costs 1\nhosts fedcba9876543210  0.25\n",
      "lumidesk spread costs 1\nsecret hunter2\n",
      "lumidesk spread costs 1\n" + std::string(40000, '#') + "\n",
  };
  for (const std::string& text : bad) EXPECT_FALSE(parse_cost_records(text)) << text.substr(0, 80);
}

// A scene's row-cost profile and the hosts' speeds: read back as written; a damaged record
// (a band too few or too many, a sum that is not the whole, a band beyond the whole, no
// speed) makes the file unread, as does a profile in a file of the first version.
TEST(CostRecordsTest, RowProfilesAndHostSpeedsReadBackAndDamagedOnesAreNot) {
  CostRecords records;
  RowProfile profile{"00000000000000aa", {}};
  // The shares must add up to the whole: 16 bands of 0.01 and 16 of 0.0525 give 0.16 + 0.84 = 1.
  // They also fit into four decimals, so they read back exactly.
  for (size_t b = 0; b < ROW_BANDS; ++b) profile.bands[b] = b < 16 ? 0.01 : 0.0525;
  remember(records, profile);
  remember(records, HostSpeed{"00000000000000bb", 0.5});
  remember(records, HostSpeed{"00000000000000cc", 1.5});
  const std::string text = format_cost_records(records);
  const std::optional<CostRecords> back = parse_cost_records(text);
  ASSERT_TRUE(back) << text;
  const RowProfile* read = find_profile(*back, "00000000000000aa");
  ASSERT_NE(read, nullptr);
  for (size_t b = 0; b < ROW_BANDS; ++b) EXPECT_DOUBLE_EQ(read->bands[b], profile.bands[b]);
  ASSERT_NE(find_speed(*back, "00000000000000cc"), nullptr);
  EXPECT_DOUBLE_EQ(find_speed(*back, "00000000000000cc")->speed, 1.5);
  EXPECT_EQ(find_profile(*back, "00000000000000ab"), nullptr) << "another scene's";

  // Takes the profile's line out of the written text, without its line end; it relies on the
  // speeds being written right after the profiles.
  const std::string rows =
      text.substr(text.find("rows "), text.find("\nspeed") - text.find("rows "));
  const std::string header = "lumidesk spread costs 2\n";
  // Cutting 6 characters removes the last band, 0.0525. Putting 0.5525 there raises the sum by 0.5
  // to 1.5, and 1.0100 is a band larger than the whole. The last row holds an undamaged profile,
  // under a version that has none.
  const std::string damaged[] = {
      header + rows + " 0.0100\n",                      // a band too many
      header + rows.substr(0, rows.rfind(' ')) + "\n",  // a band too few
      header + "rows 00000000000000aa" + std::string(32, 'x') + "\n",
      header + rows.substr(0, rows.size() - 6) + "0.5525\n",  // the sum is 1.5
      header + rows.substr(0, rows.size() - 6) + "1.0100\n",  // beyond the whole
      header + "speed 00000000000000bb 0.0000\n",
      header + "speed 00000000000000bb 5000.0000\n",
      "lumidesk spread costs 1\n" + rows + "\n",
  };
  for (const std::string& bad : damaged)
    EXPECT_FALSE(parse_cost_records(bad)) << bad.substr(0, 120);
  // A profile that would not read back is not kept.
  RowProfile half = profile;
  // Half of each band makes a sum of 0.5. The record is dropped, and the good one under the same
  // key stays: its first band is still 0.01 and not 0.005.
  for (double& band : half.bands) band /= 2;
  remember(records, half);
  EXPECT_DOUBLE_EQ(find_profile(records, "00000000000000aa")->bands[0], 0.01);
  // Fourteen ones and two digits make a key of 16 characters, different for each profile. Three
  // more are offered than are kept.
  for (int i = 0; i < int(PROFILES_KEPT) + 3; ++i)
    remember(records, RowProfile{std::string(14, '1') + std::to_string(10 + i), profile.bands});
  EXPECT_EQ(records.profiles.size(), PROFILES_KEPT);
}

TEST(CostRecordsTest, TheNewestAreKeptAndARecordIsReplacedByItsKey) {
  CostRecords records;
  // Six more than are kept, numbered from 0, so the numbers 0 to 5 fall out and the oldest left is
  // 6.
  for (int i = 0; i < int(SCENES_KEPT) + 6; ++i) {
    char key[17];
    std::snprintf(key, sizeof key, "%016x", i);
    remember(records, SceneCost{key, 100, 1, 0, 0, 0, double(i)});
  }
  ASSERT_EQ(records.scenes.size(), SCENES_KEPT);
  EXPECT_EQ(records.scenes.front().key, "0000000000000006");
  // A record under a known key takes the place of the old one and becomes the newest. The count
  // stays, 6 moves from the front to the back, and 7 is now the next to fall out.
  remember(records, SceneCost{"0000000000000006", 100, 1, 0, 0, 0, 99});
  ASSERT_EQ(records.scenes.size(), SCENES_KEPT);
  EXPECT_EQ(records.scenes.back().trace, 99);
  EXPECT_EQ(records.scenes.front().key, "0000000000000007");
  EXPECT_EQ(find_scene(records, "0000000000000006")->trace, 99);
  EXPECT_EQ(find_scene(records, "0000000000000005"), nullptr);
  // Figures that would not read back are not kept.
  remember(records, SceneCost{"00000000000000ff", 1L << 40, 1, 0, 0, 0, 1});
  // One figure out of range would make the whole file unread the next time, so such a record is
  // turned away before it is stored. The parse further down shows that the file stays readable.
  remember(records, SceneCost{"00000000000000fe", 100, 1, 0, 0, 0, 1e9});
  remember(records, HostsCost{"00000000000000fd", -1});
  EXPECT_EQ(find_scene(records, "00000000000000ff"), nullptr);
  EXPECT_EQ(find_scene(records, "00000000000000fe"), nullptr);
  EXPECT_EQ(find_hosts(records, "00000000000000fd"), nullptr);
  EXPECT_TRUE(parse_cost_records(format_cost_records(records)));
  for (int i = 0; i < int(HOST_LISTS_KEPT) + 1; ++i)
    remember(records, HostsCost{std::string(15, 'a') + "0123456789abcdef"[i % 16], double(i)});
  EXPECT_EQ(records.hosts.size(), HOST_LISTS_KEPT);
}

// XDG_CACHE_HOME and HOME of this process for a test, put back after it.
class CostCacheTest : public ::testing::Test {
 protected:
  // An unset variable is kept as no value, apart from one that is set but empty, so that TearDown
  // can restore either. With XDG_CACHE_HOME unset and HOME inside the test's drive, the cache of
  // the user who runs the tests is not touched.
  void SetUp() override {
    for (const char* name : {"XDG_CACHE_HOME", "HOME"}) {
      const char* value = std::getenv(name);
      saved_.push_back(value ? std::optional<std::string>(value) : std::nullopt);
    }
    fs::create_directories(home());
    setenv("HOME", home().c_str(), 1);
    unsetenv("XDG_CACHE_HOME");
  }
  void TearDown() override {
    // The same order as in SetUp, since the saved values are found by their position.
    const char* names[] = {"XDG_CACHE_HOME", "HOME"};
    for (size_t i = 0; i < saved_.size(); ++i)
      if (saved_[i])
        setenv(names[i], saved_[i]->c_str(), 1);
      else
        unsetenv(names[i]);
  }

  fs::path home() const { return drive.root() / "home"; }
  fs::path cache_file() const { return home() / ".cache" / "lumidesk" / "spread-costs"; }

  // The trace is the one figure that varies, so a test can tell by it which of two saves it reads
  // back.
  static CostRecords one_scene(double trace) {
    CostRecords records;
    remember(records, SceneCost{"0123456789abcdef", 19200, 4, 0.1, 0.5, 0, trace});
    return records;
  }

  lmd_test::TempDrive drive{"costs"};

 private:
  std::vector<std::optional<std::string>> saved_;
};

// An absolute XDG_CACHE_HOME comes first; a relative one is ignored and HOME is used. With HOME
// empty or unset there is no place for a cache: the path is empty, and saving to it fails without
// further effect.
TEST_F(CostCacheTest, WhereTheCacheIs) {
  EXPECT_EQ(cost_cache_path(), cache_file().string());
  setenv("XDG_CACHE_HOME", "/var/cache/me", 1);
  EXPECT_EQ(cost_cache_path(), "/var/cache/me/lumidesk/spread-costs");
  setenv("XDG_CACHE_HOME", "relative/cache", 1);
  EXPECT_EQ(cost_cache_path(), cache_file().string());
  setenv("HOME", "", 1);
  EXPECT_EQ(cost_cache_path(), "");
  unsetenv("HOME");
  EXPECT_EQ(cost_cache_path(), "");
  EXPECT_FALSE(save_cost_records(cost_cache_path(), one_scene(1)));
}

// A missing file reads as no records. Both directories that the save has to make, .cache and the
// one in it, are open to the owner alone. The loop at the end finds any temporary file that a save
// left beside the cache.
TEST_F(CostCacheTest, WrittenWholeInAPrivateDirectoryAndReadBack) {
  EXPECT_TRUE(load_cost_records(cost_cache_path()).scenes.empty()) << "no file yet";
  ASSERT_TRUE(save_cost_records(cost_cache_path(), one_scene(2.0)));
  EXPECT_EQ(fs::status(cache_file().parent_path()).permissions(), fs::perms::owner_all);
  EXPECT_EQ(fs::status(cache_file().parent_path().parent_path()).permissions(),
            fs::perms::owner_all);
  EXPECT_EQ(lmd_test::read_bytes(cache_file()), format_cost_records(one_scene(2.0)));
  const CostRecords back = load_cost_records(cost_cache_path());
  ASSERT_EQ(back.scenes.size(), 1u);
  EXPECT_DOUBLE_EQ(back.scenes[0].trace, 2.0);
  for (const fs::directory_entry& entry : fs::directory_iterator(cache_file().parent_path()))
    EXPECT_EQ(entry.path(), cache_file()) << "left behind";
}

// Each row puts something else in the cache's place. Loading must give no records, and the next
// save must put a regular file there, except over a directory, where it has to fail.
TEST_F(CostCacheTest, AFileNotToTrustIsNotReadAndIsReplaced) {
  ASSERT_TRUE(save_cost_records(cost_cache_path(), one_scene(2.0)));
  const std::string whole = lmd_test::read_bytes(cache_file());
  const fs::path elsewhere = drive.root() / "elsewhere";
  std::ofstream(elsewhere) << whole;
  struct Case {
    const char* what;
    void (*make)(const fs::path& file, const fs::path& elsewhere, const std::string& whole);
  };
  const Case cases[] = {
      {"garbage", [](const fs::path& file, const fs::path&,
                     const std::string&) { std::ofstream(file) << "\x01\x02 not a cache\n"; }},
      {"cut short",
       [](const fs::path& file, const fs::path&, const std::string& whole) {
         std::ofstream(file) << whole.substr(0, whole.size() - 5);
       }},
      {"a later version",
       [](const fs::path& file, const fs::path&, const std::string& whole) {
         // All but the first line is a good file, so nothing except the version can be the reason
         // for leaving it unread.
         std::ofstream(file) << "lumidesk spread costs 3\n" << whole.substr(whole.find('\n') + 1);
       }},
      {"a link to a good file elsewhere",
       [](const fs::path& file, const fs::path& elsewhere, const std::string&) {
         fs::create_symlink(elsewhere, file);
       }},
      {"a file of another user",
       [](const fs::path& file, const fs::path&, const std::string& whole) {
         std::ofstream(file) << whole;
         // Giving a file away needs privileges. Where that fails the file is removed, or it would
         // be a good file of the user's own and be read; the row then tests a missing file.
         if (chown(file.c_str(), geteuid() + 1, getegid()) != 0) fs::remove(file);
       }},
      {"unreadable: a directory", [](const fs::path& file, const fs::path&,
                                     const std::string&) { fs::create_directory(file); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove(cache_file());
    c.make(cache_file(), elsewhere, whole);
    EXPECT_TRUE(load_cost_records(cost_cache_path()).scenes.empty());
    // Looks at the entry itself and not at what a link points to, here and in the check for a
    // regular file below. Otherwise a link to a regular file would pass for a replaced one.
    const bool directory = fs::is_directory(fs::symlink_status(cache_file()));
    // The two must differ: the save succeeds exactly when no directory is in the way.
    EXPECT_NE(save_cost_records(cost_cache_path(), one_scene(3.0)), directory);
    if (directory) {
      fs::remove(cache_file());
      continue;
    }
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(cache_file())));
    EXPECT_EQ(load_cost_records(cost_cache_path()).scenes.at(0).trace, 3.0);
  }
  // Had the save written through the link, this file would now hold the record with 3.0 s.
  EXPECT_EQ(lmd_test::read_bytes(elsewhere), whole) << "the link was followed";
}

// Here the directory of the cache is a link. The save must leave the target empty, and a good file
// put there afterwards must not be read, although its path leads to it.
TEST_F(CostCacheTest, ADirectoryNotOwnIsNotUsed) {
  const fs::path target = drive.root() / "other";
  fs::create_directories(home() / ".cache");
  fs::create_directories(target);
  fs::create_directory_symlink(target, cache_file().parent_path());
  EXPECT_FALSE(save_cost_records(cost_cache_path(), one_scene(2.0)));
  EXPECT_TRUE(fs::is_empty(target));
  std::ofstream(target / "spread-costs") << format_cost_records(one_scene(2.0));
  EXPECT_TRUE(load_cost_records(cost_cache_path()).scenes.empty());
}

// An immutable directory is used because file permissions would not stop a test run as root.
// Recording a render gives no error to its caller, so the checks are that no cache directory
// appears and that the next decision finds no scene record.
TEST_F(CostCacheTest, AReadOnlyHomeKeepsNothingAndFailsNothing) {
  lmd_test::ImmutableDirectory read_only(home());
  if (!read_only.set()) GTEST_SKIP() << "chattr +i is not allowed here";
  EXPECT_FALSE(save_cost_records(cost_cache_path(), one_scene(2.0)));
  PovrayTimes times{0.5, 0, 0, 2.0, 19200, 1};
  record_render_here({"+iX.POV", "+w160", "+h120"}, "/scenes", 3.0, times);
  EXPECT_FALSE(fs::exists(home() / ".cache"));
  EXPECT_FALSE(spread_case({"+iX.POV"}, "/scenes", 160, 120, {{":", 0, 0}}).scene);
}

TEST_F(CostCacheTest, RendersAreRecordedForTheNextDecision) {
  const std::vector<std::string> arguments{"+iX.POV", "+w160", "+h120", "-a", "+WT1"};
  const std::vector<RenderHost> hosts{{":", 0, 2}};
  // Four strips, two at a time on one host: 2 s of parse and 8 s of trace over all strips
  // in 10 s.
  record_spread_render(arguments, "/scenes", hosts, 4, 10.0, {2.0, 0, 0, 8.0, 19200, 4});
  SpreadCase render = spread_case(arguments, "/scenes", 160, 120, hosts);
  EXPECT_EQ(render.slots, 2);
  EXPECT_EQ(render.strips, 4) << "shrinking strips, two a slot";
  EXPECT_EQ(spread_case(arguments, "/scenes", 160, 120, hosts, true).strips, 2)
      << "with a row-cost profile, one a slot";
  EXPECT_EQ(render.hosts, 1);
  EXPECT_EQ(render.threads, 1);
  ASSERT_TRUE(render.list);
  EXPECT_NEAR(render.list->strip, (10.0 - 8.0 / 2) / 2 - 0.5, 1e-3);
  ASSERT_TRUE(render.scene) << "a first record of the scene from the spread render";
  EXPECT_NEAR(render.scene->parse, 0.5, 1e-3);
  EXPECT_NEAR(render.scene->trace, 4.0, 1e-3) << "two strips at once shared the cores";

  // A render here replaces what the spread render guessed.
  record_render_here(arguments, "/scenes", 3.0, {0.25, 0.25, 0, 2.0, 19200, 1});
  render = spread_case(arguments, "/scenes", 160, 120, hosts);
  ASSERT_TRUE(render.scene);
  EXPECT_NEAR(render.scene->parse, 0.5, 1e-3);
  EXPECT_NEAR(render.scene->trace, 2.0, 1e-3);
  EXPECT_NEAR(render.scene->start, 0.5, 1e-3);

  // What says nothing reliable leaves the records as they are.
  const std::string before = lmd_test::read_bytes(cache_file());
  record_spread_render(arguments, "/scenes", hosts, 4, 1.0, {2.0, 0, 0, 8.0, 19200, 5});
  record_spread_render(arguments, "/scenes", hosts, 4, 1.0, {2.0, 0, 1.0, 8.0, 19200, 4});
  record_render_here(arguments, "/scenes", 1.0, {0.25, 0, 0, 2.0, 19200, 0});
  record_render_here({"+w160"}, "/scenes", 1.0, {0.25, 0, 0, 2.0, 19200, 1});
  EXPECT_EQ(lmd_test::read_bytes(cache_file()), before);
}

}  // namespace
