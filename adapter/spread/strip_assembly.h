#pragma once
// Putting the strips of a spread render together. POV-Ray 3.7 writes a strip rendered with
// +sr/+er as a picture of the full height in which only the strip's rows are rendered;
// a strip file that holds the strip's rows alone is taken as well.
#include <string>
#include <string_view>
#include <vector>

#include "adapter/spread/strip_plan.h"
#include "adapter/spread/tga_image.h"

namespace adapter {

class StripAssembly {
 public:
  StripAssembly(int width, int height) : width_(width), height_(height) {}

  // Adds the TGA file of `strip`. False, with one line of reason, when it does not fit.
  bool add(const Strip& strip, std::string_view tga, std::string& error);
  // The whole picture; rows of no strip added are black.
  const Picture& picture() const { return picture_; }

 private:
  int width_;
  int height_;
  Picture picture_;
};

}  // namespace adapter
