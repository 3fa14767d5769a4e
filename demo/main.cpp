// The widget gallery: every kind of widget of the shell on one screen, in the shell's
// colours, to look at and to try. Buttons flash, the radio groups select, and the line at
// the bottom tells what the last click did. Esc or closing the window ends it.
#include <cstdio>
#include <cstring>
#include <memory>

#include "shell/input/event_queue.h"
#include "shell/input/keyboard_hooks.h"
#include "shell/input/mouse.h"
#include "shell/platform/bios.h"
#include "shell/platform/dos.h"
#include "shell/platform/graphics.h"
#include "shell/widgets/button.h"
#include "shell/widgets/hidden_pointer.h"
#include "shell/widgets/panel.h"
#include "shell/widgets/radio_group.h"

namespace lmd {

namespace {

constexpr uint16_t ESC = 27;

struct Grey {
  int entry;
  int level;  // red, green and blue, 6-bit
};

// The shell's softened greys, so that the bevels look here as they do there.
constexpr Grey SOFT_GREYS[] = {{DARKGRAY, 36}, {LIGHTGRAY, 38}, {WHITE, 52}};

struct Caption {
  int16_t x1, y1, x2, y2;
  const char* text;
};

constexpr Caption CAPTIONS[] = {
    {18, 56, 304, 236, "Buttons"},
    {334, 270, 474, 360, "Antialiasing"},
    {484, 270, 620, 360, "Drive"},
};

// One button of each placement, drawn plain in the upper row and engraved in the lower.
struct SampleButton {
  int16_t x1, y1, x2, y2;
  const char* label;
  uint16_t placement;
};

constexpr SampleButton SAMPLE_BUTTONS[] = {
    {28, 4, 116, 28, "Center", PLACE_CENTER}, {150, 16, 165, 31, "Above", PLACE_ABOVE},
    {220, 4, 235, 19, "Below", PLACE_BELOW},  {28, 44, 43, 59, "Right", PLACE_RIGHT},
    {180, 44, 195, 59, "Left", PLACE_LEFT},
};
constexpr int SAMPLE_COUNT = sizeof SAMPLE_BUTTONS / sizeof SAMPLE_BUTTONS[0];
constexpr int16_t ROW_TOPS[] = {72, 150};
constexpr const char* ROW_NAMES[] = {"plain", "engraved"};

constexpr const char* ANTIALIAS_LABELS[] = {"Off", "0.1", "0.2", "0.3"};
constexpr const char* DRIVE_LABELS[] = {"A", "C", "D"};

// A text line on a sunken panel at the bottom.
class StatusLine {
 public:
  void show(const char* text) {
    panel.draw();
    HiddenPointer hidden;
    settextstyle(DEFAULT_FONT, HORIZ_DIR, 0);
    settextjustify(LEFT_TEXT, CENTER_TEXT);
    setcolor(BLACK);
    outtextxy(panel.x1 + 8, panel.y1 + (panel.y2 - panel.y1) / 2, text);
  }

 private:
  Panel panel{nullptr, 6, 446, 632, 472, 1, LIGHTGRAY, BLACK};
};

class Gallery {
 public:
  Gallery() {
    for (int row = 0; row < 2; ++row)
      for (int i = 0; i < SAMPLE_COUNT; ++i) {
        const SampleButton& b = SAMPLE_BUTTONS[i];
        const int16_t top = ROW_TOPS[row];
        buttons[row][i] = std::make_unique<Button>(
            nullptr, b.x1, static_cast<int16_t>(top + b.y1), b.x2, static_cast<int16_t>(top + b.y2),
            b.label, static_cast<uint16_t>(row), b.placement, 0, LIGHTGRAY, BLACK);
      }
  }

