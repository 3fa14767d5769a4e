#include "shell/app/render_notice.h"

#include "shell/app/notice_dialog.h"
#include "shell/app/text_copy.h"
#include "shell/platform/dos.h"

namespace lmd {

namespace {

// More than a notice line shows; the notice cuts them.
constexpr int RECORD_TEXT_SIZE = 128;

}  // namespace

void show_render_notice() {
  char scene[RECORD_TEXT_SIZE] = "";
  char reason[RECORD_TEXT_SIZE] = "";
  if (!last_render_failed(scene, RECORD_TEXT_SIZE, reason, RECORD_TEXT_SIZE)) return;
  // Forgotten first: however this run ends, the next start does not show it again.
  clear_last_render();
  char first[RECORD_TEXT_SIZE] = "Render failed";
  if (scene[0] != '\0') {
    append_text(first, ": ");
    append_text(first, scene);
  }
  show_notice(first, reason);
}

}  // namespace lmd
