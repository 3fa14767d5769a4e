// The scrolling list box: where its children lie, paging and scrolling by keys and scroll
// buttons, clicks on rows, what a change repaints, and the limits of its arrays.
#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "shell/input/key_codes.h"
#include "shell/widgets/list_box.h"
#include "tests/support/events.h"
#include "tests/support/graphics_fixture.h"
#include "tests/support/screen_region.h"
#include "tests/support/screen_text.h"
#include "tests/support/widget_rect.h"

namespace {

using namespace lmd;

// The main screen's list: (6, 38)-(200, 178) with 8 rows, so row i is
// (46, 48 + 15i)-(190, 63 + 15i).
constexpr int16_t LEFT = 6, TOP = 38, RIGHT = 200, BOTTOM = 178;
// Both columns belong to the row, which makes it 190 - 46 + 1 = 145 pixels wide.
constexpr int ROW_LEFT = 46, ROW_RIGHT = 190;
int row_top(int row) { return 48 + 15 * row; }
int row_bottom(int row) { return 63 + 15 * row; }
// Seven lines down is well away from both shared lines, so a click there belongs to one row only:
// 55 for row 0, 70 for row 1.
int row_middle(int row) { return row_top(row) + 7; }

// Enter reaches the list as the character code 13. The key word BIOS_KEY_ENTER is not one of its
// keys and gets 0.
constexpr uint16_t KEY_ENTER = 13;

Event key(uint16_t code) { return lmd_test::key_event(code); }
// Takes plain ints so that callers can calculate positions, and narrows them to the event's own
// type here. The last argument is 1 for a double click.
Event click(int x, int y, uint16_t double_click = 0) {
  return lmd_test::mouse_event(1, static_cast<int16_t>(x), static_cast<int16_t>(y), double_click);
}

Event double_click(int x, int y) { return click(x, y, 1); }

// The middle of the up button, which covers (16, 48)-(36, 63).
const Event UP_BUTTON = click(26, 55);
const Event DOWN_BUTTON = click(26, 162);
Event on_row(int row) { return click(120, row_middle(row)); }

// Texts and the pointer array the list box takes.
struct Items {
  // Numbers start at 1, so texts[0] is "ITEM001.POV" and the number in a name equals the result
  // that handle_event gives for that item.
  explicit Items(int count) {
    for (int i = 1; i <= count; ++i) {
      char name[24];
      std::snprintf(name, sizeof name, "ITEM%03d.POV", i);
      texts.emplace_back(name);
    }
    // Pointers are taken only once all texts are in. A growing vector moves its strings, and a
    // short string keeps its characters inside itself, so an earlier pointer would be left
    // dangling.
    point();
  }
  explicit Items(std::vector<std::string> list) : texts(std::move(list)) { point(); }
  // Appends to pointers without clearing them, so it may run only once for each object.
  void point() {
    for (const std::string& text : texts) pointers.push_back(text.c_str());
  }
  const char* const* data() const { return pointers.data(); }
  int16_t count() const { return static_cast<int16_t>(texts.size()); }

