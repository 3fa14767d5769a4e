#pragma once
// One word of POV-Ray's command line, taken apart once: a switch is a sign (+ or -), the
// letter that names it and the rest as written (+W640: '+', 'W', "640"; +fc: '+', 'f',
// "c"). Any other word (a lone +, an INI file's name) is kept whole as a plain word, so
// that the words can be made again exactly as they came. POV-Ray's letters are of either
// case; `letter()` is the lower-case one that the code compares.
#include <string>
#include <string_view>
#include <vector>

#include "adapter/ascii_case.h"

namespace adapter {

struct PovraySwitch {
  char sign = '\0';   // '+' or '-'; '\0' for a plain word
  char key = '\0';    // the letter as written
  std::string value;  // after the letter as written; a plain word's whole text

  bool is_switch() const { return sign != '\0'; }
  bool on() const { return sign == '+'; }
  // The lower-case letter; '\0' for a plain word, so that no letter matches one.
  char letter() const { return lower_ascii(key); }
  // Whether this is the switch of `letter` (lower case) with nothing after it (+d, -p).
  bool alone(char wanted) const { return is_switch() && letter() == wanted && value.empty(); }
  // Whether this switch's letter and value begin with `name` in any case: "wt" for +WT4.
  bool names(std::string_view name) const;
  std::string word() const;
};

PovraySwitch parse_switch(std::string_view word);

std::vector<PovraySwitch> parse_switches(const std::vector<std::string>& words);
std::vector<std::string> switch_words(const std::vector<PovraySwitch>& switches);

// The last switch of `letter` (lower case), as POV-Ray takes the last of each; null if none.
const PovraySwitch* last_switch(const std::vector<PovraySwitch>& switches, char letter);

// The value of the last +i (or -i) with a name; empty when there is none.
std::string scene_argument(const std::vector<PovraySwitch>& switches);
std::string scene_argument(const std::vector<std::string>& words);

}  // namespace adapter
