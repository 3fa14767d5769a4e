#pragma once
// Screenshots as indexed-colour PNGs: each pixel's value is its colour number 0..15 and
// the PNG palette holds the RGB that the DAC shows for it.
#include <string>

#include "pc/hardware/vga.h"

namespace pc {

bool write_screenshot(const Vga& vga, const std::string& path, std::string& error);

}  // namespace pc