  std::vector<std::string> texts;
  // These point into texts and hold only as long as texts is not changed.
  std::vector<const char*> pointers;
};

class ListBoxFixture : public lmd_test::GraphicsTest {
 protected:
  // The outer rectangle stays the same whatever the row count; the places of the rows and buttons
  // follow from rows alone. With a parent, the coordinates count from the parent's corner.
  std::unique_ptr<ListBox> make(const Items& items, int16_t rows = 8, Widget* parent = nullptr) {
    return std::make_unique<ListBox>(parent, LEFT, TOP, RIGHT, BOTTOM, items.data(), items.count(),
                                     rows, DARKGRAY, WHITE);
  }
  std::vector<uint8_t> screen() { return lmd_test::screen_pixels(vga()); }
  // The frequencies in the order they were logged since the last clear_log; an entry of 0 is the
  // speaker falling silent.
  std::vector<unsigned> tones() {
    std::vector<unsigned> hz;
    for (const pc::Tone& tone : scope_->speaker().log()) hz.push_back(tone.hz);
    return hz;
  }
  // All four edges are included, so a caller that wants one row's inside has to leave out the two
  // lines it shares with its neighbours.
  int count_in(int left, int top, int right, int bottom, uint8_t colour) {
    int n = 0;
    for (int y = top; y <= bottom; ++y)
      for (int x = left; x <= right; ++x) n += at(x, y) == colour;
    return n;
  }
  // A pixel of row `row` that its text never covers.
  uint8_t row_face(int row) { return at(ROW_RIGHT - 3, row_top(row) + 2); }
};

// What one press of a scroll button sounds like: two tones, each followed by silence.
const std::vector<unsigned> ONE_FLASH = {500, 0, 400, 0};

using lmd_test::Rect;
using lmd_test::rect_of;

class ListBoxLayoutTest : public ListBoxFixture {};

TEST_F(ListBoxLayoutTest, ChildrenLieWhereTheTablePutsThem) {
  struct Case {
    const char* name;
    int16_t rows;
    bool with_parent;  // a panel whose top-left corner is (100, 50)
    // Equal to the panel's corner where there is one, since children are given in the parent's
    // coordinates but keep screen coordinates.
    int16_t dx, dy;    // offset of every child
  };
  const Case cases[] = {
      {"8 rows on the screen", 8, false, 0, 0},
      {"8 rows inside a panel", 8, true, 100, 50},
      {"1 row", 1, false, 0, 0},
      {"10 rows inside a panel", 10, true, 100, 50},
  };
  const Items items(20);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Declared before the list box, so it is destroyed after the children that point to it as
    // their parent.
    Panel panel(nullptr, 100, 50, 600, 450, 0, LIGHTGRAY, BLACK);
    Widget* parent = c.with_parent ? &panel : nullptr;
    auto box = make(items, c.rows, parent);
    const int16_t v = c.rows, dx = c.dx, dy = c.dy;
    // Shifts a rectangle from the table by the case's offset. Inside this loop it hides the
    // fixture's function of the same name that reads a pixel.
    auto at = [&](int l, int t, int r, int b) {
      return Rect{static_cast<int16_t>(l + dx), static_cast<int16_t>(t + dy),
                  static_cast<int16_t>(r + dx), static_cast<int16_t>(b + dy)};
    };
    EXPECT_EQ(rect_of(*box), at(6, 38, 200, 178));
    for (int i = 0; i < LIST_MAX_ROWS; ++i) {
      // The array has a fixed size, and the places beyond the visible rows must stay null.
      if (i >= v) {
        EXPECT_EQ(box->rows[i], nullptr) << "row " << i;
        continue;
      }
      ASSERT_NE(box->rows[i], nullptr) << "row " << i;
      EXPECT_EQ(rect_of(*box->rows[i]), at(46, 48 + 15 * i, 190, 63 + 15 * i)) << "row " << i;
      // The parts are siblings of the list box and not its children: they hang from the same
      // parent, or from none.
      EXPECT_EQ(box->rows[i]->parent, parent);
      EXPECT_EQ(box->rows[i]->fill_color, CYAN);
      EXPECT_EQ(box->rows[i]->text_color, BLACK);
    }
    // Reaches two pixels past the rows on each side. Its lower edge follows the row count: 38 +
    // 120 + 12 = 170 for 8 rows, but 200 for 10, which is below the list box's own bottom of 178.
    EXPECT_EQ(rect_of(*box->row_area), at(44, 46, 192, 38 + 15 * v + 12));
    EXPECT_EQ(rect_of(*box->trough), at(16, 48, 36, 38 + 15 * v + 12));
    EXPECT_EQ(rect_of(*box->up_button), at(16, 48, 36, 63));
    EXPECT_EQ(rect_of(*box->down_button), at(16, 38 + 15 * v - 3, 36, 38 + 15 * v + 12));
    for (Widget* child :
         {static_cast<Widget*>(box->row_area.get()), static_cast<Widget*>(box->trough.get()),
          static_cast<Widget*>(box->up_button.get()), static_cast<Widget*>(box->down_button.get())})
      EXPECT_EQ(child->parent, parent);
    EXPECT_EQ(box->row_area->sunken, 1);
    EXPECT_EQ(box->row_area->fill_color, CYAN);
    EXPECT_EQ(box->trough->sunken, 1);
    EXPECT_EQ(box->trough->fill_color, DARKGRAY);
    EXPECT_EQ(box->sunken, 0);
  }
}

TEST_F(ListBoxLayoutTest, ScrollButtonsAreEngravedTriangles) {
  const Items items(3);
  auto box = make(items);
  struct Case {
    const Button* button;
    const char* label;
  };
  // In the PC's character set 0x1E and 0x1F are the triangles pointing up and down, so the arrows
  // are ordinary label text.
  for (const Case& c : {Case{box->up_button.get(), "\x1E"}, Case{box->down_button.get(), "\x1F"}}) {
    EXPECT_EQ(c.button->label, c.label);
    EXPECT_EQ(c.button->engraved, 1);
    EXPECT_EQ(c.button->placement, PLACE_CENTER);
    EXPECT_EQ(c.button->sunken, 0);
    EXPECT_EQ(c.button->fill_color, LIGHTGRAY);
    EXPECT_EQ(c.button->text_color, BLACK);
  }
}

TEST_F(ListBoxLayoutTest, ConstructionDrawsNothingAndStartsAtTheTop) {
  const Items items(20);
  auto box = make(items);
  // Nothing has called draw yet, so any pixel found here would come from the constructor.
  EXPECT_TRUE(lmd_test::ink_box(vga()).empty);
  EXPECT_EQ(box->item_count, 20);
  EXPECT_EQ(box->visible_rows, 8);
  EXPECT_EQ(box->top, 0);
  EXPECT_EQ(box->cursor, 0);
  EXPECT_EQ(box->chosen, 0);
}

// One event and the state after it.
struct Step {
  Event event;
  // What handle_event returns: the number of the cursor's item counted from 1, that is top +
  // cursor + 1, or 0 for an event the list does not take. With top 8 and cursor 2 it is 11.
  int16_t result;
  int16_t top;
  // The cursor is a row on the screen, counted from 0, and not an index into the items.
  int16_t cursor;
  // 1 only right after Enter or a double click on an item. The next event clears it, even one the
  // list does not take.
  uint16_t chosen;
  // True for a press of a scroll button, which flashes and sounds even when the list cannot move.
  bool flashes = false;
};

