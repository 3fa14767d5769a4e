// POV-Ray's status stream through the adapter's reader: progress lines become one bar
// drawn in place on a terminal, every other line comes out unchanged, and anywhere else
// the bytes pass as they are.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "adapter/status_filter.h"
#include "adapter/status_line.h"
#include "tests/support/terminal_replay.h"

namespace {

using adapter::parse_status_line;
using adapter::Phase;
using adapter::StatusFilter;
using adapter::StatusLine;
using adapter::StatusOutput;

TEST(StatusLineTest, ProgressLinesAndOthers) {
  struct Case {
    const char* line;
    std::optional<StatusLine> status;
  };
  const Case cases[] = {
      {"Rendered 1024 of 38400 pixels (2%)", StatusLine{Phase::rendering, 2, 1024, 38400}},
      {"Rendered 38400 of 38400 pixels (100%)", StatusLine{Phase::rendering, 100, 38400, 38400}},
      {"Rendered 300 of 1200 pixels", StatusLine{Phase::rendering, 25, 300, 1200}},
      {"Parsing 12K tokens", StatusLine{Phase::parsing}},
      {"==== [Parsing...] ==========================", StatusLine{Phase::parsing}},
      {"==== [Rendering...] ========================", StatusLine{Phase::rendering}},
      {"Performing radiosity pretrace: 3 of 4 (75%)", StatusLine{Phase::pretrace}},
      {"Photon Tracing...", StatusLine{Phase::photons}},
      {"Parse Warning: assumed_gamma not specified", std::nullopt},
      {"Parser Statistics", std::nullopt},
      {"Rendered lots", std::nullopt},
      {"Render Statistics", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(parse_status_line(c.line), c.status) << c.line;
}

// Recorded from POV-Ray 3.7.0.10 rendering a small scene with +v, shortened.
constexpr const char* RECORDED =
    "Image Output Options\n"
    "  Image resolution.....160 by 120 (rows 1 to 120, columns 1 to 160).\n"
    "==== [Parsing...] ==========================================================\n"
    "Parse Warning: assumed_gamma not specified, so gamma_correction is turned off\n"
    " for compatibility with this pre POV-Ray 3.7 scene.\n"
    "Parsing 2K tokens\r"
    "Parser Statistics\n"
    "==== [Rendering...] ========================================================\n"
    "Rendered 1024 of 19200 pixels (5%)\r"
    "Rendered 9600 of 19200 pixels (50%)\r"
    "Rendered 19200 of 19200 pixels (100%)\r"
    "\n"
    "Render Statistics\n"
    "Image Resolution 160 x 120\n"
    "POV-Ray finished\n"
    "\n";

const std::vector<std::string> PLAIN_LINES = {
    "Image Output Options",
    "  Image resolution.....160 by 120 (rows 1 to 120, columns 1 to 160).",
    "Parse Warning: assumed_gamma not specified, so gamma_correction is turned off",
    " for compatibility with this pre POV-Ray 3.7 scene.",
    "Parser Statistics",
    "Render Statistics",
    "Image Resolution 160 x 120",
    "POV-Ray finished",
    "",
};

TEST(StatusFilterTest, OnATerminalProgressIsOneBarAndEveryOtherLinePasses) {
  StatusFilter filter(StatusOutput::terminal);
  std::string out;
  std::vector<std::string> bars;
  // One byte at a time, so no line is seen whole in one read.
  const std::string recorded = RECORDED;
  int64_t now_ms = 0;
  for (char c : recorded) {
    out += filter.feed(std::string_view(&c, 1), now_ms += 10);
    if (c == '\r' && (bars.empty() || bars.back() != filter.bar())) bars.push_back(filter.bar());
  }
  out += filter.finish();

  lmd_test::TerminalScreen screen = lmd_test::play_on_terminal(out);
  EXPECT_EQ(screen.lines, PLAIN_LINES);
  EXPECT_EQ(screen.current, "") << "the bar is taken away at the end";
  ASSERT_GE(bars.size(), 4u);
  EXPECT_EQ(bars[0].rfind("parsing", 0), 0u) << bars[0];
  EXPECT_NE(bars[1].find("  5%"), std::string::npos) << bars[1];
  EXPECT_NE(bars[1].find("1024/19200 px"), std::string::npos) << bars[1];
  EXPECT_NE(bars[2].find(" 50%"), std::string::npos) << bars[2];
  EXPECT_NE(bars[2].find("left"), std::string::npos)
      << "an estimate once pixels are done: " << bars[2];
  EXPECT_NE(bars[3].find("100%"), std::string::npos) << bars[3];
  EXPECT_EQ(bars[3].find("left"), std::string::npos) << bars[3];
  EXPECT_EQ(out.find("Rendered "), std::string::npos) << "progress lines never show raw";
}

TEST(StatusFilterTest, TheEstimateFollowsTheRateSoFar) {
  StatusFilter filter(StatusOutput::terminal);
  filter.feed("Rendered 1000 of 11000 pixels (9%)\r", 0);
  filter.feed("Rendered 2000 of 11000 pixels (18%)\r", 2000);
  // 1000 pixels in 2 s; 9000 to go: 18 s.
  EXPECT_NE(filter.bar().find("0:18 left"), std::string::npos) << filter.bar();
}

// A continued render's progress counts only what it rendered itself (3.7.0.10 ended one at
// 74%): the statistics of the whole picture end the bar at 100%, those of a part do not. The
// pause after it shows the bar there, and the statistics say how the run ended.
TEST(StatusFilterTest, AWholePictureEndsTheBarAtItsEnd) {
  struct Case {
    const char* statistics;
    const char* bar;
    bool finished;
  };
  const Case cases[] = {
      {"Render Statistics\n", "100%  12000000/12000000 px", true},
      {"Render Statistics (Partial Image Rendered)\n", " 74%  8905472/12000000 px", false},
  };
  for (const Case& c : cases) {
    StatusFilter filter(StatusOutput::terminal);
    filter.feed("==== [Rendering...] ====\nRendered 8905472 of 12000000 pixels (74%)\r\n", 0);
    filter.feed(c.statistics, 10);
    filter.feed("==== [Paused] ====\nPress a key or click the display to continue...", 20);
    EXPECT_NE(filter.bar().find(c.bar), std::string::npos) << c.statistics << filter.bar();
    EXPECT_EQ(filter.ending().finished, c.finished) << c.statistics;
    EXPECT_FALSE(filter.ending().window_lost);
    filter.feed("X connection to :0 broken (explicit kill or server shutdown).\n", 30);
    EXPECT_TRUE(filter.ending().window_lost) << c.statistics;
  }
}

TEST(StatusFilterTest, ElsewhereEveryBytePassesUnchanged) {
  StatusFilter filter(StatusOutput::passthrough);
  const std::string recorded = RECORDED;
  std::string out;
  for (size_t i = 0; i < recorded.size(); i += 7) out += filter.feed(recorded.substr(i, 7), 0);
  out += filter.finish();
  EXPECT_EQ(out, recorded);
}

TEST(StatusFilterTest, AnUnendedLastLineIsNotLost) {
  StatusFilter filter(StatusOutput::terminal);
  std::string out = filter.feed("Rendered 5 of 10 pixels (50%)\rPossible Parse Error: x", 0);
  out += filter.finish();
  EXPECT_EQ(lmd_test::play_on_terminal(out).lines,
            std::vector<std::string>{"Possible Parse Error: x"});
}

// Only a line ended by a CR is progress (and POV-Ray's "==== [...]" banners): text that
// reads like progress, from a scene's #debug or a message wrapped onto a new line, passes.
TEST(StatusFilterTest, TextThatReadsLikeProgressPasses) {
  const std::vector<std::string> texts = {
      "Parsing the castle now",
      " Parsing of the include file failed.",
      "Rendered 5 of 10 pixels (50%)",
      "Photon Tracing is slow here",
      "Radiosity pretrace start must be greater than 0 and no higher than 1.",
  };
  for (const std::string& text : texts) {
    StatusFilter filter(StatusOutput::terminal);
    std::string out = filter.feed("Rendered 1 of 10 pixels (10%)\r", 0);
    out += filter.feed(text + "\n", 10);
    out += filter.finish();
    EXPECT_EQ(lmd_test::play_on_terminal(out).lines, std::vector<std::string>{text}) << text;
  }
}

// A line far longer than any progress line is not held to its end (a #debug text without
// a line end would show only when POV-Ray ends), and no bar is drawn inside it.
TEST(StatusFilterTest, AVeryLongLinePassesAsItComes) {
  const std::string text(3 * StatusFilter::MOST_HELD + 5, 'x');
  StatusFilter filter(StatusOutput::terminal);
  std::string out = filter.feed("Rendered 1 of 10 pixels (10%)\r", 0);
  std::string during;
  for (size_t at = 0; at < text.size(); at += 1000)
    during += filter.feed(text.substr(at, 1000), 10);
  during += filter.show("strips [#---] 1/4");
  EXPECT_GE(during.size(), text.size() - StatusFilter::MOST_HELD) << "held back";
  EXPECT_EQ(during.find('\r', during.find('x')), std::string::npos) << "a bar inside the line";
  out += during;
  out += filter.feed("\nnext\n", 20);
  out += filter.finish();
  EXPECT_EQ(lmd_test::play_on_terminal(out).lines, (std::vector<std::string>{text, "next"}));
}

TEST(StatusFilterTest, TheBarFitsTheTerminal) {
  StatusFilter filter(StatusOutput::terminal, 40);
  filter.feed("Rendered 123456 of 999999999 pixels (0%)\r", 0);
  EXPECT_LE(filter.bar().size(), 39u);
}

}  // namespace

// 3.7's notice of a missing user configuration file is left out, on a terminal and in a log,
// however the bytes come; any other first line, or another reason, passes.
TEST(StatusFilterTest, TheNoticeOfAMissingUserConfigurationIsLeftOut) {
  const std::string notice =
      "povray: cannot open the user configuration file /home/u/.povray/3.7/povray.conf: No "
      "such file or directory\n";
  struct Case {
    std::string bytes;
    std::string passed;  // in a log
  };
  const Case cases[] = {
      {notice + "POV-Ray finished\n", "POV-Ray finished\n"},
      {notice, ""},
      {"povray: cannot open the user configuration file /home/u/.povray/3.7/povray.conf: "
       "Permission denied\nX\n",
       "povray: cannot open the user configuration file /home/u/.povray/3.7/povray.conf: "
       "Permission denied\nX\n"},
      {"Persistence of Vision\n" + notice, "Persistence of Vision\n" + notice},
      {"povray: cannot open the user", "povray: cannot open the user"},
  };
  for (const Case& c : cases) {
    for (size_t piece : {size_t{1}, size_t{7}, c.bytes.size() + 1}) {
      for (StatusOutput output : {StatusOutput::passthrough, StatusOutput::terminal}) {
        StatusFilter filter(output);
        std::string out;
        for (size_t at = 0; at < c.bytes.size(); at += piece)
          out += filter.feed(std::string_view(c.bytes).substr(at, piece), 0);
        out += filter.finish();
        if (output == StatusOutput::passthrough)
          EXPECT_EQ(out, c.passed) << c.bytes << " in pieces of " << piece;
        else
          EXPECT_EQ(out.find("povray.conf: No such"), c.passed.find("povray.conf: No such")) << out;
      }
    }
  }
}
