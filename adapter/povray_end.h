#pragma once
// How POV-Ray 3.7's run ended, as its output tells. Its exit code does not tell it all: with
// +d +p it shows the finished picture and waits at "Press a key or click the display to
// continue..." (no line end); a window closed there (the window manager kills the client, since 3.7
// takes no close request at that pause) ends it with exit code 1 and "X connection to :0 broken
// (explicit kill or server shutdown).", though the picture was written whole. A window
// closed while it renders ends it the same way, with the picture unwritten.
#include <string>
#include <string_view>

namespace adapter {

struct PovrayEnd {
  bool finished = false;     // it said "Render Statistics" of a whole picture, not a partial one
  bool window_lost = false;  // its display's connection broke
};

// Reads POV-Ray's output as it comes, in pieces of any size.
class PovrayEndFinder {
 public:
  void feed(std::string_view bytes);
  // What was found, the last unended line taken too.
  PovrayEnd end() const;

 private:
  static void read_line(std::string_view line, PovrayEnd& end);
  void take_line();

  std::string line_;
  PovrayEnd end_;
};

// Whether `line` is the heading of the statistics of a whole picture.
bool whole_picture_statistics(std::string_view line);

}  // namespace adapter