struct SequenceCase {
  const char* name;
  int items;
  // Given to set_items before the first step, so that a case can begin on a scrolled list.
  int16_t start_top;
  std::vector<Step> steps;
};

// The steps for n Down keys from row 0 that only move the cursor. This holds while the cursor
// stays within the page, so with 8 rows n may be at most 7; the next Down scrolls.
std::vector<Step> downs(int n, int16_t top = 0) {
  std::vector<Step> steps;
  for (int i = 1; i <= n; ++i)
    steps.push_back(
        {key(KEY_DOWN), static_cast<int16_t>(top + i + 1), top, static_cast<int16_t>(i), 0});
  return steps;
}

// Takes first by value, so appending to it leaves the caller's steps untouched.
std::vector<Step> then(std::vector<Step> first, const std::vector<Step>& more) {
  first.insert(first.end(), more.begin(), more.end());
  return first;
}

// Paging depends on the last top, items - rows. For 20 items in 8 rows that is 12: PgDn goes from
// 0 to 8, and the next one, which would reach 16, stops at 12 with the cursor on the last item. If
// a page lands exactly on the last top, as with 16 items, the cursor also goes to the last item.
// PgUp from 8 or more takes off 8 and keeps the cursor row; from a smaller top it goes to the
// first item.
const std::vector<SequenceCase>& sequence_cases() {
  // Built on the first call and then shared, as several tests run the same sequences and check
  // different things.
  static const std::vector<SequenceCase> cases = {
      {"paging 20 items in 8 rows",
       20,
       0,
       {{key(KEY_PGDN), 9, 8, 0, 0},
        {key(KEY_PGDN), 20, 12, 7, 0},
        {key(KEY_PGDN), 20, 12, 7, 0},
        {key(KEY_PGUP), 12, 4, 7, 0},
        {key(KEY_PGUP), 1, 0, 0, 0}}},
      {"3 items in 8 rows",
       3,
       0,
       {{key(KEY_PGDN), 3, 0, 2, 0}, {key(KEY_DOWN), 3, 0, 2, 0}, {key(KEY_PGUP), 1, 0, 0, 0}}},
      {"10 items in 8 rows page down to the last",
       10,
       0,
       {{key(KEY_DOWN), 2, 0, 1, 0}, {key(KEY_PGDN), 10, 2, 7, 0}, {key(KEY_PGUP), 1, 0, 0, 0}}},
      {"PgUp from exactly one page down keeps the cursor row",
       20,
       0,
       {{key(KEY_PGDN), 9, 8, 0, 0}, {key(KEY_DOWN), 10, 8, 1, 0}, {key(KEY_PGUP), 2, 0, 1, 0}}},
      {"16 items in 8 rows: the second page is the last",
       16,
       0,
       {{key(KEY_PGDN), 16, 8, 7, 0}, {key(KEY_PGDN), 16, 8, 7, 0}, {key(KEY_UP), 15, 8, 6, 0}}},
      {"8 items in 8 rows: PgDn goes to the last row",
       8,
       0,
       {{key(KEY_PGDN), 8, 0, 7, 0}, {key(KEY_DOWN), 8, 0, 7, 0}}},
      {"PgUp near the top goes to the first item",
       20,
       3,
       {{key(KEY_DOWN), 5, 3, 1, 0}, {key(KEY_PGUP), 1, 0, 0, 0}}},
      {"Up on the first row scrolls by one", 20, 5, {{key(KEY_UP), 5, 4, 0, 0}}},
      {"Up button on the first row scrolls by one",
       20,
       5,
       {{UP_BUTTON, 5, 4, 0, 0, true}, {DOWN_BUTTON, 6, 4, 1, 0, true}}},
      {"Down on the last row with more below scrolls by one", 20, 0,
       then(downs(7), {{key(KEY_DOWN), 9, 1, 7, 0}, {key(KEY_UP), 8, 1, 6, 0}})},
      {"Up at the first item and Down at the last change nothing",
       20,
       0,
       {{key(KEY_UP), 1, 0, 0, 0},
        {UP_BUTTON, 1, 0, 0, 0, true},
        {key(KEY_PGDN), 9, 8, 0, 0},
        {key(KEY_PGDN), 20, 12, 7, 0},
        {key(KEY_DOWN), 20, 12, 7, 0},
        {DOWN_BUTTON, 20, 12, 7, 0, true}}},
      {"the down button on the last item of a short list",
       3,
       0,
       {{DOWN_BUTTON, 2, 0, 1, 0, true},
        {DOWN_BUTTON, 3, 0, 2, 0, true},
        {DOWN_BUTTON, 3, 0, 2, 0, true}}},
      {"a single and a double click on the third row",
       20,
       0,
       {{on_row(2), 3, 0, 2, 0},
        {on_row(0), 1, 0, 0, 0},
        {double_click(120, row_middle(2)), 3, 0, 2, 1},
        {on_row(2), 3, 0, 2, 0}}},
      {"a double click on the third row of a scrolled list",
       20,
       0,
       {{key(KEY_PGDN), 9, 8, 0, 0}, {double_click(120, row_middle(2)), 11, 8, 2, 1}}},
      {"Enter chooses the cursor item; the next event clears chosen",
       20,
       0,
       {{key(KEY_DOWN), 2, 0, 1, 0},
        {key(KEY_ENTER), 2, 0, 1, 1},
        {key(KEY_DOWN), 3, 0, 2, 0},
        {key(KEY_ENTER), 3, 0, 2, 1},
        {on_row(4), 5, 0, 4, 0}}},
      {"keys that are not the list's return 0 and leave chosen 0",
       20,
       0,
       {{key(KEY_DOWN), 2, 0, 1, 0},
        {key(KEY_ENTER), 2, 0, 1, 1},
        {key(KEY_ESC), 0, 0, 1, 0},
        {key(9), 0, 0, 1, 0},
        {key('a'), 0, 0, 1, 0},
        {key(10), 0, 0, 1, 0},
        {key(0), 0, 0, 1, 0},
        {key(KEY_HOME), 0, 0, 1, 0},
        {key(KEY_END), 0, 0, 1, 0},
        {key(KEY_LEFT), 0, 0, 1, 0},
        {key(KEY_RIGHT), 0, 0, 1, 0},
        {key(BIOS_KEY_ENTER), 0, 0, 1, 0},
        {key(BIOS_KEY_UP), 0, 0, 1, 0}}},
      {"clicks inside that hit no row and no button change nothing",
       20,
       0,
       {{key(KEY_DOWN), 2, 0, 1, 0},
        {click(45, row_middle(3)), 2, 0, 1, 0},   // row area left of the rows
        {click(191, row_middle(3)), 2, 0, 1, 0},  // and right of them
        {click(100, 47), 2, 0, 1, 0},             // above the first row
        {click(100, 169), 2, 0, 1, 0},            // below the last
        {double_click(100, 169), 2, 0, 1, 0},     // a double click there chooses nothing
        {click(26, 100), 2, 0, 1, 0},             // the trough between the buttons
        {click(6, 38), 2, 0, 1, 0},               // the list box's own corner
        {click(200, 178), 2, 0, 1, 0},            // and the opposite one
        {click(110, 174), 2, 0, 1, 0}}},          // its face below the rows
      {"clicks outside return 0 and change nothing",
       20,
       0,
       {{key(KEY_DOWN), 2, 0, 1, 0},
        {key(KEY_ENTER), 2, 0, 1, 1},
        {click(5, 100), 0, 0, 1, 0},
        {click(201, 100), 0, 0, 1, 0},
        {click(100, 37), 0, 0, 1, 0},
        {click(100, 179), 0, 0, 1, 0}}},
      {"a click on a shared line takes the upper row",
       20,
       0,
       {{click(120, row_bottom(0)), 1, 0, 0, 0},
        {click(120, row_bottom(0) + 1), 2, 0, 1, 0},
        {click(120, row_bottom(1)), 2, 0, 1, 0},
        {click(120, row_top(0)), 1, 0, 0, 0},
        {click(120, row_bottom(7)), 8, 0, 7, 0},
        {click(ROW_LEFT, row_middle(5)), 6, 0, 5, 0},
        {click(ROW_RIGHT, row_middle(6)), 7, 0, 6, 0}}},
      {"rows without an item take no click",
       3,
       0,
       {{on_row(2), 3, 0, 2, 0},
        {on_row(3), 3, 0, 2, 0},
        {double_click(120, row_middle(6)), 3, 0, 2, 0},
        {click(120, row_bottom(2)), 3, 0, 2, 0},
        {on_row(1), 2, 0, 1, 0}}},
      {"an event of another kind changes nothing",
       20,
       0,
       {{key(KEY_DOWN), 2, 0, 1, 0}, {Event{}, 2, 0, 1, 0}}},
  };
  return cases;
}

