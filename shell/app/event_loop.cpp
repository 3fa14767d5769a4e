#include "shell/app/event_loop.h"

#include <cstdio>
#include <cstring>

#include "shell/app/lifecycle.h"
#include "shell/app/option_file.h"
#include "shell/app/render_settings.h"
#include "shell/input/event_queue.h"
#include "shell/platform/bios.h"

namespace lmd {

namespace {

void quit() { exit_shell(EXIT_QUIT); }

struct KeyBinding {
  uint16_t code;  // as the key event carries it
  void (*action)();
};

constexpr KeyBinding KEY_BINDINGS[] = {
    {27, quit},           // Esc
    {0x112, quit},        // Alt-E
    {0x143, do_preview},  // F9
    {0x119, do_preview},  // Alt-P
    {0x144, do_render},   // F10
    {0x113, do_render},   // Alt-R
};

bool write_settings() {
  if (int error = write_option_file()) {
    std::fprintf(stderr, "lmd: cannot write %s: %s\n", OPTION_FILE_NAME, std::strerror(error));
    return false;
  }
  return true;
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

void do_render() {
  if (write_settings()) exit_shell(EXIT_RENDER);
}

void do_preview() {
  RenderSettings chosen = render_settings;
  apply_preview_preset();
  if (write_settings()) exit_shell(EXIT_PREVIEW);
  render_settings = chosen;
}

void run_event_loop() {
  for (;;) {
    Event event = next_event();
    switch (event.kind) {
      case EVENT_KEY:
        run_key_binding(event.key.code);
        break;
      case EVENT_MOUSE:
        // Taken and let go: no screen object is there to offer it to yet.
        break;
      default:
        release_time_slice();
        break;
    }
  }
}

}  // namespace lmd
