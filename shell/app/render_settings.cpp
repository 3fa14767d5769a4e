/*
 * Holds the one render_settings record and keeps its parts in step: choosing a scene or an output
 * format also rewrites the output name's extension. Selections are 1-based and are looked up
 * through text_of, whose null for an unknown row makes the setters leave the texts unchanged.
 */
#include "shell/app/render_settings.h"

#include <cstring>

#include "shell/app/text_copy.h"
#include "shell/widgets/name_shortening.h"

namespace lmd {

namespace {

// A text of row `selection` of `table`, or null for a selection outside it.
template <typename Row, int16_t N>
const char* text_of(const Row (&table)[N], int16_t selection, const char* Row::*text) {
  // Selection 1 reads index 0; with four rows, 0 and 5 both give null.
  return selection >= 1 && selection <= N ? table[selection - 1].*text : nullptr;
}

}  // namespace

RenderSettings render_settings;

const char* antialias_option(int16_t selection) {
  return text_of(ANTIALIAS_TABLE, selection, &OptionRow::option);
}

const char* quality_option(int16_t selection) {
  return text_of(QUALITY_TABLE, selection, &OptionRow::option);
}

const char* output_option(int16_t selection) {
  return text_of(OUTPUT_TABLE, selection, &OutputRow::option);
}

const char* display_option(int16_t selection) {
  return text_of(DISPLAY_TABLE, selection, &OptionRow::option);
}

const char* output_extension(int16_t selection) {
  return text_of(OUTPUT_TABLE, selection, &OutputRow::extension);
}

void choose_scene(const char* name) {
  copy_text(render_settings.scene_name, name);
  // With the DUMP format, scene "ROOM.POV" gives the output name "ROOM.DMP". The output name is
  // made from the scene name, so it takes over the same host-name flag below.
  copy_text(render_settings.output_name, render_settings.scene_name);
  apply_output_extension();
  render_settings.scene_from_host = longer_than_dos_name(render_settings.scene_name);
  render_settings.output_from_host = render_settings.scene_from_host;
}

void scene_name_typed() { render_settings.scene_from_host = false; }

void output_name_typed() { render_settings.output_from_host = false; }

void set_output_format(int16_t selection) {
  render_settings.output_format = selection;
  apply_output_extension();
}

void apply_output_extension() {
  const char* extension = output_extension(render_settings.output_format);
  if (!extension) return;
  char* name = render_settings.output_name;
  if (char* dot = std::strchr(name, '.')) {
    // Cuts just behind the first dot, not the last: "ROOM.OLD.POV" becomes "ROOM." and then
    // "ROOM.TGA".
    dot[1] = '\0';
  } else {
    append_text(render_settings.output_name, ".");
  }
  append_text(render_settings.output_name, extension);
}

void set_resolution(int16_t selection) {
  const char* width = text_of(RESOLUTION_TABLE, selection, &ResolutionRow::width);
  const char* height = text_of(RESOLUTION_TABLE, selection, &ResolutionRow::height);
  // Checked before either copy, so width and height change together or not at all.
  if (!width || !height) return;
  copy_text(render_settings.width_text, width);
  copy_text(render_settings.height_text, height);
}

// Selects no antialiasing, +q2, no image file and the graphics display. The format is set directly
// and not through set_output_format, so output_name keeps the extension it has.
void apply_preview_preset() {
  render_settings.antialias = 1;
  render_settings.quality = 2;
  render_settings.output_format = 1;
  render_settings.display = 2;
}

}  // namespace lmd
