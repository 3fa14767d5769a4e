/*
 * Decides from the text of a scene's files whether a shared radiosity pass is needed, and builds
 * the switches with which the pass saves its samples and the strips load them, both under the name
 * in RADIOSITY_FILE.
 */
#include "adapter/spread/shared_radiosity.h"

#include <algorithm>
#include <cctype>

#include "pc/files/host_file.h"

namespace adapter {

namespace {

bool parsed_by_povray(const std::string& name, bool first) {
  if (first) return true;
  std::string lower = name;
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  auto ends_with = [&lower](const std::string& tail) {
    return lower.size() >= tail.size() &&
           lower.compare(lower.size() - tail.size(), tail.size(), tail) == 0;
  };
  return ends_with(".pov") || ends_with(".inc");
}

}  // namespace

bool scene_uses_radiosity(const std::vector<std::string>& files) {
  for (size_t i = 0; i < files.size(); ++i) {
    if (!parsed_by_povray(files[i], i == 0)) continue;
    std::string text, ignored;
    pc::read_host_file(files[i], text, ignored);
    // A plain, case-sensitive text search: the word inside a comment counts too, at the price of a
    // pass that was not needed.
    if (text.find("radiosity") != std::string::npos) return true;
  }
  return false;
}

std::vector<std::string> radiosity_pass_arguments(const std::vector<std::string>& strip_arguments) {
  std::vector<std::string> words = strip_arguments;
  // -RFI keeps the pass from loading samples, so what it saves is its own.
  for (const char* word : {"+olmd-radiosity.tga", "+RFO", "-RFI"}) words.push_back(word);
  words.push_back(std::string("+RF") + RADIOSITY_FILE);
  return words;
}

std::vector<std::string> radiosity_strip_arguments() {
  return {"+RFI", "-RFO", "-RVP", std::string("+RF") + RADIOSITY_FILE};
}

}  // namespace adapter
