// The critical-error record and the disk error dialog: what the handler stores and how it
// makes the call fail, the message for each kind of record, the keys and clicks that
// answer and those that do nothing, the held press, and the screen put back afterwards.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pc/dos/critical_error.h"
#include "shell/app/critical_error.h"
#include "shell/app/disk_error_dialog.h"
#include "shell/app/lifecycle.h"
#include "shell/app/press_latch.h"
#include "shell/input/key_codes.h"
#include "shell/platform/dos.h"
#include "shell/platform/graphics.h"
#include "tests/support/events.h"
#include "tests/support/screen_region.h"
#include "tests/support/shell_fixture.h"

namespace {

using lmd_test::key_event;
using lmd_test::mouse_event;

// Runs the disk error dialog on an emulated machine with a scripted queue of keys and mouse
// events. An error reaches the dialog as a record in three globals, filled by the installed
// handler when raise() sets off an error, or written directly by record(). The events are queued
// before the call; the dialog takes them until one decides, clears the record and returns the
// answer. The tests then look at the message, the events left over, the press latch and the
// pixels.
constexpr lmd_test::Region SCREEN{0, 0, 639, 479};

// Only its address matters: it plays the vector that was there before the shell's own.
void vector_found_at_start() {}

class DiskErrorDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Without the handler, raise() would leave no record. The record is cleared because the
    // globals outlive a test, and the queue is drained so that a stray event cannot answer the
    // dialog.
    lmd::install_critical_error_handler();
    lmd::crit_error_code = lmd::crit_error_drive = lmd::crit_error_recorded = 0;
    shell.drain();
    // Something to put back: stripes over the whole screen.
    for (int y = 0; y < 480; y += 4) {
      // Neighbouring stripes differ in colour, so a piece put back a stripe too high or too low is
      // noticed.
      lmd::setfillstyle(lmd::SOLID_FILL, (y / 4) % 16);
      lmd::bar(0, y, 639, y + 3);
    }
  }
  // One test changes this global, which would alter the handler's answer in later tests.
  void TearDown() override { lmd::_osmajor = 5; }
  // Writes the record without the handler, so a test can choose any code, also one that has no
  // text. The drive counts from 0 for A:.
  void record(uint8_t code, uint8_t drive) {
    lmd::crit_error_code = code;
    lmd::crit_error_drive = drive;
    lmd::crit_error_recorded = 1;
  }
  // Takes the whole way through the installed handler and returns the answer DOS was given. The
  // access is a read; the write test calls the machine itself.
  pc::CriticalAnswer raise(int drive, uint8_t code) {
    return shell.machine().drives().critical_errors().raise(drive, code, pc::DiskAccess::Read);
  }

  lmd_test::ShellMachine shell{lmd_test::machine_setup({{'C', "c"}})};
};

TEST_F(DiskErrorDialogTest, TheHandlerRecordsAndFailsTheCall) {
  struct Case {
    unsigned char dos_major;
    pc::CriticalAnswer answer;
  };
  // The record is the same in each case and only the way out differs: under major version 2 the
  // handler goes back to the program instead of answering Fail.
  const Case cases[] = {
      {5, pc::CriticalAnswer::Fail},
      {3, pc::CriticalAnswer::Fail},
      {2, pc::CriticalAnswer::ReturnToProgram},
  };
  for (const Case& k : cases) {
    lmd::_osmajor = k.dos_major;
    // Cleared in each round, or the values of the round before would satisfy the checks.
    lmd::crit_error_code = lmd::crit_error_drive = lmd::crit_error_recorded = 0;
    EXPECT_EQ(raise(3, pc::critical_code::GENERAL_FAILURE), k.answer) << "DOS " << int{k.dos_major};
    EXPECT_EQ(lmd::crit_error_code, pc::critical_code::GENERAL_FAILURE);
    EXPECT_EQ(lmd::crit_error_drive, 3);
    EXPECT_EQ(lmd::crit_error_recorded, 1);
  }
}

TEST_F(DiskErrorDialogTest, InstallingKeepsTheVectorItReplaces) {
  // SetUp has already installed the handler, so a known vector is put in its place; the second
  // install has to save that one and not its own.
  lmd::setvect(0x24, vector_found_at_start);
  lmd::install_critical_error_handler();
  EXPECT_EQ(lmd::old_int24_vector, vector_found_at_start);
  EXPECT_NE(lmd::getvect(0x24), vector_found_at_start);
  EXPECT_EQ(shell.machine().drives().critical_errors().program_handler(),
            lmd::critical_error_handler);
}

TEST_F(DiskErrorDialogTest, WithoutARecordNothingIsDrawnOrTaken) {
  lmd_test::queue_events({key_event('a')});
  std::vector<uint8_t> before = lmd_test::pixels_of(shell.vga(), SCREEN);
  EXPECT_EQ(lmd::disk_error_dialog(), lmd::DISK_ERROR_NONE);
  EXPECT_EQ(lmd_test::pixels_of(shell.vga(), SCREEN), before);
  EXPECT_EQ(lmd_test::waiting_events(), 1);
}

