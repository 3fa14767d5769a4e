/*
 * Copies a line from left to right into a new string and replaces each % form on the way; inserted
 * text goes straight to the result, so it is not scanned again.
 */
#include "runner/batch_expand.h"

namespace runner {

std::string expand_batch_line(std::string_view line, const DosEnvironment& env,
                              const std::vector<std::string>& arguments) {
  std::string result;
  size_t i = 0;
  while (i < line.size()) {
    char c = line[i];
    if (c != '%' || i + 1 >= line.size()) {
      result.push_back(c);
      ++i;
      continue;
    }
    char next = line[i + 1];
    if (next == '%') {
      result.push_back('%');
      i += 2;
    } else if (next >= '0' && next <= '9') {
      size_t index = static_cast<size_t>(next - '0');
      if (index < arguments.size()) result += arguments[index];
      i += 2;
    } else if (size_t close = line.find('%', i + 1); close != std::string_view::npos) {
      // In "%TEMP%" the closing % is at 5, so the name is the 4 characters from 1.
      if (std::optional<std::string> value = env.get(line.substr(i + 1, close - i - 1)))
        result += *value;
      i = close + 1;
    } else {
      // No second % follows, so this one is plain text.
      result.push_back(c);
      ++i;
    }
  }
  return result;
}

}  // namespace runner
