#pragma once
// A text field with modal line entry of a text or a number.
#include "shell/widgets/text_field.h"

namespace lmd {

class EditField : public TextField {
 public:
  EditField(Widget* parent, int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint16_t sunken,
            uint16_t fill_color, uint16_t text_color);

  // Line entry until Enter. dest holds capacity + 2 bytes at least and is overwritten only
  // when the entry is accepted: always by edit_text, by edit_number only when the typed
  // number is not 0 as a 16-bit integer.
  void edit_text(char* dest);
  void edit_number(char* dest);

  // As TextField's, but a text longer than the field shows as its head, a mark and its
  // tail (name_shortening.h), so nothing is drawn beyond the field and the extension of a
  // long name stays visible. What a line entry shows always fits whole.
  void show_text(const char* text);

  int16_t capacity;  // characters shown together with the cursor
};

}  // namespace lmd
