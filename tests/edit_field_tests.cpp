// Line entry in an EditField: the capacity rule, a table of entries fed through the key
// ring, the field as it looks after each key (keys typed through the virtual keyboard,
// screenshots between them), and a window closed in the middle of an entry.
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "pc/machine.h"
#include "pc/script/input_script.h"
#include "shell/app/lifecycle.h"
#include "shell/input/event_queue.h"
#include "shell/input/key_codes.h"
#include "shell/input/keyboard_hooks.h"
#include "shell/input/mouse.h"
#include "shell/platform/dos.h"
#include "shell/platform/graphics.h"
#include "shell/widgets/edit_field.h"
#include "tests/support/drive_c_config.h"
#include "tests/support/events.h"
#include "tests/support/graphics_fixture.h"
#include "tests/support/png_reader.h"
#include "tests/support/screen_region.h"
#include "tests/support/temp_drive.h"

namespace {

using Screen = std::vector<uint8_t>;

Screen screen_of(const pc::Vga& vga) { return lmd_test::screen_pixels(vga); }

// One field rectangle, corners included, and the capacity its constructor must work out from it.
struct CapacityCase {
  int16_t x1, y1, x2, y2;
  int16_t capacity;
};

// The rows agree with (x2 - x1 - 2 * margin) / 8 - 1, for cells 8 pixels wide. For 47 to 110 that
// is 63, less 6 is 57, divided by 8 is 7, less one for the cursor is 6.
TEST(EditFieldCapacityTest, CellsBetweenTheMarginsLessOneForTheCursor) {
  pc::MachineScope scope(pc::headless_test_config());
  const CapacityCase cases[] = {
      {0, 0, 152, 21, 17},     // margin 4: the scene and output names
      {47, 210, 110, 225, 6},  // margin 3: width and height
      {0, 0, 14, 15, 0},       // the narrowest field: 2 margins and one cell
      {0, 0, 21, 15, 0},       // one pixel short of two cells
      {0, 0, 22, 15, 1},
      {0, 0, 299, 0, 35},  // margin 4: 291 / 8 = 36.375, truncated, less one
      {0, 0, 13, 15, -1},  // no whole cell between the margins
      {0, 0, 2, 15, -1},   // -4 / 8 truncates toward zero, to 0
  };
  for (const CapacityCase& c : cases) {
    lmd::EditField field(nullptr, c.x1, c.y1, c.x2, c.y2, 0, 7, 0);
    EXPECT_EQ(field.capacity, c.capacity) << c.x1 << "," << c.y1 << "-" << c.x2 << "," << c.y2;
  }
  lmd::Widget parent(nullptr, 200, 100, 400, 200, 0, 0);
  lmd::EditField child(&parent, 47, 10, 110, 25, 0, 7, 0);
  EXPECT_EQ(child.capacity, 6) << "the parent's offset changes nothing";
}

// Picks the call a table row makes: edit_text, which stores an empty line too, or edit_number,
// which keeps the old text when the line is empty or its value is 0 in 16 bits.
enum class Entry { Text, Number };

using lmd::KEY_BACKSPACE, lmd::KEY_DOWN, lmd::KEY_ENTER, lmd::KEY_ESC, lmd::KEY_F1, lmd::KEY_F10,
    lmd::KEY_LEFT, lmd::KEY_RIGHT, lmd::KEY_TAB, lmd::KEY_UP;
// A key event with code 0. It goes through the queue like a real key, and the entry has to drop it
// without a redraw.
constexpr uint16_t SHIFT_CHANGE = 0;

// The field geometry of the width field (capacity 6) and the narrowest field (capacity 0).
struct Geometry {
  int16_t x1, y1, x2, y2;
};
// Only the width decides the capacity: 63 less two margins of 3 leaves 57 pixels, seven whole
// cells, one of them for the cursor.
constexpr Geometry CAPACITY_6{100, 100, 163, 115};
constexpr Geometry CAPACITY_0{100, 100, 114, 115};
constexpr Geometry CAPACITY_17{100, 100, 252, 121};  // the scene and output names
// 13 less 6 leaves 7 pixels, one short of a cell, so the capacity is 0 - 1 = -1.
constexpr Geometry TOO_NARROW{100, 100, 113, 115};   // capacity -1

// One line entry from start to end. dest and the screen are checked separately because they can
// differ: a refused "0" leaves 160 in dest while the field still shows 0.
struct EntryCase {
  const char* name;
  Geometry geometry;
  Entry entry;
  const char* before;           // dest
  // All codes are queued before the entry starts, so Enter has to be among them: nothing else in
  // the table ends an entry.
  std::vector<uint16_t> codes;  // key codes, the last one Enter
  const char* after;            // dest
  const char* shown;            // the field's text at the end
  // Each accepted character and each Backspace that removes one counts once; refused keys and
  // Enter count nothing. The codes a, b, Backspace, c, Enter give 4.
  int redraws;                  // show_text calls between the first and the last
};

std::vector<uint16_t> keys_then_enter(const char* text) {
  std::vector<uint16_t> codes;
  // The cast to uint8_t comes before widening, so a character above 127 would not be sign-extended
  // into a large 16-bit code where char is signed.
  for (const char* p = text; *p; ++p) codes.push_back(static_cast<uint8_t>(*p));
  codes.push_back(KEY_ENTER);
  return codes;
}

class EditFieldTest : public lmd_test::GraphicsTest {
 protected:
  // The base class goes first, so the screen exists before the input is installed. The pointer is
  // shown here because the tests count how often drawing hides it and check that it is visible
  // again at the end.
  void SetUp() override {
    GraphicsTest::SetUp();
    lmd::install_input();
    ASSERT_NE(lmd::input_queue, nullptr);
    lmd::input_mouse->show();
  }
  void TearDown() override { lmd::remove_input(); }

