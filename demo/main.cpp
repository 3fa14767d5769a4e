// The demo, on two pages that Tab switches between. The platform page: a test picture
// drawn with the graphics library; a left click marks the spot, Space sounds a tone, the
// last key code is shown. The widget gallery: every kind of widget of the shell in the
// shell's colours, to look at and to try. Esc or closing the window ends the demo.
#include <cstdio>
#include <memory>
#include <string>

#include "shell/input/event_queue.h"
#include "shell/input/key_codes.h"
#include "shell/input/keyboard_hooks.h"
#include "shell/input/mouse.h"
#include "shell/platform/bios.h"
#include "shell/platform/dos.h"
#include "shell/platform/graphics.h"
#include "shell/widgets/button.h"
#include "shell/widgets/edit_field.h"
#include "shell/widgets/hidden_pointer.h"
#include "shell/widgets/list_box.h"
#include "shell/widgets/panel.h"
#include "shell/widgets/radio_group.h"

namespace lmd {

namespace {

// The whole 16-bit code is compared with this, not just its low byte.
constexpr uint16_t KEY_SPACE = ' ';
constexpr int TONE_HZ = 440;
constexpr unsigned TONE_MS = 150;
// The field begins one blank after the label "Last key code:", which draw_platform_page writes at
// x 24: 14 characters of 8 pixels end at 136, and 8 more give 144. Moving the label means moving
// these too.
constexpr int KEY_FIELD_LEFT = 144, KEY_FIELD_TOP = 452;

// Neither clears the screen nor hides the pointer. The caller must do both: run_demo calls it once
// before the pointer is first shown, and afterwards only behind cleardevice and a HiddenPointer.
void draw_platform_page() {
  settextstyle(GOTHIC_FONT, HORIZ_DIR, 3);
  setcolor(WHITE);
  settextjustify(CENTER_TEXT, TOP_TEXT);
  outtextxy(320, 8, "LUMIDESK platform demo");
  settextjustify(LEFT_TEXT, TOP_TEXT);
  settextstyle(DEFAULT_FONT, HORIZ_DIR, 1);
  for (int colour = 0; colour < 16; ++colour) {
    // The swatches stand 37 pixels apart and are 33 wide, so the sixteenth runs from 579 to 611
    // and still fits the 640-pixel screen with its frame.
    int left = 24 + colour * 37;
    setfillstyle(SOLID_FILL, colour);
    bar(left, 70, left + 32, 140);
    setcolor(LIGHTGRAY);
    rectangle(left - 1, 69, left + 33, 141);
    char number[4];
    std::snprintf(number, sizeof number, "%d", colour);
    setcolor(WHITE);
    outtextxy(left + 8, 148, number);
  }
  // A fan of lines from one corner and nested rectangles, a colour each.
  for (int i = 0; i <= 30; ++i) {
    // Runs through the colours 1 to 15 and starts again, leaving out 0, which would be black on
    // black.
    setcolor(1 + i % 15);
    line(24, 180, 24 + i * 9, 330);
    // The two fans share their corner and nearly meet at the far end: for i = 30 the lines end at
    // (294, 330) and (300, 330).
    line(24, 180, 300, 180 + i * 5);
  }
  for (int i = 0; i < 12; ++i) {
    // The colours fall from 15 to 4, so none is black. The last rectangle, 406,246 to 550,264,
    // still has its corners the right way round; many more steps would cross them.
    setcolor(15 - i);
    rectangle(340 + i * 6, 180 + i * 6, 616 - i * 6, 330 - i * 6);
  }
  setcolor(LIGHTGREEN);
  outtextxy(24, 350, "DEFAULT_FONT: The quick brown fox jumps over the lazy dog. 0123456789");
  setcolor(YELLOW);
  settextstyle(DEFAULT_FONT, HORIZ_DIR, 2);
  outtextxy(24, 366, "8x8 at size 2 \x1E\x1F");
  setcolor(LIGHTCYAN);
  settextstyle(GOTHIC_FONT, HORIZ_DIR, 2);
  outtextxy(24, 392, "GOTHIC_FONT at size 2");
  setcolor(LIGHTGRAY);
  settextstyle(DEFAULT_FONT, HORIZ_DIR, 1);
  outtextxy(24, 428, "Esc ends the demo, Tab shows the widgets. Space sounds a tone.");
  outtextxy(24, 440, "A left click marks the spot.");
  outtextxy(24, 452, "Last key code:");
}

// Shows the code as four hex digits in the platform page's key field. It sets fill, colour and
// text style itself, because these are global and hold whatever was drawn last.
void show_key(uint16_t code) {
  char text[16];
  std::snprintf(text, sizeof text, "%04X", code);
  HiddenPointer hidden;
  setfillstyle(SOLID_FILL, BLACK);
  // Text is drawn over what is there without erasing it, so the old digits have to be blanked
  // first.
  bar(KEY_FIELD_LEFT, KEY_FIELD_TOP, KEY_FIELD_LEFT + 80, KEY_FIELD_TOP + 8);
  setcolor(WHITE);
  settextstyle(DEFAULT_FONT, HORIZ_DIR, 1);
  settextjustify(LEFT_TEXT, TOP_TEXT);
  outtextxy(KEY_FIELD_LEFT, KEY_FIELD_TOP, text);
}

// Leaves a square of 7 by 7 pixels centred on the click, since bar includes both corners. Nothing
// records the marks, so they are gone after a page change.
void mark_spot(int x, int y) {
  HiddenPointer hidden;
  setfillstyle(SOLID_FILL, YELLOW);
  bar(x - 3, y - 3, x + 3, y + 3);
}

// A frame given by its two corners in screen pixels, and the text that goes with it.
struct Caption {
  int16_t x1, y1, x2, y2;
  const char* text;
};

constexpr Caption CAPTIONS[] = {
    {18, 56, 304, 236, "Buttons"},
    {18, 256, 304, 346, "Edit fields"},
    {334, 270, 474, 360, "Antialiasing"},
    {484, 270, 620, 360, "Drive"},
};

// One button of each placement, drawn plain in the upper row and engraved in the lower.
struct SampleButton {
  // The x values are screen pixels, but the y values count from the top of the row: "Center" lies
  // at 76 to 100 in the first row and at 154 to 178 in the second.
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
// Both arrays are indexed by the row. The row number is also handed to Button as its label style,
// so row 0 has to stay the plain one and row 1 the engraved one.
constexpr int16_t ROW_TOPS[] = {72, 150};
constexpr const char* ROW_NAMES[] = {"plain", "engraved"};

constexpr char DEMO_NAME[] = "lmd_demo";  // before its own lines on standard error

// click() indexes these labels and DRIVE_LABELS with the group's answer less one, so their order
// must be that of the radio buttons.
constexpr const char* ANTIALIAS_LABELS[] = {"Off", "0.1", "0.2", "0.3"};
constexpr const char* DRIVE_LABELS[] = {"A", "C", "D"};
constexpr const char* SCENES[] = {"\\..",        "\\SCENES",    "\\TEXTURES", "CHESS.POV",
                                  "FRACTAL.POV", "GLASS.POV",   "ISLAND.POV", "PLANETS.POV",
                                  "ROBOT.POV",   "SKYLINE.POV", "TORUS.POV",  "WAVES.POV"};
constexpr int16_t SCENE_COUNT = sizeof SCENES / sizeof SCENES[0];

// The second page: its widgets and the two texts they edit. One object lives through all page
// changes, so typed text and the list's position are still there when draw() runs again.
class Gallery {
 public:
  Gallery()
      : title(nullptr, 6, 6, 631, 33, "LUMIDESK widget gallery", LABEL_PLAIN, PLACE_CENTER, RAISED,
              MAGENTA, BLACK),
        antialias(nullptr, 344, 290, 359, 350, 4, 1, ANTIALIAS_LABELS, PLACE_RIGHT, LABEL_PLAIN,
                  RED, LIGHTGRAY, BLACK),
        drives(nullptr, 494, 290, 610, 330, 3, 3, DRIVE_LABELS, PLACE_CENTER, LABEL_ENGRAVED, RED,
               LIGHTGRAY, BLACK) {
    // Builds the ten sample buttons from the table, one set for each row; draw() and click() walk
    // them by the same indexes.
    for (int row = 0; row < 2; ++row)
      for (int i = 0; i < SAMPLE_COUNT; ++i) {
        const SampleButton& b = SAMPLE_BUTTONS[i];
        const int16_t top = ROW_TOPS[row];
        buttons[row][i] = std::make_unique<Button>(
            nullptr, b.x1, static_cast<int16_t>(top + b.y1), b.x2, static_cast<int16_t>(top + b.y2),
            b.label, static_cast<uint16_t>(row), b.placement, 0, LIGHTGRAY, BLACK);
      }
  }

