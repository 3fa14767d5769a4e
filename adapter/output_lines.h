#pragma once
// POV-Ray's output cut into lines as it passes, in pieces of any size: a line ends at LF or
// CR, and only its first `kept` bytes are held, so a runaway line costs no memory.
#include <cstddef>
#include <string>
#include <string_view>

namespace adapter {

// Adds `bytes` to `line`; at each line end calls `take_line()`, which reads `line` and
// clears it.
template <typename TakeLine>
void split_output_lines(std::string_view bytes, std::string& line, size_t kept,
                        TakeLine take_line) {
  for (char c : bytes) {
    if (c == '\n' || c == '\r') {
      take_line();
      continue;
    }
    if (line.size() < kept) line += c;
  }
}

}  // namespace adapter