  // Each event gets a higher stamp than the one before, keys and mouse events sharing one counter.
  void push_key(uint16_t code) { lmd_test::queue_event(lmd_test::key_event(code), ++stamp_); }
  void push_mouse(uint8_t buttons, int16_t x, int16_t y) {
    lmd_test::queue_event(lmd_test::mouse_event(buttons, x, y), ++stamp_);
  }
  // The screen a field in its own colours shows `text` on, from a black screen.
  Screen field_showing(Geometry g, uint16_t sunken, uint16_t fill, const char* text) {
    // The reference is drawn on the live screen, so the pixels are saved first and copied back at
    // the end. EXPECT_EQ may evaluate its two arguments in either order; because of the copy back,
    // a comparison with screen_of gives the same result both ways.
    Screen kept = screen_of(vga());
    lmd::cleardevice();
    lmd::TextField field(nullptr, g.x1, g.y1, g.x2, g.y2, sunken, fill, 0);
    field.show_text(text);
    Screen shown = screen_of(vga());
    std::copy(kept.begin(), kept.end(), vga().pixels());
    return shown;
  }
  // A running total of calls to mouse function 2, which hides the pointer. It is not reset between
  // entries, so callers take the difference of two readings.
  uint32_t hides() { return scope_->mouse().calls(2); }