class ListBoxEventTest : public ListBoxFixture {};

TEST_F(ListBoxEventTest, StepsGiveResultPositionAndChosen) {
  for (const SequenceCase& c : sequence_cases()) {
    SCOPED_TRACE(c.name);
    const Items items(c.items);
    auto box = make(items);
    // The constructor starts at top 0, so the case's own start is set here, before the first
    // drawing.
    box->set_items(items.data(), items.count(), c.start_top);
    box->draw();
    for (size_t i = 0; i < c.steps.size(); ++i) {
      const Step& step = c.steps[i];
      SCOPED_TRACE(::testing::Message() << "step " << i + 1);
      // Emptied before each step, so that the tones compared below belong to this step alone.
      scope_->speaker().clear_log();
      EXPECT_EQ(box->handle_event(step.event), step.result);
      EXPECT_EQ(box->top, step.top);
      EXPECT_EQ(box->cursor, step.cursor);
      EXPECT_EQ(box->chosen, step.chosen);
      // A step that should be silent is compared with an empty list, so an unexpected sound fails
      // too.
      EXPECT_EQ(tones(), step.flashes ? ONE_FLASH : std::vector<unsigned>{});
    }
  }
}

// What handle_event leaves on the screen is what a full draw in the same state shows.
TEST_F(ListBoxEventTest, RepaintAfterEachStepMatchesAFullDraw) {
  for (const SequenceCase& c : sequence_cases()) {
    SCOPED_TRACE(c.name);
    const Items items(c.items);
    auto box = make(items);
    box->set_items(items.data(), items.count(), c.start_top);
    box->draw();
    for (size_t i = 0; i < c.steps.size(); ++i) {
      SCOPED_TRACE(::testing::Message() << "step " << i + 1);
      box->handle_event(c.steps[i].event);
      // Copied before the next line draws over it. That full draw is also the picture the
      // following step starts from, so each step's repaint is judged on its own.
      const std::vector<uint8_t> repainted = screen();
      box->draw();
      // Compared by hand inside EXPECT_TRUE, as EXPECT_EQ would try to print two whole screens of
      // pixels on a failure.
      EXPECT_TRUE(screen() == repainted);
    }
  }
}

