#include "shell/app/render_settings.h"

#include <cstring>

#include "shell/app/text_copy.h"

namespace lmd {

namespace {

template <typename Row, int16_t N>
const Row* row_of(const Row (&table)[N], int16_t selection) {
  return selection >= 1 && selection <= N ? &table[selection - 1] : nullptr;
}

}  // namespace

RenderSettings render_settings;

const char* antialias_option(int16_t selection) {
  const OptionRow* row = row_of(ANTIALIAS_TABLE, selection);
  return row ? row->option : nullptr;
}

const char* quality_option(int16_t selection) {
  const OptionRow* row = row_of(QUALITY_TABLE, selection);
  return row ? row->option : nullptr;
}

const char* output_option(int16_t selection) {
  const OutputRow* row = row_of(OUTPUT_TABLE, selection);
  return row ? row->option : nullptr;
}

const char* display_option(int16_t selection) {
  const OptionRow* row = row_of(DISPLAY_TABLE, selection);
  return row ? row->option : nullptr;
}

const char* output_extension(int16_t selection) {
  const OutputRow* row = row_of(OUTPUT_TABLE, selection);
  return row ? row->extension : nullptr;
}

void choose_scene(const char* name) {
  copy_text(render_settings.scene_name, name);
  copy_text(render_settings.output_name, render_settings.scene_name);
  apply_output_extension();
}

void set_output_format(int16_t selection) {
  render_settings.output_format = selection;
  apply_output_extension();
}

void apply_output_extension() {
  const char* extension = output_extension(render_settings.output_format);
  if (!extension) return;
  char* name = render_settings.output_name;
  if (char* dot = std::strchr(name, '.')) {
    dot[1] = '\0';
  } else {
    append_text(render_settings.output_name, ".");
  }
  append_text(render_settings.output_name, extension);
}

void set_resolution(int16_t selection) {
  const ResolutionRow* row = row_of(RESOLUTION_TABLE, selection);
  if (!row) return;
  copy_text(render_settings.width_text, row->width);
  copy_text(render_settings.height_text, row->height);
}

void apply_preview_preset() {
  render_settings.antialias = 1;
  render_settings.quality = 2;
  render_settings.output_format = 1;
  render_settings.display = 2;
}

}  // namespace lmd
