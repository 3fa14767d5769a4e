#pragma once
// Letters compared in either case as DOS and POV-Ray compare them: ASCII only, so that no
// locale changes what a switch or a file name means.
#include <string_view>

namespace adapter {

constexpr char lower_ascii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }

constexpr bool same_in_any_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (lower_ascii(a[i]) != lower_ascii(b[i])) return false;
  return true;
}

}  // namespace adapter