  uint32_t stamp_ = 0;
};

// Each row runs a complete entry on a fresh field, then checks the stored text, the bytes behind
// it, the number of redraws, the field's colours, the picture, the queue and the pointer.
TEST_F(EditFieldTest, LineEntries) {
  const std::vector<EntryCase> cases = {
      {"Enter at once stores the empty text",
       CAPACITY_6,
       Entry::Text,
       "OLD",
       {KEY_ENTER},
       "",
       "",
       0},
      {"Enter at once keeps the number",
       CAPACITY_6,
       Entry::Number,
       "160",
       {KEY_ENTER},
       "160",
       "",
       0},
      {"a text", CAPACITY_6, Entry::Text, "OLD", keys_then_enter("a.pov"), "a.pov", "a.pov", 5},
      {"six digits fill the cells before the cursor", CAPACITY_6, Entry::Number, "160",
       keys_then_enter("123456"), "123456", "123456", 6},
      {"a seventh takes the cursor's place", CAPACITY_6, Entry::Number, "160",
       keys_then_enter("1234567"), "1234567", "1234567", 7},
      {"an eighth replaces the seventh", CAPACITY_6, Entry::Number, "160",
       keys_then_enter("12345678"), "1234568", "1234568", 8},
      {"Backspace on a full line brings the cursor back",
       CAPACITY_6,
       Entry::Number,
       "160",
       {'1', '2', '3', '4', '5', '6', '7', '8', KEY_BACKSPACE, '9', KEY_ENTER},
       "1234569",
       "1234569",
       10},
      {"Backspace removes the last character",
       CAPACITY_6,
       Entry::Text,
       "OLD",
       {'a', 'b', KEY_BACKSPACE, 'c', KEY_ENTER},
       "ac",
       "ac",
       4},
      {"Backspace on an empty entry does not redraw",
       CAPACITY_6,
       Entry::Text,
       "OLD",
       {KEY_BACKSPACE, KEY_BACKSPACE, 'x', KEY_BACKSPACE, KEY_BACKSPACE, KEY_ENTER},
       "",
       "",
       2},
      {"Esc, Tab, arrows, function keys and shift changes do nothing",
       CAPACITY_6,
       Entry::Text,
       "OLD",
       {KEY_ESC, KEY_TAB, KEY_UP, KEY_DOWN, KEY_LEFT, KEY_RIGHT, KEY_F1, KEY_F10, SHIFT_CHANGE, 'x',
        KEY_ENTER},
       "x",
       "x",
       1},
      {"space and tilde are typed",
       CAPACITY_6,
       Entry::Text,
       "OLD",
       {' ', '~', KEY_ENTER},
       " ~",
       " ~",
       2},
      {"127 and above are refused",
       CAPACITY_6,
       Entry::Text,
       "OLD",
       {127, 128, 200, 255, 256, 0x161, lmd::BIOS_KEY_ENTER, 'a', KEY_ENTER},
       "a",
       "a",
       1},
      {"control codes below the space are refused",
       CAPACITY_6,
       Entry::Text,
       "OLD",
       {1, 7, 10, 12, 26, 31, 'a', KEY_ENTER},
       "a",
       "a",
       1},
      {"a number takes digits only",
       CAPACITY_6,
       Entry::Number,
       "160",
       {'a', ' ', '-', '+', '/', ':', '1', '2', KEY_ENTER},
       "12",
       "12",
       2},
      {"0 is refused but shown", CAPACITY_6, Entry::Number, "160", keys_then_enter("0"), "160", "0",
       1},
      {"000 is refused", CAPACITY_6, Entry::Number, "160", keys_then_enter("000"), "160", "000", 3},
      {"65536 is 0 in 16 bits", CAPACITY_6, Entry::Number, "160", keys_then_enter("65536"), "160",
       "65536", 5},
      {"131072 too", CAPACITY_6, Entry::Number, "160", keys_then_enter("131072"), "160", "131072",
       6},
      {"65537 is stored as typed", CAPACITY_6, Entry::Number, "160", keys_then_enter("65537"),
       "65537", "65537", 5},
      {"32768 is not 0", CAPACITY_6, Entry::Number, "160", keys_then_enter("32768"), "32768",
       "32768", 5},
      {"leading zeros are kept", CAPACITY_6, Entry::Number, "160", keys_then_enter("0640"), "0640",
       "0640", 4},
      {"capacity 0: one character takes the cursor's place", CAPACITY_0, Entry::Text, "OLD",
       keys_then_enter("a"), "a", "a", 1},
      {"capacity 0: every further one replaces it", CAPACITY_0, Entry::Text, "OLD",
       keys_then_enter("abc"), "c", "c", 3},
      {"capacity 0: Backspace empties it",
       CAPACITY_0,
       Entry::Text,
       "OLD",
       {'a', KEY_BACKSPACE, KEY_ENTER},
       "",
       "",
       2},
      {"capacity 0: a number 0 is refused", CAPACITY_0, Entry::Number, "160", keys_then_enter("50"),
       "160", "0", 2},
      {"a full line of 18 digits, 10^17, is 0 in 16 bits", CAPACITY_17, Entry::Number, "160",
       keys_then_enter("100000000000000000"), "160", "100000000000000000", 18},
      {"and 10^17 + 1 is stored as typed", CAPACITY_17, Entry::Number, "160",
       keys_then_enter("100000000000000001"), "100000000000000001", "100000000000000001", 18},
      {"capacity -1: no room, so nothing is taken", TOO_NARROW, Entry::Text, "",
       keys_then_enter("ab"), "", "", 0},
      {"capacity -1: nor a digit",
       TOO_NARROW,
       Entry::Number,
       "",
       {'7', KEY_BACKSPACE, KEY_ENTER},
       "",
       "",
       0},
  };
  // What one show_text costs in pointer hides, to count the redraws by.
  lmd::EditField probe(nullptr, 0, 0, 63, 15, 0, 7, 0);
  uint32_t before = hides();
  probe.show_text("x");
  const uint32_t per_redraw = hides() - before;
  // per_redraw is a divisor below, so a show_text that hid no pointer must stop the test here.
  ASSERT_GT(per_redraw, 0u);

  for (const EntryCase& c : cases) {
    // field_showing draws its reference on a cleared screen, and whole screens are compared, so
    // the probe's or the previous row's drawing must be gone.
    lmd::cleardevice();
    const Geometry g = c.geometry;
    lmd::EditField field(nullptr, g.x1, g.y1, g.x2, g.y2, 0, 7, 0);
    // Room for capacity + 1 characters and the zero; the rest must stay untouched.
    std::array<char, 24> dest;
    dest.fill('#');
    // A capacity of 6 gives 8 bytes: seven characters and the zero. A capacity of -1 gives 1, room
    // for the zero alone, which is why those rows start with an empty dest.
    const size_t room = static_cast<size_t>(field.capacity) + 2;
    std::memcpy(dest.data(), c.before, std::strlen(c.before) + 1);
    // The queue has to hold the whole row at once, as nothing is taken out until the entry runs.
    // The longest rows are 18 digits and Enter, 19 codes.
    ASSERT_LE(c.codes.size(), size_t{lmd::RING_SLOTS});
    for (uint16_t code : c.codes) push_key(code);

    before = hides();
    if (c.entry == Entry::Text)
      field.edit_text(dest.data());
    else
      field.edit_number(dest.data());

    EXPECT_STREQ(dest.data(), c.after) << c.name;
    // The old text can be longer than the room: at capacity 0 the room is 2 bytes, but "OLD" and
    // its zero take 4. The check then starts at byte 4, behind what the test itself wrote.
    for (size_t i = std::max(room, std::strlen(c.before) + 1); i < dest.size(); ++i)
      EXPECT_EQ(dest[i], '#') << c.name << ": written past the room at " << i;
    // The 2 taken off are the show_text calls that open and close the entry. For "a.pov" the hides
    // amount to 7 redraws, leaving 5, one for each character.
    EXPECT_EQ(static_cast<int>((hides() - before) / per_redraw) - 2, c.redraws) << c.name;
    // During the entry the field is sunken on cyan; these checks make sure that its own look is
    // put back afterwards.
    EXPECT_EQ(field.sunken, 0) << c.name;
    EXPECT_EQ(field.fill_color, 7) << c.name;
    EXPECT_EQ(screen_of(vga()), field_showing(g, 0, 7, c.shown)) << c.name;
    EXPECT_EQ(lmd::input_queue->get_event().kind, lmd::EVENT_NONE) << c.name << ": Enter ends it";
    EXPECT_TRUE(scope_->mouse().pointer_shown()) << c.name;
  }
}

TEST_F(EditFieldTest, EnterLeavesTheKeysAfterItInTheQueue) {
  lmd::EditField field(nullptr, 47, 210, 110, 225, 0, 7, 0);
  // Eight bytes are exactly enough for capacity 6: six characters, a seventh in the cursor's cell,
  // and the zero.
  char dest[8] = "160";
  for (uint16_t code : std::initializer_list<uint16_t>{'6', '4', '0', KEY_ENTER, KEY_F10})
    push_key(code);
  field.edit_number(dest);
  EXPECT_STREQ(dest, "640");
  lmd::Event next = lmd::input_queue->get_event();
  EXPECT_EQ(next.kind, lmd::EVENT_KEY);
  EXPECT_EQ(next.key.code, KEY_F10) << "for the main loop";
}

// Keys and mouse events share one queue, so the entry has to take out the mouse events standing
// before a key it wants. It discards them and stops reading at Enter.
TEST_F(EditFieldTest, MouseEventsDuringAnEntryAreLost) {
  lmd::EditField field(nullptr, 47, 210, 110, 225, 0, 7, 0);
  char dest[8] = "OLD";
  push_key('a');
  push_mouse(1, 60, 215);  // a click on the field itself
  push_mouse(0, 60, 215);
  push_key('b');
  push_mouse(1, 500, 300);
  push_key(KEY_ENTER);
  push_mouse(0, 500, 300);  // after Enter: stays for the main loop
  field.edit_text(dest);
  EXPECT_STREQ(dest, "ab");
  lmd::Event next = lmd::input_queue->get_event();
  EXPECT_EQ(next.kind, lmd::EVENT_MOUSE);
  // The press at 500, 300 and its release differ only in the buttons, so 0 shows that the press
  // was consumed and the release was left.
  EXPECT_EQ(next.mouse.buttons, 0);
  EXPECT_EQ(lmd::input_queue->get_event().kind, lmd::EVENT_NONE);
}

TEST_F(EditFieldTest, NoDrawingWhileTheEntryStartsOrAfterItEnds) {
  // Outside the field nothing is touched: the entry's texts always fit its cells.
  lmd::setfillstyle(lmd::SOLID_FILL, 5);
  // Colour 5 covers the whole screen and is neither the field's fill, 7, nor the cyan of the
  // entry, so a stray fill in either would show.
  lmd::bar(0, 0, 639, 479);
  lmd::EditField field(nullptr, 100, 100, 163, 115, 0, 7, 0);
  char dest[8] = "OLD";
  // Eight characters are the widest case for this field: the seventh fills the cursor's cell and
  // the eighth is drawn over it.
  for (uint16_t code :
       std::initializer_list<uint16_t>{'1', '2', '3', '4', '5', '6', '7', '8', KEY_ENTER})
    push_key(code);
  field.edit_text(dest);
  for (int y = 0; y < pc::SCREEN_HEIGHT; ++y)
    for (int x = 0; x < pc::SCREEN_WIDTH; ++x)
      if (x < 100 || x > 163 || y < 100 || y > 115) {
        ASSERT_EQ(at(x, y), 5) << x << "," << y;
      }
}

// Keys typed on the virtual keyboard while the entry waits, one script step each time it
// gives back its time slice, with a screenshot of the field between them.
class TypedEntryTest : public ::testing::Test {
 protected:
  // Static and given the prefix as an argument, because it runs in the initializer of scope_,
  // while the fixture is still being built.
  static pc::MachineConfig scripted(const std::string& prefix) {
    const char* steps[] = {"shot %s0.png", "type 123456",   "shot %s1.png", "type 7",
                           "shot %s2.png", "type 8",        "shot %s3.png", "key Backspace",
                           "shot %s4.png", "click 130 107", "key Esc",      "key F1",
                           "shot %s5.png", "key Enter"};
    std::string text;
    for (const char* step : steps) {
      char line[256];
      // Each step serves as the format. Those without %s ignore the extra argument, which C
      // allows, so one call handles both kinds.
      std::snprintf(line, sizeof line, step, prefix.c_str());
      text += line;
      text += '\n';
    }
    pc::ScriptParse parse = pc::parse_input_script(text);
    // EXPECT and not ASSERT: a fatal assertion returns without a value, which a function returning
    // a config cannot do.
    EXPECT_EQ(parse.error_line, 0) << parse.error;
    pc::MachineConfig config = pc::headless_test_config();
    config.script = parse.steps;
    return config;
  }
  void SetUp() override {
    lmd::reset_graphics_library();
    lmd::registerbgidriver(lmd::EGAVGA_driver);
    int driver = lmd::VGA, mode = lmd::VGAHI;
    lmd::initgraph(&driver, &mode, "");
    ASSERT_EQ(lmd::graphresult(), lmd::grOk);
    lmd::install_input();
    ASSERT_NE(lmd::input_queue, nullptr);
    lmd::input_mouse->pixel_coords = 1;
  }
  void TearDown() override {
    lmd::remove_input();
    // The shots are numbered 0 to 5 here, in the script and in the test's loop, so a further shot
    // has to be added in all three. A file that was never written is simply not removed.
    for (int i = 0; i <= 5; ++i) std::remove((prefix_ + std::to_string(i) + ".png").c_str());
  }

