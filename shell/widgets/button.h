#pragma once
// A bevelled button with a one-pixel edge around a flat face and a shadowed label placed
// beside, above, below or inside it.
#include <cstdint>
#include <string>

#include "shell/widgets/panel.h"

namespace lmd {

inline constexpr uint16_t PLACE_RIGHT = 0;   // left-aligned, 8 pixels right of the button
inline constexpr uint16_t PLACE_LEFT = 1;    // right-aligned, 8 pixels left of it
inline constexpr uint16_t PLACE_BELOW = 2;   // centred, its top 2 pixels below
inline constexpr uint16_t PLACE_ABOVE = 3;   // centred, its bottom 2 pixels above
inline constexpr uint16_t PLACE_CENTER = 4;  // centred on the button

inline constexpr uint16_t LABEL_PLAIN = 0;     // the value of engraved for a white label
inline constexpr uint16_t LABEL_ENGRAVED = 1;  // a label in text_color over a white line

class Button : public Panel {
 public:
  // The label is copied. engraved 0: white label over a text_color shadow; otherwise a
  // text_color label over a white line.
  Button(Widget* parent, int16_t x1, int16_t y1, int16_t x2, int16_t y2, const char* label,
         uint16_t engraved, uint16_t placement, uint16_t sunken, uint16_t fill_color,
         uint16_t text_color);

  void draw() override;

  // Pressed look and a click, 50 ms, released look and a second click.
  void flash();
  // A 64x64 16-colour bottom-up picture from a BMP file (DOS path), inside the bevel. A
  // missing file draws nothing, one that ends early only the rows it holds whole.
  void draw_picture(const char* file_name);

  std::string label;
  uint16_t placement;
  uint16_t engraved;
};

}  // namespace lmd
