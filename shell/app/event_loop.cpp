#include "shell/app/event_loop.h"

#include <cstdio>
#include <cstring>

#include "shell/app/browsing.h"
#include "shell/app/directory_table.h"
#include "shell/app/lifecycle.h"
#include "shell/app/notice_dialog.h"
#include "shell/app/option_file.h"
#include "shell/app/press_latch.h"
#include "shell/app/render_settings.h"
#include "shell/app/scene_place.h"
#include "shell/input/event_queue.h"
#include "shell/input/key_codes.h"
#include "shell/platform/bios.h"

namespace lmd {

namespace {

void quit() { exit_shell(EXIT_QUIT); }

struct KeyBinding {
  uint16_t code;  // as the key event carries it
  void (*action)();
};

constexpr KeyBinding KEY_BINDINGS[] = {
    {KEY_ESC, quit},    // no flash
    {KEY_ALT_E, quit},  // no flash
    {KEY_F9, do_preview}, {KEY_ALT_P, do_preview}, {KEY_F10, do_render}, {KEY_ALT_R, do_render},
};

// Each row of the mouse table takes a left press or leaves it to the next one.
using MouseOffer = bool (*)(MainScreen&, Event);

bool offer_exit(MainScreen& s, Event e) {
  if (!s.exit_button->hit_test(e)) return false;
  exit_shell(EXIT_QUIT);
}

bool offer_render(MainScreen& s, Event e) {
  if (!s.render_button->hit_test(e)) return false;
  do_render();
  return true;
}

bool offer_preview(MainScreen& s, Event e) {
  if (!s.preview_button->hit_test(e)) return false;
  do_preview();
  return true;
}

bool offer_list(MainScreen& s, Event e) {
  int16_t n = s.scene_list->handle_event(e);
  if (n == 0) return false;
  if (s.scene_list->chosen) open_entry(n);
  return true;
}

using LineEntry = void (EditField::*)(char*);

// A line entry from one of the four small buttons. The entry swallows the mouse events
// that come meanwhile, this press's release among them, so the latch then follows the
// button itself.
bool offer_line_entry(Button& button, EditField& field, LineEntry entry, char* dest, Event e) {
  if (!button.hit_test(e)) return false;
  button.flash();
  (field.*entry)(dest);
  sync_press_latch();
  return true;
}

// A typed name is relative to wherever the shell stands at the render.
bool offer_scene_name(MainScreen& s, Event e) {
  if (!offer_line_entry(*s.scene_button, *s.scene_field, &EditField::edit_text,
                        render_settings.scene_name, e))
    return false;
  forget_scene_place();
  scene_name_typed();
  return true;
}

bool offer_output_name(MainScreen& s, Event e) {
  if (!offer_line_entry(*s.output_button, *s.output_field, &EditField::edit_text,
                        render_settings.output_name, e))
    return false;
  output_name_typed();
  return true;
}

bool offer_antialias(MainScreen& s, Event e) {
  int16_t n = s.antialias_group->handle_click(e);
  if (n == 0) return false;
  render_settings.antialias = n;
  return true;
}

bool offer_resolution(MainScreen& s, Event e) {
  int16_t n = s.resolution_group->handle_click(e);
  if (n == 0) return false;
  set_resolution(n);
  s.width_field->show_text(render_settings.width_text);
  s.height_field->show_text(render_settings.height_text);
  return true;
}

bool offer_quality(MainScreen& s, Event e) {
  int16_t n = s.quality_group->handle_click(e);
  if (n == 0) return false;
  render_settings.quality = n;
  return true;
}

bool offer_output_format(MainScreen& s, Event e) {
  int16_t n = s.output_group->handle_click(e);
  if (n == 0) return false;
  set_output_format(n);
  show_output_name();
  return true;
}

bool offer_display(MainScreen& s, Event e) {
  int16_t n = s.display_group->handle_click(e);
  if (n == 0) return false;
  render_settings.display = n;
  return true;
}

bool offer_root(MainScreen& s, Event e) {
  if (!s.root_button->hit_test(e)) return false;
  s.root_button->flash();
  change_directory("\\");
  return true;
}

bool offer_parent(MainScreen& s, Event e) {
  if (!s.parent_button->hit_test(e)) return false;
  s.parent_button->flash();
  change_directory("..");
  return true;
}

bool offer_width(MainScreen& s, Event e) {
  return offer_line_entry(*s.width_button, *s.width_field, &EditField::edit_number,
                          render_settings.width_text, e);
}

bool offer_height(MainScreen& s, Event e) {
  return offer_line_entry(*s.height_button, *s.height_field, &EditField::edit_number,
                          render_settings.height_text, e);
}

bool offer_drive(MainScreen&, Event e) {
  if (!drive_group) return false;
  int16_t n = drive_group->handle_click(e);
  if (n == 0) return false;
  change_drive(n);
  return true;
}

// The order in which a left press is offered; the first object that takes it ends it.
constexpr MouseOffer MOUSE_TABLE[] = {
    offer_exit,           // 1 "ESC Exit", no flash
    offer_render,         // 2 "F10 Render"
    offer_preview,        // 3 "F9 Preview"
    offer_list,           // 4 scene_list: cursor, scroll, or a double click opens
    offer_scene_name,     // 5 "I"
    offer_output_name,    // 6 "O"
    offer_antialias,      // 7
    offer_resolution,     // 8
    offer_quality,        // 9
    offer_output_format,  // 10
    offer_display,        // 11
    offer_root,           // 12 "\"
    offer_parent,         // 13 ".."
    offer_width,          // 14 "X"
    offer_height,         // 15 "Y"
    offer_drive,          // 16
};

void dispatch_mouse(MainScreen& s, Event e) {
  if (!(e.mouse.buttons & 1)) {
    press_latch = 0;
    return;
  }
  // Acted on already: this press, or an earlier one whose release has not come yet.
  if (press_latch == 1) return;
  press_latch = 1;
  for (MouseOffer offer : MOUSE_TABLE)
    if (offer(s, e)) return;
}

void dispatch_key(MainScreen& s, Event e) {
  if (int16_t n = s.scene_list->handle_event(e); n != 0) {
    if (s.scene_list->chosen) open_entry(n);
    return;
  }
  run_key_binding(e.key.code);
}

// The line on standard error and a notice on the screen; the shell stays.
void report_write_failure(int error) {
  std::fprintf(stderr, "%s: cannot write %s: %s\n", PROGRAM_NAME, OPTION_FILE_NAME,
               std::strerror(error));
  show_notice("Error: cannot write LMD.CFG");
}

// The picked scene's directory cannot be entered any more: nothing is written anywhere,
// since LMD.CFG elsewhere would render another scene or none.
void report_scene_place_gone() {
  std::fprintf(stderr, "%s: cannot go back to %s, where %s was picked; nothing is rendered\n",
               PROGRAM_NAME, scene_place.directory, render_settings.scene_name);
  show_notice("Error: the scene's directory is gone");
}

// LMD.CFG beside the picked scene, that directory left current (scene_place.h); for a
// typed name in the current directory. On a failure the shell is where the user browsed.
bool write_option_file_for_scene(bool preview) {
  DosPlace browsed = current_place();
  bool away = scene_place.drive >= 0 && !same_place(scene_place, browsed);
  if (away && !enter_place(scene_place)) {
    report_scene_place_gone();
    return false;
  }
  int error = write_option_file(preview);
  if (error == 0) return true;
  if (away) enter_place(browsed);
  report_write_failure(error);
  return false;
}

Event next_event() { return input_queue ? input_queue->get_event() : Event{}; }

}  // namespace

bool run_key_binding(uint16_t code) {
  for (const KeyBinding& binding : KEY_BINDINGS) {
    if (binding.code == code) {
      binding.action();
      return true;
    }
  }
  return false;
}

void open_entry(int16_t n) {
  if (n < 1 || n > dir_count) return;
  const char* entry = dir_entries[n - 1];
  if (entry[0] == '\\') {
    change_directory(entry + 1);
    return;
  }
  choose_scene(entry);
  remember_scene_place();
  show_scene_name();
  show_output_name();
}

void do_render() {
  main_screen.render_button->flash();
  if (write_option_file_for_scene(false)) exit_shell(EXIT_RENDER);
}

void do_preview() {
  main_screen.preview_button->flash();
  RenderSettings chosen = render_settings;
  apply_preview_preset();
  if (write_option_file_for_scene(true)) exit_shell(EXIT_PREVIEW);
  // The preset never shows: the user goes on with what was chosen.
  render_settings = chosen;
}

void dispatch_event(Event e) {
  switch (e.kind) {
    case EVENT_MOUSE:
      dispatch_mouse(main_screen, e);
      break;
    case EVENT_KEY:
      dispatch_key(main_screen, e);
      break;
    default:
      break;
  }
}

void run_event_loop() {
  for (;;) {
    Event event = next_event();
    if (event.kind == EVENT_NONE)
      release_time_slice();
    else
      dispatch_event(event);
  }
}

}  // namespace lmd
