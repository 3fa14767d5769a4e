// How the last render ended, in lines of the batch runner's DOS session: the record's lines
// and their round trip, the lines that make none, and a session's other lines kept through
// the shell's reading and forgetting of the record.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "last_render/render_record.h"
#include "last_render/session_record.h"
#include "pc/dos/dos_session.h"
#include "pc/machine.h"
#include "shell/platform/dos.h"
#include "tests/support/dos_host_tree.h"

namespace {

using last_render::RenderEnd;
using last_render::RenderRecord;

// The record that `text` holds; none, with a failure, when the session or its record do not
// parse.
std::optional<RenderRecord> record_in(const std::string& text) {
  pc::DosSession session;
  std::optional<RenderRecord> record;
  std::string error;
  EXPECT_TRUE(pc::parse_dos_session(text, session, error)) << error;
  EXPECT_TRUE(last_render::parse_render_record(session.other_lines, record, error)) << error;
  return record;
}

// The adapter's record of how the last render ended lives beside the drives.
TEST(RenderRecordLinesTest, TheLastRenderRoundTripsAndAnyReasonIsOneLineThatFits) {
  pc::DosSession session;
  session.current_drive = 2;
  RenderRecord record{RenderEnd::failed, 1, "BAD.POV",
                      "File 'BAD.POV' line 1: Parse Error: Cannot open"};
  last_render::put_render_record(session.other_lines, record);
  std::string text = pc::format_dos_session(session);
  EXPECT_EQ(text,
            "LMD-SESSION 1\ncurrent=C\nrender-end=failed\nrender-code=1\nrender-scene=BAD.POV\n"
            "render-reason=File 'BAD.POV' line 1: Parse Error: Cannot open\n");
  EXPECT_EQ(record_in(text), record);

  struct Case {
    const char* what;
    std::string text;
    RenderRecord expected;
  };
  const std::string header = "LMD-SESSION 1\ncurrent=C\n";
  const std::string garbage = std::string("\x00\x01\x1b[2J\xff\xfe=", 9) + "\xc3\x9c";
  const Case cases[] = {
      {"ok alone", header + "render-end=ok\n", {RenderEnd::ok, 0, "", ""}},
      {"interrupted",
       header + "render-end=interrupted\r\nrender-code=2\r\n",
       {RenderEnd::interrupted, 2, "", ""}},
      {"the end after its parts",
       header + "render-reason=x\nrender-end=failed\n",
       {RenderEnd::failed, 0, "", "x"}},
      {"a reason too long is cut",
       header + "render-end=failed\nrender-reason=" + std::string(100000, 'r') + "\n",
       {RenderEnd::failed, 0, "", std::string(last_render::RENDER_TEXT_MAX, 'r')}},
      {"bytes of any kind",
       header + "render-end=failed\nrender-scene=" + garbage + "\n",
       {RenderEnd::failed, 0, garbage, ""}},
      {"between other lines",
       header + "render-end=failed\nfuture-key=1\nrender-code=4\nrender-later=x\n",
       {RenderEnd::failed, 4, "", ""}},
  };
  for (const Case& c : cases) EXPECT_EQ(record_in(c.text), c.expected) << c.what;

  // Written, a reason is cut and its line breaks are blanked, so the file stays parseable.
  record.reason = "one\ntwo\rthree" + std::string(300, '.');
  last_render::put_render_record(session.other_lines, record);
  std::optional<RenderRecord> parsed = record_in(pc::format_dos_session(session));
  ASSERT_TRUE(parsed.has_value());
  EXPECT_EQ(parsed->reason,
            ("one two three" + std::string(300, '.')).substr(0, last_render::RENDER_TEXT_MAX));
}

// Record lines that do not make one record make none, and the session stays readable.
TEST(RenderRecordLinesTest, LinesThatMakeNoOneRecordMakeNone) {
  const char* cases[] = {
      "render-end=maybe\n",
      "render-end=ok\nrender-end=failed\n",
      "render-end=failed\nrender-code=x\n",
      "render-end=failed\nrender-code=9999999999\n",
      "render-reason=no end\n",
      "render-end=failed\nrender-scene=A\nrender-scene=B\n",
  };
  for (const char* lines : cases) {
    pc::DosSession session;
    std::string error;
    ASSERT_TRUE(
        pc::parse_dos_session(std::string("LMD-SESSION 1\ncurrent=D\n") + lines, session, error))
        << lines << error;
    EXPECT_EQ(session.current_drive, 3) << lines;
    std::optional<RenderRecord> record = RenderRecord{};
    EXPECT_FALSE(last_render::parse_render_record(session.other_lines, record, error)) << lines;
    EXPECT_FALSE(error.empty()) << lines;
    EXPECT_FALSE(record.has_value()) << lines;
  }
}

// A line of a name neither the session nor the record knows survives a start of the shell
// that tells of the record and forgets it, and writing a new record into the session.
TEST(RenderRecordSessionTest, OtherLinesSurviveTheShellAndANewRecord) {
  lmd_test::HostTree tree;
  ASSERT_TRUE(tree.ok());
  tree.dir("c/Scenes");
  tree.file("session",
            "LMD-SESSION 1\ncurrent=C\nfuture-key=kept as it is \nrender-end=failed\n"
            "render-scene=BAD.POV\nrender-reason=Parse Error\nC=\\Scenes\n");
  pc::MachineConfig config = lmd_test::dos_config({{'C', tree.path("c")}}, tree.path("c"));
  config.session_file = tree.path("session");
  {
    pc::MachineScope scope(config);
    char scene[16] = "", reason[8] = "";
    ASSERT_EQ(lmd::last_render_failed(scene, sizeof scene, reason, sizeof reason), 1);
    EXPECT_STREQ(scene, "BAD.POV");
    EXPECT_STREQ(reason, "Parse E") << "cut to its buffer";
    lmd::clear_last_render();
    EXPECT_EQ(lmd::last_render_failed(scene, sizeof scene, reason, sizeof reason), 0);
    scope->shutdown();
  }
  EXPECT_EQ(tree.read("session"),
            "LMD-SESSION 1\ncurrent=C\nfuture-key=kept as it is "
            "\noption-file=\nA=\\\nB=\\\nC=\\Scenes\n");

  std::string error;
  const RenderRecord record{RenderEnd::interrupted, 2, "CHESS.POV", ""};
  ASSERT_TRUE(last_render::write_render_record(tree.path("session"), record, error)) << error;
  EXPECT_EQ(tree.read("session"),
            "LMD-SESSION 1\ncurrent=C\nfuture-key=kept as it is \nrender-end=interrupted\n"
            "render-code=2\nrender-scene=CHESS.POV\noption-file=\nA=\\\nB=\\\nC=\\Scenes\n");
  EXPECT_EQ(last_render::read_render_record(tree.path("session")), record);

  // No session: nothing is made.
  ASSERT_TRUE(last_render::write_render_record(tree.path("none"), record, error)) << error;
  EXPECT_FALSE(std::filesystem::exists(tree.path("none")));
}

}  // namespace
