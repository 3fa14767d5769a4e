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

  // show_text (TextField's) lets a text longer than the field run on past its right edge,
  // as a typed name and the names made from it do. A text that holds a host name longer
  // than a DOS name, which no DOS field ever showed, goes here instead: longer than the
  // field, it shows as its head, a mark and its tail (name_shortening.h), so nothing is
  // drawn beyond the field and the extension stays visible.
  void show_host_name(const char* text);
  // show_host_name when `from_host`, else show_text.
  void show_name(const char* text, bool from_host);

  int16_t capacity;  // characters shown together with the cursor
};

}  // namespace lmd
