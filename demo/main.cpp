// The platform demo: a test picture drawn with the graphics library, the mouse pointer,
// the keyboard and the speaker, in the window (or headless). Esc or closing the window
// ends it. Space sounds a tone, a left click marks the spot, the last key word is shown.
#include <cstdio>

#include "shell/platform/bios.h"
#include "shell/platform/dos.h"
#include "shell/platform/graphics.h"

namespace lmd {

namespace {

constexpr int KEY_FIELD_LEFT = 144, KEY_FIELD_TOP = 452;
constexpr int TONE_HZ = 440;
constexpr unsigned TONE_MS = 150;

// Set by the mouse handler, taken by the main loop.
bool clicked = false;
int click_x = 0, click_y = 0;

void mouse_handler(const MouseRegs& regs) {
  if (!(regs.ax & pc::mouse_condition::LEFT_PRESSED)) return;
  clicked = true;
  click_x = regs.cx;
  click_y = regs.dx;
}

void mouse_call(uint16_t service) {
  MouseRegs regs;
  regs.ax = service;
  int33(regs);
}

void draw_title() {
  settextstyle(GOTHIC_FONT, HORIZ_DIR, 4);
  const char* title = "LUMIDESK platform demo";
  for (int size = 4; size > 1 && textwidth(title) > 620; --size)
    settextstyle(GOTHIC_FONT, HORIZ_DIR, size - 1);
  setcolor(WHITE);
  settextjustify(CENTER_TEXT, TOP_TEXT);
  outtextxy(320, 8, title);
  settextjustify(LEFT_TEXT, TOP_TEXT);
}

void draw_colour_bars() {
  settextstyle(DEFAULT_FONT, HORIZ_DIR, 1);
  for (int colour = 0; colour < 16; ++colour) {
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
}

void draw_lines_and_rectangles() {
  // A fan of lines from one corner, one colour after another.
  for (int i = 0; i <= 30; ++i) {
    setcolor(1 + i % 15);
    line(24, 180, 24 + i * 9, 330);
    line(24, 180, 300, 180 + i * 5);
  }
  // Nested rectangles, each a colour of its own.
  for (int i = 0; i < 12; ++i) {
    setcolor(15 - i);
    rectangle(340 + i * 6, 180 + i * 6, 616 - i * 6, 330 - i * 6);
  }
  setfillstyle(SOLID_FILL, LIGHTGRAY);
  bar(412, 252, 544, 258);
}

void draw_texts() {
  setcolor(LIGHTGREEN);
  settextstyle(DEFAULT_FONT, HORIZ_DIR, 1);
  outtextxy(24, 350, "DEFAULT_FONT: The quick brown fox jumps over the lazy dog. 0123456789");
  setcolor(YELLOW);
  settextstyle(DEFAULT_FONT, HORIZ_DIR, 2);
  outtextxy(24, 366, "8x8 at size 2 \x1E\x1F");
  setcolor(LIGHTCYAN);
  settextstyle(GOTHIC_FONT, HORIZ_DIR, 2);
  outtextxy(24, 392, "GOTHIC_FONT at size 2");
  setcolor(LIGHTGRAY);
  settextstyle(DEFAULT_FONT, HORIZ_DIR, 1);
  outtextxy(24, 440, "Esc ends the demo. Space sounds a tone. A left click marks the spot.");
  outtextxy(24, 452, "Last key word:");
}

void show_key(int key) {
  char text[16];
  std::snprintf(text, sizeof text, "%04X", static_cast<unsigned>(key) & 0xFFFF);
  mouse_call(0x02);
  setfillstyle(SOLID_FILL, BLACK);
  bar(KEY_FIELD_LEFT, KEY_FIELD_TOP, KEY_FIELD_LEFT + 80, KEY_FIELD_TOP + 8);
  setcolor(WHITE);
  outtextxy(KEY_FIELD_LEFT, KEY_FIELD_TOP, text);
  mouse_call(0x01);
}

void mark_click(int x, int y) {
  mouse_call(0x02);
  setfillstyle(SOLID_FILL, YELLOW);
  bar(x - 3, y - 3, x + 3, y + 3);
  mouse_call(0x01);
}

int run_demo() {
  registerbgidriver(EGAVGA_driver);
  registerbgifont(gothic_font);
  int driver = DETECT, mode = 0;
  initgraph(&driver, &mode, "");
  int result = graphresult();
  if (result != grOk) {
    const char* why = graphics_host_error();
    std::fprintf(stderr, "lmd_demo: cannot open the display: %s\n",
                 *why ? why : grapherrormsg(result));
    return 0;
  }
  draw_title();
  draw_colour_bars();
  draw_lines_and_rectangles();
  draw_texts();

  MouseRegs regs;
  regs.ax = 0x00;
  int33(regs);
  if (regs.ax == 0xFFFF) {
    MouseRegs handler;
    handler.ax = 0x0C;
    handler.cx = pc::mouse_condition::LEFT_PRESSED;
    int33(handler, mouse_handler);
    mouse_call(0x01);
  }

  for (;;) {
    release_time_slice();
    if (clicked) {
      clicked = false;
      mark_click(click_x, click_y);
    }
    if (bioskey(1) == 0) continue;
    int key = bioskey(0);
    if ((key & 0xFF) == 0x1B) break;
    show_key(key);
    if ((key & 0xFF) == ' ') {
      sound(TONE_HZ);
      delay(TONE_MS);
      nosound();
    }
  }
  mouse_call(0x02);
  closegraph();
  return 0;
}

}  // namespace

}  // namespace lmd

int main() { lmd::exit(lmd::run_demo()); }
