#pragma once
// The render choices of the main screen: four 1-based selections into constant tables
// and four text buffers, with the tables that turn a selection into a screen label and
// a raytracer option.
#include <cstdint>

namespace lmd {

struct OptionRow {
  const char* label;   // the button text in its option group
  const char* option;  // written to the option file unchanged, leading blank included
};

struct ResolutionRow {
  const char* label;
  const char* width;
  const char* height;
};

struct OutputRow {
  const char* label;
  const char* option;
  const char* extension;  // of the output file name
};

inline constexpr int16_t ANTIALIAS_ROWS = 4;
inline constexpr int16_t RESOLUTION_ROWS = 6;
inline constexpr int16_t QUALITY_ROWS = 6;
inline constexpr int16_t OUTPUT_ROWS = 4;
inline constexpr int16_t DISPLAY_ROWS = 2;

// The labels keep their screen order and each option stays with its own label, so "High"
// writes the coarser threshold of the two.
inline constexpr OptionRow ANTIALIAS_TABLE[ANTIALIAS_ROWS] = {
    {"None", " -a"},
    {"Small", " +a0.4"},
    {"High", " +a0.3"},
    {"Medium", " +a0.2"},
};

inline constexpr ResolutionRow RESOLUTION_TABLE[RESOLUTION_ROWS] = {
    {"160x100", "160", "100"}, {"320x200", "320", "200"}, {"640x400", "640", "400"},
    {"640x480", "640", "480"}, {"800x600", "800", "600"}, {"1024x768", "1024", "768"},
};

// The group captioned "Show".
inline constexpr OptionRow QUALITY_TABLE[QUALITY_ROWS] = {
    {"Quick Color", " +q0"}, {"Diffuse/Ambient", " +q2"}, {"Shadow", " +q4"},
    {"Texture", " +q6"},     {"Reflect", " +q8"},         {"All", " +q9"},
};

// "None" writes no image but still names one, with the Targa extension.
inline constexpr OutputRow OUTPUT_TABLE[OUTPUT_ROWS] = {
    {"None", " -f", "TGA"},
    {"TARGA", " +ft", "TGA"},
    {"DUMP", " +fd", "DMP"},
    {"RAW", " +fr", "RAW"},
};

inline constexpr OptionRow DISPLAY_TABLE[DISPLAY_ROWS] = {
    {"Text", " +v -d"},
    {"Graphics", " -v +d"},
};

inline constexpr const char* OPTION_TAIL = " +b30 +c +p +x";

inline constexpr int NAME_SIZE = 80;
inline constexpr int NUMBER_SIZE = 10;

struct RenderSettings {
  int16_t antialias = 1;
  int16_t output_format = 1;
  int16_t quality = 2;
  int16_t display = 2;
  char scene_name[NAME_SIZE] = "*.POV";
  char output_name[NAME_SIZE] = "*.TGA";
  char width_text[NUMBER_SIZE] = "160";
  char height_text[NUMBER_SIZE] = "100";
  // The name holds a host name longer than a DOS name, chosen in the scene list: its field
  // shows it shortened. A typed name and the names made from one run on past the edge.
  bool scene_from_host = false;
  bool output_from_host = false;
};

// The one record, with the defaults at every start.
extern RenderSettings render_settings;

// The scene chosen in the list becomes the output name too, with the output format's
// extension.
void choose_scene(const char* name);
// A scene or output name typed at the keyboard is in its buffer.
void scene_name_typed();
void output_name_typed();
void set_output_format(int16_t selection);
// Everything after the first dot of output_name becomes the current format's extension;
// a name without a dot gets one. An unknown format leaves the name alone.
void apply_output_extension();
// Rows 1 to 6 set width_text and height_text; any other selection changes nothing.
void set_resolution(int16_t selection);
// The fixed options of a preview; names and size stay as they are.
void apply_preview_preset();

// The option text of a selection, or null when the selection names no row.
const char* antialias_option(int16_t selection);
const char* quality_option(int16_t selection);
const char* output_option(int16_t selection);
const char* display_option(int16_t selection);
const char* output_extension(int16_t selection);

}  // namespace lmd
