#include "shell/widgets/button.h"

#include "shell/platform/bios.h"
#include "shell/platform/graphics.h"
#include "shell/widgets/hidden_pointer.h"

namespace lmd {

namespace {

struct LabelPlacement {
  int horiz;
  int vert;
};

// Indexed by placement; the anchor moves to the side the label is on.
constexpr LabelPlacement LABEL_PLACEMENTS[] = {
    {LEFT_TEXT, CENTER_TEXT},    // PLACE_RIGHT
    {RIGHT_TEXT, CENTER_TEXT},   // PLACE_LEFT
    {CENTER_TEXT, TOP_TEXT},     // PLACE_BELOW
    {CENTER_TEXT, BOTTOM_TEXT},  // PLACE_ABOVE
    {CENTER_TEXT, CENTER_TEXT},  // PLACE_CENTER
};

void click(unsigned hz) {
  sound(hz);
  delay(5);
  nosound();
}

}  // namespace

Button::Button(Widget* parent, int16_t x1, int16_t y1, int16_t x2, int16_t y2, const char* label,
               uint16_t engraved, uint16_t placement, uint16_t sunken, uint16_t fill_color,
               uint16_t text_color)
    : Panel(parent, x1, y1, x2, y2, sunken, fill_color, text_color),
      label(label ? label : ""),
      placement(placement),
      engraved(engraved) {}

void Button::draw() {
  Panel::draw();
  HiddenPointer hidden;
  setcolor(fill_color);
  rectangle(x1 + 1, y1 + 1, x2 - 1, y2 - 1);
  settextstyle(DEFAULT_FONT, HORIZ_DIR, 0);
  int cx = x1 + (x2 - x1) / 2;
  int cy = y1 + (y2 - y1) / 2;
  switch (placement) {
    case PLACE_RIGHT:
      cx = x2 + 8;
      break;
    case PLACE_LEFT:
      cx = x1 - 8;
      break;
    case PLACE_BELOW:
      cy = y2 + 2;
      break;
    case PLACE_ABOVE:
      cy = y1 - 2;
      break;
    default:
      break;
  }
  const LabelPlacement& justify =
      LABEL_PLACEMENTS[placement <= PLACE_CENTER ? placement : PLACE_CENTER];
  settextjustify(justify.horiz, justify.vert);
  moveto(cx + 1, cy + 1);
  setcolor(engraved ? int{WHITE} : text_color);
  outtext(label.c_str());
  moveto(cx, cy);
  setcolor(engraved ? text_color : int{WHITE});
  outtext(label.c_str());
}

void Button::flash() {
  sunken = 1;
  draw();
  click(500);
  delay(50);
  sunken = 0;
  draw();
  click(400);
}

}  // namespace lmd
