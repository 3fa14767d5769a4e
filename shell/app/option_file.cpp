/*
 * Joins the current render settings into one line of raytracer options and writes it to the option
 * file, noting the file for the batch session only after the write succeeded.
 */
#include "shell/app/option_file.h"

#include <cerrno>
#include <cstring>

#include "shell/app/text_copy.h"
#include "shell/platform/dos.h"

namespace lmd {

namespace {

// A selection outside its table gives a null piece, which simply leaves that option out of the
// line.
void append_piece(char (&line)[OPTION_LINE_SIZE], const char* piece) {
  if (piece) append_text(line, piece);
}

// Falls back to EIO so that a failed write can never return 0, which means success.
int failure() { return errno != 0 ? errno : EIO; }

}  // namespace

// The default settings give " +i*.POV +o*.TGA +w160 +h100 -a +q2 -f -v +d +b30 +c +p +x".
size_t compose_option_line(const RenderSettings& settings, char (&line)[OPTION_LINE_SIZE]) {
  line[0] = '\0';
  append_piece(line, " +i");
  append_piece(line, settings.scene_name);
  append_piece(line, " +o");
  append_piece(line, settings.output_name);
  append_piece(line, " +w");
  append_piece(line, settings.width_text);
  append_piece(line, " +h");
  append_piece(line, settings.height_text);
  // Quality before output: the raytracer's order, not the screen's.
  append_piece(line, antialias_option(settings.antialias));
  append_piece(line, quality_option(settings.quality));
  append_piece(line, output_option(settings.output_format));
  append_piece(line, display_option(settings.display));
  append_piece(line, OPTION_TAIL);
  return std::strlen(line);
}

int write_option_file(bool preview) {
  char line[OPTION_LINE_SIZE];
  size_t length = compose_option_line(render_settings, line);
  // Cleared so that failure() cannot report an errno left by an earlier call.
  errno = 0;
  if (write_whole_file(OPTION_FILE_NAME, std::string_view(line, length)) != 0) return failure();
  note_option_file(OPTION_FILE_NAME, preview ? 1 : 0);
  return 0;
}

}  // namespace lmd