TEST_F(DiskErrorDialogTest, TheMessageNamesTheErrorAndTheDrive) {
  struct Case {
    uint8_t code, drive;
    const char* message;
  };
  // Codes up to 15 have a text and higher ones are shown by number, so 15 and 16 lie on the two
  // sides of the limit. Drive 0 is A: and 25 is Z:.
  const Case cases[] = {
      {2, 0, "Error: drive not ready on drive A:"},
      {0, 1, "Error: write protect on drive B:"},
      {9, 2, "Error: printer out of paper on drive C:"},
      {15, 3, "Error: invalid disk change on drive D:"},
      {16, 2, "Error: error 16 on drive C:"},
      {23, 4, "Error: error 23 on drive E:"},
      {255, 25, "Error: error 255 on drive Z:"},
  };
  for (const Case& k : cases) {
    record(k.code, k.drive);
    lmd_test::queue_events({key_event('e')});
    EXPECT_EQ(lmd::disk_error_dialog(), lmd::DISK_ERROR_GIVE_UP);
    EXPECT_STREQ(lmd::disk_error_message, k.message);
    EXPECT_EQ(lmd::crit_error_recorded, 0) << "shown, so cleared";
    EXPECT_EQ(lmd::crit_error_code, 0);
    // The only queued key is used up, so this call has to return without waiting for another.
    EXPECT_EQ(lmd::disk_error_dialog(), lmd::DISK_ERROR_NONE) << k.message;
  }
}

TEST(DiskErrorTextTest, EachCodeHasItsText) {
  const char* const texts[] = {
      "write protect",        "unknown unit",       "drive not ready",
      "unknown command",      "data error (CRC)",   "bad request",
      "seek error",           "unknown media type", "sector not found",
      "printer out of paper", "write fault",        "read fault",
      "general failure",      "reserved",           "reserved",
      "invalid disk change",
  };
  // Room for a numbered text: error 255 has nine characters and needs ten bytes with its zero.
  char scratch[12];
  for (int code = 0; code < 16; ++code)
    EXPECT_STREQ(lmd::disk_error_text(static_cast<uint8_t>(code), scratch, sizeof scratch),
                 texts[code])
        << code;
}

TEST_F(DiskErrorDialogTest, AWriteProtectErrorRaisedByDosIsShown) {
  EXPECT_EQ(shell.machine().drives().critical_errors().raise(2, pc::critical_code::WRITE_PROTECTED,
                                                             pc::DiskAccess::Write),
            pc::CriticalAnswer::Fail);
  lmd_test::queue_events({key_event('a')});
  EXPECT_EQ(lmd::disk_error_dialog(), lmd::DISK_ERROR_AGAIN);
  EXPECT_STREQ(lmd::disk_error_message, "Error: write protect on drive C:");
}

TEST_F(DiskErrorDialogTest, OnlyTheLastOfSeveralErrorsIsShown) {
  raise(0, pc::critical_code::DRIVE_NOT_READY);
  raise(3, pc::critical_code::GENERAL_FAILURE);
  // The record has room for one error, so each raise overwrites the one before, and drive 1, B:,
  // is what remains.
  raise(1, pc::critical_code::UNKNOWN_UNIT);
  lmd_test::queue_events({key_event('e')});
  EXPECT_EQ(lmd::disk_error_dialog(), lmd::DISK_ERROR_GIVE_UP);
  EXPECT_STREQ(lmd::disk_error_message, "Error: unknown unit on drive B:");
  EXPECT_EQ(lmd::disk_error_dialog(), lmd::DISK_ERROR_NONE);
}