// After each step's own repaint, row i holds item top + i, the cursor row white, and a row
// past the last item the bare row area: the inside of every row is compared with a lone
// row drawn with the text it should show.
TEST_F(ListBoxEventTest, RowsShowTheItemsFromTopWithTheCursorRowWhite) {
  for (const SequenceCase& c : sequence_cases()) {
    SCOPED_TRACE(c.name);
    const Items items(c.items);
    auto box = make(items);
    box->set_items(items.data(), items.count(), c.start_top);
    box->draw();
    for (size_t i = 0; i < c.steps.size(); ++i) {
      SCOPED_TRACE(::testing::Message() << "step " << i + 1);
      box->handle_event(c.steps[i].event);
      // Kept aside because the expected rows are drawn on the same screen, over the list box's
      // own.
      const std::vector<uint8_t> shown = screen();
      for (int row = 0; row < 8; ++row) {
        const int index = box->top + row;
        // Past the last item the expected row gets an empty text, which leaves only its face.
        const char* text = index < c.items ? items.texts[index].c_str() : "";
        ListRow expected(nullptr, ROW_LEFT, static_cast<int16_t>(row_top(row)), ROW_RIGHT,
                         static_cast<int16_t>(row_bottom(row)), row == box->cursor ? WHITE : CYAN,
                         BLACK);
        expected.show_text(text);
        int wrong = 0;
        // Leaves out the first and last line, which belong to the neighbouring rows as well and
        // may show their colour.
        for (int y = row_top(row) + 1; y < row_bottom(row); ++y)
          for (int x = ROW_LEFT; x <= ROW_RIGHT; ++x)
            wrong += at(x, y) != shown[y * pc::SCREEN_WIDTH + x];
        EXPECT_EQ(wrong, 0) << "row " << row << " should show \"" << text << "\"";
      }
      // Puts the list box's own picture back over the expected rows. Without a full draw between
      // steps, something missed by one repaint stays visible in the steps after it.
      std::copy(shown.begin(), shown.end(), vga().pixels());
    }
  }
}

TEST_F(ListBoxEventTest, EmptyListTakesNoEvent) {
  const Items none(0);
  auto box = make(none);
  box->draw();
  const std::vector<uint8_t> drawn = screen();
  // Both values are tried because an empty list must leave chosen alone. A list with items would
  // clear the 1 on its next event.
  for (uint16_t chosen : {0, 1}) {
    box->chosen = chosen;
    // Covers the list's own keys, a foreign key, places where rows and buttons would be, and a
    // point outside; the answer is 0 for all of them.
    for (const Event& event : {key(KEY_ENTER), key(KEY_DOWN), key(KEY_UP), key(KEY_PGDN),
                               key(KEY_PGUP), key('x'), on_row(0), double_click(120, 55), UP_BUTTON,
                               DOWN_BUTTON, click(100, 100), click(300, 300)}) {
      EXPECT_EQ(box->handle_event(event), 0);
      EXPECT_EQ(box->chosen, chosen);
      EXPECT_EQ(box->top, 0);
      EXPECT_EQ(box->cursor, 0);
    }
  }
  EXPECT_TRUE(tones().empty()) << "the scroll buttons do not flash";
  EXPECT_TRUE(screen() == drawn) << "nothing is drawn";
}

TEST_F(ListBoxEventTest, AFlashLeavesTheButtonRaised) {
  const Items items(5);
  auto box = make(items);
  box->draw();
  const std::vector<uint8_t> drawn = screen();
  // The list is on its first item already, so the result is still item 1 although nothing moves.
  EXPECT_EQ(box->handle_event(UP_BUTTON), 1);
  EXPECT_EQ(tones(), ONE_FLASH);
  EXPECT_EQ(box->up_button->sunken, 0);
  // The same picture before and after shows that the pressed look was drawn over again and not
  // just reset in the button's state.
  EXPECT_TRUE(screen() == drawn) << "the list could not move; the button is raised again";
}

class ListBoxDrawingTest : public ListBoxFixture {};