  // Paints from back to front. The background covers the whole screen and the panels cover their
  // areas, so a widget drawn before them would be painted over.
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
      // Text settings are global, so they are set again here and do not depend on what the
      // captions left behind.
      settextjustify(LEFT_TEXT, TOP_TEXT);
      setcolor(BLACK);
      for (int row = 0; row < 2; ++row) outtextxy(236, ROW_TOPS[row] + 48, ROW_NAMES[row]);
    }
    for (auto& row : buttons)
      for (auto& button : row) button->draw();
    text_button.draw();
    number_button.draw();
    // The fields are filled from the typed buffers, so a return to this page shows the last
    // entries and not the initial ones.
    text_field.show_text(typed_text);
    number_field.show_text(typed_number);
    scenes.draw();
    antialias.draw();
    drives.draw();
    show_status("Click anything; T and N type up to Enter. Tab: platform page, Esc: end.");
  }

  // A left press, offered to one widget after the other until one takes it.
  void click(Event event) {
    char line[80];
    // The row is needed as well as the button, because both rows carry the same labels and only
    // the row's name tells them apart in the status line.
    for (int row = 0; row < 2; ++row)
      for (auto& button : buttons[row])
        if (button->hit_test(event)) {
          button->flash();
          std::snprintf(line, sizeof line, "Button \"%s\", %s", button->label.c_str(),
                        ROW_NAMES[row]);
          return show_status(line);
        }
    if (text_button.hit_test(event)) {
      text_button.flash();
      // The entry changes typed_text in place, so the status line below shows the text as it
      // stands after editing.
      text_field.edit_text(typed_text);
      return show_status(typed_text);
    }
    if (number_button.hit_test(event)) {
      number_button.flash();
      number_field.edit_number(typed_number);
      return show_status(typed_number);
    }
    // The list may take a press without a scene being chosen; show_choice sorts that out, and the
    // press goes no further either way.
    if (scenes.handle_event(event)) return show_choice();
    // The answer is 0 if the press missed the group and otherwise counts from 1: the second radio
    // button gives 2, which reads ANTIALIAS_LABELS[1], "0.1".
    if (int16_t chosen = antialias.handle_click(event)) {
      std::snprintf(line, sizeof line, "Antialiasing: %s", ANTIALIAS_LABELS[chosen - 1]);
      return show_status(line);
    }
    if (int16_t chosen = drives.handle_click(event)) {
      std::snprintf(line, sizeof line, "Drive %s:", DRIVE_LABELS[chosen - 1]);
      return show_status(line);
    }
  }

