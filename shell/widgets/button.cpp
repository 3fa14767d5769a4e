#include "shell/widgets/button.h"

#include "shell/platform/bios.h"
#include "shell/platform/graphics.h"
#include "shell/widgets/hidden_pointer.h"

namespace lmd {

namespace {

// Where along one side of the button a label's anchor lies.
enum Along : int { AT_START = 0, AT_MIDDLE = 1, AT_END = 2 };

int along(int low, int high, Along where) { return low + (high - low) * where / 2; }

struct LabelPlacement {
  int horiz;
  int vert;
  Along x;
  int dx;
  Along y;
  int dy;
};

// Indexed by placement: the justification, and the anchor, which moves to the side the
// label is on.
constexpr LabelPlacement LABEL_PLACEMENTS[] = {
    {LEFT_TEXT, CENTER_TEXT, AT_END, 8, AT_MIDDLE, 0},       // PLACE_RIGHT
    {RIGHT_TEXT, CENTER_TEXT, AT_START, -8, AT_MIDDLE, 0},   // PLACE_LEFT
    {CENTER_TEXT, TOP_TEXT, AT_MIDDLE, 0, AT_END, 2},        // PLACE_BELOW
    {CENTER_TEXT, BOTTOM_TEXT, AT_MIDDLE, 0, AT_START, -2},  // PLACE_ABOVE
    {CENTER_TEXT, CENTER_TEXT, AT_MIDDLE, 0, AT_MIDDLE, 0},  // PLACE_CENTER
};

// A flash: the pressed look with a higher click, a pause, the released look with a lower.
constexpr unsigned PRESS_CLICK_HZ = 500;
constexpr unsigned RELEASE_CLICK_HZ = 400;
constexpr unsigned CLICK_MS = 5;
constexpr unsigned PRESSED_MS = 50;

void click(unsigned hz) {
  sound(hz);
  delay(CLICK_MS);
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
  const LabelPlacement& place =
      LABEL_PLACEMENTS[placement <= PLACE_CENTER ? placement : PLACE_CENTER];
  settextjustify(place.horiz, place.vert);
  const int cx = along(x1, x2, place.x) + place.dx;
  const int cy = along(y1, y2, place.y) + place.dy;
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
  click(PRESS_CLICK_HZ);
  delay(PRESSED_MS);
  sunken = 0;
  draw();
  click(RELEASE_CLICK_HZ);
}

}  // namespace lmd