TEST_F(ListBoxDrawingTest, CursorRowIsWhiteAndTheOthersCyan) {
  const Items items(20);
  auto box = make(items);
  box->draw();
  for (int row = 0; row < 8; ++row) {
    SCOPED_TRACE(::testing::Message() << "row " << row);
    // Reads a pixel near the row's right end that the text does not reach, so the colour found is
    // the face.
    EXPECT_EQ(row_face(row), row == 0 ? WHITE : CYAN);
    EXPECT_GT(count_in(ROW_LEFT, row_top(row) + 1, ROW_RIGHT, row_bottom(row) - 1, BLACK), 0)
        << "the item's text";
    // White is used for the drawing only. Were it stored in the row, the row would stay white
    // after the cursor had left it.
    EXPECT_EQ(box->rows[row]->fill_color, CYAN) << "the highlight is not kept in the row";
  }
  // This point, (10, 98), lies left of the trough, which begins at x 16.
  EXPECT_EQ(at(LEFT + 4, TOP + 60), DARKGRAY) << "the list box's own face";
  EXPECT_EQ(at(26, 100), DARKGRAY) << "the trough";
  EXPECT_EQ(at(17, 56), LIGHTGRAY) << "the up button's face";
}

TEST_F(ListBoxDrawingTest, ShortPageShowsTheEmptyRowArea) {
  // The long list is drawn first so that rows 3 to 7 hold text that the short list has to remove.
  const Items many(20), three(3);
  auto box = make(many);
  box->draw();
  box->set_items(three.data(), three.count(), 0);
  box->draw_rows();  // alone, it must clear the rows of the earlier, longer list
  for (int row = 0; row < 3; ++row)
    EXPECT_GT(count_in(ROW_LEFT, row_top(row) + 1, ROW_RIGHT, row_bottom(row) - 1, BLACK), 0)
        << "row " << row << " shows its item";
  const int area = (ROW_RIGHT - ROW_LEFT + 1) * (row_bottom(7) - row_top(3) + 1);
  EXPECT_EQ(count_in(ROW_LEFT, row_top(3), ROW_RIGHT, row_bottom(7), CYAN), area)
      << "rows 3 to 7 are the bare row area";
}

TEST_F(ListBoxDrawingTest, EmptyListShowsTheEmptyRowArea) {
  const Items none(0), many(20);
  // Both ways of drawing must clear the rows, including the white of the cursor row, because an
  // empty list shows no cursor.
  for (bool by_refresh : {false, true}) {
    SCOPED_TRACE(by_refresh ? "refresh" : "draw");
    // Wipes the first pass's result, which would otherwise already look right for the second.
    cleardevice();
    auto box = make(many);
    box->draw();
    box->set_items(none.data(), none.count(), 0);
    if (by_refresh)
      box->refresh();
    else
      box->draw();
    const int area = (ROW_RIGHT - ROW_LEFT + 1) * (row_bottom(7) - row_top(0) + 1);
    EXPECT_EQ(count_in(ROW_LEFT, row_top(0), ROW_RIGHT, row_bottom(7), CYAN), area);
  }
}

TEST_F(ListBoxDrawingTest, LongItemsStayInsideTheirRows) {
  // At 8 pixels a character this is 560 pixels of text for a row of 145.
  const std::string long_name(70, 'W');
  const Items long_items({long_name, long_name, "C"});
  // The third item is the same in both lists, so the two drawings may differ only in rows 0 and 1.
  const Items blank_items({"", "", "C"});
  // Gives both drawings the same known ground, so that text running out of the list box would show
  // against it.
  setfillstyle(SOLID_FILL, MAGENTA);
  bar(0, 0, 639, 479);
  auto blank = make(blank_items);
  blank->draw();
  const std::vector<uint8_t> without_text = screen();
  auto box = make(long_items);
  box->draw();
  EXPECT_GT(count_in(ROW_LEFT, row_top(0) + 1, ROW_RIGHT, row_bottom(0) - 1, BLACK), 0);
  // Looks at the last 8 columns of the row, to show that the text is cut near the edge and not far
  // short of it.
  EXPECT_GT(count_in(ROW_RIGHT - 7, row_top(1) + 1, ROW_RIGHT, row_bottom(1) - 1, BLACK), 0)
      << "the text reaches the row's end";
  for (int y = 0; y < pc::SCREEN_HEIGHT; ++y)
    for (int x = 0; x < pc::SCREEN_WIDTH; ++x) {
      // Only rows 0 and 1 are left out, with their edges. Everything else on the screen, the other
      // rows included, must match the drawing without text.
      const bool in_rows = x >= ROW_LEFT && x <= ROW_RIGHT && y >= row_top(0) && y <= row_bottom(1);
      if (in_rows) continue;
      // ASSERT stops at the first wrong pixel, where EXPECT could report thousands.
      ASSERT_EQ(at(x, y), without_text[y * pc::SCREEN_WIDTH + x])
          << "at (" << x << ", " << y << ")";
    }
}

