// The input script language: parsing each step kind, rejecting bad lines with their line
// number, and what each step delivers to the machine.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pc/hardware/scan_codes.h"
#include "pc/machine.h"
#include "pc/script/input_script.h"
#include "shell/input/event_queue.h"
#include "shell/input/keyboard_hooks.h"
#include "shell/platform/bios.h"

namespace {

using pc::StepKind;

// Tests the script language in two halves. The parse tests give text to pc::parse_input_script and
// check the steps it returns, or the number of the line it refuses. The play tests put parsed
// steps into a headless machine's configuration, where the script moves on as the test calls
// idle(), and then read what arrived through the BIOS keyboard calls, the shell's event queue or a
// mouse handler.
TEST(InputScriptParseTest, EveryStepKind) {
  const char* text =
      "# a comment line\n"
      "key Esc\n"
      "key Alt+R   # comment after a step\n"
      "key Ctrl+Break\n"
      "down Shift\n"
      "up Shift\n"
      "type Hello, world! \n"
      "move 10 20\n"
      "click 30 40\n"
      "dblclick 50 60\n"
      "press right 1 2\n"
      "release middle 3 4\n"
      "wait 18\n"
      "shot out/screen one.png\n"
      "\n";
  pc::ScriptParse parsed = pc::parse_input_script(text);
  ASSERT_EQ(parsed.error_line, 0) << parsed.error;
  // One entry for each line that holds a step; the comment line and the empty line at the end make
  // none.
  const std::vector<StepKind> kinds = {
      StepKind::Key,     StepKind::Key,  StepKind::Key,   StepKind::Down,        StepKind::Up,
      StepKind::Type,    StepKind::Move, StepKind::Click, StepKind::DoubleClick, StepKind::Press,
      StepKind::Release, StepKind::Wait, StepKind::Shot};
  // Has to stop the test on a mismatch, because the checks below index up to steps[12].
  ASSERT_EQ(parsed.steps.size(), kinds.size());
  for (size_t i = 0; i < kinds.size(); ++i) EXPECT_EQ(parsed.steps[i].kind, kinds[i]) << i;

  const auto& steps = parsed.steps;
  EXPECT_EQ(steps[0].line, 2);
  EXPECT_EQ(steps[0].key.make, pc::make::ESC);
  // The part before the plus sign goes into the modifiers and the last part becomes the key; 0x13
  // is the make code of R.
  ASSERT_EQ(steps[1].modifiers.size(), 1u);
  EXPECT_EQ(steps[1].modifiers[0].make, pc::make::ALT);
  EXPECT_EQ(steps[1].key.make, 0x13);
  EXPECT_TRUE(steps[2].key.extended) << "Break is the grey E0 46";
  EXPECT_EQ(steps[5].text, "Hello, world! ") << "type keeps the rest of the line";
  EXPECT_EQ(steps[6].x, 10);
  EXPECT_EQ(steps[6].y, 20);
  EXPECT_EQ(steps[9].button, pc::MouseButton::Right);
  EXPECT_EQ(steps[10].button, pc::MouseButton::Middle);
  EXPECT_EQ(steps[11].ticks, 18u);
  // A path may hold spaces: the rest of the line is taken as one name.
  EXPECT_EQ(steps[12].text, "out/screen one.png");
}

TEST(InputScriptParseTest, BadLinesAreReportedWithTheirNumber) {
  struct Case {
    std::string text;
    int line;
  };
  const std::vector<Case> cases = {
      {"key Esc\nkye Esc\n", 2},
      {"key\n", 1},
      {"key Escape\n", 1},
      {"key Alt+\n", 1},
      {"# c\n\nkey F13\n", 3},
      {"down Nothing\n", 1},
      {"move 10\n", 1},
      {"move ten 20\n", 1},
      {"click 1 2 3\n", 1},
      {"press left 1\n", 1},
      {"press sideways 1 2\n", 1},
      {"wait -1\n", 1},
      {"wait\n", 1},
      {"shot\n", 1},
      {"type caf\xC3\xA9\n", 1},
      {"key Esc\r\nkey Enter x\r\n", 2},
  };
  for (const Case& c : cases) {
    pc::ScriptParse parsed = pc::parse_input_script(c.text);
    EXPECT_EQ(parsed.error_line, c.line) << c.text;
    EXPECT_FALSE(parsed.error.empty()) << c.text;
    // Two of the cases have a good first line, and even that step must not be returned.
    EXPECT_TRUE(parsed.steps.empty()) << "a bad script delivers nothing: " << c.text;
  }
}

TEST(InputScriptParseTest, WindowsLineEndsAndEmptyScripts) {
  EXPECT_EQ(pc::parse_input_script("key Esc\r\nwait 2\r\n").steps.size(), 2u);
  EXPECT_TRUE(pc::parse_input_script("").steps.empty());
  EXPECT_EQ(pc::parse_input_script("").error_line, 0);
}

// Each test calls start first; until then scope is empty and there is no machine to idle.
class ScriptPlayTest : public ::testing::Test {
 protected:
  std::unique_ptr<pc::MachineScope> scope;
  void start(const char* text) {
    pc::MachineConfig config = pc::headless_test_config();
    pc::ScriptParse parsed = pc::parse_input_script(text);
    // A failed ASSERT leaves only start, before the machine is made, so the texts passed in have
    // to parse.
    ASSERT_EQ(parsed.error_line, 0) << parsed.error;
    config.script = parsed.steps;
    scope = std::make_unique<pc::MachineScope>(config);
  }
  // Empties the BIOS buffer. bioskey(1) only peeks and gives 0 when nothing waits, which keeps
  // bioskey(0) from being called on an empty buffer, where it would wait for a key.
  std::vector<uint16_t> keys() {
    std::vector<uint16_t> words;
    while (lmd::bioskey(1) != 0) words.push_back(static_cast<uint16_t>(lmd::bioskey(0)));
    return words;
  }
};

TEST_F(ScriptPlayTest, KeyStepsReachTheBiosOneStepPerWait) {
  start("key a\nkey Alt+R\ntype Hi!\n");
  (*scope)->idle();
  // A BIOS key word holds the scan code in the high byte and the character in the low one: 0x1E is
  // the A key and 0x61 is 'a'. Alt+R below has no character, so its low byte is 0.
  EXPECT_EQ(keys(), (std::vector<uint16_t>{0x1E61}));
  (*scope)->idle();
  EXPECT_EQ(keys(), (std::vector<uint16_t>{0x1300}));
  (*scope)->idle();
  // The exclamation mark comes from the 1 key, scan code 0x02, with Shift held, and has the
  // character 0x21.
  EXPECT_EQ(keys(), (std::vector<uint16_t>{0x2348, 0x1769, 0x0221}));
  EXPECT_EQ(lmd::bioskey(2), 0) << "no modifier stays held";
}

// Each shifted letter makes three events of the shell's 50-slot key ring; the player types
// no faster than the program takes them, so a text of any length arrives whole.
TEST_F(ScriptPlayTest, ALongTypeStepArrivesWholeInTheKeyRing) {
  // These 66 characters would overflow the ring even without the events of the Shift key.
  const std::string text = "THE QUICK BROWN FOX JUMPS OVER THE LAZY DOG, Twice: the quick fox!";
  start(("type " + text + "\nkey Enter\n").c_str());
  lmd::install_input();
  ASSERT_NE(lmd::input_queue, nullptr);
  std::string arrived;
  // The limit ends the test with a failed comparison if the Enter that marks the end never
  // arrives.
  for (int waits = 0; waits < 1000; ++waits) {
    lmd::Event event = lmd::input_queue->get_event();
    // The script goes on only when the queue is empty, so the ring is drained before more is
    // typed.
    if (event.kind == lmd::EVENT_NONE) {
      (*scope)->idle();
      continue;
    }
    // Code 0 is a change of the shift byte alone and adds no character.
    if (event.kind != lmd::EVENT_KEY || event.key.code == 0) continue;
    if (event.key.code == 13) break;
    arrived += static_cast<char>(event.key.code);
  }
  lmd::remove_input();
  EXPECT_EQ(arrived, text);
}

TEST_F(ScriptPlayTest, WaitLetsVirtualTicksPassAndHeldKeysRepeat) {
  start("wait 18\ndown x\nwait 18\nup x\n");
  // The BIOS keeps its tick count at 0040:006C, about 18.2 ticks a second, so a wait of 18 is
  // roughly a second.
  uint32_t before = lmd::peekl(0x40, 0x6C);
  (*scope)->idle();
  EXPECT_EQ(lmd::peekl(0x40, 0x6C) - before, 18u);
  (*scope)->idle();
  (*scope)->idle();
  (*scope)->idle();
  // One second held: the make, then repeats after half a second at about 11 a second.
  size_t count = keys().size();
  // The make gives one key, and half a second of repeats at 11 a second about five more. The
  // bounds leave room for rounding to whole ticks.
  EXPECT_GE(count, 5u);
  EXPECT_LE(count, 9u);
}

// Kept outside the test because the handler is a lambda that captures nothing. It outlives the
// test, which therefore clears it first.
std::vector<pc::MouseRegisters> mouse_calls;

TEST_F(ScriptPlayTest, MouseStepsCallTheUserHandler) {
  start("click 30 40\ndblclick 50 60\npress right 7 8\nrelease right 7 8\n");
  pc::MouseRegisters reset;
  lmd::int33(reset);
  pc::MouseRegisters install;
  // Mouse function 0Ch installs a user handler, and the mask in cx picks the conditions it is
  // called for: 1 is movement, 2 and 4 left press and release, 8 and 16 right press and release.
  install.ax = 0x0C;
  install.cx = 0x7F;
  mouse_calls.clear();
  lmd::int33(install, [](const pc::MouseRegisters& r) { mouse_calls.push_back(r); });
  for (int i = 0; i < 4; ++i) (*scope)->idle();
  std::vector<uint16_t> conditions;
  for (const auto& call : mouse_calls) conditions.push_back(call.ax);
  // The click gives 1, 2, 4 and the double click 1, 2, 4, 2, 4. The right press moves first and
  // gives 1, 8; its release at the same place needs no move and gives only 16.
  EXPECT_EQ(conditions, (std::vector<uint16_t>{1, 2, 4, 1, 2, 4, 2, 4, 1, 8, 16}));
  EXPECT_EQ(mouse_calls[3].cx, 50);
  EXPECT_EQ(mouse_calls[3].dx, 60);
  EXPECT_EQ(mouse_calls[9].bx, 2) << "right button held";
}

TEST_F(ScriptPlayTest, ScriptDrivenRunsEndWhenTheScriptIsUsedUp) {
  // The statement runs in a child process, so the machine is started in there and its exit does
  // not end the test program. One step is followed by more idle calls than it needs; returning
  // from them without exiting would fail the test.
  EXPECT_EXIT(
      {
        start("key a\n");
        for (int i = 0; i < 5; ++i) (*scope)->idle();
      },
      ::testing::ExitedWithCode(124), "input script is used up");
}

}  // namespace
