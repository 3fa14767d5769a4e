// The parts of a spread render, in-process: the host list, the strips, GNU parallel's job
// log, which renders are spread and with what switches, and TGA strips put together.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "adapter/option_translation.h"
#include "adapter/spread/job_log.h"
#include "adapter/spread/profile_plan.h"
#include "adapter/spread/render_hosts.h"
#include "adapter/spread/scene_files.h"
#include "adapter/spread/spread_options.h"
#include "adapter/spread/spread_worth.h"
#include "adapter/spread/strip_assembly.h"
#include "adapter/spread/strip_plan.h"
#include "adapter/spread/tga_image.h"
#include "pc/files/printable.h"
#include "tests/support/temp_drive.h"

namespace {

using namespace adapter;

// An entry has the form [N/][user@]host[:port]. A slot count or port left out is stored as 0, and
// total_slots counts such a host as one slot: 8, 8 and 0 make 17. Spaces around an entry are
// trimmed and empty entries between commas are dropped, so "me@host,," is one host. Leading digits
// are a slot count only before a slash, which keeps "12host" a host name.
TEST(RenderHostsTest, EntriesSlotsPortsAndLabels) {
  struct Case {
    const char* list;
    std::vector<std::string> logins;
    std::vector<int> slots;
    std::vector<int> ports;
    int total;
  };
  const Case cases[] = {
      {":", {":"}, {0}, {0}, 1},
      {"8/render1,8/render2,:", {"render1", "render2", ":"}, {8, 8, 0}, {0, 0, 0}, 17},
      {" 2/root@127.0.0.1:2222 , 1/:", {"root@127.0.0.1", ":"}, {2, 1}, {2222, 0}, 3},
      {"me@host,,", {"me@host"}, {0}, {0}, 1},
      {"12host", {"12host"}, {0}, {0}, 1},
      {"r_1.example-x.org:22", {"r_1.example-x.org"}, {0}, {22}, 1},
  };
  for (const Case& c : cases) {
    std::vector<RenderHost> hosts;
    std::string error;
    ASSERT_TRUE(parse_render_hosts(c.list, hosts, error)) << c.list << ": " << error;
    std::vector<std::string> logins;
    std::vector<int> slots, ports;
    for (const RenderHost& host : hosts) {
      logins.push_back(host.login);
      slots.push_back(host.slots);
      ports.push_back(host.port);
    }
    EXPECT_EQ(logins, c.logins) << c.list;
    EXPECT_EQ(slots, c.slots) << c.list;
    EXPECT_EQ(ports, c.ports) << c.list;
    EXPECT_EQ(total_slots(hosts), c.total) << c.list;
  }
  // The label has to come from the forms in which a host appears in the job log: ":" for this
  // machine, a whole ssh command, whose last word is the login, or a plain name.
  EXPECT_EQ(host_label(":"), "local");
  EXPECT_EQ(host_label("ssh -o BatchMode=yes -p 2222 root@127.0.0.1"), "root@127.0.0.1");
  EXPECT_EQ(host_label("render1"), "render1");
}

// What would reach a shell or ssh as something else than a host is refused, naming the entry.
TEST(RenderHostsTest, AnythingButAHostIsRefused) {
  // The first two lists hold no entry at all. The others break one rule apiece: a character
  // outside host names, a leading dash or dot, an empty user, host or port, a port outside 1 to
  // 65535, or a slot count that is zero, not a number or as large as 1000. A written 0 is refused
  // although 0 is what a missing count is stored as. In the last list one bad entry spoils two
  // good ones.
  const char* refused[] = {"",
                           " , ",
                           "a;b",
                           "$(touch x)",
                           "h`id`",
                           "'h'",
                           "\"h\"",
                           "ssh -o ProxyCommand=touch\\ x h",
                           "-oProxyCommand=x",
                           "h -p 22",
                           "user@",
                           "@h",
                           "a@b@c",
                           "h:",
                           "h:0",
                           "h:65536",
                           "h:22x",
                           "0/h",
                           "x/h",
                           "1000/h",
                           "/h",
                           ".hidden",
                           "h\tx",
                           "r1,ok,bad host"};
  for (const char* list : refused) {
    std::vector<RenderHost> hosts;
    std::string error;
    EXPECT_FALSE(parse_render_hosts(list, hosts, error)) << "'" << list << "'";
    EXPECT_NE(error.find("LMD_RENDER_HOSTS"), std::string::npos) << "'" << list << "'";
  }
  // With a good entry in front, the message must quote the bad one alone and show the accepted
  // form, so that a user with a long list knows what to correct.
  std::vector<RenderHost> hosts;
  std::string error;
  ASSERT_FALSE(parse_render_hosts("r1,a;b", hosts, error));
  EXPECT_NE(error.find("'a;b'"), std::string::npos) << error;
  EXPECT_NE(error.find("[N/][user@]host[:port]"), std::string::npos) << error;
}

// The cases fix the number of strips at the edges: no more strips than rows (2 rows on 8 slots
// make 2), none for an empty picture, and still two for 5 rows when the slot count is 0.
TEST(StripPlanTest, StripsCoverEveryRowOnceAndShrink) {
  struct Case {
    int rows;
    int slots;
    size_t strips;
  };
  const Case cases[] = {{120, 1, 2}, {960, 3, 6}, {960, 15, 29}, {100, 3, 6}, {2, 8, 2},
                        {1, 1, 1},   {7, 2, 3},   {0, 4, 0},     {5, 0, 2},   {48, 3, 6}};
  for (const Case& c : cases) {
    std::vector<Strip> strips = plan_strips(c.rows, c.slots);
    ASSERT_EQ(strips.size(), c.strips) << c.rows << " rows, " << c.slots << " slots";
    // Rows count from 1 and both ends of a strip are included. Requiring each strip to start at
    // next rules out gaps and overlaps in one check, and starting previous at the full height lets
    // the first strip have any size.
    int next = 1, previous = c.rows;
    for (const Strip& strip : strips) {
      EXPECT_EQ(strip.first_row, next);
      EXPECT_GE(strip.last_row, strip.first_row);
      EXPECT_LE(strip.last_row - strip.first_row + 1, previous)
          << "a strip taller than the one before, " << c.rows << " rows, " << c.slots << " slots";
      previous = strip.last_row - strip.first_row + 1;
      next = strip.last_row + 1;
    }
    if (!strips.empty()) {
      EXPECT_EQ(next, c.rows + 1) << "every row, " << c.rows << " rows";
    }
  }
  // The exact plan for one case, with heights 214, 166, 160, 160, 160 and 100. A change to the
  // planning that still meets the general rules above shows up here.
  EXPECT_EQ(
      plan_strips(960, 3),
      (std::vector<Strip>{{1, 214}, {215, 380}, {381, 540}, {541, 700}, {701, 860}, {861, 960}}));
}

// A profile whose top half of the rows costs a third of its bottom half.
std::array<double, ROW_BANDS> bottom_heavy() {
  // The shares must add up to 1, as a profile's do: with 32 bands, 16 times 1/64 and 16 times 3/64
  // make 1/4 and 3/4. A different ROW_BANDS would need another divisor than 64.
  std::array<double, ROW_BANDS> bands;
  for (size_t b = 0; b < ROW_BANDS; ++b) bands[b] = (b < ROW_BANDS / 2 ? 1.0 : 3.0) / 64;
  return bands;
}

// Strips cut from a profile: equal expected time on each slot for its speed (a slot twice
// as fast gets twice the cost), one a slot when the speeds balance, every row once, the
// pinned ones first and a rest for any host after them.
TEST(ProfilePlanTest, EqualTimeForEachSlotsSpeed) {
  std::array<double, ROW_BANDS> even;
  even.fill(1.0 / ROW_BANDS);
  // rest is the share of the cost held back from the slots and rest_strips the number of strips it
  // is cut into. The expected slots list covers the pinned strips only: strip i belongs to
  // slots[i], and strips past the end of that list may go to any host.
  struct Case {
    const char* name;
    int rows;
    std::array<double, ROW_BANDS> bands;
    std::vector<double> speeds;
    double rest;
    int rest_strips;
    std::vector<Strip> strips;
    std::vector<int> slots;
  };
  // In "costly bottom" the top 480 rows cost 1/4, so half the cost is reached a third of the way
  // into the bottom 480, at row 640. With speeds 1 and 2 the first slot gets 1/3 of the cost: 1/4
  // from the top half plus 1/12, a ninth of the bottom half or 53 rows, which ends it at row 533.
  // A rest of 0.2 leaves 800 of 1000 even rows for two slots, then two strips of 100.
  const Case cases[] = {
      {"even, balanced", 960, even, {1, 1, 1}, 0, 0, {{1, 320}, {321, 640}, {641, 960}}, {0, 1, 2}},
      {"twice as fast", 960, even, {2, 1}, 0, 0, {{1, 640}, {641, 960}}, {0, 1}},
      {"costly bottom", 960, bottom_heavy(), {1, 1}, 0, 0, {{1, 640}, {641, 960}}, {0, 1}},
      {"costly bottom, the second slot twice as fast",
       960,
       bottom_heavy(),
       {1, 2},
       0,
       0,
       {{1, 533}, {534, 960}},
       {0, 1}},
      {"a rest for any host",
       1000,
       even,
       {1, 1},
       0.2,
       2,
       {{1, 400}, {401, 800}, {801, 900}, {901, 1000}},
       {0, 1}},
      {"fewer rows than slots", 2, even, {1, 1, 1}, 0, 0, {{1, 1}, {2, 2}}, {0, 1}},
      {"no rows", 0, even, {1, 1}, 0, 0, {}, {}},
      {"no slots", 10, even, {}, 0, 0, {}, {}},
  };
  for (const Case& c : cases) {
    const ProfilePlan plan = plan_profile_strips(c.rows, c.bands, c.speeds, c.rest, c.rest_strips);
    EXPECT_EQ(plan.strips, c.strips) << c.name;
    EXPECT_EQ(plan.slots, c.slots) << c.name;
  }
  // 1280x960 of a scene whose cost rises down the picture, on three slots of 1, 2 and 1: each
  // strip's expected time within a row's cost of the others'.
  std::array<double, ROW_BANDS> rising;
  // The weights 1, 2, 3 and so on are divided by their sum, n(n+1)/2, to make the shares add up to
  // 1.
  for (size_t b = 0; b < ROW_BANDS; ++b)
    rising[b] = double(b + 1) / (ROW_BANDS * (ROW_BANDS + 1) / 2);
  // The speeds add up to 4, so a perfect cut gives the slots 1/4, 1/2 and 1/4 of the cost, and the
  // cost divided by the speed is 0.25 for all three.
  const std::vector<double> speeds{1, 2, 1};
  const ProfilePlan plan = plan_profile_strips(960, rising, speeds);
  ASSERT_EQ(plan.strips.size(), 3u);
  // A cut can only fall between rows, so the tolerance is the cost of one row in the last band,
  // the dearest: that band's share divided by the number of rows in a band.
  const double row = rising.back() / (960.0 / ROW_BANDS);
  for (size_t i = 0; i < 3; ++i)
    EXPECT_NEAR(strip_cost(rising, 960, plan.strips[i]) / speeds[i], 0.25, row) << i;
}

// What the strips measured (their rays) makes the profile: spread evenly within a strip
// the first time, as the earlier profile spreads it after that, which a strip covering
// the whole picture keeps as it is.
TEST(ProfilePlanTest, MeasuredProfileFromTheStripsWork) {
  // measured_profile turns the work of the strips into shares of the total, then divides a strip's
  // share among the bands it covers. It returns false when the strips or the work cannot make a
  // profile.
  std::array<double, ROW_BANDS> profile;
  // Of 4000 in all, the top strip has 1/4 and the bottom one 3/4. Spread evenly over 16 bands
  // apiece, that is 1/64 and 3/64, the same as bottom_heavy().
  ASSERT_TRUE(measured_profile(960, {{1, 480}, {481, 960}}, {1000, 3000}, nullptr, profile));
  for (size_t b = 0; b < ROW_BANDS; ++b) EXPECT_NEAR(profile[b], bottom_heavy()[b], 1e-12) << b;
  const std::array<double, ROW_BANDS> earlier = bottom_heavy();
  // A single strip says nothing about where inside it the work lies, so the 5 is scaled away and
  // the earlier shape must come back unchanged. Without this, one render on a single host would
  // flatten a profile learnt before.
  ASSERT_TRUE(measured_profile(960, {{1, 960}}, {5}, &earlier, profile));
  for (size_t b = 0; b < ROW_BANDS; ++b) EXPECT_NEAR(profile[b], earlier[b], 1e-12) << b;
  // Within each strip the earlier shape, between them what was measured.
  ASSERT_TRUE(measured_profile(960, {{1, 240}, {241, 960}}, {1, 1}, &earlier, profile));
  // Equal work gives the first 240 rows half of the total, although they are a quarter of the
  // picture. They cover 8 bands of the same earlier cost, so 8 times one of them is 0.5.
  EXPECT_NEAR(profile[0] * 8, 0.5, 1e-12);
  // Bands 8 and 31 are both in the second strip but lie in the cheap and the dear half of the
  // earlier profile, so their ratio of 1 to 3 must survive the scaling.
  EXPECT_NEAR(profile[8] / profile[31], 1.0 / 3, 1e-12);
  // The strips must cover rows 1 to 960 exactly once. These stop at row 400, overlap from row 400
  // to 500, and start at row 0.
  for (const auto& strips : {std::vector<Strip>{{1, 400}}, {{1, 500}, {400, 960}}, {{0, 960}}})
    EXPECT_FALSE(
        measured_profile(960, strips, std::vector<double>(strips.size(), 1), nullptr, profile));
  // A total of zero cannot be divided into shares.
  EXPECT_FALSE(measured_profile(960, {{1, 960}}, {0}, nullptr, profile)) << "no work";
}

// Whether a render of a scene without recorded costs is worth spreading, and what
// LMD_SPREAD changes.
TEST(SpreadWorthTest, SmallPicturesRenderHereUnlessForced) {
  struct Case {
    int width, height;
    const char* setting;
    bool spread;
    bool note;
  };
  // 640x480 is the smallest picture here that is spread by itself, and one column less is not.
  // "auto" acts like an empty setting. An unknown value such as "yes" is not taken for "always":
  // the size decides, and a note tells the user about the setting.
  const Case cases[] = {{320, 240, "", false, false},      {639, 480, "auto", false, false},
                        {640, 480, "", true, false},       {1280, 960, "", true, false},
                        {320, 240, "always", true, false}, {160, 100, "yes", false, true}};
  for (const Case& c : cases) {
    std::string note;
    // Only the size is filled in. The other members keep their defaults, which stand for a scene
    // without recorded costs.
    SpreadCase render;
    render.width = c.width;
    render.height = c.height;
    // An empty reason means that the render is spread. note is separate from it, because a setting
    // can deserve a remark whatever the decision is.
    const std::string reason = reason_not_to_spread(render, c.setting, note);
    EXPECT_EQ(reason.empty(), c.spread) << c.width << "x" << c.height << " " << c.setting;
    EXPECT_EQ(!note.empty(), c.note) << c.setting << ": " << note;
    // A user whose render stays here must learn from the reason itself how to force the spread.
    if (!c.spread) {
      EXPECT_NE(reason.find("LMD_SPREAD=always"), std::string::npos) << reason;
    }
  }
}

TEST(JobLogTest, FinishedJobsWithHostAndOutcome) {
  // Fields are separated by tabs alone, since the host can be an ssh command with spaces in it and
  // the run time is padded with spaces. Jobs are logged as they end, which is why job 3 comes
  // first.
  const std::string log =
      "Seq\tHost\tStarttime\tJobRuntime\tSend\tReceive\tExitval\tSignal\tCommand\n"
      "3\t:\t1797966570.415\t     0.773\t0\t116278\t0\t0\tpovray '+ia b.pov'\n"
      "1\tssh -p 22 root@127.0.0.1\t1797966570.401\t     4.547\t274\t0\t255\t0\tpovray x\n"
      "2\trender1\t1797966570.401\t     1.0\t274\t0\t0\t15\tpovray x\n"
      "4\t:\t1797966571";  // still being written
  // The heading and the unfinished last line give no record, so the log can be read while parallel
  // is still writing it. The records keep the order of the log, not that of seq.
  std::vector<JobRecord> records = parse_job_log(log);
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records[0].seq, 3);
  EXPECT_EQ(records[0].host, ":");
  EXPECT_TRUE(records[0].succeeded());
  EXPECT_EQ(records[1].host, "ssh -p 22 root@127.0.0.1");
  EXPECT_EQ(records[1].exit_value, 255);
  EXPECT_FALSE(records[1].succeeded());
  // This job's exit value is 0 but signal 15 ended it. succeeded() has to look at both fields, or
  // a killed job's strip would count as done.
  EXPECT_EQ(records[2].signal, 15);
  EXPECT_FALSE(records[2].succeeded());
}