// Rows cut long names at their head and tail so that names that share the first 17
// characters still look different, each with its extension.
TEST_F(ListBoxDrawingTest, LongNamesThatShareTheirHeadsLookDifferent) {
  const Items names({"meshcam_ortho_demo.pov", "meshcam_ortho_demo_uv.pov",
                     "meshcam_persp_demo.pov", "meshcam_persp_demo_uv.pov"});
  auto box = make(names);
  box->draw();
  // The text of each row, black on the row's face (the cursor row's face is white).
  std::vector<std::vector<bool>> texts;
  for (int row = 0; row < names.count(); ++row) {
    // Holds only whether each pixel is black, so the white face of the cursor row does not count
    // as a difference.
    std::vector<bool> text;
    for (int y = row_top(row) + 1; y < row_bottom(row); ++y)
      for (int x = ROW_LEFT; x <= ROW_RIGHT; ++x) text.push_back(at(x, y) == BLACK);
    texts.push_back(text);
  }
  // Starting b after a compares each pair once: 6 pairs for the 4 names.
  for (size_t a = 0; a < texts.size(); ++a)
    for (size_t b = a + 1; b < texts.size(); ++b)
      EXPECT_NE(texts[a], texts[b]) << names.texts[a] << " looks like " << names.texts[b];
  // The last cells of every row are ".pov": 17 cells from x 50, on the row's centre line.
  auto pixel = [&](int x, int y) { return at(x, y); };
  // Skips 13 of the 17 cells, so the reading starts at 50 + 104 = 154 and covers the last 4 cells.
  for (int row = 0; row < names.count(); ++row)
    EXPECT_EQ(lmd_test::read_line(pixel, 50 + 8 * 13, row_top(row) + 3, 4, BLACK), ".pov")
        << names.texts[row];
}

// Marks a face pixel of every row and a few other parts, runs one event and reports
// which rows lost their mark.
TEST_F(ListBoxDrawingTest, OnlyChangedRowsAreRepainted) {
  struct Case {
    const char* name;
    // Run before the drawing and the marks, so their repaints do not count.
    std::vector<Event> before;
    Event event;
    std::vector<int> repainted;  // rows whose mark is gone
  };
  std::vector<int> all_rows = {0, 1, 2, 3, 4, 5, 6, 7};
  const std::vector<Case> cases = {
      {"the cursor moves down a row", {}, key(KEY_DOWN), {0, 1}},
      {"the cursor moves up a row", {key(KEY_DOWN), key(KEY_DOWN)}, key(KEY_UP), {1, 2}},
      {"a click on row 5", {}, on_row(5), {0, 5}},
      {"a click on the cursor row", {key(KEY_DOWN)}, on_row(1), {}},
      {"a double click on the cursor row", {}, double_click(120, row_middle(0)), {}},
      {"Enter", {}, key(KEY_ENTER), {}},
      {"Up at the first item", {}, key(KEY_UP), {}},
      {"the up button at the first item", {}, UP_BUTTON, {}},
      {"a key that is not the list's", {}, key(KEY_ESC), {}},
      {"a click in the trough", {}, click(26, 100), {}},
      {"Down at the last item", std::vector<Event>(5, key(KEY_PGDN)), key(KEY_DOWN), {}},
      {"Down on the last visible row scrolls", std::vector<Event>(7, key(KEY_DOWN)), key(KEY_DOWN),
       all_rows},
      {"PgDn scrolls", {}, key(KEY_PGDN), all_rows},
      {"PgUp with the cursor kept", {key(KEY_PGDN), key(KEY_DOWN)}, key(KEY_PGUP), all_rows},
  };
  // 40 items have their last top at 32, so the fourth PgDn reaches the end and the fifth in the
  // case above changes nothing.
  const Items items(40);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto box = make(items);
    for (const Event& event : c.before) box->handle_event(event);
    box->draw();
    // Must be the same pixel that row_face reads. Magenta is none of the list's colours, so a mark
    // that is gone means the row was painted again.
    for (int row = 0; row < 8; ++row) putpixel(ROW_RIGHT - 3, row_top(row) + 2, MAGENTA);
    // In order: the list box's face, the trough between the buttons, the left edge of the row
    // area, and the face between the trough and the row area. No event here may repaint them,
    // scrolling included.
    const struct { int x, y; } others[] = {{LEFT + 4, TOP + 60}, {26, 100}, {44, 100}, {40, 170}};
    for (const auto& p : others) putpixel(p.x, p.y, MAGENTA);
    box->handle_event(c.event);
    std::vector<int> repainted;
    for (int row = 0; row < 8; ++row)
      if (row_face(row) != MAGENTA) repainted.push_back(row);
    EXPECT_EQ(repainted, c.repainted);
    for (const auto& p : others)
      EXPECT_EQ(at(p.x, p.y), MAGENTA) << "(" << p.x << ", " << p.y << ") was repainted";
  }
}

class ListBoxLimitsTest : public ListBoxFixture {};

