/*
 * Splits the option text into words and rewrites them for POV-Ray 3.7. One pass over the words
 * builds the new switches and remembers the last scene, output, file type and display settings;
 * the checks after it need those final values. They also edit switches through positions recorded
 * in the pass, so nothing may be inserted into or removed from the list in between. A refusal
 * returns at once, leaving the output names empty.
 */
#include "adapter/option_translation.h"

#include <array>

namespace adapter {

namespace {

// An empty text is no number, which is why a lone +b is kept while +b64 is dropped.
bool all_digits(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

bool has_wildcard(std::string_view name) {
  return name.find_first_of("*?") != std::string_view::npos;
}

struct FileType {
  char letter;
  const char* extension;  // what 3.7 appends to a name that does not end in it
};

// POV-Ray 3.7's output types (+fX); s is system-specific and left alone.
constexpr std::array<FileType, 9> FILE_TYPES = {{
    {'b', ".bmp"},
    {'c', ".tga"},
    {'e', ".exr"},
    {'h', ".hdr"},
    {'j', ".jpg"},
    {'n', ".png"},
    {'p', ".ppm"},
    {'t', ".tga"},
    {'\0', ".png"},  // no type given: PNG
}};

// A letter outside the table gives an empty extension, and every name ends in that, so the output
// name is then left as it is.
const char* extension_of(char type) {
  for (const FileType& file_type : FILE_TYPES)
    if (file_type.letter == type) return file_type.extension;
  return "";
}

// The format 3.7 has that comes nearest to each DOS-era one it lost: both were plain
// uncompressed RGB, as PPM is.
struct LostFormat {
  char letter;
  const char* name;
};
constexpr std::array<LostFormat, 2> LOST_FORMATS = {{{'d', "dump"}, {'r', "raw"}}};

const LostFormat* lost_format(char type) {
  for (const LostFormat& format : LOST_FORMATS)
    if (format.letter == type) return &format;
  return nullptr;
}

// The shell's name for the picture of `scene`: everything after the first dot of its name
// becomes the extension of `pattern` (*.TGA). None when the pattern is not of that form.
std::string derived_output(std::string_view scene, std::string_view pattern) {
  // At least one character must follow "*.", and no further wildcard: *.TGA passes, while *.* and
  // PIC*.TGA do not.
  if (pattern.size() < 3 || pattern.substr(0, 2) != "*." || has_wildcard(pattern.substr(2)))
    return {};
  size_t name_at = scene.find_last_of("/\\:");
  name_at = name_at == std::string_view::npos ? 0 : name_at + 1;
  // Searching from the start of the name keeps dots in directories out of it: ../A.B.POV with
  // *.TGA gives ../A.TGA. Without a dot, npos makes substr take the whole scene name.
  size_t dot = scene.find('.', name_at);
  return std::string(scene.substr(0, dot)) + std::string(pattern.substr(1));
}

}  // namespace

std::vector<std::string> split_options(std::string_view text) {
  std::vector<std::string> words;
  size_t at = 0;
  while (at < text.size()) {
    size_t start = text.find_first_not_of(" \t\r\n\v\f", at);
    if (start == std::string_view::npos) break;
    size_t end = text.find_first_of(" \t\r\n\v\f", start);
    if (end == std::string_view::npos) end = text.size();
    words.emplace_back(text.substr(start, end - start));
    at = end;
  }
  return words;
}

Translation translate_options(const std::vector<std::string>& options, const HostConditions& host) {
  Translation result;
  std::vector<size_t> display_on;  // where +d switches stand in `switches`
  bool display = false;
  bool pause = false;
  bool file_output = true;
  char file_type = '\0';
  const LostFormat* lost = nullptr;
  std::string scene;
  std::string output;
  size_t output_at = 0;  // where the last +o stands in `switches`

  for (const std::string& word : options) {
    PovraySwitch parsed = parse_switch(word);
    if (!parsed.is_switch()) {
      result.switches.push_back(std::move(parsed));
      continue;
    }
    const bool on = parsed.on();
    const char letter = parsed.letter();
    const std::string rest = parsed.value;
    if (letter == 'b' && all_digits(rest)) continue;  // the output buffer size
    if (letter == 'f') {
      file_output = on;
      // A bare +f or -f only turns the file on or off; the type given earlier stays.
      if (!rest.empty()) {
        file_type = lower_ascii(rest[0]);
        // Looked up afresh for each type, so +fd followed by +ft ends with no lost format and no
        // note about one.
        lost = lost_format(file_type);
        if (lost) {
          file_type = 'p';
          parsed.key = 'f';
          parsed.value = "p";
        }
      }
    } else if (letter == 'd') {
      display = on;
      // Taken before the push at the end of the loop, so the size is the position this switch is
      // about to get.
      if (on) display_on.push_back(result.switches.size());
    } else if (letter == 'p' && rest.empty()) {
      pause = on;
    } else if (letter == 'i') {
      scene = std::string(rest);
    } else if (letter == 'o') {
      output = std::string(rest);
      output_at = result.switches.size();
    }
    result.switches.push_back(std::move(parsed));
  }

  // A host file name may itself contain * or ?, so a scene that exists under that very name is
  // accepted. Without the callback each such name is refused.
  if (has_wildcard(scene) && !(host.names_a_file && host.names_a_file(scene))) {
    result.refusal =
        "no scene was chosen: choose a .POV file in LUMIDESK first (the scene "
        "name is '" +
        scene + "')";
    return result;
  }
  std::string derived = has_wildcard(output) ? derived_output(scene, output) : "";
  if (file_output && !derived.empty() && !scene.empty()) {
    result.notes.push_back("the output name '" + output + "' is a pattern: the picture of " +
                           scene + " is written as " + derived);
    output = derived;
    // A derived name exists only if some +o gave a pattern, so output_at does point at that
    // switch.
    result.switches[output_at].value = derived;
  }
  if (file_output && derived.empty() && has_wildcard(output)) {
    result.refusal =
        "the output name is a pattern, not a file name: type an output name in "
        "LUMIDESK ('" +
        output + "')";
    return result;
  }
  if (display && pause && !host.has_display) {
    // Each +d is turned, not just the last, so none is left to switch the display on.
    for (size_t at : display_on) result.switches[at].sign = '-';
    result.notes.push_back(
        "no display (DISPLAY is not set): rendering without the picture (+d as -d), "
        "since POV-Ray would wait for a key that nobody presses");
  }
  // With "-", a directory or no name there is no file name to predict, so the output names and the
  // state name stay empty.
  if (file_output && !output.empty() && output != "-" && output.back() != '/') {
    result.output_name = output;
    std::string extension = extension_of(file_type);
    // The comparison minds case: for type t, CHESS.tga is kept but CHESS.TGA becomes
    // CHESS.TGA.tga. The state name swaps only that last extension, giving CHESS.TGA.pov-state.
    bool kept = output.size() >= extension.size() &&
                output.compare(output.size() - extension.size(), extension.size(), extension) == 0;
    result.povray_output_name = kept ? output : output + extension;
    result.output_extension = extension;
    result.state_name =
        result.povray_output_name.substr(0, result.povray_output_name.size() - extension.size()) +
        ".pov-state";
  }
  if (file_output && lost)
    result.notes.push_back(std::string("POV-Ray 3.7 has no ") + lost->name + " format (+f" +
                           lost->letter +
                           "): " + (output.empty() ? std::string("the picture") : output) +
                           " is written as PPM (+fp)");
  return result;
}

}  // namespace adapter
