// The notice box: what closes it and what does not, the held press, the text it shows
// (cut to its field) and the screen put back afterwards.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "shell/app/notice_dialog.h"
#include "shell/app/press_latch.h"
#include "shell/input/key_codes.h"
#include "shell/platform/graphics.h"
#include "shell/widgets/button.h"
#include "shell/widgets/text_field.h"
#include "tests/support/events.h"
#include "tests/support/png_reader.h"
#include "tests/support/screen_region.h"
#include "tests/support/shell_fixture.h"

namespace {

namespace fs = std::filesystem;
using lmd_test::key_event;
using lmd_test::mouse_event;

constexpr lmd_test::Region SCREEN{0, 0, 639, 479};
constexpr const char* TEXT = "Cannot write LMD.CFG";

// Neighbouring stripes differ in colour, so a strip put back one stripe off, or left unrestored,
// shows up in a pixel comparison that a plain background would pass.
void stripe_screen() {
  // Stripes are 8 pixels wide and the colours repeat every 128: x = 120 gives 15, x = 128 gives 0
  // again, and the last stripe, x = 632, ends at column 639.
  for (int x = 0; x < 640; x += 8) {
    lmd::setfillstyle(lmd::SOLID_FILL, (x / 8) % 16);
    lmd::bar(x, 0, x + 7, 479);
  }
}

class NoticeDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    shell.drain();
    stripe_screen();
  }
  lmd_test::ShellMachine shell{lmd_test::machine_setup({{'C', "c"}})};
};

// Each case ends in a key, so it ends even when nothing before it closes the notice.
TEST_F(NoticeDialogTest, AnyKeyOrANewLeftClickCloses) {
  constexpr uint8_t LEFT = 1, RIGHT = 2;
  struct Case {
    const char* what;
    int16_t latch;
    std::vector<lmd::Event> events;
    // Events still queued when show_notice returns: 1 means the event under test closed the notice
    // and 'y' was not read, 0 means it took 'y' to close it.
    int left_over;
  };
  const Case cases[] = {
      {"a letter", 0, {key_event('x'), key_event('y')}, 1},
      {"Esc", 0, {key_event(lmd::KEY_ESC), key_event('y')}, 1},
      {"Enter", 0, {key_event(lmd::KEY_ENTER), key_event('y')}, 1},
      {"F10", 0, {key_event(lmd::KEY_F10), key_event('y')}, 1},
      {"a shift key alone", 0, {key_event(0), key_event('y')}, 0},
      {"a left click anywhere", 0, {mouse_event(LEFT, 10, 10), key_event('y')}, 1},
      {"a left click on the box", 0, {mouse_event(LEFT, 320, 225), key_event('y')}, 1},
      {"the held press", 1, {mouse_event(LEFT, 320, 225), key_event('y')}, 0},
      {"the held press, released and pressed again",
       1,
       {mouse_event(LEFT, 320, 225), mouse_event(0, 320, 225), mouse_event(LEFT, 320, 225),
        key_event('y')},
       1},
      {"the right button", 0, {mouse_event(RIGHT, 320, 225), key_event('y')}, 0},
  };
  for (const Case& k : cases) {
    // With the latch at 1 the first left press counts as the one still held and is passed over. A
    // release ends that, so in the press, release, press, 'y' case the second press closes the
    // notice and 'y' is left.
    lmd::press_latch = k.latch;
    // The counts rely on this replacing what the last case left: were 'y' still queued ahead of
    // Esc and 'y', two events would remain instead of one.
    lmd_test::queue_events(k.events);
    lmd::show_notice(TEXT);
    EXPECT_EQ(lmd_test::waiting_events(), k.left_over) << k.what;
  }
}

TEST_F(NoticeDialogTest, TheScreenUnderTheBoxComesBack) {
  std::vector<uint8_t> before = lmd_test::pixels_of(shell.vga(), SCREEN);
  // The key has to be queued first, because show_notice returns only once something closes the
  // notice.
  lmd_test::queue_events({key_event(' ')});
  lmd::show_notice(TEXT);
  EXPECT_EQ(lmd_test::pixels_of(shell.vga(), SCREEN), before);
}

TEST(NoticeDialogLookTest, TheTextShowsInTheMessageFieldCutToFit) {
  struct Case {
    std::string text;
    std::string shown;
  };
  const Case cases[] = {
      {TEXT, TEXT},
      {std::string(60, 'W'), std::string(40, 'W')},
  };
  for (const Case& k : cases) {
    // The process id keeps test programs running side by side from sharing a picture; the cases
    // within one run reuse the name.
    const std::string shot =
        (fs::temp_directory_path() / ("lmd_notice_" + std::to_string(getpid()) + ".png")).string();
    // The script takes the shot before it presses Enter, since Enter closes the notice and the box
    // would be gone from the picture.
    lmd_test::ShellMachine shell{
        lmd_test::machine_setup({{'C', "c"}}, 1, "shot " + shot + "\nkey Enter\n")};
    shell.drain();
    stripe_screen();
    lmd::show_notice(k.text.c_str());

    lmd_test::IndexedPng png;
    std::string error;
    ASSERT_TRUE(lmd_test::read_indexed_png(shot, png, error)) << error;
    fs::remove(shot);
    // The stripes are back by now, so drawing the same widgets straight onto them builds the
    // expected screen. The box goes first because it covers the area of the other two.
    lmd::Button box(nullptr, 150, 150, 489, 250, "", 1, lmd::PLACE_CENTER, 0, 7, 0);
    lmd::TextField message(nullptr, 155, 155, 484, 200, 1, 4, 14);
    lmd::Button ok(nullptr, 280, 210, 359, 240, "OK", 1, lmd::PLACE_CENTER, 0, 7, 0);
    box.draw();
    message.show_text(k.shown.c_str());
    ok.draw();
    // Differences are counted so that a wrong picture gives one failure rather than up to 307200.
    int differences = 0;
    for (int y = 0; y < 480; ++y)
      for (int x = 0; x < 640; ++x) differences += png.index(x, y) != shell.vga().pixel(x, y);
    EXPECT_EQ(differences, 0) << k.shown;
    // Text spilling out of TextField itself would appear in both pictures and cancel out, so the
    // strip across the field's right edge at 484 and the box's at 489 is checked for the text
    // colour, 14, on its own.
    int yellow_past_field = 0;
    for (int y = 155; y <= 200; ++y)
      for (int x = 482; x <= 489; ++x) yellow_past_field += png.index(x, y) == 14;
    EXPECT_EQ(yellow_past_field, 0) << "no text over the bevel";
  }
}

}  // namespace
