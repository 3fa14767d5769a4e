#pragma once
// One line of text on a flat face with a one-pixel edge; ListRow is the edgeless variant.
// The fields keep no text: the caller passes it to show_text every time.
#include "shell/widgets/panel.h"

namespace lmd {

class TextField : public Panel {
 public:
  TextField(Widget* parent, int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint16_t sunken,
            uint16_t fill_color, uint16_t text_color);

  // The bevel and a one-pixel ring in fill_color: a button face without a label.
  void draw() override;

  // Redraws the field, then writes `text` from x1 + margin, vertically centred. The text
  // runs on past the right edge when it is longer than the field.
  void show_text(const char* text);

  // How many characters of the 8x8 font fit whole from x1 + margin to x2 on the centre
  // line; 0 when a character is taller than the field.
  int16_t text_room() const;
};

class ListRow : public TextField {
 public:
  ListRow(Widget* parent, int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint16_t fill_color,
          uint16_t text_color);

  // A flat bar of fill_color. show_text is TextField's: a long text runs on past the edge.
  void draw() override;
};

}  // namespace lmd
