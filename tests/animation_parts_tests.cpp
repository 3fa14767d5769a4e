// The parts of an animation render: which frames an INI asks for and their names, whether a
// frame's file is whole, the record of the settings frames were rendered with, and the bar.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "adapter/animation/frame_file.h"
#include "adapter/animation/frame_plan.h"
#include "adapter/animation/frame_record.h"
#include "adapter/animation/job_frame_progress.h"
#include "adapter/frame_banner.h"
#include "adapter/spread/tga_image.h"
#include "adapter/status_filter.h"

namespace {

TEST(AnimationPartsTest, TheFramesAndTheirDigitsAreThoseOfPovray) {
  struct Case {
    adapter::IniAnimation animation;
    std::vector<long> frames;
    int digits;
  };
  // The five values act as first frame, last frame, subset start, subset end and step: 1 to 12 by
  // 5 gives 1, 6, 11. The digits follow the last frame of the animation, not the last one
  // rendered, so 1 to 100 cut off at 2 still takes three. A subset end past the last frame is held
  // to it (8 to 12 of 9 gives 8, 9), and a last frame below the first leaves just the first.
  const Case cases[] = {
      {{}, {}, 1},
      {{{}, 3, {}, {}, {}}, {1, 2, 3}, 1},
      {{1, 12, {}, {}, 5}, {1, 6, 11}, 2},
      {{8, 12, {}, {}, {}}, {8, 9, 10, 11, 12}, 2},
      {{1, 100, {}, 2, {}}, {1, 2}, 3},
      {{1, 10, 2, 5, 3}, {2, 5}, 2},
      {{1, 9, 8, 12, {}}, {8, 9}, 1},
      {{3, 2, {}, {}, {}}, {3}, 1},
      {{5, 5, {}, {}, {}}, {5}, 1},
  };
  for (const Case& c : cases) {
    adapter::FramePlan plan = adapter::plan_frames(c.animation);
    EXPECT_EQ(plan.frames, c.frames);
    // With no frames there is nothing to number, so the digits of the empty row are not compared.
    if (!c.frames.empty()) {
      EXPECT_EQ(plan.digits, c.digits);
    }
  }
}

TEST(AnimationPartsTest, AFrameIsNamedLikeTheOutputWithItsNumberBeforeTheExtension) {
  EXPECT_EQ(adapter::frame_name("CHESS.TGA", 1, 2), "CHESS01.TGA");
  EXPECT_EQ(adapter::frame_name("chess.tga", 24, 2), "chess24.tga");
  // Only the last dot starts the extension, and the number is padded with zeros to the digits
  // asked for: 7 in three digits is 007.
  EXPECT_EQ(adapter::frame_name("out/CHESS.X.PPM", 7, 3), "out/CHESS.X007.PPM");
  // The dot here belongs to the directory, so the name counts as having no extension and the
  // number goes at its end.
  EXPECT_EQ(adapter::frame_name("a.b/CHESS", 7, 1), "a.b/CHESS7");
}

TEST(AnimationPartsTest, OnlyTheShellsPreviewPresetIsAPreview) {
  using Words = std::vector<std::string>;
  EXPECT_TRUE(adapter::is_preview(
      Words{"+iA.POV", "+oA.TGA", "+w320", "+h200", "-a", "+q2", "-f", "-v", "+d", "+p"}));
  // Each refused list has another value for one switch of the preset: +ft for -f, then +a0.3 for
  // -a, then +q9 for +q2.
  EXPECT_FALSE(adapter::is_preview(Words{"+iA.POV", "-a", "+q2", "+ft", "-v", "+d"}));
  EXPECT_FALSE(adapter::is_preview(Words{"+iA.POV", "+a0.3", "+q2", "-f", "-v", "+d"}));
  EXPECT_FALSE(adapter::is_preview(Words{"+iA.POV", "-a", "+q9", "-f", "-v", "+d"}));
}

TEST(AnimationPartsTest, AFrameCutShortIsNotWhole) {
  adapter::Picture picture{4, 3, 3, std::vector<uint8_t>(36, 7)};
  // The TGA is whole only with what follows its pixels. The footer literal begins with zero bytes,
  // so its length is given: 8 zeros, 17 characters and a closing zero make 26.
  std::string tga = adapter::tga_bytes(picture) + std::string(495, '\0') +
                    std::string("\0\0\0\0\0\0\0\0TRUEVISION-XFILE.\0", 26);
  std::string ppm = adapter::ppm_bytes(picture);
  EXPECT_TRUE(adapter::whole_frame(tga, adapter::FrameFormat::tga, 4, 3));
  // An intact file still fails when its height of 3 is not the one asked for.
  EXPECT_FALSE(adapter::whole_frame(tga, adapter::FrameFormat::tga, 4, 4));
  // Losing just the footer's closing zero is enough to fail.
  EXPECT_FALSE(
      adapter::whole_frame(tga.substr(0, tga.size() - 1), adapter::FrameFormat::tga, 4, 3));
  EXPECT_FALSE(adapter::whole_frame(tga.substr(0, 40), adapter::FrameFormat::tga, 4, 3));
  EXPECT_TRUE(adapter::whole_frame(ppm, adapter::FrameFormat::ppm, 4, 3));
  EXPECT_FALSE(
      adapter::whole_frame(ppm.substr(0, ppm.size() - 1), adapter::FrameFormat::ppm, 4, 3));
  // A PPM has no footer to look for, so its length must match exactly: one byte too many fails as
  // one too few does.
  EXPECT_FALSE(adapter::whole_frame(ppm + "x", adapter::FrameFormat::ppm, 4, 3));
}

TEST(AnimationPartsTest, TheFrameRecordsReadBackAndAnythingElseIsNotRead) {
  std::vector<adapter::FrameRecord> records = {
      {"0123456789abcdef", "fedcba9876543210", 2, 1, 24, 1},
      {"00000000000000aa", "00000000000000bb", 3, 5, 100, 5}};
  std::string text = adapter::format_frame_records(records);
  EXPECT_EQ(adapter::parse_frame_records(text), records);
  // Each text spoils one thing: nothing there at all, the last byte gone, another first line, a
  // record with 24 1 where a good one has 1 24, and an X among hexadecimal digits. The last two
  // follow good records, so one bad line refuses the whole text.
  for (std::string bad : {std::string(""), text.substr(0, text.size() - 1),
                          "lumidesk animation frames 2\n" + text.substr(text.find('\n') + 1),
                          text + "0123456789abcdef fedcba9876543210 2 24 1 1\n",
                          text + "0123456789abcdeX fedcba9876543210 2 1 24 1\n"})
    EXPECT_FALSE(adapter::parse_frame_records(bad)) << bad;
}

TEST(AnimationPartsTest, TheBarNamesTheFrameAndTheTimeLeftForTheAnimation) {
  adapter::StatusFilter filter(adapter::StatusOutput::terminal, 80);
  filter.feed("Rendered 50 of 100 pixels (50%)\r", 1000);
  // The time left is in milliseconds: 125000 is 125 seconds, shown as 2:05. The bar has 30 places,
  // so 50% fills 15.
  filter.show_frames({3, 24, 125000});
  EXPECT_EQ(filter.bar(),
            "frame 3 of 24  rendering [###############---------------]  50%  2:05 left");
  // A negative time leaves the time off, while the progress fed earlier stays.
  filter.show_frames({4, 24, -1});
  EXPECT_EQ(filter.bar(), "frame 4 of 24  rendering [###############---------------]  50%");
  adapter::StatusFilter log(adapter::StatusOutput::passthrough, 80);
  EXPECT_EQ(log.show_frames({3, 24, 1000}), "");
}

// POV-Ray's word on the frame of its run, fed in pieces of any size.
TEST(AnimationPartsTest, TheFrameOfTheRunIsPovraysLastBanner) {
  struct Case {
    const char* output;
    long frame;
  };
  // A banner counts only when it fills its line: leading blanks or words after it disqualify it,
  // though a carriage return before the newline does not. A frame of 0, below 0 or above the run's
  // count is passed over and the last good one stays.
  const Case cases[] = {
      {"", 0},
      {"Rendering frame 1 of 4\nRendering frame 1 of 4\nParsing 3K tokens\r", 1},
      {"Rendering frame 1 of 4\nRendered 10 of 20 pixels (50%)\rRendering frame 3 of 4\n", 3},
      {"Rendering frame 2 of 4\r\nRendering frame 12 of 4\n", 2},  // past the run: not one
      {"Rendering frame 2 of 4\n  Rendering frame 3 of 4\n", 2},
      {"Rendering frame 2 of 4\nRendering frame 3 of 4 and more\n", 2},
      {"Rendering frame 0 of 4\nRendering frame -1 of 4\n", 0},
      {"Rendering frame 4 of 4", 4},  // the last line unended
  };
  for (const Case& c : cases) {
    // Pieces of 1 split every banner, 7 cuts at uneven places, and 4096 is longer than any row, so
    // it arrives in one piece. The answer must not depend on the cuts.
    for (size_t piece : {size_t{1}, size_t{7}, size_t{4096}}) {
      adapter::RunFrameFinder finder;
      const std::string_view output = c.output;
      for (size_t at = 0; at < output.size(); at += piece) finder.feed(output.substr(at, piece));
      EXPECT_EQ(finder.frame(), c.frame) << c.output << " in pieces of " << piece;
    }
  }
  adapter::RunFrameFinder finder;
  finder.feed("Rendering frame 3 of 4\n");
  finder.restart();
  EXPECT_EQ(finder.frame(), 0);
}

// A job of frames over the hosts: the frame of its run its POV-Ray announced last, and that
// frame's own progress, never the one before it.
TEST(AnimationPartsTest, AJobsFrameAndItsBarAreThoseItsPovrayToldLast) {
  struct Case {
    const char* errors;
    long frame;
    int percent;  // -2: no progress known
  };
  // A new banner drops the progress of the frame before, so 100% of frame 1 is not shown for frame
  // 2. Within a frame the latest complete status wins: 80 replaces 50, but the unfinished
  // "Rendered 6 of 1" leaves 30 standing.
  const Case cases[] = {
      {"", 0, -2},
      {"Rendered 5 of 10 pixels (50%)\r", 0, -2},  // before any frame: not one of the run's
      {"Rendering frame 1 of 3\n==== [Parsing...] ====\n", 1, -1},
      {"Rendering frame 1 of 3\nRendered 5 of 10 pixels (50%)\rRendered 8 of 10 pixels (80%)\r", 1,
       80},
      {"Rendering frame 1 of 3\nRendered 10 of 10 pixels (100%)\r\nRendering frame 2 of 3\n", 2,
       -2},
      {"Rendering frame 2 of 3\nRendered 3 of 10 pixels (30%)\rRendered 6 of 1", 2, 30},
  };
  for (const Case& c : cases) {
    const adapter::JobFrameProgress job = adapter::job_frame_progress(c.errors);
    EXPECT_EQ(job.frame, c.frame) << c.errors;
    // Parsing has a status but no percentage, which reads -1; the -2 keeps a missing status apart
    // from that.
    EXPECT_EQ(job.status ? job.status->percent : -2, c.percent) << c.errors;
  }
}

TEST(AnimationPartsTest, AFramesBarWithoutItsProgressStillNamesTheFrameAndTheTimeLeft) {
  // Without a status the phase and the bar are blanks of the same width, so the brackets stay in
  // their columns, and no percentage follows. 65000 milliseconds show as 1:05.
  EXPECT_EQ(adapter::frame_bar({3, 24, 65000}, std::nullopt),
            "frame 3 of 24            [                              ]  1:05 left");
  // 40% of 30 places is 12 marks.
  EXPECT_EQ(adapter::frame_bar({3, 24, -1}, adapter::StatusLine{adapter::Phase::rendering, 40}),
            "frame 3 of 24  rendering [############------------------]  40%");
}

}  // namespace
