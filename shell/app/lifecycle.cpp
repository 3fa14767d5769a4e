#include "shell/app/lifecycle.h"

#include <cstdio>

#include "shell/app/browsing.h"
#include "shell/app/critical_error.h"
#include "shell/app/directory_table.h"
#include "shell/app/event_loop.h"
#include "shell/app/main_screen.h"
#include "shell/app/render_notice.h"
#include "shell/input/event_queue.h"
#include "shell/input/keyboard_hooks.h"
#include "shell/input/mouse.h"
#include "shell/platform/bios.h"
#include "shell/platform/graphics.h"
#include "shell/widgets/heap_failure.h"

namespace lmd {

namespace {

constexpr int CRITICAL_ERROR_VECTOR = 0x24;

// INT 10h AH=12h with BL=36h: AL=0 refresh on, AL=1 off.
constexpr uint8_t ALTERNATE_SELECT = 0x12;
constexpr uint8_t REFRESH_CONTROL = 0x36;

struct SoftGrey {
  int entry;
  int level;  // red, green and blue, 6-bit
};

// Dark and light grey become two close middle greys, white a light grey: the bevels.
constexpr SoftGrey SOFT_GREYS[] = {
    {DARKGRAY, 36},
    {LIGHTGRAY, 38},
    {WHITE, 52},
};

void video_refresh(uint8_t off) {
  REGS regs{};
  regs.h.ah = ALTERNATE_SELECT;
  regs.h.bl = REFRESH_CONTROL;
  regs.h.al = off;
  int86(0x10, &regs, &regs);
}

void soften_palette() {
  palettetype palette;
  getpalette(&palette);
  for (const SoftGrey& grey : SOFT_GREYS)
    setrgbpalette(palette.colors[grey.entry], grey.level, grey.level, grey.level);
}

void close_window() { exit_shell(EXIT_QUIT); }

}  // namespace

int16_t start_drive = 0;
char start_directory[START_DIRECTORY_SIZE] = "";
InterruptHandler old_int24_vector = nullptr;
int graph_driver = VGA;
int graph_mode = VGAHI;

void video_refresh_off() { video_refresh(1); }
void video_refresh_on() { video_refresh(0); }

void start_shell() {
  registerbgidriver(EGAVGA_driver);
  registerbgifont(gothic_font);
  initgraph(&graph_driver, &graph_mode, "");
  // Without graphics the shell cannot run; ending with EXIT_QUIT stops the start batch
  // instead of running the raytracer on an old option file again and again.
  if (int result = graphresult(); result != grOk) {
    const char* reason = graphics_host_error();
    if (!reason || !*reason) reason = grapherrormsg(result);
    std::fprintf(stderr, "%s: cannot start the graphics: %s\n", PROGRAM_NAME, reason);
    exit(EXIT_QUIT);
  }
  soften_palette();
  install_input();
  // A shell that reads no input could only be closed: end it the way a start batch stops.
  if (!input_queue) {
    closegraph();
    std::fprintf(stderr, "%s: not enough memory for the input queue\n", PROGRAM_NAME);
    exit(EXIT_QUIT);
  }
  input_mouse->pixel_coords = 1;
  build_static_screen();
  video_refresh_off();
  // The logo is looked up in the start directory, which the first scan then reads: one
  // listing serves both.
  OneListing start_directory_listing;
  draw_static_screen();
  install_critical_error_handler();
  set_heap_failure_cleanup([] { setvect(CRITICAL_ERROR_VECTOR, old_int24_vector); });
  start_drive = static_cast<int16_t>(getdisk());
  _getdcwd(start_drive + 1, start_directory, START_DIRECTORY_SIZE);
  // From here on everything exit_shell puts back has been recorded.
  set_close_handler(close_window);
  scan_directory(SCENE_MASK);
  build_scene_list();
  build_drive_list();
  video_refresh_on();
  show_render_notice();
}

void exit_shell(int16_t code) {
  if (code == EXIT_QUIT) {
    setdisk(start_drive);
    chdir("\\");
    chdir(start_directory);
  }
  setvect(CRITICAL_ERROR_VECTOR, old_int24_vector);
  remove_input();
  closegraph();
  exit(code);
}

void main_program() {
  start_shell();
  run_event_loop();
}

}  // namespace lmd