TEST_F(ListBoxLimitsTest, CountsAreHeldToTheArrays) {
  struct Case {
    const char* name;
    int items;
    // Separate from items, so that a case can pass a count that does not match the array, such as
    // -1.
    int16_t count;  // passed to the constructor
    int16_t rows;
    int16_t expected_count;
    int16_t expected_rows;
  };
  const Case cases[] = {
      {"500 items", 500, 500, 8, 500, 8}, {"501 items", 501, 501, 8, 500, 8},
      {"600 items", 600, 600, 8, 500, 8}, {"a negative count", 5, -1, 8, 0, 8},
      {"no rows", 5, 5, 0, 5, 1},         {"negative rows", 5, 5, -4, 5, 1},
      {"10 rows", 20, 20, 10, 20, 10},    {"11 rows", 20, 20, 11, 20, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Items items(c.items);
    auto box = std::make_unique<ListBox>(nullptr, LEFT, TOP, RIGHT, 330, items.data(), c.count,
                                         c.rows, DARKGRAY, WHITE);
    EXPECT_EQ(box->item_count, c.expected_count);
    EXPECT_EQ(box->items.size(), static_cast<size_t>(c.expected_count));
    EXPECT_EQ(box->visible_rows, c.expected_rows);
    for (int i = 0; i < LIST_MAX_ROWS; ++i) EXPECT_EQ(box->rows[i] != nullptr, i < c.expected_rows);
    box->draw();
    // Page to the end and back: every row drawn stays inside the arrays.
    int16_t last = 0;
    // 100 pages are more than enough: 500 items in 8 rows have their last top at 492, which the
    // 62nd PgDn reaches.
    for (int i = 0; i < 100; ++i) last = box->handle_event(key(KEY_PGDN));
    // The result on the last item equals the number of items kept, and is 0 when none were.
    EXPECT_EQ(last, c.expected_count);
    // An empty vector has no last element to ask for.
    if (c.expected_count > 0) {
      EXPECT_EQ(box->items.back(), items.texts[c.expected_count - 1]);
    }
    // The limits must hold for a later list just as for the one given to the constructor.
    box->set_items(items.data(), c.count, 0);
    EXPECT_EQ(box->item_count, c.expected_count);
  }
}

TEST_F(ListBoxLimitsTest, SetItemsHoldsTopOnAnItem) {
  struct Case {
    int items;
    int16_t top;
    int16_t expected_top;
  };
  // top is held between 0 and the last item's index, not to the last full page: with 20 items 19
  // is kept and shows one item, while 20 and 300 both become 19. With no items it is 0.
  const Case cases[] = {{20, 0, 0},    {20, 12, 12},    {20, 19, 19},    {20, 20, 19},
                        {20, 300, 19}, {20, -1, 0},     {20, -32768, 0}, {0, 5, 0},
                        {1, 1, 0},     {500, 499, 499}, {3, 2, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.items << " items, top " << c.top);
    const Items items(c.items);
    // The temporary Items is gone after this line, which is fine because the list box keeps its
    // own copies.
    auto box = make(Items(20));
    // Moves the cursor off row 0, so that the 0 expected below shows it was reset by set_items.
    box->handle_event(key(KEY_DOWN));
    box->chosen = 1;
    box->set_items(items.data(), items.count(), c.top);
    EXPECT_EQ(box->top, c.expected_top);
    EXPECT_EQ(box->cursor, 0);
    EXPECT_EQ(box->chosen, 1) << "set_items leaves chosen";
    box->refresh();
    // The cursor is on row 0, so Enter reports top + 1, for example 20 for a top of 19.
    const int16_t expected = c.items ? static_cast<int16_t>(c.expected_top + 1) : 0;
    EXPECT_EQ(box->handle_event(key(KEY_ENTER)), expected);
  }
}

TEST_F(ListBoxLimitsTest, ItemsAreCopies) {
  Items items(3);
  auto box = make(items);
  // The caller changes its strings after handing them over, one replaced and one emptied; the list
  // box must still have the old texts.
  items.texts[0] = "CHANGED";
  items.texts[1].clear();
  EXPECT_EQ(box->items[0], "ITEM001.POV");
  EXPECT_EQ(box->items[1], "ITEM002.POV");
  Items others(2);
  box->set_items(others.data(), others.count(), 0);
  // Done after set_items, to show that it copies as the constructor does. The comparison also
  // shows that the earlier third item is gone.
  others.texts.assign(2, "GONE");
  EXPECT_EQ(box->items, (std::vector<std::string>{"ITEM001.POV", "ITEM002.POV"}));
}

TEST_F(ListBoxLimitsTest, MissingTextsAreEmptyItems) {
  // A null pointer inside the array keeps its place as an empty item, so the items after it keep
  // their numbers.
  const char* const texts[] = {"A.POV", nullptr, "C.POV"};
  ListBox box(nullptr, LEFT, TOP, RIGHT, BOTTOM, texts, 3, 8, DARKGRAY, WHITE);
  EXPECT_EQ(box.items, (std::vector<std::string>{"A.POV", "", "C.POV"}));
  // Without an array the count of 4 is ignored and the list is empty.
  box.set_items(nullptr, 4, 0);
  EXPECT_EQ(box.item_count, 0);
  box.draw();
  // As on any empty list, Enter gets 0, and the draw before it has no item to read.
  EXPECT_EQ(box.handle_event(key(KEY_ENTER)), 0);
}

}  // namespace
