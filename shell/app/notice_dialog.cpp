#include "shell/app/notice_dialog.h"

#include "shell/app/press_latch.h"
#include "shell/app/text_copy.h"
#include "shell/input/event_queue.h"
#include "shell/platform/bios.h"
#include "shell/platform/graphics.h"
#include "shell/widgets/button.h"
#include "shell/widgets/text_field.h"

namespace lmd {

namespace {

// What the message field shows of one line in the 8-pixel default font, its edge kept
// clear: a longer text would run on over the box's bevel and the screen beside it.
constexpr int NOTICE_TEXT_SIZE = 41;

bool closes_notice(const Event& event) {
  switch (event.kind) {
    case EVENT_MOUSE:
      if (!(event.mouse.buttons & 1)) {
        press_latch = 0;
        return false;
      }
      if (press_latch) return false;
      press_latch = 1;
      return true;
    case EVENT_KEY:
      return event.key.code != 0;  // 0: only a shift key changed
    default:
      return false;
  }
}

}  // namespace

void show_notice(const char* text) { show_notice(text, nullptr); }

void show_notice(const char* first, const char* second) {
  Button box(nullptr, 150, 150, 489, 250, "", LABEL_ENGRAVED, PLACE_CENTER, RAISED, LIGHTGRAY,
             BLACK);
  TextField message(nullptr, 155, 155, 484, 200, SUNKEN, RED, YELLOW);
  // Two lines lie on the message field's face, in its colours, each cut to the face.
  ListRow upper_line(nullptr, 157, 163, 482, 177, RED, YELLOW);
  ListRow lower_line(nullptr, 157, 179, 482, 193, RED, YELLOW);
  // Any key or click closes the notice; the button only shows that one is awaited.
  Button ok_button(nullptr, 280, 210, 359, 240, "OK", LABEL_ENGRAVED, PLACE_CENTER, RAISED,
                   LIGHTGRAY, BLACK);
  char shown[NOTICE_TEXT_SIZE];
  copy_text(shown, first ? first : "");

  box.save_screen();
  if (second && *second) {
    message.draw();
    upper_line.show_text(shown);
    copy_text(shown, second);
    lower_line.show_text(shown);
  } else {
    message.show_text(shown);
  }
  ok_button.draw();
  for (;;) {
    Event event = input_queue ? input_queue->get_event() : Event{};
    if (closes_notice(event)) break;
    if (event.kind == EVENT_NONE) release_time_slice();
  }
  box.restore_screen();
}

}  // namespace lmd