  // Must stay declared before scope_, whose initializer reads it: members are initialized in the
  // order of declaration. The process id keeps test processes running at once from sharing files.
  std::string prefix_ = ::testing::TempDir() + "lmd_entry_" + std::to_string(getpid()) + "_";
  pc::MachineScope scope_{scripted(prefix_)};
};

TEST_F(TypedEntryTest, TheFieldIsSunkenOnCyanWithTheCursorAfterEachKey) {
  const Geometry g = CAPACITY_6;
  lmd::EditField field(nullptr, g.x1, g.y1, g.x2, g.y2, 0, 7, 0);
  char dest[8] = "160";
  // Does not return until the script's final Enter, so all six shots are on disk when the loop
  // below reads them.
  field.edit_number(dest);
  EXPECT_STREQ(dest, "123456");
  // The 7 takes the cursor's cell, the 8 replaces it, and Backspace brings the cursor back. The
  // click, Esc and F1 change nothing, so the last two texts are equal.
  const char* shown[] = {"_", "123456_", "1234567", "1234568", "123456_", "123456_"};
  for (int i = 0; i <= 5; ++i) {
    lmd_test::IndexedPng png;
    std::string error;
    ASSERT_TRUE(lmd_test::read_indexed_png(prefix_ + std::to_string(i) + ".png", png, error))
        << error;
    // The entry is over and its pictures are in the files, so the live screen is free for drawing
    // each expected field.
    lmd::cleardevice();
    lmd::TextField expected(nullptr, g.x1, g.y1, g.x2, g.y2, 1, lmd::CYAN, 0);
    expected.show_text(shown[i]);
    int wrong = 0;
    for (int y = g.y1; y <= g.y2; ++y)
      for (int x = g.x1; x <= g.x2; ++x) wrong += png.index(x, y) != scope_->vga().pixel(x, y);
    EXPECT_EQ(wrong, 0) << "shot " << i << " should show \"" << shown[i] << "\"";
  }
}

// Checked at process exit, after the close handler has ended the shell.
char close_dest[8] = "160";
// Runs as an exit handler, where calling exit again is not allowed; _Exit replaces the status at
// once. The typed 64 must not have reached close_dest, since Enter never completed the entry.
void check_entry_closed() {
  bool ok = std::strcmp(close_dest, "160") == 0 && lmd::input_queue == nullptr &&
            !pc::machine().in_graphics();
  if (!ok) std::_Exit(97);
}

// The user closes the window at the moment the next key arrives.
void close_on_key() { pc::machine().close_requested(); }

// Runs in the death test's child: "64" typed, then the window closes as Enter arrives.
void enter_until_closed(const lmd_test::TempDrive& drive) {
  pc::MachineConfig config = lmd_test::drive_c_config(drive);
  config.script = pc::parse_input_script("key Enter\n").steps;
  pc::MachineScope scope(config);
  lmd::start_shell();
  std::atexit(check_entry_closed);
  lmd::EditField field(nullptr, 47, 210, 110, 225, 0, 7, 0);
  // Interrupt 9 is the keyboard's. With its handler replaced, the scripted Enter asks for the
  // close and is not queued as a key, while 6 and 4 are put into the queue directly.
  lmd::setvect(0x09, close_on_key);
  for (uint16_t code : {uint16_t{'6'}, uint16_t{'4'}})
    lmd_test::queue_event(lmd_test::key_event(code), 0);
  field.edit_number(close_dest);
  std::_Exit(96);  // the entry must not return
}

TEST(EditFieldCloseDeathTest, ClosingTheWindowDuringAnEntryQuitsTheShell) {
  lmd_test::TempDrive drive{"entry_close"};
  // The entry runs in a child process whose status tells the outcomes apart: 0 for a proper quit,
  // 96 if edit_number returned, 97 if the exit handler found the wrong state.
  EXPECT_EXIT(enter_until_closed(drive), testing::ExitedWithCode(0), "");
}

}  // namespace
