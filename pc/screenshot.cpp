/*
 * Refuses every screenshot request, giving the caller false and a message.
 */
#include "pc/screenshot.h"

namespace pc {

bool write_screenshot(const Vga&, const std::string&, std::string& error) {
  error = "screenshots are not built yet";
  return false;
}

}  // namespace pc