  // Receives the keys that run_demo does not use itself, that is, all but Esc and Tab. Only the
  // list listens to them here.
  void key(Event event) {
    if (scenes.handle_event(event)) show_choice();
  }

 private:
  // A double click or Enter in the list puts the scene's name into the text field.
  void show_choice() {
    if (!scenes.chosen) return;
    // The cursor counts from the first visible line, not from the start of the list: with top 4
    // and cursor 2 the choice is items[6].
    const std::string& name = scenes.items[scenes.top + scenes.cursor];
    std::snprintf(typed_text, sizeof typed_text, "%s", name.c_str());
    text_field.show_text(typed_text);
    show_status("Chosen in the list");
  }

  // Redrawing the panel wipes the previous line, so it comes before the text. With centred text
  // the line sits at y 446 + 26 / 2 = 459.
  void show_status(const char* line) {
    status.draw();
    HiddenPointer hidden;
    settextstyle(DEFAULT_FONT, HORIZ_DIR, 0);
    settextjustify(LEFT_TEXT, CENTER_TEXT);
    setcolor(BLACK);
    outtextxy(status.x1 + 8, status.y1 + (status.y2 - status.y1) / 2, line);
  }

  Panel background{nullptr, 0, 0, SCREEN_RIGHT, SCREEN_BOTTOM, RAISED, DARKGRAY, BLACK};
  Button title;
  Panel left_panel{nullptr, 6, 38, 316, 440, RAISED, DARKGRAY, BLACK};
  Panel right_panel{nullptr, 322, 38, 632, 440, RAISED, DARKGRAY, BLACK};
  // Indexed by row, then by place in SAMPLE_BUTTONS.
  std::unique_ptr<Button> buttons[2][SAMPLE_COUNT];
  RadioGroup antialias;
  RadioGroup drives;
  Button text_button{nullptr,        28,           276,    48,        297,  "T",
                     LABEL_ENGRAVED, PLACE_CENTER, RAISED, LIGHTGRAY, BLACK};
  EditField text_field{nullptr, 51, 276, 294, 297, RAISED, LIGHTGRAY, BLACK};
  Button number_button{nullptr,        28,           310,    48,        331,  "N",
                       LABEL_ENGRAVED, PLACE_CENTER, RAISED, LIGHTGRAY, BLACK};
  EditField number_field{nullptr, 51, 310, 114, 331, RAISED, LIGHTGRAY, BLACK};
  // Line entry writes at most capacity + 1 characters and the zero: 30 and 8 here.
  char typed_text[82] = "CHESS.POV";
  char typed_number[10] = "320";
  ListBox scenes{nullptr, 334, 50, 528, 190, SCENES, SCENE_COUNT, 8, DARKGRAY, WHITE};
  Panel status{nullptr, 6, 446, 632, 472, SUNKEN, LIGHTGRAY, BLACK};
};

struct Grey {
  // A colour number as setcolor takes it, not the number of a colour register; set_greys
  // translates it.
  int entry;
  int soft, vga;  // red, green and blue, 6-bit: the shell's level and the VGA's own
};

// The shell softens three greys; the gallery shows its bevels in them.
constexpr Grey GREYS[] = {{DARKGRAY, 36, 21}, {LIGHTGRAY, 38, 42}, {WHITE, 52, 63}};

// Switches the three greys between the shell's levels and the VGA's. setrgbpalette wants a colour
// register, and the palette says which one a colour uses: in the standard EGA palette DARKGRAY, 8,
// uses register 56, so passing 8 would change the wrong one.
void set_greys(bool soft) {
  palettetype palette;
  getpalette(&palette);
  for (const Grey& grey : GREYS) {
    const int level = soft ? grey.soft : grey.vga;
    setrgbpalette(palette.colors[grey.entry], level, level, level);
  }
}

// Undoes install_input and initgraph in the reverse order. It serves both the normal end and the
// close handler.
void leave() {
  remove_input();
  closegraph();
}

int run_demo() {
  // Driver and font are registered before initgraph and the first settextstyle, which then find
  // them in the program and need no files.
  registerbgidriver(EGAVGA_driver);
  registerbgifont(gothic_font);
  int driver = VGA, mode = VGAHI;
  initgraph(&driver, &mode, "");
  // Reading graphresult also resets it, so the value is kept for the message below.
  if (int result = graphresult(); result != grOk) {
    const char* why = graphics_host_error();
    std::fprintf(stderr, "%s: cannot open the display: %s\n", DEMO_NAME,
                 why && *why ? why : grapherrormsg(result));
    return 0;
  }
  install_input();
  // A null queue is how install_input's failure shows. Only the graphics are open at this point,
  // so only they are closed.
  if (!input_queue) {
    closegraph();
    std::fprintf(stderr, "%s: not enough memory for the input queue\n", DEMO_NAME);
    return 1;
  }
  // mark_spot passes the event's x and y straight to bar, so they have to be pixels.
  input_mouse->pixel_coords = 1;
  // Set only now that graphics and input are both up, since leave() takes both down.
  set_close_handler(leave);

  Gallery gallery;
  bool on_gallery = false;
  draw_platform_page();
  // Shown after the page is drawn, because draw_platform_page does not keep the pointer off its
  // drawing.
  input_mouse->show();
  // One press acts once: a held button does nothing more until it is let go.
  uint16_t latch = 0;
  for (;;) {
    Event event = input_queue->get_event();
    if (event.kind == EVENT_NONE) {
      // Nothing is waiting, so the processor is given up for a moment instead of spinning in this
      // loop.
      release_time_slice();
    } else if (event.kind == EVENT_KEY) {
      const uint16_t code = event.key.code;
      if (code == KEY_ESC) break;
      // Tab is taken before the page is looked at, so the list never gets it.
      if (code == KEY_TAB) {
        on_gallery = !on_gallery;
        HiddenPointer hidden;
        cleardevice();
        // The greys change while the screen is empty, so the old page is not seen in the new
        // page's colours.
        set_greys(on_gallery);
        on_gallery ? gallery.draw() : draw_platform_page();
      } else if (on_gallery) {
        gallery.key(event);
      } else if (code) {
        show_key(code);
        if (code == KEY_SPACE) {
          // The tone lasts until nosound, and the loop stands still for these 150 ms.
          sound(TONE_HZ);
          delay(TONE_MS);
          nosound();
        }
      }
    } else if (!(event.mouse.buttons & 1)) {
      // Any mouse event without the left button arms the next press. A right button alone gives 2
      // & 1 = 0 and lands here too, so it marks nothing.
      latch = 0;
    } else if (!latch) {
      latch = 1;
      on_gallery ? gallery.click(event) : mark_spot(event.mouse.x, event.mouse.y);
    }
  }
  // The gallery is still alive here; its destructor runs on return, with graphics and input
  // already closed.
  leave();
  return 0;
}

}  // namespace

}  // namespace lmd

int main() { lmd::exit(lmd::run_demo()); }