// Each case ends in a key that decides, so a case in which nothing else acts still ends;
// what is left in the queue shows which event decided.
TEST_F(DiskErrorDialogTest, OnlyTheKeysAndButtonsAnswer) {
  // Bits of the button mask; an event with 0 is the release.
  constexpr uint8_t LEFT = 1, RIGHT = 2;
  struct Case {
    const char* what;
    // 1 means that a button was already down when the dialog opened.
    int16_t latch;
    std::vector<lmd::Event> events;
    int16_t answer;
    int left_over;
  };
  // The edges belong to the buttons: Error covers x 200 to 280 and Again 359 to 439, both y 210 to
  // 240, so x 199, 281 and 358 and y 241 miss. In the outside case each press is followed by a
  // release, since a press that is still held counts for nothing wherever it moves. A press at
  // 300,180 held onto 240,225 therefore leaves the decision to the key a.
  const Case cases[] = {
      {"a", 0, {key_event('a'), key_event('e')}, lmd::DISK_ERROR_AGAIN, 1},
      {"A", 0, {key_event('A'), key_event('e')}, lmd::DISK_ERROR_AGAIN, 1},
      {"e", 0, {key_event('e'), key_event('a')}, lmd::DISK_ERROR_GIVE_UP, 1},
      {"E", 0, {key_event('E'), key_event('a')}, lmd::DISK_ERROR_GIVE_UP, 1},
      {"other keys",
       0,
       {key_event(lmd::KEY_ESC), key_event(lmd::KEY_ENTER), key_event(' '), key_event('x'),
        key_event(lmd::KEY_F10), key_event(lmd::KEY_F7), key_event(lmd::EXTENDED_KEY + 0x45),
        key_event(0), key_event('a')},
       lmd::DISK_ERROR_AGAIN,
       0},
      {"click on Error",
       0,
       {mouse_event(LEFT, 240, 225), key_event('a')},
       lmd::DISK_ERROR_GIVE_UP,
       1},
      {"click on Again",
       0,
       {mouse_event(LEFT, 400, 225), key_event('e')},
       lmd::DISK_ERROR_AGAIN,
       1},
      {"Error's corners",
       0,
       {mouse_event(LEFT, 200, 210), key_event('a')},
       lmd::DISK_ERROR_GIVE_UP,
       1},
      {"Error's far corner",
       0,
       {mouse_event(LEFT, 280, 240), key_event('a')},
       lmd::DISK_ERROR_GIVE_UP,
       1},
      {"Again's corners",
       0,
       {mouse_event(LEFT, 359, 210), key_event('e')},
       lmd::DISK_ERROR_AGAIN,
       1},
      {"Again's far corner",
       0,
       {mouse_event(LEFT, 439, 240), key_event('e')},
       lmd::DISK_ERROR_AGAIN,
       1},
      {"just outside the buttons",
       0,
       {mouse_event(LEFT, 199, 225), mouse_event(0, 199, 225), mouse_event(LEFT, 281, 240),
        mouse_event(0, 281, 240), mouse_event(LEFT, 358, 210), mouse_event(0, 358, 210),
        mouse_event(LEFT, 400, 241), mouse_event(0, 400, 241), mouse_event(LEFT, 300, 180),
        mouse_event(0, 300, 180), mouse_event(LEFT, 10, 10), mouse_event(0, 10, 10),
        key_event('a')},
       lmd::DISK_ERROR_AGAIN,
       0},
      {"the held press",
       1,
       {mouse_event(LEFT, 240, 225), mouse_event(LEFT, 400, 225), key_event('a')},
       lmd::DISK_ERROR_AGAIN,
       0},
      {"the held press, released and pressed again",
       1,
       {mouse_event(LEFT, 240, 225), mouse_event(0, 240, 225), mouse_event(LEFT, 240, 225),
        key_event('a')},
       lmd::DISK_ERROR_GIVE_UP,
       1},
      {"a press outside, held onto a button",
       0,
       {mouse_event(LEFT, 300, 180), mouse_event(LEFT, 240, 225), key_event('a')},
       lmd::DISK_ERROR_AGAIN,
       0},
      {"the right button alone",
       0,
       {mouse_event(RIGHT, 240, 225), mouse_event(RIGHT, 400, 225), key_event('e')},
       lmd::DISK_ERROR_GIVE_UP,
       0},
      {"the right button lets the latch go",
       1,
       {mouse_event(RIGHT, 10, 10), mouse_event(LEFT, 400, 225), key_event('e')},
       lmd::DISK_ERROR_AGAIN,
       1},
  };
  for (const Case& k : cases) {
    // The dialog clears the record when it shows it, so each case needs a new one.
    record(2, 0);
    lmd::press_latch = k.latch;
    lmd_test::queue_events(k.events);
    EXPECT_EQ(lmd::disk_error_dialog(), k.answer) << k.what;
    EXPECT_EQ(lmd_test::waiting_events(), k.left_over) << k.what;
  }
}

// Unlike other buttons, the dialog's are neither flashed nor clicked.
TEST_F(DiskErrorDialogTest, AClickThatAnswersKeepsTheLatchAndIsSilent) {
  struct Case {
    int16_t x, y, answer;
  };
  const Case cases[] = {{240, 225, lmd::DISK_ERROR_GIVE_UP}, {400, 225, lmd::DISK_ERROR_AGAIN}};
  for (const Case& k : cases) {
    record(2, 0);
    // With the latch set the press would be ignored, and no key follows that could end the dialog.
    lmd::press_latch = 0;
    shell.machine().speaker().clear_log();
    // No release follows, so the button still counts as held when the dialog returns.
    lmd_test::queue_events({mouse_event(1, k.x, k.y)});
    EXPECT_EQ(lmd::disk_error_dialog(), k.answer);
    EXPECT_EQ(lmd::press_latch, 1) << "the main loop must not act on the same press";
    EXPECT_TRUE(shell.machine().speaker().log().empty()) << k.x;
  }
}

TEST_F(DiskErrorDialogTest, TheScreenUnderTheBoxComesBack) {
  // The whole screen is compared and not just the box, so a stray mark elsewhere fails too.
  std::vector<uint8_t> before = lmd_test::pixels_of(shell.vga(), SCREEN);
  record(2, 0);
  lmd_test::queue_events({key_event('a')});
  EXPECT_EQ(lmd::disk_error_dialog(), lmd::DISK_ERROR_AGAIN);
  EXPECT_EQ(lmd_test::pixels_of(shell.vga(), SCREEN), before);
}

}  // namespace
