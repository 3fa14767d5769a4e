/*
 * Splits command-line words into sign, letter and rest, and joins them again. parse_switch and
 * word() undo each other, so a list that goes through parse_switches and switch_words comes back
 * unchanged. The searches read the parsed list front to back and let a later match replace an
 * earlier one.
 */
#include "adapter/povray_switch.h"

namespace adapter {

// For "wt" and +WT4 the letter w matches, then "T" of the value "T4" is compared with "t". The
// first character of `name` must be lower case, since letter() is.
bool PovraySwitch::names(std::string_view name) const {
  if (!is_switch() || name.empty() || letter() != name[0] || value.size() < name.size() - 1)
    return false;
  return same_in_any_case(std::string_view(value).substr(0, name.size() - 1), name.substr(1));
}

std::string PovraySwitch::word() const {
  if (!is_switch()) return value;
  std::string text{sign, key};
  return text + value;
}

PovraySwitch parse_switch(std::string_view word) {
  PovraySwitch parsed;
  if (word.size() >= 2 && (word[0] == '+' || word[0] == '-')) {
    parsed.sign = word[0];
    parsed.key = word[1];
    parsed.value = std::string(word.substr(2));
  } else {
    parsed.value = std::string(word);
  }
  return parsed;
}

std::vector<PovraySwitch> parse_switches(const std::vector<std::string>& words) {
  std::vector<PovraySwitch> switches;
  switches.reserve(words.size());
  for (const std::string& word : words) switches.push_back(parse_switch(word));
  return switches;
}

std::vector<std::string> switch_words(const std::vector<PovraySwitch>& switches) {
  std::vector<std::string> words;
  words.reserve(switches.size());
  for (const PovraySwitch& one : switches) words.push_back(one.word());
  return words;
}

// The result points into `switches`, so it holds only while that vector is unchanged.
const PovraySwitch* last_switch(const std::vector<PovraySwitch>& switches, char letter) {
  const PovraySwitch* last = nullptr;
  for (const PovraySwitch& one : switches)
    if (one.is_switch() && one.letter() == letter) last = &one;
  return last;
}

// A bare +i is passed over: "+ia.pov +i" gives "a.pov".
std::string scene_argument(const std::vector<PovraySwitch>& switches) {
  std::string scene;
  for (const PovraySwitch& one : switches)
    if (one.letter() == 'i' && !one.value.empty()) scene = one.value;
  return scene;
}

std::string scene_argument(const std::vector<std::string>& words) {
  return scene_argument(parse_switches(words));
}

}  // namespace adapter
