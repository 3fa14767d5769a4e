#include "adapter/option_translation.h"

#include <array>

namespace adapter {

namespace {

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }

bool is_switch(std::string_view word) {
  return word.size() >= 2 && (word[0] == '+' || word[0] == '-');
}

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
  std::vector<size_t> display_on;  // where +d switches stand in `arguments`
  bool display = false;
  bool pause = false;
  bool file_output = true;
  char file_type = '\0';
  const LostFormat* lost = nullptr;
  std::string scene;
  std::string output;

  for (const std::string& word : options) {
    if (!is_switch(word)) {
      result.arguments.push_back(word);
      continue;
    }
    bool on = word[0] == '+';
    char letter = lower(word[1]);
    std::string_view rest = std::string_view(word).substr(2);
    std::string argument = word;
    if (letter == 'b' && all_digits(rest)) continue;  // the output buffer size
    if (letter == 'f') {
      file_output = on;
      if (!rest.empty()) {
        file_type = lower(rest[0]);
        lost = lost_format(file_type);
        if (lost) {
          file_type = 'p';
          argument = std::string(1, word[0]) + "fp";
        }
      }
    } else if (letter == 'd') {
      display = on;
      if (on) display_on.push_back(result.arguments.size());
    } else if (letter == 'p' && rest.empty()) {
      pause = on;
    } else if (letter == 'i') {
      scene = std::string(rest);
    } else if (letter == 'o') {
      output = std::string(rest);
    }
    result.arguments.push_back(std::move(argument));
  }

  if (has_wildcard(scene)) {
    result.refusal = "no scene was chosen (the scene name is '" + scene +
                     "'); choose a .POV file in LUMIDESK first";
    return result;
  }
  if (file_output && has_wildcard(output)) {
    result.refusal = "the output name '" + output +
                     "' is a pattern, not a file name; type an output name in LUMIDESK";
    return result;
  }
  if (display && pause && !host.has_display) {
    for (size_t at : display_on) result.arguments[at][0] = '-';
    result.notes.push_back(
        "no display (DISPLAY is not set): rendering without the picture (+d as -d), "
        "since POV-Ray would wait for a key that nobody presses");
  }
  if (file_output && !output.empty() && output != "-" && output.back() != '/') {
    result.output_name = output;
    std::string extension = extension_of(file_type);
    bool kept = output.size() >= extension.size() &&
                output.compare(output.size() - extension.size(), extension.size(), extension) == 0;
    result.povray_output_name = kept ? output : output + extension;
  }
  if (file_output && lost)
    result.notes.push_back(std::string("POV-Ray 3.7 has no ") + lost->name + " format (+f" +
                           lost->letter +
                           "): " + (output.empty() ? std::string("the picture") : output) +
                           " is written as PPM (+fp)");
  return result;
}

}  // namespace adapter
