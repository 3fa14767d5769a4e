#include "shell/widgets/edit_field.h"

#include <cstring>
#include <string>

#include "shell/input/event_queue.h"
#include "shell/input/key_codes.h"
#include "shell/platform/bios.h"
#include "shell/platform/graphics.h"
#include "shell/widgets/name_shortening.h"

namespace lmd {

namespace {

constexpr char CURSOR = '_';
constexpr int CELL_WIDTH = 8;  // the default font, which all field layout assumes

struct CodeRange {
  uint16_t first;
  uint16_t last;
  bool holds(uint16_t code) const { return first <= code && code <= last; }
};

constexpr CodeRange PRINTABLE{32, 126};  // space to tilde
constexpr CodeRange DIGITS{'0', '9'};

// The next key event; everything else is dropped. While nothing waits the time slice is
// given back, which is also where the PC hands over host input and a closed window.
uint16_t next_key_code() {
  for (;;) {
    const Event event = input_queue->get_event();
    if (event.kind == EVENT_KEY) return event.key.code;
    if (event.kind == EVENT_NONE) release_time_slice();
  }
}

// The modal entry, up to Enter: the typed text, without the cursor. The field is shown
// sunken on cyan meanwhile and left in its own colours again, still showing the cursor
// text; the caller shows the result.
std::string enter_line(EditField& field, CodeRange accepted) {
  // A field narrower than its margins and one cell has a negative capacity: room for no
  // character at all, so none is taken and dest gets only its zero.
  const int capacity = field.capacity;
  std::string working(1, CURSOR);
  int n = 0;
  field.sunken = 1;
  const uint16_t own_fill = field.fill_color;
  field.fill_color = CYAN;
  field.show_text(working.c_str());
  for (;;) {
    const uint16_t code = next_key_code();
    if (code == KEY_ENTER) break;
    if (code == KEY_BACKSPACE) {
      if (n == 0) continue;
      --n;
      working.resize(static_cast<size_t>(n));
      working += CURSOR;
    } else if (accepted.holds(code)) {
      const char c = static_cast<char>(code);
      if (n < capacity) {
        working[static_cast<size_t>(n)] = c;
        working += CURSOR;
        ++n;
      } else if (n == capacity) {
        // The line is full: the character takes the cursor's place.
        working[static_cast<size_t>(n)] = c;
        ++n;
      } else if (n > 0) {
        working[static_cast<size_t>(n - 1)] = c;
      } else {
        continue;
      }
    } else {
      continue;
    }
    field.show_text(working.c_str());
  }
  working.resize(static_cast<size_t>(n));
  field.fill_color = own_fill;
  return working;
}

// The text's decimal value reduced to 16 bits, as a 16-bit integer holds it; digits only.
int16_t value16(const std::string& digits) {
  uint16_t value = 0;
  for (char c : digits) value = static_cast<uint16_t>(value * 10u + static_cast<unsigned>(c - '0'));
  return static_cast<int16_t>(value);
}

// At most capacity + 1 characters and the zero: the room dest is required to have.
void store(char* dest, const std::string& text) {
  std::memcpy(dest, text.data(), text.size());
  dest[text.size()] = '\0';
}

void finish(EditField& field, const std::string& typed) {
  field.sunken = 0;
  field.show_text(typed.c_str());
}

}  // namespace

EditField::EditField(Widget* parent, int16_t x1, int16_t y1, int16_t x2, int16_t y2,
                     uint16_t sunken, uint16_t fill_color, uint16_t text_color)
    : TextField(parent, x1, y1, x2, y2, sunken, fill_color, text_color),
      capacity(static_cast<int16_t>(
          static_cast<int16_t>(this->x2 - this->x1 - 2 * margin) / CELL_WIDTH - 1)) {}

void EditField::show_host_name(const char* text) {
  show_text(shorten_name(text ? text : "", text_room()).c_str());
}

void EditField::show_name(const char* text, bool from_host) {
  if (from_host)
    show_host_name(text);
  else
    show_text(text);
}

void EditField::edit_text(char* dest) {
  const std::string typed = enter_line(*this, PRINTABLE);
  store(dest, typed);
  finish(*this, typed);
}

void EditField::edit_number(char* dest) {
  const std::string typed = enter_line(*this, DIGITS);
  if (value16(typed) != 0) store(dest, typed);
  finish(*this, typed);
}

}  // namespace lmd