// A job's standard error mixes its program's lines (rsync, POV-Ray) with ssh's own.
TEST(JobLogTest, WhatSshSaidIsItsOwnLastLine) {
  // In the first case ssh's line comes before those of rsync, so taking the very last line would
  // report the consequence and not the cause; its carriage return is removed too. The timeout line
  // counts as ssh's without the "ssh:" prefix. When ssh said nothing the result is empty.
  const struct {
    const char* errors;
    const char* said;
  } cases[] = {
      {"ssh: connect to host 10.0.0.2 port 22: Connection refused\r\n"
       "rsync: connection unexpectedly closed (0 bytes received so far) [sender]\n"
       "rsync error: unexplained error (code 255) at io.c(231) [sender=3.2.7]\n",
       "ssh: connect to host 10.0.0.2 port 22: Connection refused"},
      {"Persistence of Vision(tm) Ray Tracer Version 3.7\n==== [Rendering...] ====\n"
       "Timeout, server 10.0.0.3 not responding.\n",
       "Timeout, server 10.0.0.3 not responding."},
      {"Persistence of Vision(tm) Ray Tracer Version 3.7\nPOV-Ray finished\n", ""},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(what_ssh_said(c.errors), c.said) << c.errors;
}

using Words = std::vector<std::string>;

TEST(SpreadPlanTest, WhatIsSpreadAndTheSwitchesOfEachStrip) {
  // format is what the finished picture is written as. The strips themselves are rendered as TGA
  // whatever it is, so the PPM case expects +ft among its strip arguments. For a refused case the
  // format is only a filler and is not compared.
  struct Case {
    const char* name;
    const char* options;  // as POV-Ray 3.7 gets them from the translation
    const char* refusal;  // a word of it; null: spread
    Words strip_arguments;
    PictureFormat format;
  };
  // In the strip arguments the output name is gone, the last of several sizes is kept, and
  // display, pause, +c and +v are replaced by -d -p -c -v at the end. The remaining switches keep
  // their order. +WT2 starts like a width, and reading it as one would spoil the size.
  const Case cases[] = {
      {"a render",
       "+iCHESS.POV +oCHESS.TGA +w320 +h200 +a0.3 +q9 +ft -v +d +c +p +x",
       nullptr,
       {"+iCHESS.POV", "+w320", "+h200", "+a0.3", "+q9", "+x", "+ft", "-d", "-p", "-c", "-v"},
       PictureFormat::tga},
      {"dump written as PPM",
       "+iS.POV +oS.DMP +w16 +h8 -a +fp +v -d",
       nullptr,
       {"+iS.POV", "+w16", "+h8", "-a", "+ft", "-d", "-p", "-c", "-v"},
       PictureFormat::ppm},
      {"a later size wins",
       "+iS.POV +oS.TGA +w16 +h8 +w32 +h4 +ft +ua",
       nullptr,
       {"+iS.POV", "+w32", "+h4", "+ua", "+ft", "-d", "-p", "-c", "-v"},
       PictureFormat::tga},
      {"threads, which are no width",
       "+iS.POV +oS.TGA +w16 +h8 +WT2 +ft",
       nullptr,
       {"+iS.POV", "+w16", "+h8", "+WT2", "+ft", "-d", "-p", "-c", "-v"},
       PictureFormat::tga},
      {"a preview", "+iS.POV +oS.TGA +w16 +h8 -a +q2 -f -v +d", "nothing", {}, PictureFormat::tga},
      {"PNG", "+iS.POV +oS.PNG +w16 +h8 +fn", "TGA", {}, PictureFormat::tga},
      {"compressed TGA", "+iS.POV +oS.TGA +w16 +h8 +fc", "TGA", {}, PictureFormat::tga},
      {"16-bit PPM", "+iS.POV +oS.PPM +w16 +h8 +fp16", "bit depth", {}, PictureFormat::tga},
      {"a part already", "+iS.POV +oS.TGA +w16 +h8 +ft +sr2", "part", {}, PictureFormat::tga},
      {"an animation", "+iS.POV +oS.TGA +w16 +h8 +ft +kff4", "animation", {}, PictureFormat::tga},
      {"an INI file", "+iS.POV +oS.TGA +w16 +h8 +ft MORE.INI", "switch", {}, PictureFormat::tga},
      {"a library path of this machine",
       "+iS.POV +oS.TGA +w16 +h8 +ft +L/home/me/inc",
       "library",
       {},
       PictureFormat::tga},
      {"no size", "+iS.POV +oS.TGA +ft", "size", {}, PictureFormat::tga},
      {"a size that is no number", "+iS.POV +oS.TGA +w1x +h8 +ft", "width", {}, PictureFormat::tga},
      {"a scene elsewhere",
       "+isub/S.POV +oS.TGA +w16 +h8 +ft",
       "directory",
       {},
       PictureFormat::tga},
      {"a replacement string in the name",
       "+iS{#}.POV +oS.TGA +w16 +h8 +ft",
       "{",
       {},
       PictureFormat::tga},
  };
  // The translation is filled in by hand, so that these cases depend on plan_spread and not on how
  // options are translated.
  for (const Case& c : cases) {
    Translation translation;
    const Words options = split_options(c.options);
    translation.switches = adapter::parse_switches(options);
    // The output name is the +o word without its switch, unless -f turns file output off. The
    // preview therefore has an empty name, which is what makes plan_spread say that there is
    // nothing to write.
    for (const std::string& word : options)
      if (word.rfind("+o", 0) == 0 &&
          options.end() == std::find(options.begin(), options.end(), "-f"))
        translation.output_name = word.substr(2);
    SpreadPlan plan = plan_spread(translation, "/scenes");
    // A refused plan is compared by its reason alone; what else it holds does not matter.
    if (c.refusal) {
      EXPECT_NE(plan.refusal.find(c.refusal), std::string::npos) << c.name << ": " << plan.refusal;
      continue;
    }
    EXPECT_EQ(plan.refusal, "") << c.name;
    EXPECT_EQ(plan.strip_arguments, c.strip_arguments) << c.name;
    EXPECT_EQ(plan.format, c.format) << c.name;
  }
}

TEST(SpreadPlanTest, DisplayAndPauseAreOffAndSaidSoOnce) {
  Translation translation;
  translation.switches =
      adapter::parse_switches(split_options("+iS.POV +oS.TGA +w16 +h8 +ft +d +p"));
  translation.output_name = "S.TGA";
  SpreadPlan plan = plan_spread(translation, "/scenes");
  // Both switches are turned off, yet one note covers them.
  ASSERT_EQ(plan.notes.size(), 1u);
  EXPECT_NE(plan.notes[0].find("-d -p"), std::string::npos) << plan.notes[0];
  // When the user has already turned both off, nothing changes for them and there is nothing to
  // say.
  translation.switches =
      adapter::parse_switches(split_options("+iS.POV +oS.TGA +w16 +h8 +ft -d -p"));
  EXPECT_TRUE(plan_spread(translation, "/scenes").notes.empty());
}

// Switches given on the command line may hold what LMD.CFG cannot: a line break would make
// two jobs of one strip and shift every later strip, a tab two switches of one.
TEST(SpreadPlanTest, ASwitchWithATabOrALineBreakIsNotSpread) {
  // The words go to parse_switches as a list and not through split_options, so the tab or line
  // break stays inside one switch, as it does in an argument from the command line. The last word
  // puts the break into a scene name.
  for (const char* odd : {"+L/a\n+sr1", "+L/a\t+sr1", "+L/a\r", "+iS\n.POV"}) {
    Translation translation;
    translation.switches =
        adapter::parse_switches({"+iS.POV", "+oS.TGA", "+w16", "+h8", "+ft", odd});
    translation.output_name = "S.TGA";
    SpreadPlan plan = plan_spread(translation, "/scenes");
    EXPECT_NE(plan.refusal.find("tab or a line break"), std::string::npos)
        << pc::printable(odd) << ": " << plan.refusal;
  }
}

// A TGA file as POV-Ray writes one: 18-byte header, pixels, and a TGA 2.0 footer.
std::string tga_file(int width, int height, int bytes_per_pixel, bool top_first,
                     const std::vector<uint8_t>& pixels_top_first) {
  // Byte 2 is the image type, 2 for uncompressed true-colour. Bytes 12 and 14 are the low bytes of
  // width and height; the high bytes stay 0, so this works for sizes up to 255. Byte 16 is the
  // depth, 24 or 32 bits. In byte 17, 0x20 means that the top row comes first, and the low bits
  // give the number of alpha bits, 8 with four bytes a pixel.
  std::string out(18, '\0');
  out[2] = 2;
  out[12] = static_cast<char>(width);
  out[14] = static_cast<char>(height);
  out[16] = static_cast<char>(bytes_per_pixel * 8);
  out[17] = static_cast<char>((top_first ? 0x20 : 0) | (bytes_per_pixel == 4 ? 8 : 0));
  const size_t row = size_t(width * bytes_per_pixel);
  for (int r = 0; r < height; ++r) {
    // The caller gives the rows from the top down. For a file with the bottom row first they are
    // stored in reverse: with 4 rows, the first one written is row 3.
    int from = top_first ? r : height - 1 - r;
    out.append(reinterpret_cast<const char*>(&pixels_top_first[size_t(from) * row]), row);
  }
  // The footer is 26 bytes: two empty offsets of 4 bytes, the signature and a closing zero. It
  // puts bytes after the pixels, which a reader must not count as part of the picture.
  out += std::string(8, '\0') + "TRUEVISION-XFILE." + '\0';
  return out;
}

// Row r of every picture here has the value 10 * (r + 1) + column in every byte.
std::vector<uint8_t> rows_pattern(int width, int first_row, int height, int bytes_per_pixel) {
  // first_row counts from 0, while a Strip counts from 1. The values depend on the row's place in
  // the whole picture, so a piece made with first_row 2 starts with 30 and equals the same rows of
  // a picture made from row 0. Up to 10 columns, no two pixels share a value as long as it stays
  // below 256.
  std::vector<uint8_t> pixels;
  for (int r = first_row; r < first_row + height; ++r)
    for (int x = 0; x < width; ++x)
      for (int b = 0; b < bytes_per_pixel; ++b)
        pixels.push_back(static_cast<uint8_t>(10 * (r + 1) + x));
  return pixels;
}

TEST(TgaImageTest, BothRowOrdersReadTheSameAndWriteTopFirst) {
  for (int bytes_per_pixel : {3, 4}) {
    std::vector<uint8_t> pixels = rows_pattern(3, 0, 4, bytes_per_pixel);
    for (bool top_first : {true, false}) {
      Picture picture;
      std::string error;
      ASSERT_TRUE(parse_tga(tga_file(3, 4, bytes_per_pixel, top_first, pixels), picture, error))
          << error;
      EXPECT_EQ(picture.width, 3);
      EXPECT_EQ(picture.height, 4);
      EXPECT_EQ(picture.bytes_per_pixel, bytes_per_pixel);
      // A Picture holds its rows from the top down whatever the file's order, so both files must
      // give the same pixels.
      EXPECT_EQ(picture.pixels, pixels) << "top first: " << top_first;
      std::string written = tga_bytes(picture);
      // The comparison stops at the length of what was written, so the footer that tga_file adds
      // is not required of tga_bytes.
      EXPECT_EQ(written, tga_file(3, 4, bytes_per_pixel, true, pixels).substr(0, written.size()));
      Picture again;
      ASSERT_TRUE(parse_tga(written, again, error)) << error;
      EXPECT_EQ(again, picture);
    }
  }
}

// An image ID between the header and the pixels is passed over, and counts for the size.
TEST(TgaImageTest, AnImageIdIsPassedOver) {
  const std::vector<uint8_t> pixels = rows_pattern(2, 0, 3, 3);
  std::string with_id = tga_file(2, 3, 3, true, pixels);
  // Byte 0 of the header is the length of the ID, whose bytes follow the 18 of the header
  // directly.
  with_id[0] = 4;
  with_id.insert(18, "POV!");
  Picture picture;
  std::string error;
  ASSERT_TRUE(parse_tga(with_id, picture, error)) << error;
  EXPECT_EQ(picture.pixels, pixels);
  // This is 18 + 4 + 18 - 1 = 39 bytes, one short. A size check that forgot the ID would ask for
  // only 36 and accept it.
  const std::string cut = with_id.substr(0, 18 + 4 + pixels.size() - 1);
  EXPECT_FALSE(parse_tga(cut, picture, error)) << "the ID's bytes taken for pixels";
}

TEST(TgaImageTest, WhatIsNotAnUncompressedTrueColourTgaIsRefused) {
  std::string good = tga_file(2, 2, 3, true, rows_pattern(2, 0, 2, 3));
  struct Case {
    const char* name;
    std::string bytes;
    const char* reason;
  };
  // Each copy differs from the good file in one header byte, so the refusal can only come from
  // that byte. In 0x30, the bit 0x20 still says top row first and 0x10 says that the rows run from
  // right to left.
  std::string grey = good, sixteen = good, colour_map = good, mirrored = good;
  grey[2] = 3;
  sixteen[16] = 16;
  colour_map[1] = 1;
  mirrored[17] = 0x30;
  const Case cases[] = {
      {"a header cut short", good.substr(0, 10), "header"},
      {"pixels cut short", good.substr(0, 18 + 2 * 2 * 3 - 1), "cut short"},
      {"grey", grey, "true-colour"},
      {"16 bits", sixteen, "true-colour"},
      {"a colour map", colour_map, "true-colour"},
      {"right to left", mirrored, "right-to-left"},
  };
  for (const Case& c : cases) {
    Picture picture;
    std::string error;
    EXPECT_FALSE(parse_tga(c.bytes, picture, error)) << c.name;
    EXPECT_NE(error.find(c.reason), std::string::npos) << c.name << ": " << error;
  }
}

// POV-Ray's +fc: a run of one pixel and a packet of pixels as they are, running on from one
// row into the next, in either row order; packets cut short or beyond the size are refused.
TEST(TgaImageTest, RunLengthPacketsReadAsTheirPixels) {
  // The escapes are octal: the last pixel is 7, 8, 9. With nine different bytes, a pixel read from
  // the wrong offset cannot pass for another.
  const std::string a = "\1\2\3", b = "\4\5\6", c = "\7\10\11";
  // The high bit of a packet's first byte marks a run, and the low seven bits hold the count less
  // one: 0x83 is a run of 4, 0x01 is 2 pixels as they are. Together they fill 3x2, and the run
  // ends one pixel into the second row.
  const std::string packets = '\x83' + a + '\x01' + b + c;  // 4 x a, then b and c
  const auto file = [](bool top_first, const std::string& body) {
    std::string header(18, '\0');
    // Type 10 is true-colour with run-length packets.
    header[2] = 10;
    header[12] = 3;
    header[14] = 2;
    header[16] = 24;
    header[17] = top_first ? 0x20 : 0;
    return header + body;
  };
  for (bool top_first : {true, false}) {
    Picture picture;
    std::string error;
    ASSERT_TRUE(parse_tga(file(top_first, packets), picture, error)) << error;
    // Packets are unpacked in the order of the file, and only then are the rows put top first.
    // With the bottom row stored first, the two rows change places in the expected picture.
    const std::string rows[2] = {a + a + a, a + b + c};  // as stored, the first row first
    const std::string expected = top_first ? rows[0] + rows[1] : rows[1] + rows[0];
    EXPECT_EQ(std::string(picture.pixels.begin(), picture.pixels.end()), expected)
        << "top first: " << top_first;
  }
  // The first body ends cleanly after the run, with 4 of the 6 pixels. The next two end in the
  // middle of a pixel, which has its own message. 0x86 is a run of 7, one more than the picture
  // holds.
  const struct {
    const char* name;
    std::string body;
    const char* reason;
  } refused[] = {
      {"a packet missing", packets.substr(0, 4), "cut short"},
      {"a run's pixel cut short", '\x85' + a.substr(0, 2), "cut short inside a packet"},
      {"raw pixels cut short", packets.substr(0, packets.size() - 1), "cut short inside a packet"},
      {"a run beyond the size", '\x86' + a, "more pixels than its size"},
  };
  for (const auto& c : refused) {
    Picture picture;
    std::string error;
    EXPECT_FALSE(parse_tga(file(true, c.body), picture, error)) << c.name;
    EXPECT_NE(error.find(c.reason), std::string::npos) << c.name << ": " << error;
  }
}

TEST(TgaImageTest, PpmIsRedGreenBlueWithoutAlpha) {
  // Pixels are kept in TGA's order of blue, green, red and alpha, so 1, 2, 3, 255 comes out as 3,
  // 2, 1.
  Picture picture{2, 1, 4, {1, 2, 3, 255, 4, 5, 6, 255}};
  EXPECT_EQ(ppm_bytes(picture), std::string("P6\n2 1\n255\n\3\2\1\6\5\4"));
}

TEST(StripAssemblyTest, FullHeightStripsAndStripsOfTheirRowsAlonePutTogether) {
  const int width = 3, height = 5;
  const std::vector<Strip> strips{{1, 2}, {3, 4}, {5, 5}};
  StripAssembly assembly(width, height);
  std::string error;
  // POV-Ray's form: the full height, only the strip's rows rendered.
  std::vector<uint8_t> full(size_t(width * height * 3), 0);
  // Rows 1 and 2 have their values and the others are zero, stored bottom row first, so the
  // strip's rows must be found after the order is put right.
  std::vector<uint8_t> first = rows_pattern(width, 0, 2, 3);
  std::copy(first.begin(), first.end(), full.begin());
  ASSERT_TRUE(assembly.add(strips[0], tga_file(width, height, 3, false, full), error)) << error;
  // The strip's rows alone.
  ASSERT_TRUE(
      assembly.add(strips[1], tga_file(width, 2, 3, true, rows_pattern(width, 2, 2, 3)), error))
      << error;
  // This full-height picture comes last and is zero in rows 1 to 4. If add copied more than the
  // strip's own row, it would wipe out the strips added before.
  std::vector<uint8_t> last(size_t(width * height * 3), 0);
  std::vector<uint8_t> row5 = rows_pattern(width, 4, 1, 3);
  // Row 5 starts after 4 rows of 3 pixels with 3 bytes, at byte 36.
  std::copy(row5.begin(), row5.end(), last.begin() + 4 * width * 3);
  ASSERT_TRUE(assembly.add(strips[2], tga_file(width, height, 3, true, last), error)) << error;
  EXPECT_EQ(assembly.picture().pixels, rows_pattern(width, 0, height, 3));

  // One assembly takes the bad and the good strips in turn, which also shows that a refused strip
  // leaves it usable. The first has 4 columns where 3 are expected, and the message must name its
  // rows.
  StripAssembly wrong(width, height);
  EXPECT_FALSE(wrong.add(
      strips[0],
      tga_file(width + 1, height, 3, true, std::vector<uint8_t>(size_t((width + 1) * height * 3))),
      error));
  EXPECT_NE(error.find("rows 1-2"), std::string::npos) << error;
  // A height of 3 is neither the full 5 nor the 2 rows of this strip, so there is no telling which
  // rows these are.
  EXPECT_FALSE(
      wrong.add(strips[1], tga_file(width, 3, 3, true, rows_pattern(width, 0, 3, 3)), error));
  ASSERT_TRUE(wrong.add(
      strips[0], tga_file(width, height, 3, true, rows_pattern(width, 0, height, 3)), error));
  // The assembly is not told a depth beforehand; it has a 24-bit strip by now, and a 32-bit one
  // cannot be joined to it.
  EXPECT_FALSE(wrong.add(
      strips[1], tga_file(width, height, 4, true, rows_pattern(width, 0, height, 4)), error));
  EXPECT_NE(error.find("bits"), std::string::npos) << error;
}

// The working directory for one test, put back afterwards.
class InDirectory {
 public:
  // The old directory is saved before the change. If the change throws, the object was never
  // built, its destructor does not run and the process is still where it was.
  explicit InDirectory(const std::filesystem::path& directory)
      : saved_(std::filesystem::current_path()) {
    std::filesystem::current_path(directory);
  }
  ~InDirectory() { std::filesystem::current_path(saved_); }
  // A copy would put the directory back a second time, at a moment when the test may have moved
  // on.
  InDirectory(const InDirectory&) = delete;
  InDirectory& operator=(const InDirectory&) = delete;

 private:
  std::filesystem::path saved_;
};

TEST(SceneFilesTest, TheSceneAndTheFilesItNamesHereOrBelow) {
  lmd_test::TempDrive drive("scene_files");
  namespace fs = std::filesystem;
  fs::create_directories(drive.work() / "inc");
  std::ofstream(drive.work() / "SCENE.POV")
      << "#include \"colors.inc\"\n"  // POV-Ray's own: on every host
         "#include \"PARTS.INC\"\n"
         "#include \"./inc/../PARTS.INC\"\n"  // the same file again
         "#include \"../OUTSIDE.INC\"\n"      // outside: never sent
         "#include \"/etc/hostname\"\n"       // absolute: never sent
         "#include \"up/OUTSIDE.INC\"\n"      // outside through a linked directory
         "#include \"LINKED.INC\"\n"          // a link to a file outside
         "sphere { 0, 1 pigment { image_map { png \"inc/wood.png\" } } }\n"
         "// \"no such file\" \"\n";
  // A file named inside an include is looked up from the working directory and not from the
  // include's own: more.inc lies in inc, yet its "PARTS.INC" means the one beside the scene. The
  // two name each other, so the search must remember the files it has seen or it would not end.
  std::ofstream(drive.work() / "PARTS.INC") << "#include \"inc/more.inc\"\n";
  std::ofstream(drive.work() / "inc" / "more.inc") << "#include \"PARTS.INC\"\n";  // a loop
  std::ofstream(drive.work() / "inc" / "wood.png") << "\x89PNG";
  std::ofstream(drive.root() / "OUTSIDE.INC") << "";
  fs::create_directory_symlink("..", drive.work() / "up");
  fs::create_symlink(drive.root() / "OUTSIDE.INC", drive.work() / "LINKED.INC");
  // Names in the scene are relative, so the test has to stand in the scene's directory. Being
  // declared after drive, this object is destroyed first, and the process has left the directory
  // by the time drive goes.
  InDirectory here(drive.work());
  const SceneFiles files = scene_files("SCENE.POV");
  // The files that the scene names come before those its includes name, so more.inc follows
  // wood.png. PARTS.INC appears once although it is spelled in two ways, and colors.inc, which is
  // not here, is in neither list.
  EXPECT_EQ(files.sent,
            (std::vector<std::string>{"SCENE.POV", "PARTS.INC", "inc/wood.png", "inc/more.inc"}));
  // Files here a host would read as its own: the render is not spread.
  EXPECT_EQ(files.outside, (std::vector<std::string>{"../OUTSIDE.INC", "/etc/hostname",
                                                     "up/OUTSIDE.INC", "LINKED.INC"}));
  // A scene that is not there is still listed, and with nothing to read it names no other files.
  EXPECT_EQ(scene_files("MISSING.POV").sent, std::vector<std::string>{"MISSING.POV"});
  EXPECT_TRUE(scene_files("MISSING.POV").outside.empty());
}

}  // namespace