  void draw() {
    background.draw();
    title.draw();
    left_panel.draw();
    right_panel.draw();
    {
      // Frames and captions leave the pointer alone; it is kept off them here.
      HiddenPointer hidden;
      for (const Caption& c : CAPTIONS)
        RadioGroup::draw_caption(nullptr, c.x1, c.y1, c.x2, c.y2, c.text, BLACK);
      settextstyle(DEFAULT_FONT, HORIZ_DIR, 0);
      settextjustify(LEFT_TEXT, TOP_TEXT);
      setcolor(BLACK);
      for (int row = 0; row < 2; ++row) outtextxy(236, ROW_TOPS[row] + 48, ROW_NAMES[row]);
    }
    for (auto& row : buttons)
      for (auto& button : row) button->draw();
    antialias.draw();
    drives.draw();
    status.show("Click anything. Esc ends the gallery.");
  }

  // A left press, offered to one widget after the other until one takes it.
  void click(Event event) {
    char text[80];
    for (int row = 0; row < 2; ++row)
      for (auto& button : buttons[row])
        if (button->hit_test(event)) {
          button->flash();
          std::snprintf(text, sizeof text, "Button \"%s\", %s", button->label.c_str(),
                        ROW_NAMES[row]);
          status.show(text);
          return;
        }
    if (int16_t chosen = antialias.handle_click(event)) {
      std::snprintf(text, sizeof text, "Antialiasing: %s", ANTIALIAS_LABELS[chosen - 1]);
      status.show(text);
      return;
    }
    if (int16_t chosen = drives.handle_click(event)) {
      std::snprintf(text, sizeof text, "Drive %s:", DRIVE_LABELS[chosen - 1]);
      status.show(text);
    }
  }

  // false when the key ends the gallery.
  bool key(Event event) { return event.key.code != ESC; }

 private:
  Panel background{nullptr, 0, 0, 639, 479, 0, DARKGRAY, BLACK};
  Button title{nullptr,      6, 6,       631,  33, "LUMIDESK widget gallery", 0,
               PLACE_CENTER, 0, MAGENTA, BLACK};
  Panel left_panel{nullptr, 6, 38, 316, 440, 0, DARKGRAY, BLACK};
  Panel right_panel{nullptr, 322, 38, 632, 440, 0, DARKGRAY, BLACK};
  std::unique_ptr<Button> buttons[2][SAMPLE_COUNT];
  RadioGroup antialias{nullptr,          344,         290, 359, 350,       4,    1,
                       ANTIALIAS_LABELS, PLACE_RIGHT, 0,   RED, LIGHTGRAY, BLACK};
  RadioGroup drives{nullptr,      494,          290, 610, 330,       3,    3,
                    DRIVE_LABELS, PLACE_CENTER, 1,   RED, LIGHTGRAY, BLACK};
  StatusLine status;
};

void soften_palette() {
  palettetype palette;
  getpalette(&palette);
  for (const Grey& grey : SOFT_GREYS)
    setrgbpalette(palette.colors[grey.entry], grey.level, grey.level, grey.level);
}

void leave() {
  remove_input();
  closegraph();
}

int run_gallery() {
  registerbgidriver(EGAVGA_driver);
  registerbgifont(gothic_font);
  int driver = VGA, mode = VGAHI;
  initgraph(&driver, &mode, "");
  if (int result = graphresult(); result != grOk) {
    const char* why = graphics_host_error();
    std::fprintf(stderr, "lmd_demo: cannot open the display: %s\n",
                 why && *why ? why : grapherrormsg(result));
    return 0;
  }
  soften_palette();
  install_input();
  if (!input_queue) {
    closegraph();
    std::fprintf(stderr, "lmd_demo: not enough memory for the input queue\n");
    return 1;
  }
  input_mouse->pixel_coords = 1;
  set_close_handler(leave);

  Gallery gallery;
  gallery.draw();
  input_mouse->show();

  // One press acts once: a held button does nothing more until it is let go.
  uint16_t latch = 0;
  for (;;) {
    Event event = input_queue->get_event();
    if (event.kind == EVENT_NONE) {
      release_time_slice();
    } else if (event.kind == EVENT_KEY) {
      if (!gallery.key(event)) break;
    } else if (!(event.mouse.buttons & 1)) {
      latch = 0;
    } else if (!latch) {
      latch = 1;
      gallery.click(event);
    }
  }
  leave();
  return 0;
}

}  // namespace

}  // namespace lmd

int main() { lmd::exit(lmd::run_gallery()); }
