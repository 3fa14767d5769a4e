/*
 * Turns a recorded critical error into a modal question and returns the user's choice. The
 * crit_error_ variables are the link: critical_error_handler fills them inside the failing DOS
 * call, and disk_error_dialog reads them afterwards, clears the record and polls input_queue until
 * a key or a click gives an answer.
 */
#include "shell/app/disk_error_dialog.h"

#include <cstdio>

#include "shell/app/critical_error.h"
#include "shell/app/press_latch.h"
#include "shell/input/event_queue.h"
#include "shell/platform/bios.h"
#include "shell/platform/graphics.h"
#include "shell/widgets/button.h"
#include "shell/widgets/text_field.h"

namespace lmd {

namespace {

// DOS's critical-error codes, low byte of DI.
constexpr const char* DISK_ERROR_MESSAGES[] = {
    "write protect",         // 0
    "unknown unit",          // 1
    "drive not ready",       // 2
    "unknown command",       // 3
    "data error (CRC)",      // 4
    "bad request",           // 5
    "seek error",            // 6
    "unknown media type",    // 7
    "sector not found",      // 8
    "printer out of paper",  // 9
    "write fault",           // 10
    "read fault",            // 11
    "general failure",       // 12
    "reserved",              // 13
    "reserved",              // 14
    "invalid disk change",   // 15
};
constexpr int MESSAGE_COUNT = sizeof DISK_ERROR_MESSAGES / sizeof DISK_ERROR_MESSAGES[0];

// The longest fallback text has 9 characters, so with its NUL it takes 10 of these bytes.
constexpr int CODE_TEXT_SIZE = 12;  // "error 255"

// A key that is no answer gives DISK_ERROR_NONE, which keeps the dialog's loop waiting.
int16_t answer_for_key(uint16_t code) {
  switch (code) {
    case 'a':
    case 'A':
      return DISK_ERROR_AGAIN;
    case 'e':
    case 'E':
      return DISK_ERROR_GIVE_UP;
    default:
      return DISK_ERROR_NONE;
  }
}

}  // namespace

char disk_error_message[DISK_ERROR_MESSAGE_SIZE] = "";

const char* disk_error_text(uint8_t code, char* scratch, int scratch_size) {
  if (code < MESSAGE_COUNT) return DISK_ERROR_MESSAGES[code];
  std::snprintf(scratch, static_cast<size_t>(scratch_size), "error %u", code);
  return scratch;
}

int16_t disk_error_dialog() {
  Button box(nullptr, 150, 150, 489, 250, "", LABEL_ENGRAVED, PLACE_CENTER, RAISED, LIGHTGRAY,
             BLACK);
  TextField message(nullptr, 155, 155, 484, 200, SUNKEN, RED, YELLOW);
  Button error_button(nullptr, 200, 210, 280, 240, "E)rror", LABEL_ENGRAVED, PLACE_CENTER, RAISED,
                      LIGHTGRAY, BLACK);
  Button again_button(nullptr, 359, 210, 439, 240, "A)gain", LABEL_ENGRAVED, PLACE_CENTER, RAISED,
                      LIGHTGRAY, BLACK);
  if (!crit_error_recorded) return DISK_ERROR_NONE;

  char code_text[CODE_TEXT_SIZE];
  std::snprintf(disk_error_message, sizeof disk_error_message, "Error: %s on drive %c:",
                disk_error_text(crit_error_code, code_text, CODE_TEXT_SIZE),
                static_cast<char>('A' + crit_error_drive));
  // Cleared only after the message has been built from them, and before the next probe: a record
  // left set would bring the dialog back even when that probe succeeds.
  crit_error_code = 0;
  crit_error_recorded = 0;

  box.save_screen();
  message.show_text(disk_error_message);
  error_button.draw();
  again_button.draw();

  int16_t answer = DISK_ERROR_NONE;
  while (answer == DISK_ERROR_NONE) {
    Event event = input_queue ? input_queue->get_event() : Event{};
    switch (event.kind) {
      case EVENT_MOUSE:
        // The click on a drive button that led here has already set press_latch, so holding it
        // down cannot answer the dialog. A press that misses both buttons sets it too, and
        // dragging onto one then does nothing until a release.
        if (!(event.mouse.buttons & 1)) {
          press_latch = 0;
        } else if (press_latch == 0) {
          press_latch = 1;
          if (error_button.hit_test(event) == 1)
            answer = DISK_ERROR_GIVE_UP;
          else if (again_button.hit_test(event) == 1)
            answer = DISK_ERROR_AGAIN;
        }
        break;
      case EVENT_KEY:
        answer = answer_for_key(event.key.code);
        break;
      default:
        release_time_slice();
        break;
    }
  }
  box.restore_screen();
  return answer;
}

}  // namespace lmd
