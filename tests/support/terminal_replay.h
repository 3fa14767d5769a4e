#pragma once
// What a terminal shows once a program's output has been acted on: the lines that scrolled
// up, and the line the cursor is on. CR LF ends a line as LF does; a lone CR starts the
// line over; "ESC [ K" (erase to the end of the line) is taken as already done.
#include <string>
#include <vector>

namespace lmd_test {

struct TerminalScreen {
  std::vector<std::string> lines;
  std::string current;
};

inline TerminalScreen play_on_terminal(const std::string& out) {
  TerminalScreen screen;
  for (size_t i = 0; i < out.size(); ++i) {
    if (out.compare(i, 3, "\x1b[K") == 0) {
      i += 2;
    } else if (out.compare(i, 2, "\r\n") == 0) {
      screen.lines.push_back(screen.current);
      screen.current.clear();
      ++i;
    } else if (out[i] == '\r') {
      screen.current.clear();
    } else if (out[i] == '\n') {
      screen.lines.push_back(screen.current);
      screen.current.clear();
    } else {
      screen.current += out[i];
    }
  }
  return screen;
}

}  // namespace lmd_test
